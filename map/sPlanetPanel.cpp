// The planet list panel: which star the resting pointer is on (asking the server for its planets)
// and the panel with a pointed tip drawn above that star, or below it near the map's top. Pairs
// with map/sMapUnit.h; the star info panel in sStarPanel.cpp draws it over its column's texts,
// under its toolbar, and lends it the owner label.
#include "map/sMapUnit.h"

#include <cmath>    // Required for: std::fabs
#include <cstdlib>  // Required for: std::abs
#include <string>   // Required for: std::string, std::to_string

#include "data/sDataUnit.h"      // Required for: TimeStamp, RoundEven
#include "game/sProgramState.h"  // Required for: WindowHeight
#include "game/sWorldModel.h"    // Required for: Stars, MapLock
#include "gfx/uGLDrive.h"        // Required for: GLPrint, MousePos
#include "gfx/uGLRect.h"         // Required for: FillRect
#include "platform/gl.h"

namespace {

// The camera as the resting pointer last looked through it.
struct SeenView {
    double k = 0;
    int32_t centerX = 0, centerY = 0, width = 0, height = 0;
    bool operator==(const SeenView&) const = default;
};
SeenView Seen(const sMapTransform& t) { return {t.k, t.centerX, t.centerY, t.width, t.height}; }

// Where and when the pointer last came to rest (main thread only), and the view it saw.
struct RestState {
    int32_t x = 0, y = 0;
    float time = 0;
    SeenView view;
};
RestState rest;

constexpr int32_t kMoveThreshold = 3;  // pixels on either axis; smaller moves keep the rest
constexpr double kRestSeconds = 0.6;
constexpr int32_t kTopBand = 20;      // pixels under the viewport's top that hover nothing
constexpr int32_t kPanelReach = 110;  // pixels from the star to the panel's far edge
constexpr int32_t kOwnerRefreshSeconds = 180000;
constexpr int32_t kGateRefreshSeconds = 3000;  // the hypergate's alliance is refreshed sooner

void Grey() { glColor4f(0.6953125f, 0.6953125f, 0.6953125f, 0.9f); }

std::string SlotLineLocked(const sPlanetSlot& slot, int k) REQUIRES(MapLock) {
    const std::string digit = std::to_string(k);
    if (k == 5) return "5 HyperGate " + OwnerLabelLocked(slot, kGateRefreshSeconds);
    if (slot.Atmosphere != 0) return digit + " Planet " + OwnerLabelLocked(slot, kOwnerRefreshSeconds);
    return digit + " Asteroid Raw: " + std::to_string(slot.Amount);
}

// The panel, its tip touching the star at window position (px, py); side -1 puts it above the
// star, +1 below, with the same layout inside.
void DrawPanelLocked(const sStarRec& star, float px, float py, float side) REQUIRES(MapLock) {
    const float nearEdge = py + 10 * side, farEdge = py + 110 * side;
    const float top = side < 0 ? farEdge : nearEdge, bottom = side < 0 ? nearEdge : farEdge;
    // An opaque backing first, as the dialogs have, out to the outer rows and columns of the
    // 2-pixel outline: nothing drawn before (the map, the star panel's column and its texts)
    // shows through the translucent fill, so the list reads the same wherever it lies.
    glColor4f(0, 0, 0, 1);
    FillRect(static_cast<int32_t>(px) - 21, static_cast<int32_t>(top) - 1, static_cast<int32_t>(px) + 201,
             static_cast<int32_t>(bottom) + 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(px - 3, nearEdge);
    glVertex2f(px, py);
    glVertex2f(px + 10, nearEdge);
    glEnd();
    glColor4f(0.03515625f, 0.03515625f, 0.06640625f, 0.9f);
    glBegin(GL_QUADS);
    glVertex2f(px - 20, farEdge);
    glVertex2f(px - 20, nearEdge);
    glVertex2f(px + 200, nearEdge);
    glVertex2f(px + 200, farEdge);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex2f(px - 3, nearEdge);
    glVertex2f(px, py);
    glVertex2f(px + 10, nearEdge);
    glEnd();

    glColor4f(0.5f, 0.5f, 0.5f, 0.9f);
    glLineWidth(2);
    glBegin(GL_LINE_STRIP);
    glVertex2f(px - 20, farEdge);
    glVertex2f(px - 20, nearEdge);
    glVertex2f(px - 3, nearEdge);
    glVertex2f(px, py);
    glVertex2f(px + 10, nearEdge);
    glVertex2f(px + 200, nearEdge);
    glVertex2f(px + 200, farEdge);
    glVertex2f(px - 20, farEdge);
    glEnd();
    glLineWidth(1);

    Grey();
    glRasterPos2f(px - 12, top + 15);
    GLPrint(star.Name.Str() + " (" + std::to_string(star.Number) + ") " + std::to_string(star.X) + "-" +
            std::to_string(star.Y));
    // Absent slots leave their lines empty; the others keep their places.
    for (int k = 1; k <= 5; ++k) {
        const sPlanetSlot& slot = star.Slots[k - 1];
        if (!slot.Present) continue;
        Grey();
        glRasterPos2f(px - 12, top + 15 + 13.0f * k);
        GLPrint(SlotLineLocked(slot, k));
    }
}

// Whether the star's window position lies under the star info panel.
bool HiddenLocked(const sMapTransform& view, const sStarRec& star) REQUIRES(MapLock) {
    const sViewOffset o = view.Apply(star.X, star.Y);
    return StarPanelHidesLocked(kViewportLeft + o.ox, kViewportTop + o.oy);
}

// The caller holds MapLock.
void UpdateHoveredStarLocked() REQUIRES(MapLock) {
    const int32_t mx = MousePos.x, my = MousePos.y;
    const float now = TimeStamp();
    if (std::abs(rest.x - mx) >= kMoveThreshold || std::abs(rest.y - my) >= kMoveThreshold) {
        rest = RestState{mx, my, now, rest.view};
        HoverStar = 0;
    }
    const sMapTransform view = CurrentMapTransform();  // once for the whole search
    // A zoom, a jump or a search moves the map under a still pointer: what it rests on now is
    // whatever lies there, or nothing, not the star it rested on before.
    const bool viewChanged = !(Seen(view) == rest.view);
    rest.view = Seen(view);
    // A moving pointer costs no search.
    if (std::fabs(static_cast<double>(now) - rest.time) < kRestSeconds) return;

    const int n = HighIndex(MapTables.Stars);
    int32_t found = 0;
    // The panel covers the map there: a pointer on it rests on the panel, and the stars it hides
    // are not candidates.
    if (mx >= kViewportLeft && mx <= kViewportLeft + view.width && my >= kViewportTop + kTopBand &&
        my <= kViewportTop + view.height && n > 0 && !StarPanelHidesLocked(mx, my)) {
        found = HoverStarAtLocked(view, mx, my, StarPanelHidesLocked);
    }
    if (found > 0 || viewChanged) HoverStar = found;
    // A star the panel has come to hide (another selection brought its pictures) is dropped too.
    const int32_t kept = HoverStar;
    if (kept > 0 && kept <= n && HiddenLocked(view, MapTables.Stars[kept])) HoverStar = 0;
    // A star kept from before the table shrank is not asked for; the panel then drops it.
    const int32_t hovered = HoverStar;
    if (hovered > 0 && hovered <= n) AskPlanetsIfDueLocked(hovered);
}

}  // namespace

void ResetHoverRest() { rest = RestState{}; }

void DrawPlanetTooltipLocked() {
    UpdateHoveredStarLocked();

    if (HoverStar > HighIndex(MapTables.Stars)) HoverStar = 0;
    const int32_t hovered = HoverStar;
    if (hovered <= 0) return;

    const int32_t VW = MapCamera.ViewportWidth, VH = MapCamera.ViewportHeight;
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, VW - 10, VH - 40);
    // The scissor box's top edge in window rows (its height counts up from the window's bottom).
    const int32_t clipTop = WindowHeight - 10 - (VH - 40);
    glDisable(GL_TEXTURE_2D);
    const sStarRec& star = MapTables.Stars[hovered];
    const sViewOffset o = MapToViewport(star.X, star.Y);
    if (PassesCull(o)) {
        const int32_t px = kViewportLeft + o.ox, py = kViewportTop + o.oy;
        // Above the star unless that would cut the list at the map's top; then below it.
        const float side = py - kPanelReach >= clipTop ? -1.0f : 1.0f;
        DrawPanelLocked(star, static_cast<float>(px), static_cast<float>(py), side);
    }
    glColor4f(1, 1, 1, 1);
    glDisable(GL_SCISSOR_TEST);
}

void DrawPlanetTooltip() {
    LockGuard lock(MapLock);
    DrawPlanetTooltipLocked();
}
