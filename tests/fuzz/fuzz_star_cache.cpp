// Fuzz target: LoadStarCache on any usermap.bin. Every whole 220-byte record loads as it is in
// the file, a remainder is ignored, and saving the table again writes exactly those records.
// Pairs with map/sStarCache.cpp.
#include <cstring>  // Required for: std::memcmp

#include "fuzz/fuzz_support.h"
#include "map/sMapUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("star-cache");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetWorld();
    fuzz::WriteBytes("usermap.bin", data, size);
    LoadStarCache();
    fuzz::CheckLocksFree();
    const size_t records = size / sizeof(sStarRec);
    FUZZ_CHECK(MapTables.Stars.size() == records + 1);
    if (records > 0) FUZZ_CHECK(std::memcmp(&MapTables.Stars[1], data, records * sizeof(sStarRec)) == 0);

    SaveStarCache();
    fuzz::CheckLocksFree();
    const std::string saved = fuzz::ReadBytes("usermap.bin");
    FUZZ_CHECK(saved.size() == records * sizeof(sStarRec) && std::memcmp(saved.data(), data, saved.size()) == 0);
    return 0;
}
