// Filling the world model from the server and keeping part of it in local files.
#pragma once

#include <cstddef>     // Required for: size_t
#include <functional>  // Required for: std::function (the test seam of the walk)
#include <string>      // Required for: std::string

#include "game/sWorldModel.h"  // Required for: MapLock

// ---- Map download ----
// The request is claimed under MapLock (MapDay today, MapBuffer emptied) and sent after the lock
// is released; the decision whether to ask and the claim share one lock section.
void ClaimMapRequestLocked() REQUIRES(MapLock);
void SendMapRequest();                            // loading state first, then (2,5)
void RequestMap();                                // claim and send
bool RequestMapOncePerDay();                      // the toolbar's reload: at most once a day of the month
void AppendMapChunk(const std::string& payload);  // one compressed chunk; empty = end of the download
void ParseMap(const std::string& mapText);        // replaces Stars
// The end of the download: parses MapBuffer, empties it, BusyState idle, MapDay today.
void FinishMapDownload();
// Called after every parse of a downloaded map, outside MapLock, with whether the walk built the
// table (false: it failed for want of memory and left Stars empty). The map view registers its
// star cache here (map/sStarCache.cpp), so that the world model needs nothing of the map.
void SetMapParsedHook(void (*hook)(bool walked));
// Called on the socket thread when a finished download has been parsed and the client is idle
// again, so the new map can be drawn at once instead of at the next frame tick. app/ asks the
// platform for a frame here.
void SetMapReadyHook(void (*hook)());
// MapBuffer never grows past this: room for 65,535 entries of 64 bytes, over three times the
// largest map a server can mean (10-byte names), so a server cannot make the client eat all
// memory. Bytes past it are dropped and the map ends there, as a text that ends inside an entry.
constexpr size_t kMapBufferCap = 4u << 20;
// Star numbers are 16-bit, so a real map has at most this many entries: the parse keeps this many
// records (entry 0 aside) and logs how many entries past them it dropped.
constexpr size_t kMapStarCap = 65535;
// Tests: called with the capacity asked for before each allocation of the star table during the
// walk; it may throw std::bad_alloc to stand for an allocation that fails there.
void SetMapWalkAllocHookForTest(std::function<void(size_t capacity)> hook);

// ---- World data messages (payload already inflated where the message is compressed) ----
void ApplyOwnPlanets(const std::string& text);
void ApplyPlanetList(const std::string& text);
void ApplyAlliance(const std::string& text);
void ApplyOwnFleets(const std::string& text);
void ApplyAnFleets(const std::string& text);
void ApplyStandingFleets(const std::string& text);
void ApplyZondes(const std::string& text);

// ---- client.bin and alliances.bin ----
void LoadSettings();
void SaveSettings();
void LoadAlliances();
void SaveAlliances();
