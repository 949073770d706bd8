// The fleet overlay with a list at its cap, measured in one run on the offscreen backend:
// DrawFleetsAndProbes with 20,000 own fleets under way, 50 of them in view at the default zoom,
// against the overlay with those 50 alone. Prints times and the ratio.
#include <chrono>  // Required for: steady_clock
#include <cstdio>  // Required for: std::printf
#include <random>  // Required for: the fleets' places
#include <vector>  // Required for: std::vector

#include "bench/bench_scene.h"
#include "bench/bench_timing.h"

namespace {

using bench::Median;

constexpr int kFleets = 20000;
constexpr int kInView = 50;
constexpr int kRounds = 31;
constexpr int32_t kCx = 33000, kCy = 32300;  // the default view: 1,000 x 640 map units about here

sFlote_Own_List Fleet(int id, int32_t fx, int32_t fy, int32_t tx, int32_t ty, double now) {
    sFlote_Own_List f;
    f.Id = id;
    f.Mission = 2;
    f.From.X = fx;
    f.From.Y = fy;
    f.Dest.X = tx;
    f.Dest.Y = ty;
    f.Duration = 3600;
    f.ArrivalStamp = static_cast<int32_t>(now) + 1800;  // half way
    return f;
}

// The 50 in view, then the rest beyond one edge of the view or another, routes and all.
std::vector<sFlote_Own_List> MakeFleets(int count, double now) {
    std::mt19937 random(5);
    auto within = [&](int32_t centre, int32_t half) { return centre - half + int32_t(random() % uint32_t(2 * half)); };
    std::vector<sFlote_Own_List> list(1);
    for (int i = 1; i <= kInView && i <= count; ++i)
        list.push_back(Fleet(i, within(kCx, 450), within(kCy, 280), within(kCx, 450), within(kCy, 280), now));
    for (int i = kInView + 1; i <= count; ++i) {
        const int side = i % 4;
        auto far = [&] { return 2000 + int32_t(random() % 28000); };  // beyond the view's edge
        const int32_t ax = side == 0 ? kCx - far() : side == 1 ? kCx + far() : within(kCx, 30000);
        const int32_t ay = side == 2 ? kCy - far() : side == 3 ? kCy + far() : within(kCy, 30000);
        const int32_t bx = side == 0 ? kCx - far() : side == 1 ? kCx + far() : within(kCx, 30000);
        const int32_t by = side == 2 ? kCy - far() : side == 3 ? kCy + far() : within(kCy, 30000);
        list.push_back(Fleet(i, ax, ay, bx, by, now));
    }
    return list;
}

double Milliseconds() {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    DrawFleetsAndProbes();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    bench::OpenScene();
    MapCamera.MapZoom = 1000;
    MapCamera.ViewCenterX = kCx;
    MapCamera.ViewCenterY = kCy;
    const double now = TimeStamp();
    const std::vector<sFlote_Own_List> all = MakeFleets(kFleets, now);
    const std::vector<sFlote_Own_List> few = MakeFleets(kInView, now);

    auto drawWith = [&](const std::vector<sFlote_Own_List>& list) {
        {
            LockGuard guard(FleetLock);
            FleetTables.FloteOwnList = list;
        }
        return Milliseconds();
    };
    drawWith(all);
    drawWith(few);
    const bench::PairSamples t = bench::Interleaved(
        kRounds, [&] { return drawWith(all); }, [&] { return drawWith(few); });
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("medians of %d interleaved pairs; a ratio is the median of the pairs' ratios\n", kRounds);
    std::printf("overlay: %d fleets, %d in view %.3f ms   the %d alone %.3f ms   ratio %.3f\n", kFleets, kInView,
                Median(t.first), kInView, Median(t.second), Median(t.ratio));
    // What the same list cost before routes were culled: every entry drawn, clipped by the scissor.
    OverlayCulling = false;
    std::vector<double> unculled;
    for (int round = 0; round < 5; ++round) unculled.push_back(drawWith(all));
    OverlayCulling = true;
    std::printf("  the %d fleets without the cull: %.3f ms\n", kFleets, Median(unculled));

    bench::CloseScene();
    return 0;
}
