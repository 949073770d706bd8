// Fuzz target, built once per parser of the inflated world texts: KESTRAVA_FUZZ_PARSER names the
// function (tests/fuzz/CMakeLists.txt lists them). The input is the text after inflating, run
// against a small star table with repeated numbers; afterwards no lock is held.
// Pairs with game/sWorldMessages.cpp and the two dialogs' reply parsers.
#include <string>  // Required for: std::string

#include "dialogs/uMapSearchBox.h"  // Required for: ApplySearchReply
#include "dialogs/uSendZonde.h"     // Required for: ApplyProbeReply
#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"

#ifndef KESTRAVA_FUZZ_PARSER
#error "KESTRAVA_FUZZ_PARSER names the parser to fuzz"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("text-parser");
    fuzz::FixClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetWorld();
    fuzz::SmallStarTable();
    KESTRAVA_FUZZ_PARSER(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::CheckLocksFree();
    // Own planets are linked to stars that exist, or to none.
    for (const sOwnPlanet& planet : MapTables.OwnPlanets)
        FUZZ_CHECK(planet.StarIndex >= 0 && planet.StarIndex <= HighIndex(MapTables.Stars));
    return 0;
}
