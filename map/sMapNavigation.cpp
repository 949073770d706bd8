// Map camera navigation: conversions, drag, wheel, minimap jump, star picking and the toolbar.
// Pairs with map/sMapUnit.h. Until navigation lands the handlers do nothing.
#include "map/sMapUnit.h"

#include "data/sDataUnit.h"    // Required for: RoundEven
#include "game/sWorldModel.h"  // Required for: Stars

double MapScale() { return static_cast<double>(MapCamera.ViewportWidth) / MapCamera.MapZoom; }

sViewOffset MapToViewport(double mapX, double mapY) {
    const double k = MapScale();
    return {RoundEven(k * (mapX - MapCamera.ViewCenterX)) + MapCamera.ViewportWidth / 2,
            RoundEven(k * (mapY - MapCamera.ViewCenterY)) + MapCamera.ViewportHeight / 2};
}

bool PassesCull(sViewOffset o) {
    return o.ox >= kViewportLeft && o.ox <= kViewportLeft + MapCamera.ViewportWidth && o.oy >= kViewportTop &&
           o.oy <= kViewportTop + MapCamera.ViewportHeight;
}

void MapMouseMove(int32_t, int32_t) {}
void MapButtonDown(int32_t, int32_t) {}
void MapButtonUp(int32_t, int32_t) {}
void MapWheel(bool) {}
bool MapToolbarClick(int32_t, int32_t) { return false; }
void SelectStarAt() {}
void AskPlanetsIfDue(int32_t) {}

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
