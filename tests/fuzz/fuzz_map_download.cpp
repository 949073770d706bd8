// Fuzz target: a map download through AppendMapChunk, chunk by chunk, then its end. Most chunks
// are compressed here so that the map text itself is what gets explored; others go in as they
// are, for the chunks that do not inflate. The stars must be exactly those ParseMap makes of the
// collected text, the cache file must hold them, and nothing may stay locked.
// Pairs with game/sMapDownload.cpp.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>   // Required for: std::remove
#include <cstring>  // Required for: std::memcmp
#include <string>   // Required for: std::string
#include <vector>   // Required for: the stars of the download
#include <zlib.h>   // Required for: compress2

#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"
#include "map/sMapUnit.h"  // Required for: SaveStarCacheAfterParse

namespace {

std::string Compress(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    FUZZ_CHECK(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                         static_cast<uLong>(text.size()), Z_BEST_SPEED) == Z_OK);
    out.resize(size);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("map-download");
    fuzz::FixClock();
    // Saved after a parse as in the program.
    SetMapParsedHook(SaveStarCacheAfterParse);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetWorld();
    // The cache is this download's alone: an empty map text leaves whatever file there is.
    std::remove("usermap.bin");
    FuzzedDataProvider input(data, size);
    std::string expected;
    while (input.remaining_bytes() > 0) {
        const bool compressed = input.ConsumeBool();
        const std::string chunk = input.ConsumeRandomLengthString(1 << 16);
        if (chunk.empty()) continue;  // an empty chunk would end the download here
        const std::string sent = compressed ? Compress(chunk) : chunk;
        expected += InflatePayload(sent);
        AppendMapChunk(sent);
        fuzz::CheckLocksFree();
    }
    if (expected.size() > kMapBufferCap) expected.resize(kMapBufferCap);
    AppendMapChunk(std::string());
    fuzz::CheckLocksFree();
    FUZZ_CHECK(MapTables.MapBuffer.empty() && BusyState == eBusyState::Idle);

    const std::vector<sStarRec> downloaded = MapTables.Stars;
    // The shortest entry has ten bytes; only the last one may be cut shorter.
    FUZZ_CHECK(HighIndex(downloaded) <= static_cast<int>(expected.size() / 10 + 1));
    FUZZ_CHECK(HighIndex(downloaded) <= static_cast<int>(kMapStarCap));  // one record per 16-bit star number
    for (const sStarRec& star : downloaded) FUZZ_CHECK(star.Name.length <= 10);
    const std::string cache = fuzz::ReadBytes("usermap.bin");
    FUZZ_CHECK(cache.size() == static_cast<size_t>(HighIndex(downloaded)) * sizeof(sStarRec));
    if (!cache.empty()) FUZZ_CHECK(std::memcmp(cache.data(), &downloaded[1], cache.size()) == 0);

    ParseMap(expected);
    fuzz::CheckLocksFree();
    FUZZ_CHECK(MapTables.Stars.size() == downloaded.size());
    if (!MapTables.Stars.empty())
        FUZZ_CHECK(std::memcmp(MapTables.Stars.data(), downloaded.data(), MapTables.Stars.size() * sizeof(sStarRec)) ==
                   0);
    return 0;
}
