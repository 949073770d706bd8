// Filling the world model from the server and keeping part of it in local files.
#pragma once

#include <string>  // Required for: std::string

// ---- Map download ----
void RequestMap();                            // send (2,5) and show the loading state
void AppendMapChunk(const std::string& payload);  // one compressed chunk; empty = end of the download
void ParseMap(const std::string& mapText);    // replaces Stars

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
