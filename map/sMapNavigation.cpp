// Map camera navigation: conversions, drag, wheel, minimap jump, star picking and the toolbar.
// Pairs with map/sMapUnit.h; the camera's fields are in game/sMapCamera.h.
#include "map/sMapUnit.h"

#include <cmath>    // Required for: std::fabs, std::floor, std::nearbyint
#include <cstdlib>  // Required for: std::abs
#include <string>   // Required for: std::to_string

#include "data/sDataUnit.h"      // Required for: RoundEven, TimeStamp
#include "game/sGameUnit.h"      // Required for: RequestMapOncePerDay
#include "game/sProgramState.h"  // Required for: WindowWidth, SearchBoxVisible, ProbeDialogVisible, LoggedIn
#include "game/sWorldModel.h"    // Required for: Stars, MapLock, ProbeTargetText
#include "gfx/uGLDrive.h"        // Required for: MousePos
#include "net/sMessages.h"       // Required for: the request names
#include "net/sNetTread.h"       // Required for: SendCommand

namespace {

constexpr int32_t kPickTop = 48;    // the viewport's top plus 20: no picking above
constexpr int32_t kDragSlack = 10;  // a drag up to this far on each axis still selects on release
constexpr double kPlanetsAskPeriod = 600;

// The toolbar: six 32-pixel buttons whose ranges overlap by 3 pixels, tested in this order.
constexpr int32_t kToolbarTop = 52, kToolbarBottom = 84;
constexpr int32_t kToolbarLeftFromRight[6] = {195, 165, 135, 105, 75, 45};
constexpr int32_t kToolbarButtonSpan = 32;

// A centre moved by a drag, kept inside 32 bits however often the player drags the same way.
int32_t ClampedCenter(int64_t value) {
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The star's number for (2,7); the caller holds MapLock and has checked the index.
std::string StarNumberTextLocked(int32_t starIndex) REQUIRES(MapLock) {
    return std::to_string(MapTables.Stars[starIndex].Number);
}

void RefreshSelectedStar() {
    std::string number;
    {
        LockGuard guard(MapLock);
        const int32_t selected = MapCamera.SelectedStar;
        if (selected <= 0 || selected > HighIndex(MapTables.Stars)) return;
        number = StarNumberTextLocked(selected);
    }
    SendCommand(msg::kPlanetListRequest, number);
}

void RefreshFleets() {
    SendCommand(msg::kOwnFleetsRequest, "");
    SendCommand(msg::kAnFleetsRequest, "");
    SendCommand(msg::kStandingFleetsRequest, "");
    SendCommand(msg::kZondesRequest, "");
}

// One of the two dialogs opens; the other closes, so they never cover each other.
void ToggleDialog(std::atomic<bool>& toggled, std::atomic<bool>& other) {
    const bool opens = !toggled;
    toggled = opens;
    if (opens) other = false;
}

}  // namespace

bool InMinimap(int32_t x, int32_t y) {
    return x >= kMinimapLeft && x <= kMinimapLeft + kMinimapSize && y >= kMinimapTop && y <= kMinimapTop + kMinimapSize;
}

double MapScale() { return static_cast<double>(MapCamera.ViewportWidth) / MapCamera.MapZoom; }

namespace {

// Round(k * (v - center)) + half, exactly: the difference, product and sum are doubles (whole
// numbers far below 2^53), so nothing wraps however far the point lies from the centre.
double ExactOffset(double k, double v, int32_t center, int32_t half) {
    return std::nearbyint(k * (v - center)) + half;  // to nearest, ties to even, like RoundEven
}

int32_t ClampOffset(double offset) {
    if (std::isnan(offset)) return 0;
    if (offset < -kFarOffset) return -kFarOffset;
    if (offset > kFarOffset) return kFarOffset;
    return static_cast<int32_t>(offset);
}

}  // namespace

sViewPoint sMapTransform::Exact(double mapX, double mapY) const {
    return {ExactOffset(k, mapX, centerX, width / 2), ExactOffset(k, mapY, centerY, height / 2)};
}

sViewOffset sMapTransform::Apply(double mapX, double mapY) const {
    const sViewPoint p = Exact(mapX, mapY);
    return {ClampOffset(p.ox), ClampOffset(p.oy)};
}

namespace {

// The smallest coordinate in 0..65535 whose exact offset reaches target, or 65536 when none does.
// The offset never falls as v grows, so the answer is the one place where it crosses; the formula
// puts the guess within a step of it, the loops settle it exactly.
int32_t FirstReaching(double k, int32_t center, int32_t half, int32_t target) {
    auto offset = [&](int32_t v) { return ExactOffset(k, v, center, half); };
    const double guess = std::floor(center + (double(target) - half - 0.5) / k);
    int32_t v = !(guess >= 0) ? 0 : guess > 65536 ? 65536 : static_cast<int32_t>(guess);
    while (v > 0 && offset(v - 1) >= target) --v;
    while (v <= 65535 && offset(v) < target) ++v;
    return v;
}

}  // namespace

sMapCullBox sMapTransform::CullBox() const {
    sMapCullBox box;
    box.xLo = FirstReaching(k, centerX, width / 2, kViewportLeft);
    box.xHi = FirstReaching(k, centerX, width / 2, kViewportLeft + width + 1) - 1;
    box.yLo = FirstReaching(k, centerY, height / 2, kViewportTop);
    box.yHi = FirstReaching(k, centerY, height / 2, kViewportTop + height + 1) - 1;
    return box;
}

sMapTransform CurrentMapTransform() {
    sMapTransform t;
    t.width = MapCamera.ViewportWidth;
    t.height = MapCamera.ViewportHeight;
    t.k = static_cast<double>(t.width) / MapCamera.MapZoom;
    t.centerX = MapCamera.ViewCenterX;
    t.centerY = MapCamera.ViewCenterY;
    return t;
}

sViewOffset MapToViewport(double mapX, double mapY) { return CurrentMapTransform().Apply(mapX, mapY); }

bool PassesCull(sViewOffset o) { return CurrentMapTransform().Passes(o); }

void MapWheel(bool zoomOut) {
    const int64_t zoom = MapCamera.MapZoom;
    int64_t next = zoomOut ? zoom + zoom / 5 : zoom - zoom / 5;
    if (next < kMapZoomMin) next = kMapZoomMin;
    if (next > kMapZoomCap) next = kMapZoomCap;
    MapCamera.MapZoom = static_cast<int32_t>(next);
}

void MapButtonDown(int32_t x, int32_t y) {
    MapCamera.DragStartX = x;
    MapCamera.DragStartY = y;
    MapCamera.DragStartCenterX = MapCamera.ViewCenterX;
    MapCamera.DragStartCenterY = MapCamera.ViewCenterY;
    if (MapCamera.MinimapVisible && InMinimap(x, y)) return;
    // A press on a toolbar button starts a drag too; its release is then a click if it stayed put.
    MapCamera.DragActive = true;
}

void MapMouseMove(int32_t x, int32_t y) {
    if (!MapCamera.DragActive) return;
    const double k = MapScale();
    MapCamera.ViewCenterX =
        ClampedCenter(int64_t{MapCamera.DragStartCenterX} - RoundEven((x - MapCamera.DragStartX) / k));
    MapCamera.ViewCenterY =
        ClampedCenter(int64_t{MapCamera.DragStartCenterY} - RoundEven((y - MapCamera.DragStartY) / k));
    // Either axis counts: a vertical pan is as much a drag as a horizontal one.
    if (std::abs(x - MapCamera.DragStartX) > kDragSlack || std::abs(y - MapCamera.DragStartY) > kDragSlack) {
        MapCamera.DragMoved = true;
    }
}

void MapDragEnd() {
    MapCamera.DragActive = false;
    MapCamera.DragMoved = false;
}

void MapButtonUp(int32_t x, int32_t y) {
    MapCamera.DragActive = false;
    if (MapCamera.MinimapVisible && InMinimap(x, y)) {
        // The inverse of the minimap's points: 5 pixels into the frame, 340 units a pixel.
        MapCamera.ViewCenterX = (x - kMinimapLeft - 5) * kMinimapUnitsPerPixel;
        MapCamera.ViewCenterY = (y - kMinimapTop - 5) * kMinimapUnitsPerPixel;
    } else if (!MapCamera.DragMoved) {
        if (!MapToolbarClick(x, y)) SelectStarAt();
    }
    MapCamera.DragMoved = false;
}

bool MapToolbarClick(int32_t x, int32_t y) {
    if (y < kToolbarTop || y > kToolbarBottom) return false;
    eToolbarButton button = eToolbarButton::None;
    for (int b = 0; b < 6 && button == eToolbarButton::None; ++b) {
        const int32_t left = WindowWidth - kToolbarLeftFromRight[b];
        if (x >= left && x <= left + kToolbarButtonSpan) button = static_cast<eToolbarButton>(b + 1);
    }
    switch (button) {
    case eToolbarButton::ReloadMap: RequestMapOncePerDay(); break;
    case eToolbarButton::RefreshStar: RefreshSelectedStar(); break;
    case eToolbarButton::RefreshFleets: RefreshFleets(); break;
    case eToolbarButton::SearchBox: ToggleDialog(SearchBoxVisible, ProbeDialogVisible); break;
    case eToolbarButton::ProbeDialog: ToggleDialog(ProbeDialogVisible, SearchBoxVisible); break;
    case eToolbarButton::Minimap: MapCamera.MinimapVisible = !MapCamera.MinimapVisible; break;
    case eToolbarButton::None: return false;
    }
    return true;  // a hit is consumed even when its action does nothing
}

void SelectStarAt() {
    LockGuard guard(MapLock);
    const int32_t mx = MousePos.x, my = MousePos.y;
    const sMapTransform view = CurrentMapTransform();
    const int32_t last = HighIndex(MapTables.Stars);
    // A click on the star info panel is the panel's, and the stars it hides are not candidates;
    // the request and the probe target below follow the selection either way.
    if (mx >= kViewportLeft && mx <= kViewportLeft + view.width && my >= kPickTop && my <= kViewportTop + view.height &&
        last >= 1 && !StarPanelHidesLocked(mx, my)) {
        const int32_t picked = PickStarLocked(view, mx, my, StarPanelHidesLocked);
        if (picked > 0) MapCamera.SelectedStar = picked;  // no candidate: the old selection stays
    }
    const int32_t selected = MapCamera.SelectedStar;
    // A stale selection past a smaller map names no star.
    if (selected <= 0 || selected > last) return;
    AskPlanetsIfDueLocked(selected);
    ProbeTargetText.Set(StarNumberTextLocked(selected));
}

void AskPlanetsIfDueLocked(int32_t starIndex) {
    if (starIndex <= 0 || starIndex > HighIndex(MapTables.Stars) || !LoggedIn()) return;
    sStarRec& star = MapTables.Stars[starIndex];
    const double now = TimeStamp();
    if (std::fabs(now - star.PlanetsAsked) < kPlanetsAskPeriod) return;
    star.PlanetsAsked = RoundEven(now);
    SendCommand(msg::kPlanetListRequest, StarNumberTextLocked(starIndex));
}

// Every search that finds a star selects it here, so a closed probe dialog is aimed at the star
// the panel shows, as after a click: a send never goes to a star picked earlier. An open dialog
// keeps the target the player is writing; a paid search's reply may come in meanwhile, and only
// the player's own click or typing changes it then.
void CenterViewOnStarLocked(int32_t starIndex) {
    if (starIndex <= 0 || starIndex > HighIndex(MapTables.Stars)) return;
    MapCamera.ViewCenterX = MapTables.Stars[starIndex].X;
    MapCamera.ViewCenterY = MapTables.Stars[starIndex].Y;
    MapCamera.SelectedStar = starIndex;
    if (!ProbeDialogVisible) ProbeTargetText.Set(StarNumberTextLocked(starIndex));
}

void CenterViewAt(int32_t x, int32_t y) {
    MapCamera.ViewCenterX = x;
    MapCamera.ViewCenterY = y;
}
