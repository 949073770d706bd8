// The map's readers under a socket thread that replaces what they read: star picking while a map
// download rebuilds Stars (MapLock), the fleet overlay while the four fleet parsers swap their
// lists (FleetLock). Run by the ThreadSanitizer build, where a reader outside its lock fails;
// here they check that every pick and every frame saw one whole table.
#include <atomic>      // Required for: the stop flag
#include <functional>  // Required for: std::function
#include <string>      // Required for: std::string
#include <thread>      // Required for: the stand-in socket thread
#include <vector>      // Required for: std::vector

#include "game/sGameUnit.h"
#include "support/panel_scene.h"
#include "server/sGalaxy.h"  // Required for: CompressText, the download's chunks

namespace map_threads_test {

using server::CompressText;

// A map text of `count` stars on a diagonal from (32000, 32000), `step` units apart, numbered
// from `first`: eight big-endian field bytes, a name and its terminator each.
std::string MapText(int count, int step, int first) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int number = first + i, x = 32000 + step * i, y = 32000 + step * i;
        text += {char(1),      char(0),        char(number >> 8), char(number & 0xFF),
                 char(x >> 8), char(x & 0xFF), char(y >> 8),      char(y & 0xFF)};
        text += "S" + std::to_string(number) + '\x07';
    }
    return text;
}

class PickingThreads : public gametest::GameFilesTest {};

// Two maps of different sizes and places, downloaded in turn while the main thread picks stars:
// each pick names a star of the table it walked.
TEST_F(PickingThreads, SelectStarAtWhileAMapDownloadReplacesTheTable) {
    const std::string maps[] = {CompressText(MapText(300, 10, 1)), CompressText(MapText(40, 37, 1000))};
    MapCamera.ViewCenterX = 32500;
    MapCamera.ViewCenterY = 32500;
    MapCamera.MapZoom = 2000;
    ParseMap(MapText(300, 10, 1));

    std::atomic<bool> stop{false};
    std::atomic<int> downloads{0};
    std::thread socketSide([&] {
        for (int i = 0; !stop; ++i) {
            AppendMapChunk(maps[i % 2]);
            AppendMapChunk("");  // the end of the download: parsed into a new table
            ++downloads;
        }
    });
    int picked = 0;
    for (int round = 0; round < 400 || downloads < 20; ++round) {
        MousePos = {uint16_t(100 + round % 800), uint16_t(60 + round % 600)};
        SelectStarAt();
        LockGuard guard(MapLock);
        const int32_t selected = MapCamera.SelectedStar;
        ASSERT_LE(selected, HighIndex(MapTables.Stars)) << "a pick names no star of the table";
        if (selected > 0) ++picked;
    }
    stop = true;
    socketSide.join();
    EXPECT_GT(picked, 0) << "no pick ever found a star: the test did not walk the table";
}

// Fleet list texts: records end with byte 1, fields with byte 7.
std::string Records(int count, const std::function<std::string(int)>& record) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += record(i) + '\x01';
    return text;
}

std::string MovingFleet(int id, int x) {
    const std::vector<std::string> fields = {
        std::to_string(id),      "0",     "2",  "1",   "0", "A", std::to_string(x), "32000", "2", "0", "B",
        std::to_string(x + 400), "32300", "50", "100", "",  ""};
    std::string record;
    for (const std::string& f : fields) record += (record.empty() ? "" : "\x07") + f;
    return record;
}

class FleetOverlayThreads : public maptest::PanelScene {};

// The four fleet parsers run again and again with lists of changing length while the main thread
// draws the overlay; afterwards the last lists are drawn whole.
TEST_F(FleetOverlayThreads, DrawsWhileTheFourFleetParsersRun) {
    maptest::OnePixelPerUnit();
    MapCamera.ViewCenterX = 32500;
    MapCamera.ViewCenterY = 32300;
    auto texts = [](int n) {
        return std::vector<std::string>{Records(n, [](int i) { return MovingFleet(i, 31900 + 20 * i); }),
                                        Records(n, [](int i) { return MovingFleet(100 + i, 32000 + 20 * i); }),
                                        Records(n,
                                                [](int i) {
                                                    return std::to_string(i) +
                                                           "\x07"
                                                           "0\x07" +
                                                           std::to_string(32400 + 30 * i) +
                                                           "\x07"
                                                           "32400\x07"
                                                           "F\x07"
                                                           "0\x07"
                                                           "0";
                                                }),
                                        Records(n, [](int i) {
                                            return std::to_string(32000 + 10 * i) +
                                                   "\x07"
                                                   "32100\x07"
                                                   "33000\x07"
                                                   "32500" +
                                                   "\x07\x07\x07\x07\x07"
                                                   "90";
                                        })};
    };
    const std::vector<std::string> lists[] = {texts(12), texts(3)};

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread socketSide([&] {
        for (int i = 0; !stop; ++i) {
            const std::vector<std::string>& t = lists[i % 2];
            ApplyOwnFleets(t[0]);
            ApplyAnFleets(t[1]);
            ApplyStandingFleets(t[2]);
            ApplyZondes(t[3]);
            ++rounds;
        }
    });
    for (int frame = 0; frame < 40 || rounds < 20; ++frame) Draw([] { DrawFleetsAndProbes(); });
    stop = true;
    socketSide.join();

    // The short lists once more, alone: three of each kind, and the overlay draws them.
    ApplyOwnFleets(lists[1][0]);
    ApplyAnFleets(lists[1][1]);
    ApplyStandingFleets(lists[1][2]);
    ApplyZondes(lists[1][3]);
    {
        LockGuard guard(FleetLock);
        ASSERT_EQ(HighIndex(FleetTables.FloteOwnList), 3);
        ASSERT_EQ(HighIndex(FleetTables.FloteAnList), 3);
        ASSERT_EQ(HighIndex(FleetTables.FloteDrList), 3);
        ASSERT_EQ(HighIndex(FleetTables.Zondes), 3);
    }
    const maptest::Frame frame = Draw([] { DrawFleetsAndProbes(); });
    // The third standing fleet's sprite at map (32490, 32400): one map unit a pixel.
    const int x = kViewportLeft + MapCamera.ViewportWidth / 2 + (32490 - 32500);
    const int y = kViewportTop + MapCamera.ViewportHeight / 2 + (32400 - 32300);
    EXPECT_TRUE(maptest::Near(maptest::At(frame, x, y), {200, 0, 200})) << maptest::At(frame, x, y);
}

}  // namespace map_threads_test
