// The paid search's (2,16) reply at its largest, measured in one run: ApplySearchReply with 30,000
// star numbers over a 65,535-star table, against one bare pass over the same table. The whole
// call is timed, so the time MapLock is held is at most the figure printed. Prints times and ratio.
#include <cstdio>  // Required for: std::printf
#include <random>  // Required for: the numbers asked for
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

#include "bench/bench_timing.h"
#include "dialogs/uMapSearchBox.h"
#include "game/sWorldModel.h"

namespace {

using bench::Median;
using bench::WallMilliseconds;

constexpr int kStars = 65535;
constexpr int kNumbers = 30000;
constexpr int kRounds = 15;

void MakeStars() {
    MapTables.Stars.assign(1, sStarRec{});
    for (int i = 1; i <= kStars; ++i) {
        sStarRec star;
        star.Number = static_cast<uint16_t>(i);
        star.X = static_cast<uint16_t>(i * 7);
        star.Y = static_cast<uint16_t>(i * 13);
        MapTables.Stars.push_back(star);
    }
}

// "5", a byte not read, then the numbers big-endian: every third one names no star.
std::string MakeReply() {
    std::mt19937 random(7);
    std::string reply = "5x";
    for (int j = 0; j < kNumbers; ++j) {
        const uint16_t number = j % 3 == 2 ? 0 : static_cast<uint16_t>(1 + random() % kStars);
        reply += static_cast<char>(number >> 8);
        reply += static_cast<char>(number & 0xFF);
    }
    return reply;
}

// The yardstick: one look at every record, the least any search of the table does.
volatile int sink = 0;
void OnePass() {
    int found = 0;
    for (int i = 1; i <= HighIndex(MapTables.Stars); ++i) found += MapTables.Stars[i].Number == 40000 ? 1 : 0;
    sink = found;
}

}  // namespace

int main() {
    MakeStars();
    const std::string reply = MakeReply();
    ApplySearchReply(reply);
    OnePass();
    std::vector<double> call, pass, ratio;
    for (int round = 0; round < kRounds; ++round) {
        const double c = WallMilliseconds([&] { ApplySearchReply(reply); });
        const double p = WallMilliseconds(OnePass);
        call.push_back(c);
        pass.push_back(p);
        ratio.push_back(c / p);
    }
    std::printf("medians of %d rounds; %d stars, %d numbers in the reply, %d results\n", kRounds, kStars, kNumbers,
                HighIndex(MapTables.SearchResults));
    std::printf("ApplySearchReply: MapLock held at most %.3f ms (goal <= 10)   one pass over the table %.3f ms   "
                "ratio %.1f\n",
                Median(call), Median(pass), Median(ratio));
    return 0;
}
