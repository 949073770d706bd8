// The map view: camera, rendering, star cache, panels and the fleet overlay.
#pragma once

#include <cstdint>  // Required for: int32_t

struct sMapCamera {
    int32_t ViewCenterX = 33000;
    int32_t ViewCenterY = 32300;
    int32_t MapZoom = 1000;
    int32_t SelectedStar = 0;
    bool MinimapVisible = false;
};
extern sMapCamera MapCamera;

void MapMouseMove(int32_t x, int32_t y);
void MapButtonDown(int32_t x, int32_t y);
void MapButtonUp(int32_t x, int32_t y);
void MapWheel(bool zoomOut);
void CenterViewOnStar(int32_t starIndex);
void CenterViewAt(int32_t x, int32_t y);

void DrawMapView();
void DrawStarInfoPanel();

// ---- usermap.bin ----
void LoadStarCache();
void SaveStarCache();
extern bool MinimapListValid;
