// The map's nearest-star searches (the pick, the resting pointer, the status box's flagged system)
// on the star grid, each giving what a walk over the whole table in index order gives. Pairs with
// map/sMapUnit.h and game/sStarGrid.h.
//
// The rule the walk follows: a star becomes the candidate when its distance is below the best so
// far, which is then kept rounded to a whole number. Two facts make a few cells enough:
// - stars that can never become the candidate (beyond a search's reach) change nothing, so
//   leaving them out changes nothing;
// - with L a whole number above the nearest distance, leaving out every star at L or farther
//   changes nothing either: until the last star nearer than L is met, each walk's best is L or
//   more, or both walks agree; that star then makes them agree, and afterwards the best is at most
//   L, so no star at L or farther is taken by either.
#include "map/sMapUnit.h"

#include <cmath>   // Required for: std::hypot, std::floor, std::ceil, std::isfinite
#include <limits>  // Required for: infinity
#include <vector>  // Required for: the candidate lists

#include "data/sDataUnit.h"  // Required for: RoundEven
#include "game/sStarGrid.h"  // Required for: StarGridLocked, StarsInBoxLocked

namespace {

constexpr double kFarthestPick = 60000;   // pixels: stars farther from the click are never picked
constexpr double kHoverRadius = 16;       // pixels from the pointer to a resting star
constexpr double kFarthestShown = 80000;  // map units: nearer flagged systems only
constexpr double kNoReach = std::numeric_limits<double>::infinity();

// Map coordinates from lo to hi as a box side, widened to whole units and kept to the map.
void Side(double lo, double hi, int32_t& outLo, int32_t& outHi) {
    lo = std::floor(lo);
    hi = std::ceil(hi);
    if (!(lo >= 0)) lo = 0;  // also NaN
    if (!(hi <= 65535)) hi = 65535;
    if (lo > 65535 || hi < 0 || lo > hi) {
        outLo = 0;
        outHi = -1;
        return;
    }
    outLo = static_cast<int32_t>(lo);
    outHi = static_cast<int32_t>(hi);
}

// A search in one kind of distance: dist(i) of star i, and box(r) holding every star whose
// dist is r or less (it may hold more).
template <class Dist, class BoxFor>
int32_t NearestLocked(const sStarGrid& grid, Dist dist, BoxFor box, double best, double reach, int32_t* distance)
    REQUIRES(MapLock) {
    std::vector<int32_t> candidates;
    double limit = reach;  // the stars kept: dist <= limit
    bool strict = false;   // or dist < limit
    if (!(reach < kNoReach)) {
        // No reach: find the nearest distance m by widening a box until it holds a star within its
        // radius, then keep the stars nearer than the whole number L = floor(m) + 1.
        double m = kNoReach;
        for (double r = 16;; r *= 4) {
            StarsInBoxLocked(grid, box(r), candidates);
            for (const int32_t i : candidates) m = std::min(m, dist(i));
            if (m <= r) break;
            // Beyond the first best nothing can be taken: no candidate.
            if (r >= best) return 0;
        }
        limit = std::floor(m) + 1;
        strict = true;
    }
    StarsInBoxLocked(grid, box(limit), candidates);
    int32_t picked = 0;
    for (const int32_t i : candidates) {
        const double d = dist(i);
        if (strict ? !(d < limit) : !(d <= limit)) continue;
        if (d < best) {
            picked = i;
            best = RoundEven(d);
        }
    }
    if (distance != nullptr && picked > 0) *distance = static_cast<int32_t>(best);
    return picked;
}

// Pixel distances from (mx, my) to the stars' window positions; a hidden star is out of every
// reach, which leaves the walk's rule as it is for the stars that remain.
int32_t NearestInPixelsLocked(const sMapTransform& view, int32_t mx, int32_t my, double best, double reach,
                              HiddenPixelLocked hidden) REQUIRES(MapLock) {
    auto dist = [&](int32_t i) REQUIRES(MapLock) {
        const sViewOffset o = view.Apply(MapTables.Stars[i].X, MapTables.Stars[i].Y);
        const int64_t x = int64_t{kViewportLeft} + o.ox, y = int64_t{kViewportTop} + o.oy;
        // Offsets are clamped to +-2^30, so a far star's position stays inside 32 bits.
        if (hidden != nullptr && hidden(static_cast<int32_t>(x), static_cast<int32_t>(y))) return kNoReach;
        return std::hypot(double(x) - mx, double(y) - my);
    };
    // A window position is Round(k * (v - centre)) + half + edge: within r pixels of the pointer
    // means within (r + 1/2) / k map units of the pointer's inverse; two pixels spare it rounding.
    auto box = [&](double r) {
        sStarBox b;
        const double k = view.k;
        if (!(k > 0) || !std::isfinite(r)) return sStarBox{0, 65535, 0, 65535};
        const double px = double(mx) - kViewportLeft - view.width / 2, py = double(my) - kViewportTop - view.height / 2;
        Side(view.centerX + (px - r - 2) / k, view.centerX + (px + r + 2) / k, b.xLo, b.xHi);
        Side(view.centerY + (py - r - 2) / k, view.centerY + (py + r + 2) / k, b.yLo, b.yHi);
        return b;
    };
    return NearestLocked(StarGridLocked(), dist, box, best, reach, nullptr);
}

}  // namespace

int32_t PickStarLocked(const sMapTransform& view, int32_t mx, int32_t my, HiddenPixelLocked hidden) {
    return NearestInPixelsLocked(view, mx, my, kFarthestPick, kNoReach, hidden);
}

int32_t HoverStarAtLocked(const sMapTransform& view, int32_t mx, int32_t my, HiddenPixelLocked hidden) {
    return NearestInPixelsLocked(view, mx, my, 60000, kHoverRadius, hidden);
}

int32_t NearestFlaggedLocked(int64_t x, int64_t y, int32_t& distance) {
    auto dist = [&](int32_t i) REQUIRES(MapLock) {
        return std::hypot(double(x) - MapTables.Stars[i].X, double(y) - MapTables.Stars[i].Y);
    };
    auto box = [&](double r) {
        sStarBox b;
        Side(double(x) - r - 1, double(x) + r + 1, b.xLo, b.xHi);
        Side(double(y) - r - 1, double(y) + r + 1, b.yLo, b.yHi);
        return b;
    };
    return NearestLocked(FlaggedStarGridLocked(), dist, box, kFarthestShown, kNoReach, &distance);
}
