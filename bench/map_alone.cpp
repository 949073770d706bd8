// The client's own share of a map download: logs in to a running kestrava-server, keeps the chunks
// it sends, then feeds those same bytes to AppendMapChunk in this process (inflate, parse, write
// usermap.bin in the current folder), the median of several rounds. scripts/bench.sh holds this
// against the time the real client takes from the connect click to the map on screen.
// Pairs with wire_session.h (the login and download) and game/sMapDownload.cpp (what is timed).
#include <algorithm>   // Required for: std::sort
#include <chrono>      // Required for: steady_clock
#include <cstdio>      // Required for: std::printf
#include <cstdlib>     // Required for: std::atoi
#include <filesystem>  // Required for: the size of usermap.bin
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "bench/wire_session.h"  // Required for: RunSession
#include "game/sGameUnit.h"      // Required for: AppendMapChunk
#include "game/sWorldModel.h"    // Required for: Stars, HighIndex
#include "map/sMapUnit.h"        // Required for: LoadStarCache, SaveStarCacheAfterParse

namespace {

constexpr int kRounds = 9;

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: map_alone PORT LOGIN PASSWORD   (usermap.bin is written in the current folder)\n");
        return 2;
    }
    plat::SocketsStartup();
    // As the client starts: no cache in a fresh folder, and usermap.bin written after each parse.
    LoadStarCache();
    SetMapParsedHook(SaveStarCacheAfterParse);
    std::atomic<plat::Socket> slot{plat::kNoSocket};
    const auto start = std::chrono::steady_clock::now();
    const bench::Download d =
        bench::RunSession(static_cast<uint16_t>(std::atoi(argv[1])), argv[2], argv[3], true, slot);
    const double wire = Milliseconds(start);
    if (!d.ok) {
        std::printf("error: the download failed: %s\n", d.problem.c_str());
        return 1;
    }

    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::remove("usermap.bin");
        const auto t = std::chrono::steady_clock::now();
        for (const std::string& chunk : d.payloads) AppendMapChunk(chunk);
        AppendMapChunk(std::string());  // the end: parse, link, write usermap.bin
        times.push_back(Milliseconds(t));
    }
    const double cold = times.front();  // the first round also grows the table, as the client's one download does
    std::sort(times.begin(), times.end());
    std::error_code error;
    const auto saved = std::filesystem::file_size("usermap.bin", error);
    if (error || HighIndex(MapTables.Stars) <= 0) {
        std::printf("error: %d stars parsed, usermap.bin %s\n", HighIndex(MapTables.Stars),
                    error ? "missing" : "written");
        return 1;
    }
    std::printf("chunks %llu, bytes %llu, stars %d, usermap.bin %llu bytes\n",
                static_cast<unsigned long long>(d.chunks), static_cast<unsigned long long>(d.bytes),
                HighIndex(MapTables.Stars), static_cast<unsigned long long>(saved));
    std::printf("login and download over the wire alone: %.1f ms\n", wire);
    std::printf("inflate, parse and save alone: %.1f ms (median of %d, fastest %.1f, first %.1f)\n",
                times[times.size() / 2], kRounds, times.front(), cold);
    return 0;
}
