// The map download: the walk over the map text, chunks, the buffer cap, and the states around it.
#include <cctype>
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "support/game_test_support.h"
#include "support/test_log.h"
#include "game/sGameUnit.h"
#include "game/sLoginExchange.h"
#include "game/sProgramState.h"
#include "platform/offscreen/offscreen.h"
#include "server/sGalaxy.h"  // Required for: CompressText, the chunks as the server sends them

namespace map_download_test {

using server::CompressText;

using gametest::GameFilesTest;

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The Sol entry: flags 5, tag 0, number 258, X 33,000, Y 32,300.
const std::string kSol = Bytes({5, 0, 0x01, 0x02, 0x80, 0xE8, 0x7E, 0x2C, 'S', 'o', 'l', 7});

struct MapCase {
    const char* what;
    std::string text;
    size_t elements;  // of Stars afterwards
    int star;         // the star checked
    bool known, flagged;
    int kind, tag, number, x, y;
    std::string name;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.what; }

class ParseMapTable : public GameFilesTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ParseMapTable, WalksTheBytes) {
    const MapCase& c = GetParam();
    ParseMap(c.text);
    ASSERT_EQ(MapTables.Stars.size(), c.elements) << c.what;
    if (c.star == 0) return;
    const sStarRec& s = MapTables.Stars[c.star];
    EXPECT_EQ(bool(s.Known), c.known) << c.what;
    EXPECT_EQ(bool(s.Flagged), c.flagged) << c.what;
    EXPECT_EQ(s.Kind, c.kind) << c.what;
    EXPECT_EQ(s.Tag, c.tag) << c.what;
    EXPECT_EQ(s.Number, c.number) << c.what;
    EXPECT_EQ(s.X, c.x) << c.what;
    EXPECT_EQ(s.Y, c.y) << c.what;
    EXPECT_EQ(s.Name.Str(), c.name) << c.what;
    // The stored length and the padding byte after the name field: a name cut to 11 reads back
    // as 10 characters, but its length says 11 and its last byte runs into the padding.
    EXPECT_EQ(s.Name.length, c.name.size()) << c.what;
    EXPECT_EQ(s.Pad23, 0) << c.what;
    EXPECT_FALSE(s.PlanetsKnown) << c.what;
    EXPECT_FALSE(s.Own) << c.what;
    EXPECT_EQ(s.PlanetsAsked, 0) << c.what;
    for (const sPlanetSlot& slot : s.Slots) EXPECT_FALSE(slot.Present) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ParseMapTable,
    ::testing::Values(
        MapCase{"Sol", kSol, 2, 1, true, false, 1, 0, 258, 33000, 32300, "Sol"},
        MapCase{"flags 12: bit 2 wins", Bytes({12, 0, 0, 1, 0, 2, 0, 3, 'A', 7}), 2, 1, false, false, 1, 0, 1, 2, 3,
                "A"},
        MapCase{"flags 8", Bytes({8, 0, 0, 1, 0, 0, 0, 0, 'A', 7}), 2, 1, false, false, 2, 0, 1, 0, 0, "A"},
        MapCase{"flags 2 and high bits", Bytes({0xF2, 9, 0, 1, 0, 0, 0, 0, 'A', 7}), 2, 1, false, true, 0, 9, 1, 0, 0,
                "A"},
        MapCase{"first name byte 7", Bytes({0, 0, 0, 4, 0, 0, 0, 0, 7, 'B', 7}), 2, 1, false, false, 0, 0, 4, 0, 0,
                "\x07"
                "B"},
        MapCase{"byte 7 in the fixed fields", Bytes({7, 7, 7, 7, 7, 7, 7, 7, 'C', 7}), 2, 1, true, true, 1, 7, 0x0707,
                0x0707, 0x0707, "C"},
        MapCase{"12-byte name", Bytes({0, 0, 0, 9, 0, 0, 0, 0}) + "ABCDEFGHIJKL\x07", 2, 1, false, false, 0, 0, 9, 0, 0,
                "ABCDEFGHIJ"},
        MapCase{"second of two entries", kSol + Bytes({1, 3, 0xFF, 0xFF, 0, 1, 0, 2, 'Z', 'q', 7}), 3, 2, true, false,
                0, 3, 65535, 1, 2, "Zq"},
        MapCase{"empty map", "", 0, 0, false, false, 0, 0, 0, 0, 0, ""},
        MapCase{"ends in the fixed fields", kSol + Bytes({3, 4, 0, 6, 0, 5}), 3, 2, true, true, 0, 4, 6, 5, 0, ""},
        MapCase{"ends in the name", kSol + Bytes({0, 0, 0, 6, 0, 5, 0, 1, 'N', 'a'}), 3, 2, false, false, 0, 0, 6, 5, 1,
                ""}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(GameFilesTest, ParseMapResetsTheViewLinksOwnPlanetsAndWritesTheCache) {
    MapTables.OwnPlanets.resize(2);
    MapTables.OwnPlanets[1].StarNumber = 258;
    MapCamera.SelectedStar = 5;
    HoverStar = 4;
    ParseMap(kSol + kSol);

    EXPECT_EQ(MapCamera.SelectedStar, 0);
    EXPECT_EQ(HoverStar, 0);
    EXPECT_TRUE(MapTables.Stars[2].Own);
    EXPECT_EQ(MapTables.OwnPlanets[1].StarIndex, 2);
    EXPECT_EQ(MapCamera.ViewCenterX, 33000);
    EXPECT_EQ(ReadMapProcessing(), 0);
    EXPECT_EQ(BusyState.load(), eBusyState::LoadingMap);  // the dispatcher's end of download clears it
    EXPECT_EQ(StatusText.Get(), "Processing map... ");
    EXPECT_FALSE(MinimapListValid);
    const std::string cache = gametest::ReadBytes("usermap.bin");
    ASSERT_EQ(cache.size(), 2 * sizeof(sStarRec));
    EXPECT_EQ(std::memcmp(cache.data(), &MapTables.Stars[1], cache.size()), 0);
}

TEST_F(GameFilesTest, TheParseLinksOwnPlanetsAsLinkOwnPlanetsWould) {
    // Star 258 twice (the later wins), star 9 once, a planet on a star the map lacks, and a text that
    // ends inside the fixed fields of a star whose number is already whole.
    const std::string text = kSol + Bytes({0, 0, 0, 9, 0, 1, 0, 2, 'A', 'b', 7}) + kSol + Bytes({0, 0, 0, 9, 0, 7});
    MapTables.OwnPlanets.resize(5);
    MapTables.OwnPlanets[1].StarNumber = 9;
    MapTables.OwnPlanets[2].StarNumber = 258;
    MapTables.OwnPlanets[3].StarNumber = 4000;
    MapTables.OwnPlanets[3].StarIndex = 77;
    MapTables.OwnPlanets[4].StarNumber = 258;
    ParseMap(text);

    ASSERT_EQ(HighIndex(MapTables.Stars), 4);
    EXPECT_TRUE(MapTables.Stars[1].Own && MapTables.Stars[2].Own && MapTables.Stars[3].Own && MapTables.Stars[4].Own);
    EXPECT_EQ(MapTables.OwnPlanets[1].StarIndex, 4);
    EXPECT_EQ(MapTables.OwnPlanets[2].StarIndex, 3);
    EXPECT_EQ(MapTables.OwnPlanets[3].StarIndex, 77);
    EXPECT_EQ(MapTables.OwnPlanets[4].StarIndex, 3);
    EXPECT_EQ(MapCamera.ViewCenterX, 7);  // the last star's X; its Y was cut off and stays 0
    EXPECT_EQ(MapCamera.ViewCenterY, 0);

    // A second link over the parsed table finds nothing to change.
    const std::vector<sStarRec> stars = MapTables.Stars;
    const std::vector<sOwnPlanet> planets = MapTables.OwnPlanets;
    MapCamera.ViewCenterX = MapCamera.ViewCenterY = 1;
    LinkOwnPlanets();
    EXPECT_EQ(std::memcmp(MapTables.Stars.data(), stars.data(), stars.size() * sizeof(sStarRec)), 0);
    for (size_t j = 1; j < planets.size(); ++j) EXPECT_EQ(MapTables.OwnPlanets[j].StarIndex, planets[j].StarIndex) << j;
    EXPECT_EQ(MapCamera.ViewCenterX, 7);
    EXPECT_EQ(MapCamera.ViewCenterY, 0);
}

// Shortest entries (one name byte) with numbers 0, 1, 2, ... (wrapping at 65,536).
std::string ShortEntries(size_t count) {
    std::string text;
    text.reserve(count * 10);
    for (size_t i = 0; i < count; ++i)
        text += Bytes({0, 0, static_cast<int>(i >> 8 & 0xFF), static_cast<int>(i & 0xFF), 0, 1, 0, 2, 'n', 7});
    return text;
}

// The walk's allocation seam for one test, cleared on every way out.
struct WalkAllocHook {
    explicit WalkAllocHook(std::function<void(size_t)> hook) { SetMapWalkAllocHookForTest(std::move(hook)); }
    ~WalkAllocHook() { SetMapWalkAllocHookForTest(nullptr); }
};

TEST_F(GameFilesTest, AFailedWalkKeepsTheGoodCacheAndTakesItsStarsBack) {
    struct Case {
        const char* where;
        size_t failAtCall;  // the allocation of the walk that fails, from 1
    };
    // The walk allocates once: its reservation holds every entry the cap lets in.
    for (const Case& c : {Case{"the reservation", 1}}) {
        gametest::ResetWorld();
        MapTables.OwnPlanets.resize(2);
        MapTables.OwnPlanets[1].StarNumber = 258;
        ParseMap(kSol + Bytes({0, 0, 0, 9, 0, 1, 0, 2, 'A', 'b', 7}) + kSol);
        const std::string good = gametest::ReadBytes("usermap.bin");
        ASSERT_EQ(good.size(), 3 * sizeof(sStarRec)) << c.where;
        MapCamera.ViewCenterX = 1;

        size_t calls = 0;
        {
            WalkAllocHook hook([&](size_t) {
                if (++calls == c.failAtCall) throw std::bad_alloc();
            });
            ParseMap(ShortEntries(70000));
        }
        ASSERT_EQ(calls, c.failAtCall) << c.where;
        EXPECT_EQ(gametest::ReadBytes("usermap.bin"), good) << c.where << ": the cache was overwritten";
        ASSERT_EQ(HighIndex(MapTables.Stars), 3) << c.where;
        EXPECT_EQ(std::memcmp(&MapTables.Stars[1], good.data(), good.size()), 0) << c.where;
        EXPECT_EQ(MapTables.OwnPlanets[1].StarIndex, 3) << c.where;
        EXPECT_EQ(MapCamera.ViewCenterX, 33000) << c.where;
        EXPECT_EQ(ReadMapProcessing(), 0) << c.where;
        SaveStarCache();  // what the exit does
        EXPECT_EQ(gametest::ReadBytes("usermap.bin"), good) << c.where;
    }
}

TEST_F(GameFilesTest, TheTableIsReservedForARealMapAndHoldsNoMore) {
    // A 4 MiB text of shortest entries: the first reservation is what 65,535 star numbers need
    // (about 14 MB), not one record for every 10 bytes (92 MB). Stopped there.
    std::vector<size_t> asked;
    {
        WalkAllocHook hook([&](size_t capacity) {
            asked.push_back(capacity);
            throw std::bad_alloc();
        });
        ParseMap(ShortEntries(kMapBufferCap / 10));
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], kMapStarCap + 1);
}

// Star numbers are 16-bit: a server that sends more entries than there are numbers gets the first
// 65,535 kept, saved and drawn, and the rest counted in the log.
struct sStarCapCase {
    size_t entries;
    std::string tail;  // after the entries: nothing, or an entry cut off by the end of the text
    size_t dropped;    // 0: no line about the cap
};

void PrintTo(const sStarCapCase& c, std::ostream* os) { *os << c.entries << " entries, a tail of " << c.tail.size(); }

class StarCapTest : public GameFilesTest, public ::testing::WithParamInterface<sStarCapCase> {};

TEST_P(StarCapTest, KeepsAtMostOneRecordPerStarNumber) {
    const sStarCapCase& c = GetParam();
    testsupport::TestLog log{"star-cap"};
    ASSERT_TRUE(log.Opened());
    std::vector<size_t> asked;
    {
        WalkAllocHook hook([&](size_t capacity) { asked.push_back(capacity); });
        ParseMap(ShortEntries(c.entries) + c.tail);
    }
    const size_t kept = std::min(c.entries + (c.tail.empty() ? 0 : 1), kMapStarCap);
    ASSERT_EQ(static_cast<size_t>(HighIndex(MapTables.Stars)), kept);
    EXPECT_EQ(MapTables.Stars[kMapStarCap].Number, kMapStarCap - 1);
    ASSERT_EQ(asked.size(), 1u) << "the table moved while it was filled";
    EXPECT_LE(asked[0], kMapStarCap + 1);
    EXPECT_EQ(gametest::ReadBytes("usermap.bin").size(), kept * sizeof(sStarRec));
    const std::string text = log.Text();
    const std::string line = "map: more than 65535 stars; the first 65535 kept, " + std::to_string(c.dropped) +
                             " entries after them dropped";
    if (c.dropped == 0) {
        EXPECT_EQ(text.find("map: more than"), std::string::npos) << text;
    } else {
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StarCapTest,
    ::testing::Values(sStarCapCase{kMapStarCap, "", 0}, sStarCapCase{kMapStarCap + 1, "", 1},
                      sStarCapCase{100000, "", 100000 - kMapStarCap},
                      sStarCapCase{100000, Bytes({0, 0, 1, 2, 0, 1, 0, 2, 'c'}), 100000 - kMapStarCap + 1},
                      // Cut right after its fixed bytes: counted, and the count
                      // reads nothing past the text (ASan's build tells).
                      sStarCapCase{100000, Bytes({0, 0, 1, 2, 0, 1, 0, 2}), 100000 - kMapStarCap + 1},
                      sStarCapCase{100000, Bytes({0, 0, 1}), 100000 - kMapStarCap + 1},
                      sStarCapCase{kMapStarCap, Bytes({1, 2, 3}), 1}));

TEST_F(GameFilesTest, AnEntrySplitOverTwoChunksGivesTheSameStar) {
    const std::string text =
        kSol + Bytes({1, 3, 0, 9, 0, 1, 0, 2, 'L', 'o', 'n', 'g', 'N', 'a', 'm', 'e', 'X', 'Y', 'Z', 7});
    ParseMap(text);
    const std::vector<sStarRec> whole = MapTables.Stars;

    for (const size_t cut : {kSol.size() + 3, kSol.size() + 9, text.size() - 1}) {
        gametest::ResetWorld();
        AppendMapChunk(CompressText(text.substr(0, cut)));
        AppendMapChunk(CompressText(text.substr(cut)));
        AppendMapChunk("");
        ASSERT_EQ(MapTables.Stars.size(), whole.size()) << cut;
        EXPECT_EQ(std::memcmp(MapTables.Stars.data(), whole.data(), whole.size() * sizeof(sStarRec)), 0) << cut;
        EXPECT_TRUE(MapTables.MapBuffer.empty());
        EXPECT_EQ(BusyState.load(), eBusyState::Idle);
        EXPECT_EQ(MapTables.MapDay, 17);
        EXPECT_EQ(ReadMapProcessing(), 0);
    }
}

TEST_F(GameFilesTest, AChunkThatDoesNotInflateAddsNothing) {
    AppendMapChunk(CompressText(kSol));
    AppendMapChunk("not a zlib stream");
    EXPECT_EQ(MapTables.MapBuffer, kSol);
}

TEST_F(GameFilesTest, MapBufferStopsAtItsCap) {
    const std::string big(kMapBufferCap - 10, 'A');
    AppendMapChunk(CompressText(big));
    AppendMapChunk(CompressText(std::string(100, 'B')));
    AppendMapChunk(CompressText(std::string(100, 'C')));
    ASSERT_EQ(MapTables.MapBuffer.size(), kMapBufferCap);
    EXPECT_EQ(MapTables.MapBuffer.substr(kMapBufferCap - 10), std::string(10, 'B'));
}

TEST_F(GameFilesTest, RequestMapSendsTheRequestAndShowsLoading) {
    MapTables.MapBuffer = "old";
    ScreenMode = eScreenMode::InGame;
    RequestMap();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 2);
    EXPECT_EQ(sent[0].subtype, 5);
    EXPECT_TRUE(sent[0].payload.empty());
    EXPECT_EQ(MapTables.MapDay, 17);
    EXPECT_TRUE(MapTables.MapBuffer.empty());
    EXPECT_EQ(BusyState.load(), eBusyState::LoadingMap);
    EXPECT_EQ(StatusText.Get(), "Loading map... ");
}

// The socket thread's loss of the connection and the toolbar's reload on the main thread are
// ordered: a reload after the loss leaves the login form clear of "Loading map...".
TEST_F(GameFilesTest, AReloadAfterTheConnectionEndedShowsNoLoading) {
    ScreenMode = eScreenMode::InGame;
    BusyState = eBusyState::Idle;
    OnLinkLost();  // as the socket thread's ConnectionLost
    RequestMap();
    EXPECT_EQ(BusyState.load(), eBusyState::Idle);
    EXPECT_EQ(ScreenMode.load(), eScreenMode::Login);
    EXPECT_TRUE(sent.empty());
    // A loss after the reload ends its loading, as before.
    ScreenMode = eScreenMode::InGame;
    RequestMap();
    EXPECT_EQ(BusyState.load(), eBusyState::LoadingMap);
    OnLinkLost();
    EXPECT_EQ(BusyState.load(), eBusyState::Idle);
}

// An empty map is no map: the stars held stay, in memory and in the star cache, and the log says so.
TEST_F(GameFilesTest, AnEmptyDownloadKeepsTheStarsAndTheCache) {
    testsupport::TestLog log{"empty-map"};
    ASSERT_TRUE(log.Opened());
    ParseMap(kSol);
    const std::string cache = gametest::ReadBytes("usermap.bin");
    ASSERT_EQ(cache.size(), sizeof(sStarRec));
    BusyState = eBusyState::LoadingMap;
    AppendMapChunk("");
    ASSERT_EQ(HighIndex(MapTables.Stars), 1);
    EXPECT_EQ(MapTables.Stars[1].Name.Str(), "Sol");
    EXPECT_EQ(gametest::ReadBytes("usermap.bin"), cache);
    EXPECT_EQ(ReadMapProcessing(), 0);
    EXPECT_EQ(BusyState.load(), eBusyState::Idle);
    EXPECT_NE(log.Text().find("the map text is empty, the 1 stars held are kept"), std::string::npos) << log.Text();
}

// Chunks, the end included, that come while no download was asked for are dropped, each with its line.
TEST_F(GameFilesTest, MapChunksNobodyAskedForAreDropped) {
    testsupport::TestLog log{"unasked-map"};
    ASSERT_TRUE(log.Opened());
    ParseMap(kSol);
    const std::string cache = gametest::ReadBytes("usermap.bin");
    BusyState = eBusyState::Idle;  // as after the end of that download
    ReceiveMapChunk(CompressText(kSol + kSol));
    ReceiveMapChunk("");
    EXPECT_TRUE(MapTables.MapBuffer.empty());
    ASSERT_EQ(HighIndex(MapTables.Stars), 1);
    EXPECT_EQ(gametest::ReadBytes("usermap.bin"), cache);
    size_t dropped = 0;
    for (size_t at = log.Text().find("no map download was asked for"); at != std::string::npos;
         at = log.Text().find("no map download was asked for", at + 1))
        ++dropped;
    EXPECT_EQ(dropped, 2u) << log.Text();
}

// The map is drawn as soon as it can be: one frame asked for when the download is parsed and the
// client idle again, not at the next tick. The program wires the request to the platform.
TEST_F(GameFilesTest, AFinishedDownloadAsksForAFrameOnceParsedAndIdle) {
    struct Seen {
        int calls = 0;
        eBusyState busy = eBusyState::LoadingMap;
        int32_t processing = -1;
        size_t stars = 0;
    };
    static Seen seen;
    seen = Seen{};
    SetMapReadyHook([] {
        ++seen.calls;
        seen.busy = BusyState;
        seen.processing = ReadMapProcessing();
        LockGuard guard(MapLock);
        seen.stars = MapTables.Stars.size();
    });
    AppendMapChunk(CompressText(kSol));
    EXPECT_EQ(seen.calls, 0) << "a chunk is not yet the map";
    AppendMapChunk("");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.busy, eBusyState::Idle);
    EXPECT_EQ(seen.processing, 0);
    EXPECT_EQ(seen.stars, 2u);

    SetMapReadyHook(plat::InvalidateMainWindow);  // as the program wires it
    const int before = offscreen::Invalidations();
    AppendMapChunk(CompressText(kSol));
    AppendMapChunk("");
    EXPECT_EQ(offscreen::Invalidations(), before + 1);
}

}  // namespace map_download_test
