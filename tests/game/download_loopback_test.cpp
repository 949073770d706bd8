// Over loopback, without a window: the client's socket thread logs in to the real kestrava-server
// with no usermap.bin, downloads, parses and writes the map; a second run loads the cache and
// asks for no map.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "support/game_test_support.h"
#include "game/sGameUnit.h"
#include "net/sDispatch.h"
#include "platform/offscreen/offscreen.h"  // Required for: Invalidations (the frames asked for)
#include "support/server_process.h"

namespace download_loopback_test {

using gametest::GameFilesTest;
using gametest::ReadBytes;
using nettest::WaitUntil;
using servertest::ServerProcess;

// The development server with a galaxy of this many stars; the same seed every time.
std::vector<std::string> Galaxy(int stars) {
    return {"--stars", std::to_string(stars), "--seed", "42", "--keepalive-ms", "0"};
}

class DownloadLoopback : public GameFilesTest {
protected:
    void SetUp() override {
        GameFilesTest::SetUp();
        SetSendHookForTest(nullptr);  // the real socket this time
        SetLocalClock(nullptr);
        // Every message is recorded on its way into the dispatcher.
        SetDeliverHookForTest([this](uint8_t type, uint8_t subtype, const std::string& payload) {
            Record(type, subtype, payload);
            ProcessServerMessage(type, subtype, payload);
        });
    }
    void Record(uint8_t type, uint8_t subtype, const std::string& payload) {
        std::lock_guard<std::mutex> guard(lock_);
        received_.push_back({type, subtype, payload});
    }
    void TearDown() override {
        StopSocketThread();
        ResetSocketThreadForTest();
        SetDeliverHookForTest(nullptr);
        SetServerPortForTest(0);
        GameFilesTest::TearDown();
    }

    // Logs in as the built-in account and waits until the login's requests have been answered.
    void Session(uint16_t port, bool stayConnected = false) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Counts therefore cover one session only: the wait for exactly one (5,11) would
            // otherwise be met or overshot by messages of an earlier login.
            received_.clear();
        }
        PlayerLogin = "demo";
        PlayerPassword = "Secret";
        SetServerPortForTest(port);
        StartSocketThread();
        // (5,11) is the last of the five requests; the map, when asked for, comes after it.
        ASSERT_TRUE(WaitUntil([&] { return Count(5, 11) == 1; }));
        // Seeing (5,11) recorded is not enough, since a requested map is still to come. BusyState
        // stays at LoadingMap until the empty chunk that ends the download has been parsed.
        ASSERT_TRUE(WaitUntil([&] { return BusyState == eBusyState::Idle && ReadMapProcessing() == 0; }));
        // The thread keeps running for further commands; TearDown stops it.
        if (stayConnected) return;
        StopSocketThread();
        ResetSocketThreadForTest();
    }

    int Count(uint8_t type, uint8_t subtype) {
        std::lock_guard<std::mutex> guard(lock_);
        int n = 0;
        for (const Sent& m : received_) n += m.type == type && m.subtype == subtype;
        return n;
    }
    std::vector<Sent> Received() {
        std::lock_guard<std::mutex> guard(lock_);
        return received_;
    }

private:
    std::mutex lock_;
    std::vector<Sent> received_;
};

TEST_F(DownloadLoopback, FirstRunDownloadsTheMapAndTheSecondLoadsIt) {
    ASSERT_FALSE(std::filesystem::exists("usermap.bin"));
    ServerProcess server(Galaxy(65535));
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0);

    Session(port);
    int chunks = 0;
    bool ended = false;
    for (const Sent& m : Received()) {
        if (m.type != 2 || m.subtype != 5) continue;
        EXPECT_FALSE(ended) << "a chunk after the end of the download";
        if (m.payload.empty()) {
            ended = true;
            continue;
        }
        ++chunks;
        EXPECT_LE(m.payload.size(), 65535u);
        EXPECT_FALSE(InflatePayload(m.payload).empty()) << "each chunk is a whole zlib stream";
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(chunks, 1);
    ASSERT_EQ(HighIndex(MapTables.Stars), 65535);
    EXPECT_EQ(MapTables.Stars[1].Number, 1);
    EXPECT_EQ(MapTables.Stars[65535].Number, 65535);
    EXPECT_TRUE(MapTables.MapBuffer.empty());
    EXPECT_EQ(MapTables.MapDay, DayOfMonth());
    EXPECT_GT(HighIndex(MapTables.OwnPlanets), 0);
    EXPECT_GT(HighIndex(FleetTables.FloteOwnList), 0);
    EXPECT_GT(HighIndex(FleetTables.Zondes), 0);
    const std::string cache = ReadBytes("usermap.bin");
    ASSERT_EQ(cache.size(), 65535 * sizeof(sStarRec));
    EXPECT_EQ(std::memcmp(cache.data(), &MapTables.Stars[1], cache.size()), 0);
    const int ownStar = MapTables.OwnPlanets[1].StarIndex;
    ASSERT_GT(ownStar, 0);
    EXPECT_TRUE(MapTables.Stars[ownStar].Own);

    // A new start: the world is empty again, and the cache fills it before the login.
    gametest::ResetWorld();
    LoadStarCache();
    ASSERT_EQ(HighIndex(MapTables.Stars), 65535);
    Session(port);
    EXPECT_EQ(Count(2, 5), 0);
    const std::vector<std::string> requests = server.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "2,5"), 1);
    EXPECT_EQ(HighIndex(MapTables.Stars), 65535);
    EXPECT_EQ(std::memcmp(ReadBytes("usermap.bin").data(), &MapTables.Stars[1], cache.size()), 0);
}

// The end of the download asks for a frame at once, through the program's own wiring: the
// message that ends it leaves one frame asked for by the time it is handled, with the map parsed
// and the client idle, rather than at the next tick (no timer runs here).
TEST_F(DownloadLoopback, TheEndOfTheDownloadAsksForAFrameAtOnce) {
    struct AtTheEnd {
        int framesAsked = -1;
        int stars = 0;
        eBusyState busy = eBusyState::LoadingMap;
    };
    static AtTheEnd seen;
    seen = AtTheEnd{};
    SetDeliverHookForTest([this](uint8_t type, uint8_t subtype, const std::string& payload) {
        Record(type, subtype, payload);
        const bool end = type == 2 && subtype == 5 && payload.empty();
        const int before = offscreen::Invalidations();
        ProcessServerMessage(type, subtype, payload);
        if (!end) return;
        seen.framesAsked = offscreen::Invalidations() - before;
        seen.busy = BusyState;
        LockGuard guard(MapLock);
        seen.stars = HighIndex(MapTables.Stars);
    });
    ServerProcess server(Galaxy(3000));
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0);
    Session(port);
    ASSERT_NE(seen.framesAsked, -1) << "no end of a map download arrived";
    EXPECT_EQ(seen.framesAsked, 1);
    EXPECT_EQ(seen.stars, 3000);
    EXPECT_EQ(seen.busy, eBusyState::Idle);
}

TEST_F(DownloadLoopback, TheSameSeedGivesTheSameMap) {
    std::string maps[2];
    for (int run = 0; run < 2; ++run) {
        ServerProcess server(Galaxy(3000));
        const uint16_t port = server.Port();
        ASSERT_NE(port, 0);
        gametest::ResetWorld();
        Session(port);
        maps[run] = ReadBytes("usermap.bin");
        // Without the file, the next run can only read back a map it wrote itself.
        std::filesystem::remove("usermap.bin");
    }
    EXPECT_EQ(maps[0].size(), 3000 * sizeof(sStarRec));
    // Comparing inside EXPECT_TRUE keeps 3000 binary records out of the failure message.
    EXPECT_TRUE(maps[0] == maps[1]);
}

TEST_F(DownloadLoopback, WorldRepliesFillTheModel) {
    ServerProcess server(Galaxy(2000));
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0);
    Session(port, true);

    int star = 0;
    std::string number;
    {
        LockGuard guard(MapLock);
        ASSERT_GT(HighIndex(MapTables.OwnPlanets), 0);
        star = MapTables.OwnPlanets[1].StarIndex;
        ASSERT_GT(star, 0);
        number = std::to_string(MapTables.Stars[star].Number);
    }
    SendCommand(2, 7, number);
    ASSERT_TRUE(WaitUntil([&] {
        LockGuard guard(MapLock);
        return bool(MapTables.Stars[star].PlanetsKnown);
    }));
    int alliance = 0;
    {
        LockGuard guard(MapLock);
        bool owned = false;
        for (const sPlanetSlot& slot : MapTables.Stars[star].Slots)
            if (slot.Present && slot.Owner.Str() == "demo") {
                owned = true;
                alliance = slot.Alliance;
            }
        EXPECT_TRUE(owned);
    }
    ASSERT_GE(alliance, 1);
    ASSERT_LE(alliance, kAllianceCount);
    SendCommand(3, 3, std::to_string(alliance));
    ASSERT_TRUE(WaitUntil([&] {
        LockGuard guard(MapLock);
        return MapTables.Alliances[alliance].Stamp != 0;
    }));
    EXPECT_FALSE(MapTables.Alliances[alliance].Name.Empty());

    LockGuard guard(FleetLock);
    ASSERT_GT(HighIndex(FleetTables.FloteOwnList), 0);
    EXPECT_NE(FleetTables.FloteOwnList[1].Id, 0);
    EXPECT_GT(FleetTables.FloteOwnList[HighIndex(FleetTables.FloteOwnList)].Duration, 0);
    EXPECT_GT(HighIndex(FleetTables.FloteAnList), 0);
    EXPECT_GT(HighIndex(FleetTables.FloteDrList), 0);
    ASSERT_GT(HighIndex(FleetTables.Zondes), 0);
    EXPECT_GE(FleetTables.Zondes[1].ArrivalStamp, RoundEven(TimeStamp()) - 1);
}

}  // namespace download_loopback_test
