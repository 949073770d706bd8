// The map view: camera navigation, rendering, star cache, the two star panels and the fleet
// overlay. The camera's state itself is in game/sMapCamera.h, since the socket thread moves it too.
#pragma once

#include <cstdint>  // Required for: int32_t, uint8_t
#include <string>   // Required for: std::string

#include "game/sMapCamera.h"  // Required for: MapCamera, HoverStar, MinimapListValid

// ---- Map to window: every point drawn or hit-tested on the map goes through these ----
// Pixels per map unit: the viewport's width over MapZoom (both axes).
double MapScale();
// A map point's position inside the viewport; its window position is
// (kViewportLeft + ox, kViewportTop + oy).
struct sViewOffset {
    int32_t ox = 0, oy = 0;
};
sViewOffset MapToViewport(double mapX, double mapY);
// The cull test compares the offsets (not the window position) with the viewport rectangle.
bool PassesCull(sViewOffset offset);

// ---- Navigation (main thread; the input router calls the four handlers) ----
void MapMouseMove(int32_t x, int32_t y);
void MapButtonDown(int32_t x, int32_t y);
void MapButtonUp(int32_t x, int32_t y);
void MapWheel(bool zoomOut);
bool MapToolbarClick(int32_t x, int32_t y);  // whether one of the six buttons took the click
void SelectStarAt();                         // the star nearest MousePos
void CenterViewOnStar(int32_t starIndex);    // centre and select; sends nothing
void CenterViewAt(int32_t x, int32_t y);
// The 600-second rule shared by star picking and the resting pointer: sends (2,7) for the star
// unless it was asked within the last 600 seconds. The caller holds MapLock.
void AskPlanetsIfDue(int32_t starIndex);

// ---- Drawing (main thread) ----
void DrawMapView();
void DrawFleetsAndProbes();  // between the star layer and the status box; takes FleetLock
void DrawStarInfoPanel();    // the right-hand column and the toolbar; draws the planet list panel first
void UpdateHoveredStar();
void DrawPlanetTooltip();
// The rest position and time of the pointer back to their start values (0, 0 and 0).
void ResetHoverRest();

// ---- Panel texts ----
struct sPlanetSlot;
std::string AtmosphereName(uint8_t code);  // "Vacuum", "Oxygen", ...; empty for an unknown code
// "Owner [Alliance]". Asks the server for the alliance entry (3,3) when it is older than
// refreshSeconds, stamping it as asked. The caller holds MapLock.
std::string OwnerLabel(const sPlanetSlot& slot, int32_t refreshSeconds);

// ---- usermap.bin ----
void LoadStarCache();
void SaveStarCache();
