// Map camera, map drawing and the star panels. The camera exists now; navigation, drawing and
// the panels arrive with their own change, and until then draw and handle nothing.
#include "map/sMapUnit.h"

#include "game/sWorldModel.h"

sMapCamera MapCamera;

void MapMouseMove(int32_t, int32_t) {}
void MapButtonDown(int32_t, int32_t) {}
void MapButtonUp(int32_t, int32_t) {}
void MapWheel(bool) {}

void CenterViewOnStar(int32_t starIndex) {
    if (starIndex <= 0 || starIndex > HighIndex(Stars)) return;
    MapCamera.ViewCenterX = Stars[starIndex].X;
    MapCamera.ViewCenterY = Stars[starIndex].Y;
    MapCamera.SelectedStar = starIndex;
}

void CenterViewAt(int32_t x, int32_t y) {
    MapCamera.ViewCenterX = x;
    MapCamera.ViewCenterY = y;
}

void DrawMapView() {}
void DrawStarInfoPanel() {}
