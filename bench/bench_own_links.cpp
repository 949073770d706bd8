// Linking own planets at the attack's size, measured in one run: a 65,535-star table whose stars
// all carry number 258 and an own-planet list of 8,191 entries on 258 ((2,3) of 8,191 "258:1:x;"),
// through LinkOwnPlanets, against one bare pass over the same table. The pairing of every star with
// every entry of its number would be 537 M steps; the links cost one step per star and per entry.
// Prints the times and their ratio.
#include <cstdio>  // Required for: std::printf

#include "bench/bench_timing.h"
#include "game/sWorldModel.h"

namespace {

using bench::Median;
using bench::WallMilliseconds;

constexpr int kStars = 65535;
constexpr int kPlanets = 8191;
constexpr int kRounds = 15;

volatile int sink = 0;
void OnePass() {
    int found = 0;
    for (int i = 1; i <= HighIndex(MapTables.Stars); ++i) found += MapTables.Stars[i].Number == 40000 ? 1 : 0;
    sink = found;
}

}  // namespace

int main() {
    {
        LockGuard guard(MapLock);
        MapTables.Stars.assign(1, sStarRec{});
        for (int i = 1; i <= kStars; ++i) {
            sStarRec star;
            star.Number = 258;
            star.X = static_cast<uint16_t>(i);
            MapTables.Stars.push_back(star);
        }
        MapTables.OwnPlanets.assign(1, sOwnPlanet{});
        for (int j = 1; j <= kPlanets; ++j) {
            sOwnPlanet planet;
            planet.StarNumber = 258;
            MapTables.OwnPlanets.push_back(planet);
        }
    }
    LinkOwnPlanets();
    const bench::PairSamples s = bench::Interleaved(
        kRounds, [] { return WallMilliseconds(LinkOwnPlanets); },
        [] {
            return WallMilliseconds([] {
                LockGuard guard(MapLock);
                OnePass();
            });
        });
    std::printf("medians of %d rounds; %d stars and %d own planets, all on star number 258\n", kRounds, kStars,
                kPlanets);
    std::printf("LinkOwnPlanets: %.3f ms   one pass over the table %.3f ms   ratio %.1f\n", Median(s.first),
                Median(s.second), Median(s.ratio));
    return 0;
}
