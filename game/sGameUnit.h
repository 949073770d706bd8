// Filling the world model from the server and keeping part of it in local files.
#pragma once

#include <cstddef>     // Required for: size_t
#include <cstdint>     // Required for: uint64_t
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
// The (2,5) handler: AppendMapChunk while a download asked for is running, else a dropped message.
void ReceiveMapChunk(const std::string& payload);
// The overlay's text while the download runs: "Loading map... 194 KB", the bytes arrived so far
// (the link's MapArriving event, socket thread).
void ShowMapArriving(uint64_t bytes);
void ParseMap(const std::string& mapText);  // replaces Stars
// The end of the download: parses MapBuffer, empties it, BusyState idle, MapDay today. An empty
// map text is not parsed: the stars held stay, and so does the star cache.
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
// The most text each kind can need at its caps, for the dispatcher to refuse a longer one before
// it is inflated: a planet list names five slots (room is left for records it skips), an alliance
// entry is one record, and a list holds at most kListEntryCap records of its known fields, each
// (numbers and names of a few characters) about half the room given it here. Fields past the ones a parser reads are
// never copied.
constexpr size_t kPlanetListTextCap = 16u << 10;
constexpr size_t kAllianceTextCap = 4u << 10;
constexpr size_t kMovingFleetsTextCap = size_t{kListEntryCap} * 256;
constexpr size_t kStandingFleetsTextCap = size_t{kListEntryCap} * 128;
constexpr size_t kZondesTextCap = size_t{kListEntryCap} * 128;
// A planet list past this many records is cut there (and logged): five slots, each named twice over.
constexpr int kPlanetRecordCap = 10;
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
