// Map download and star cache, measured in one run: a full download of a 65,535-star map through
// AppendMapChunk and ParseMap against inflating the same chunks alone, and SaveStarCache /
// LoadStarCache of that table against one fwrite / fread of the same bytes. Prints ratios.
#include <algorithm>   // Required for: std::min_element
#include <cstdio>      // Required for: std::printf, std::fwrite, std::fread
#include <filesystem>  // Required for: a scratch folder for the files
#include <functional>  // Required for: std::function
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include <zlib.h>  // Required for: compress2 (the server's half)

#include "bench/bench_timing.h"
#include "data/sDataUnit.h"
#include "game/sGameUnit.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"
#include "platform/platform.h"

namespace {

using bench::Median;

constexpr int kStars = 65535;
constexpr size_t kChunkRaw = 48000;  // map text per chunk, as the development server cuts it
constexpr int kRounds = 31;

// A map text like the development server's: 65,535 entries with names of 2 to 12 letters.
std::string MakeMapText() {
    uint64_t state = 42;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    std::string text;
    for (int i = 1; i <= kStars; ++i) {
        const uint16_t x = static_cast<uint16_t>(next()), y = static_cast<uint16_t>(next());
        const char fixed[8] = {static_cast<char>(next() & 15), 0,
                               static_cast<char>(i >> 8),      static_cast<char>(i),
                               static_cast<char>(x >> 8),      static_cast<char>(x),
                               static_cast<char>(y >> 8),      static_cast<char>(y)};
        text.append(fixed, 8);
        const int length = 2 + static_cast<int>(next() % 11);
        for (int k = 0; k < length; ++k) text += static_cast<char>('a' + next() % 26);
        text += '\x07';
    }
    return text;
}

std::vector<std::string> Compress(const std::string& text) {
    std::vector<std::string> chunks;
    for (size_t at = 0; at < text.size(); at += kChunkRaw) {
        const std::string piece = text.substr(at, kChunkRaw);
        uLongf size = compressBound(static_cast<uLong>(piece.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(piece.data()),
                  static_cast<uLong>(piece.size()), Z_DEFAULT_COMPRESSION);
        out.resize(size);
        chunks.push_back(out);
    }
    return chunks;
}

struct PairTimes {
    double first = 0, second = 0;          // medians, ms
    double bestFirst = 0, bestSecond = 0;  // the fastest runs, ms
    double ratio = 0;                      // the median of first / second over the pairs
};

// kRounds pairs of runs. The two runs of a pair are next to each other in time, so a change in the
// machine's load falls on both alike, and their order alternates from pair to pair: the download
// leaves the caches full of its table, and neither side should always be the one that runs after it.
// One untimed run of each first: the first download also allocates the table.
PairTimes MeasurePair(const std::function<void()>& first, const std::function<void()>& second) {
    first();
    second();
    const bench::PairSamples t = bench::Interleaved(
        kRounds, [&] { return bench::WallMilliseconds(first); }, [&] { return bench::WallMilliseconds(second); });
    return {Median(t.first), Median(t.second), *std::min_element(t.first.begin(), t.first.end()),
            *std::min_element(t.second.begin(), t.second.end()), Median(t.ratio)};
}

}  // namespace

int main() {
    // A RAM file system where there is one: the disk's writeback, which starts at its own moments
    // (a rename over an old file on ext4, for one), would blur what the code itself costs.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const auto folder = base / "kestrava-bench-map";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    SetMapParsedHook(SaveStarCacheAfterParse);  // as the program wires it: each parse writes usermap.bin

    const std::string text = MakeMapText();
    const std::vector<std::string> chunks = Compress(text);
    size_t compressed = 0;
    for (const std::string& c : chunks) compressed += c.size();
    std::printf("files in %s\n", folder.string().c_str());
    std::printf("map: %d stars, %zu bytes of text in %zu chunks, %zu bytes compressed\n", kStars, text.size(),
                chunks.size(), compressed);

    size_t sink = 0;
    auto inflateOnce = [&] {
        for (const std::string& c : chunks) sink += InflatePayload(c).size();
    };
    auto downloadOnce = [&] {
        for (const std::string& c : chunks) AppendMapChunk(c);
        AppendMapChunk(std::string());  // the end: parse, link, write usermap.bin
    };
    // Folders in the way of the cache's temporary file and of the file itself make both the
    // swap and the in-place fallback fail at once, which leaves the download and the parse alone
    // in the first figure; the second has the write too.
    std::filesystem::create_directory("usermap.bin.tmp");
    std::filesystem::create_directory("usermap.bin");
    const PairTimes parse = MeasurePair(downloadOnce, inflateOnce);
    std::filesystem::remove("usermap.bin.tmp");
    std::filesystem::remove("usermap.bin");
    const PairTimes withCache = MeasurePair(downloadOnce, inflateOnce);
    if (HighIndex(MapTables.Stars) != kStars || !std::filesystem::exists("usermap.bin")) {
        std::printf("error: %d stars parsed\n", HighIndex(MapTables.Stars));
        return 1;
    }

    // The same bytes with one call each.
    const size_t bytes = static_cast<size_t>(kStars) * sizeof(sStarRec);
    std::vector<char> copy(reinterpret_cast<const char*>(&MapTables.Stars[1]),
                           reinterpret_cast<const char*>(&MapTables.Stars[1]) + bytes);
    const PairTimes save = MeasurePair([] { SaveStarCache(); },
                                       [&] {
                                           std::FILE* f = std::fopen("plain.bin", "wb");
                                           std::fwrite(copy.data(), 1, bytes, f);
                                           std::fclose(f);
                                       });
    std::vector<char> buffer(bytes);  // allocated once, as the table keeps its capacity between loads
    const PairTimes load = MeasurePair([] { LoadStarCache(); },
                                       [&] {
                                           std::FILE* f = std::fopen("plain.bin", "rb");
                                           sink += std::fread(buffer.data(), 1, bytes, f);
                                           std::fclose(f);
                                       });

    std::printf(
        "medians of %d interleaved pairs, the fastest run in brackets; a ratio is the median of the pairs' ratios\n",
        kRounds);
    std::printf("inflate the chunks alone:                  %8.2f ms (%.2f)\n", parse.second, parse.bestSecond);
    std::printf("AppendMapChunk + ParseMap, no cache write: %8.2f ms (%.2f)  ratio to inflate %.2f\n", parse.first,
                parse.bestFirst, parse.ratio);
    std::printf("the same with usermap.bin written:         %8.2f ms (%.2f)  ratio to inflate %.2f\n", withCache.first,
                withCache.bestFirst, withCache.ratio);
    std::printf("  (every download ends with that write; it is file-system time for %.1f MB, so it is shown\n"
                "  apart, and SaveStarCache is held against one fwrite of the same bytes below)\n",
                static_cast<double>(bytes) / 1e6);
    std::printf("SaveStarCache %.2f ms, one fwrite %.2f ms: ratio %.2f\n", save.first, save.second, save.ratio);
    std::printf("LoadStarCache %.2f ms, one fread %.2f ms: ratio %.2f\n", load.first, load.second, load.ratio);
    std::printf("(%zu bytes touched)\n", sink);

    std::error_code ignored;
    std::filesystem::current_path(folder.parent_path(), ignored);
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
