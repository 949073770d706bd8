// The planet list panel: which star the resting pointer is on (asking the server for its planets)
// and the panel with a pointed tip drawn above that star. Pairs with map/sMapUnit.h; the star
// info panel in sStarPanel.cpp draws it first and lends it the owner label.
#include "map/sMapUnit.h"

#include <cmath>    // Required for: std::fabs
#include <cstdlib>  // Required for: std::abs
#include <string>   // Required for: std::string, std::to_string

#include "data/sDataUnit.h"    // Required for: TimeStamp, RoundEven
#include "game/sWorldModel.h"  // Required for: Stars, MapLock
#include "gfx/uGLDrive.h"      // Required for: GLPrint, MousePos
#include "platform/gl.h"

namespace {

// Where and when the pointer last came to rest (main thread only).
struct RestState {
    int32_t x = 0, y = 0;
    float time = 0;
};
RestState rest;

constexpr int32_t kMoveThreshold = 3;  // pixels on either axis; smaller moves keep the rest
constexpr double kRestSeconds = 0.6;
constexpr int32_t kTopBand = 20;     // pixels under the viewport's top that hover nothing
constexpr int32_t kOwnerRefreshSeconds = 180000;
constexpr int32_t kGateRefreshSeconds = 3000;  // the hypergate's alliance is refreshed sooner

void Grey() { glColor4f(0.6953125f, 0.6953125f, 0.6953125f, 0.9f); }

std::string SlotLineLocked(const sPlanetSlot& slot, int k) REQUIRES(MapLock) {
    const std::string digit = std::to_string(k);
    if (k == 5) return "5 HyperGate " + OwnerLabelLocked(slot, kGateRefreshSeconds);
    if (slot.Atmosphere != 0) return digit + " Planet " + OwnerLabelLocked(slot, kOwnerRefreshSeconds);
    return digit + " Asteroid Raw: " + std::to_string(slot.Amount);
}

// The panel, its tip touching the star at window position (px, py).
void DrawPanelLocked(const sStarRec& star, float px, float py) REQUIRES(MapLock) {
    glColor4f(0.03515625f, 0.03515625f, 0.06640625f, 0.9f);
    glBegin(GL_QUADS);
    glVertex2f(px - 20, py - 110);
    glVertex2f(px - 20, py - 10);
    glVertex2f(px + 200, py - 10);
    glVertex2f(px + 200, py - 110);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex2f(px - 3, py - 10);
    glVertex2f(px, py);
    glVertex2f(px + 10, py - 10);
    glEnd();

    glColor4f(0.5f, 0.5f, 0.5f, 0.9f);
    glLineWidth(2);
    glBegin(GL_LINE_STRIP);
    glVertex2f(px - 20, py - 110);
    glVertex2f(px - 20, py - 10);
    glVertex2f(px - 3, py - 10);
    glVertex2f(px, py);
    glVertex2f(px + 10, py - 10);
    glVertex2f(px + 200, py - 10);
    glVertex2f(px + 200, py - 110);
    glVertex2f(px - 20, py - 110);
    glEnd();
    glLineWidth(1);

    Grey();
    glRasterPos2f(px - 12, py - 95);
    GLPrint(star.Name.Str() + " (" + std::to_string(star.Number) + ") " + std::to_string(star.X) + "-" +
            std::to_string(star.Y));
    // Absent slots leave their lines empty; the others keep their places.
    for (int k = 1; k <= 5; ++k) {
        const sPlanetSlot& slot = star.Slots[k - 1];
        if (!slot.Present) continue;
        Grey();
        glRasterPos2f(px - 12, py - 95 + 13.0f * k);
        GLPrint(SlotLineLocked(slot, k));
    }
}

// The caller holds MapLock.
void UpdateHoveredStarLocked() REQUIRES(MapLock) {
    const int32_t mx = MousePos.x, my = MousePos.y;
    const float now = TimeStamp();
    if (std::abs(rest.x - mx) >= kMoveThreshold || std::abs(rest.y - my) >= kMoveThreshold) {
        rest = RestState{mx, my, now};
        HoverStar = 0;
    }
    // A moving pointer costs no search.
    if (std::fabs(static_cast<double>(now) - rest.time) < kRestSeconds) return;

    const int n = HighIndex(Stars);
    const sMapTransform view = CurrentMapTransform();  // once for the whole search
    if (mx >= kViewportLeft && mx <= kViewportLeft + view.width && my >= kViewportTop + kTopBand &&
        my <= kViewportTop + view.height && n > 0) {
        const int32_t found = HoverStarAtLocked(view, mx, my);
        if (found > 0) HoverStar = found;
    }
    // A star kept from before the table shrank is not asked for; the panel then drops it.
    const int32_t hovered = HoverStar;
    if (hovered > 0 && hovered <= n) AskPlanetsIfDueLocked(hovered);
}

}  // namespace

void ResetHoverRest() { rest = RestState{}; }

void DrawPlanetTooltipLocked() {
    UpdateHoveredStarLocked();

    if (HoverStar > HighIndex(Stars)) HoverStar = 0;
    const int32_t hovered = HoverStar;
    if (hovered <= 0) return;

    const int32_t VW = MapCamera.ViewportWidth, VH = MapCamera.ViewportHeight;
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, VW - 10, VH - 40);
    glDisable(GL_TEXTURE_2D);
    const sStarRec& star = Stars[hovered];
    const sViewOffset o = MapToViewport(star.X, star.Y);
    if (PassesCull(o)) {
        DrawPanelLocked(star, static_cast<float>(kViewportLeft + o.ox), static_cast<float>(kViewportTop + o.oy));
    }
    glColor4f(1, 1, 1, 1);
    glDisable(GL_SCISSOR_TEST);
}

void DrawPlanetTooltip() {
    LockGuard lock(MapLock);
    DrawPlanetTooltipLocked();
}
