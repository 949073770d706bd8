// Fuzz target: LoadAlliances on any alliances.bin. Whole 32-byte entries load as they are in the
// file, from entry 1 on; a cut-off entry and everything after it stay empty, and entry 0 is never
// written. Pairs with game/sSettingsFiles.cpp.
#include <algorithm>  // Required for: std::min
#include <cstring>    // Required for: std::memcmp

#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("alliances");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetWorld();
    fuzz::WriteBytes("alliances.bin", data, size);
    LoadAlliances();
    fuzz::CheckLocksFree();
    const size_t whole = std::min<size_t>(size / sizeof(sAllianceRec), kAllianceCount);
    if (whole > 0) FUZZ_CHECK(std::memcmp(&MapTables.Alliances[1], data, whole * sizeof(sAllianceRec)) == 0);
    static const sAllianceRec kEmpty{};
    FUZZ_CHECK(std::memcmp(&MapTables.Alliances[0], &kEmpty, sizeof kEmpty) == 0);
    for (size_t i = whole + 1; i <= kAllianceCount; ++i)
        FUZZ_CHECK(std::memcmp(&MapTables.Alliances[i], &kEmpty, sizeof kEmpty) == 0);
    return 0;
}
