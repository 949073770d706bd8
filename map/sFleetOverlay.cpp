// Fleets and probes in flight over the star layer: the two moving lists as sprites on their
// routes, the standing fleets at their points and the probes as blinking lines. Pairs with
// map/sMapUnit.h; the map view calls it between the stars and the status box.
#include "map/sMapUnit.h"

#include <algorithm>  // Required for: std::min, std::max
#include <cmath>      // Required for: std::nearbyint, std::fabs
#include <string>     // Required for: std::to_string

#include "data/sDataUnit.h"      // Required for: TimeStamp, ReadLocalClock
#include "game/sProgramState.h"  // Required for: WindowHeight (the scissor box seen from the top)
#include "game/sWorldModel.h"    // Required for: the fleet lists, Zondes, FleetLock
#include "gfx/sPictures.h"       // Required for: WindowImages
#include "gfx/uGLDrive.h"        // Required for: GLPrint, MousePos
#include "platform/gl.h"

bool OverlayCulling = true;

namespace {

constexpr int32_t kLabelZoomLimit = 1500;  // fleet numbers show only closer in than this
constexpr int32_t kLabelReach = 100;       // map units around the pointer for standing fleets

// A 32 x 32 sprite centred on window position (x, y); texturing must be on.
void Sprite(float x, float y) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(x - 16, y - 16);
    glTexCoord2f(0, 0);
    glVertex2f(x - 16, y + 16);
    glTexCoord2f(1, 0);
    glVertex2f(x + 16, y + 16);
    glTexCoord2f(1, 1);
    glVertex2f(x + 16, y - 16);
    glEnd();
}

void Label(int32_t id, float x, float y) {
    glColor4f(1, 0, 0, 1);
    glRasterPos2f(x, y);
    GLPrint(std::to_string(id));
    glColor4f(1, 1, 1, 1);
}

// Clamped offsets (standing fleets, which pass the cull test) and exact ones (a moving fleet's place).
float WindowX(const sViewOffset& o) { return static_cast<float>(kViewportLeft + o.ox); }
float WindowY(const sViewOffset& o) { return static_cast<float>(kViewportTop + o.oy); }
float WindowX(const sViewPoint& p) { return static_cast<float>(kViewportLeft + p.ox); }
float WindowY(const sViewPoint& p) { return static_cast<float>(kViewportTop + p.oy); }

// Line ends are cut back to this far from the window's corner, in pixels: a far end's exact offset
// can pass 10^11, which rasterisers do not draw reliably, and the cut keeps the line's direction.
constexpr double kLineReach = 1 << 15;

// The part of the line from a to b (window pixels) inside the square of kLineReach; false when
// none of it is.
bool CutToReach(sViewPoint& a, sViewPoint& b) {
    const double dx = b.ox - a.ox, dy = b.oy - a.oy;
    double t0 = 0, t1 = 1;
    // Each edge as p * t <= q: left, right, top, bottom.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.ox + kLineReach, kLineReach - a.ox, a.oy + kLineReach, kLineReach - a.oy};
    for (int e = 0; e < 4; ++e) {
        if (p[e] == 0) {
            if (q[e] < 0) return false;
            continue;
        }
        const double t = q[e] / p[e];
        if (p[e] < 0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    b = {a.ox + t1 * dx, a.oy + t1 * dy};
    a = {a.ox + t0 * dx, a.oy + t0 * dy};
    return true;
}

// One line of a GL_LINES batch between two exact offsets.
void LineBetween(const sViewPoint& from, const sViewPoint& to) {
    sViewPoint a{kViewportLeft + from.ox, kViewportTop + from.oy}, b{kViewportLeft + to.ox, kViewportTop + to.oy};
    if (!CutToReach(a, b)) return;
    glVertex2f(static_cast<float>(a.ox), static_cast<float>(a.oy));
    glVertex2f(static_cast<float>(b.ox), static_cast<float>(b.oy));
}

// A whole-pixel position part way along a route, clamped once like the map's own offsets.
double ClampedPixel(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= -kFarOffset)) return -kFarOffset;  // NaN too
    return r > kFarOffset ? kFarOffset : r;
}

// The scissor box in window pixels seen from the top, for the cull before any GL call: what lies
// wholly outside it draws no pixel. Boxes are tested with their ends included, which spares a pixel.
struct ScissorBox {
    double left = 0, top = 0, right = 0, bottom = 0;  // right and bottom: the first pixel outside
    bool Misses(double x0, double y0, double x1, double y1) const {
        return OverlayCulling && (x1 < left || x0 > right || y1 < top || y0 > bottom);
    }
};
// A sprite reaches 16 pixels round its point; its label starts there and runs right and a glyph's
// height round the baseline, but only from a point inside the window (a raster position outside it
// draws nothing). This margin round the point covers both, with room to spare.
constexpr double kAroundPoint = 24;
constexpr double kAroundLine = 2;  // a one-pixel line's pixels stay within this of its ends' box

// The same box in map units, for a first look at a route before its pixels are worked out: a list
// at its cap is mostly far from the view, and this costs a few comparisons a fleet.
struct MapRegion {
    double left = 0, top = 0, right = 0, bottom = 0;
    double perPixel = 0;  // map units a pixel
    MapRegion(const ScissorBox& box, const sMapTransform& view) : perPixel(1 / view.k) {
        left = view.centerX + (box.left - kViewportLeft - view.width / 2) * perPixel;
        right = view.centerX + (box.right - kViewportLeft - view.width / 2) * perPixel;
        top = view.centerY + (box.top - kViewportTop - view.height / 2) * perPixel;
        bottom = view.centerY + (box.bottom - kViewportTop - view.height / 2) * perPixel;
    }
    // Whether the map box misses the region widened by so many pixels (a half for each rounding).
    bool Misses(double x0, double y0, double x1, double y1, double pixels) const {
        const double m = pixels * perPixel;
        return OverlayCulling && (x1 < left - m || x0 > right + m || y1 < top - m || y0 > bottom + m);
    }
};

// Whether a moving fleet's route and its point both lie far outside the region, from its map
// coordinates alone. The point is where the pixel arithmetic below puts it, give or take its
// roundings: each end's half pixel, scaled by how far along (or beyond) the route it stands.
template <class Fleet>
bool FarOutside(const Fleet& fleet, const MapRegion& region, double remaining) {
    const double fx = fleet.From.X, fy = fleet.From.Y, tx = fleet.Dest.X, ty = fleet.Dest.Y;
    if (!region.Misses(std::min(fx, tx), std::min(fy, ty), std::max(fx, tx), std::max(fy, ty), kAroundLine + 1))
        return false;
    const double t = fleet.Duration != 0 ? 1 - remaining / fleet.Duration : 1;
    const double ax = fx + (tx - fx) * t, ay = fy + (ty - fy) * t;
    const double slack = kAroundPoint + 0.5 * (std::fabs(1 - t) + std::fabs(t)) + 1.5;
    return region.Misses(ax, ay, ax, ay, slack);
}

// Own and other fleets: a line from start to destination and the sprite on it, up to and
// including the moment of arrival. Only missions 2 and 6 are fleets under way.
template <class Fleet>
void DrawMovingFleet(const Fleet& fleet, const sMapTransform& view, const ScissorBox& scissor, const MapRegion& region,
                     const LocalClockReading& clock, double now, float lineR, float lineG) {
    if (fleet.Mission != 2 && fleet.Mission != 6) return;
    // A list received before the month changed counts to its arrival across the boundary, so the
    // fleet stays on its route; the list was stored at its arrival less the time then remaining.
    const double arrival = StampInThisMonth(fleet.ArrivalStamp, double(fleet.ArrivalStamp) - fleet.Remaining, clock);
    if (arrival < now) return;
    if (FarOutside(fleet, region, arrival - now)) return;
    // Unclamped: a route to a far point keeps its direction, and the fleet its place along it.
    const sViewPoint from = view.Exact(fleet.From.X, fleet.From.Y);
    const sViewPoint dest = view.Exact(fleet.Dest.X, fleet.Dest.Y);

    // Linear from the start (remaining = Duration) to the destination (remaining = 0), in viewport
    // pixels. A fleet without a travel time is shown where it is going: there is no route to divide.
    sViewPoint at{ClampedPixel(dest.ox), ClampedPixel(dest.oy)};
    if (fleet.Duration != 0) {
        const double r = arrival - now;
        const double dx = dest.ox - from.ox, dy = dest.oy - from.oy;
        at.ox = ClampedPixel(dx - r * (dx / fleet.Duration) + from.ox);
        at.oy = ClampedPixel(dy - r * (dy / fleet.Duration) + from.oy);
    }

    // The route's box and the fleet's, each against the scissor box.
    const double x0 = kViewportLeft + std::min(from.ox, dest.ox), x1 = kViewportLeft + std::max(from.ox, dest.ox);
    const double y0 = kViewportTop + std::min(from.oy, dest.oy), y1 = kViewportTop + std::max(from.oy, dest.oy);
    const bool lineShows = !scissor.Misses(x0 - kAroundLine, y0 - kAroundLine, x1 + kAroundLine, y1 + kAroundLine);
    const double ax = kViewportLeft + at.ox, ay = kViewportTop + at.oy;
    const bool fleetShows = !scissor.Misses(ax - kAroundPoint, ay - kAroundPoint, ax + kAroundPoint, ay + kAroundPoint);
    if (!lineShows && !fleetShows) return;

    glColor4f(lineR, lineG, 0, 0.5f);
    if (lineShows) {
        glBegin(GL_LINES);
        LineBetween(from, dest);
        glEnd();
    }
    glColor4f(1, 1, 1, 1);
    if (!fleetShows) return;
    glEnable(GL_TEXTURE_2D);
    Sprite(WindowX(at), WindowY(at));
    glDisable(GL_TEXTURE_2D);
    if (MapCamera.MapZoom < kLabelZoomLimit) Label(fleet.Id, WindowX(at), WindowY(at));
}

}  // namespace

void DrawFleetsAndProbes() {
    LockGuard lock(FleetLock);
    // The camera and the clock read once for every list of the frame.
    const sMapTransform view = CurrentMapTransform();
    const LocalClockReading clock = ReadLocalClock();
    const double now = TimeStamp(clock);
    const int32_t VW = view.width, VH = view.height;
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, VW - 10, VH - 40);
    const double scissorBottom = WindowHeight - 10;
    const ScissorBox scissor{10, scissorBottom - (VH - 40), double(VW), scissorBottom};
    const MapRegion region(scissor, view);

    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    UploadPicture(WindowImages[picture::OwnFleet]);  // each list's picture once, before its loop
    glDisable(GL_TEXTURE_2D);
    for (int i = 1; i <= HighIndex(FleetTables.FloteOwnList); ++i)
        DrawMovingFleet(FleetTables.FloteOwnList[i], view, scissor, region, clock, now, 0, 1);

    glDisable(GL_TEXTURE_2D);
    UploadPicture(WindowImages[picture::OtherFleet]);
    for (int i = 1; i <= HighIndex(FleetTables.FloteAnList); ++i)
        DrawMovingFleet(FleetTables.FloteAnList[i], view, scissor, region, clock, now, 1, 0);

    glEnable(GL_TEXTURE_2D);
    UploadPicture(WindowImages[picture::StandingFleet]);
    const int32_t zoom = MapCamera.MapZoom;
    const double k = view.k;
    // The pointer's map point; this conversion leaves out the viewport's left and top.
    // Whole map units in doubles: near a centre at the 32-bit edge it lies beyond 32 bits.
    const double mX = std::nearbyint((MousePos.x - VW / 2) / k + view.centerX);
    const double mY = std::nearbyint((MousePos.y - VH / 2) / k + view.centerY);
    for (int i = 1; i <= HighIndex(FleetTables.FloteDrList); ++i) {
        const sFlote_Dr_List& fleet = FleetTables.FloteDrList[i];
        const sViewOffset o = view.Apply(fleet.X, fleet.Y);
        if (!view.Passes(o)) continue;
        const double x = WindowX(o), y = WindowY(o);
        if (scissor.Misses(x - kAroundPoint, y - kAroundPoint, x + kAroundPoint, y + kAroundPoint)) continue;
        Sprite(WindowX(o), WindowY(o));
        if (zoom < kLabelZoomLimit && mX - kLabelReach <= fleet.X && fleet.X <= mX + kLabelReach &&
            mY - kLabelReach <= fleet.Y && fleet.Y <= mY + kLabelReach) {
            glDisable(GL_TEXTURE_2D);
            Label(fleet.Id, WindowX(o), WindowY(o));
            glEnable(GL_TEXTURE_2D);
        }
    }

    // Probe lines blink through the colours of the second; the blue of 2 is clamped to 1.
    glDisable(GL_TEXTURE_2D);
    const int s = clock.second;
    glColor4f(static_cast<float>(s % 2), 0, static_cast<float>(s % 3), 0.5f);
    glBegin(GL_LINES);
    for (int i = 1; i <= HighIndex(FleetTables.Zondes); ++i) {
        const sZondeRoute& probe = FleetTables.Zondes[i];
        if (probe.ArrivalStamp < now) continue;
        const sViewPoint from = view.Exact(probe.FromX, probe.FromY);
        const sViewPoint to = view.Exact(probe.ToX, probe.ToY);
        if (scissor.Misses(kViewportLeft + std::min(from.ox, to.ox) - kAroundLine,
                           kViewportTop + std::min(from.oy, to.oy) - kAroundLine,
                           kViewportLeft + std::max(from.ox, to.ox) + kAroundLine,
                           kViewportTop + std::max(from.oy, to.oy) + kAroundLine))
            continue;
        LineBetween(from, to);
    }
    glEnd();

    glColor4f(1, 1, 1, 1);
    glDisable(GL_SCISSOR_TEST);
}
