// Random bytes into every parser: nothing crashes, every lock is free afterwards, and
// MapProcessing is back to 0.
#include <random>

#include "support/game_test_support.h"
#include "game/sGameUnit.h"

namespace parser_fuzz_test {

using gametest::GameFilesTest;

// Mostly separators, digits and minus signs, so the records and numbers are exercised as
// well as the plain noise.
std::string RandomPayload(std::mt19937& rng) {
    static const char kAlphabet[] = {'\x01', '\x07', ';', ':', '-', '0', '1', '5', '9', 'a'};
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> pick(0, 12);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string text(static_cast<size_t>(length(rng)), '\0');
    for (char& c : text) {
        const int p = pick(rng);
        c = p < 10 ? kAlphabet[p] : static_cast<char>(anyByte(rng));
    }
    return text;
}

void ExpectLocksFree() {
    ASSERT_TRUE(MapLock.try_lock());
    MapLock.unlock();
    ASSERT_TRUE(FleetLock.try_lock());
    FleetLock.unlock();
    ASSERT_TRUE(ProcessingLock.try_lock());
    ProcessingLock.unlock();
    ASSERT_EQ(ReadMapProcessing(), 0);
}

TEST_F(GameFilesTest, RandomBytesNeverCrashAParserOrKeepALock) {
    using Parser = void (*)(const std::string&);
    const Parser parsers[] = {&ApplyOwnPlanets, &ApplyPlanetList,     &ApplyAlliance, &ApplyOwnFleets,
                              &ApplyAnFleets,   &ApplyStandingFleets, &ApplyZondes};
    std::mt19937 rng(20261222);
    for (int round = 0; round < 400; ++round) {
        if (round % 50 == 0) {  // a map to hit now and then, with repeated star numbers
            MapTables.Stars.assign(6, sStarRec{});
            for (int i = 1; i < 6; ++i) MapTables.Stars[i].Number = static_cast<uint16_t>(i % 3);
        }
        for (const Parser parser : parsers) {
            parser(RandomPayload(rng));
            ExpectLocksFree();
        }
    }
    for (int round = 0; round < 200; ++round) {
        ParseMap(RandomPayload(rng));
        ExpectLocksFree();
        AppendMapChunk(RandomPayload(rng));
        ExpectLocksFree();
    }
}

}  // namespace parser_fuzz_test
