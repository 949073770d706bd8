// The client's own waits on the server link, with the settings' defaults, on a clock the test
// holds: the socket thread connected over loopback to a peer that plays the server, the real
// dispatcher and login exchange behind it.
#include <gtest/gtest.h>

#include <atomic>    // Required for: the held clock
#include <unistd.h>  // Required for: getpid (a folder per test process)

#include <chrono>      // Required for: the real pause that lets the thread look at its waits
#include <filesystem>  // Required for: the folder the parsed map is saved in
#include <memory>      // Required for: std::unique_ptr
#include <string>      // Required for: std::string
#include <thread>      // Required for: std::this_thread::sleep_for

#include "config/sSettings.h"
#include "game/sGameUnit.h"
#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "net/sLinkWatch.h"
#include "net/sMessages.h"
#include "net/sNetTread.h"
#include "platform/offscreen/offscreen.h"
#include "support/link_texts.h"
#include "support/net_test_support.h"
#include "support/test_log.h"
#include "support/world_reset.h"

namespace link_waits_test {

using nettest::Message;

std::atomic<int64_t> heldMs{1'000'000};

class LinkWaits : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        testsupport::ResetWorldModel();
        SetAppSettingsForTest(sAppSettings{});  // the defaults: 30 s for the login, 60 s for the map
        SetServerPortForTest(listener.Port());
        heldMs = 1'000'000;
        SetLinkClockForTest([] { return heldMs.load(); });
    }
    void TearDown() override {
        server->Close();
        EXPECT_TRUE(nettest::EndLinkAndResetState());
        SetLinkClockForTest(nullptr);
        testsupport::ResetWorldModel();
    }
    void Connect() {
        ScreenMode = eScreenMode::Connecting;
        BusyState = eBusyState::LoggingIn;
        StartSocketThread();
        const plat::Socket s = listener.Accept();
        ASSERT_NE(s, plat::kNoSocket);
        server = std::make_unique<nettest::Peer>(s);
        ASSERT_EQ(server->Next(), (Message{1, 1, "3"}));
    }
    // Moves the held clock to this many milliseconds after the start, then gives the socket
    // thread more than its one-second look at its waits.
    static void At(int64_t ms) {
        heldMs = 1'000'000 + ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    }
    // A keep-alive at this many milliseconds after the start, answered.
    void KeepAliveAt(int64_t ms) {
        heldMs = 1'000'000 + ms;
        server->Send(255, 2, "");
        ASSERT_EQ(server->Next(), (Message{255, 2, ""}));
    }
    static bool StillConnected() {
        return ScreenMode == eScreenMode::InGame && ServerSocket != plat::kNoSocket &&
               offscreen::MessageBoxes().empty();
    }
    // Lost as any lost connection: back on the login screen, nothing busy, the one box.
    void ExpectLostOnce() {
        ASSERT_TRUE(nettest::WaitUntil([] { return !offscreen::MessageBoxes().empty(); }));
        EXPECT_EQ(ScreenMode, eScreenMode::Login);
        EXPECT_EQ(BusyState, eBusyState::Idle);
        EXPECT_EQ(ServerSocket, plat::kNoSocket);
        const auto boxes = offscreen::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, linktext::kConnectionLost);
        EXPECT_TRUE(server->ClosedByOther());
    }
    // The login accepted, with stars held (no map download) or without (the map is asked for).
    void LogIn() {
        server->Send(1, 0, "");
        for (int k = 0; k < 5; ++k) ASSERT_TRUE(server->Next().has_value());
    }
    static void HoldOneStar() {
        LockGuard guard(MapLock);
        MapTables.Stars.assign(2, sStarRec{});
    }

    nettest::Listener listener;
    std::unique_ptr<nettest::Peer> server = std::make_unique<nettest::Peer>();
};

TEST_F(LinkWaits, TheDefaultsAreFifteenThirtyAndSixtySeconds) {
    const sAppSettings d;
    EXPECT_EQ(d.ConnectTimeout, 15);
    EXPECT_EQ(d.LoginTimeout, 30);
    EXPECT_EQ(d.DownloadTimeout, 60);
}

TEST_F(LinkWaits, ALoginUnansweredForThirtySecondsEndsTheConnectionAsLost) {
    testsupport::TestLog log("login-wait");
    Connect();
    At(29'999);
    EXPECT_TRUE(StillConnected());
    At(30'000);
    ExpectLostOnce();
    EXPECT_NE(log.Text().find("connection lost: no answer to the login within 30 s"), std::string::npos) << log.Text();
}

// The challenge is an answer, and the reply sent to it a new question; the verdict ends the wait.
// Keep-alives answer nothing the client asked.
TEST_F(LinkWaits, EachStepOfTheLoginGetsItsOwnThirtySeconds) {
    Connect();
    At(20'000);
    server->Send(1, 1, "challenge");
    ASSERT_TRUE(server->Next().has_value());  // the login reply, sent at 20 s
    At(49'000);
    server->Send(255, 2, "");
    ASSERT_EQ(server->Next(), (Message{255, 2, ""}));
    EXPECT_TRUE(StillConnected());
    At(50'000);
    ExpectLostOnce();
}

// Once logged in with its map held, the client waits for nothing: a request the server leaves
// unanswered (it may not repeat a planet list for ten minutes), then ten silent minutes, and an
// hour, keep the session.
TEST_F(LinkWaits, ASilentSessionIsNeverCut) {
    HoldOneStar();
    Connect();
    At(10'000);
    LogIn();
    EXPECT_EQ(BusyState, eBusyState::Idle);
    SendCommand(msg::kPlanetListRequest, "5");
    EXPECT_EQ(server->Next(), (Message{2, 7, "5"}));  // and never answered
    At(10'000 + 45'000);
    EXPECT_TRUE(StillConnected());
    At(10'000 + 600'000);
    EXPECT_TRUE(StillConnected());
    At(10'000 + 3'600'000);
    EXPECT_TRUE(StillConnected());
    SendCommand(msg::kPlanetListRequest, "7");  // the link still carries what the player asks
    EXPECT_EQ(server->Next(), (Message{2, 7, "7"}));
}

// The wait of a map download starts with its first byte: the server may take its time to start
// one. From then every byte starts its sixty seconds again, a part of a chunk as much as a whole
// one; other messages do not. The overlay shows what has arrived as it arrives.
TEST_F(LinkWaits, AMapDownloadThatStopsForSixtySecondsEndsTheConnectionAsLost) {
    testsupport::TestLog log("download-wait");
    Connect();
    LogIn();
    ASSERT_EQ(server->Next(), (Message{2, 5, ""}));  // no stars held: the map is asked for at 0 s
    EXPECT_EQ(BusyState, eBusyState::LoadingMap);
    EXPECT_EQ(StatusText.Get(), "Loading map... ");
    At(600'000);  // not a byte of it for ten minutes
    EXPECT_TRUE(StillConnected());

    // Three whole chunks and a short fourth in two parts, 198,656 bytes with their headers: 194 KB.
    // Their payloads do not inflate, which only drops them; they are bytes of the download all the same.
    const std::string chunk(65535, 'z');
    At(59'000);
    server->SendRaw(BuildFrame(2, 5, chunk) + BuildFrame(2, 5, chunk) + BuildFrame(2, 5, chunk));
    const std::string fourth = BuildFrame(2, 5, std::string(2035, 'z'));
    server->SendRaw(fourth.substr(0, 4 + 1000));
    ASSERT_TRUE(nettest::WaitUntil([] { return StatusText.Get() == "Loading map... 192 KB"; })) << StatusText.Get();
    At(118'000);
    server->SendRaw(fourth.substr(4 + 1000));
    ASSERT_TRUE(nettest::WaitUntil([] { return StatusText.Get() == "Loading map... 194 KB"; })) << StatusText.Get();
    EXPECT_TRUE(StillConnected());
    At(177'000);
    server->Send(255, 2, "");  // not a byte of the map
    ASSERT_EQ(server->Next(), (Message{255, 2, ""}));
    EXPECT_TRUE(StillConnected());
    At(178'000);
    ExpectLostOnce();
    EXPECT_NE(log.Text().find("connection lost: no byte of the map download within 60 s"), std::string::npos)
        << log.Text();
}

// The toolbar's reload, with the stars held, that the server leaves unanswered (it may allow one
// map a day): the map is still the player's, and the session is kept.
TEST_F(LinkWaits, AReloadTheServerIgnoresKeepsTheSession) {
    HoldOneStar();
    Connect();
    LogIn();
    ASSERT_TRUE(RequestMapOncePerDay());
    ASSERT_EQ(server->Next(), (Message{2, 5, ""}));
    At(3'600'000);
    EXPECT_TRUE(StillConnected());
}

// A challenge after the verdict is answered, as every challenge is; the reply asks nothing of the
// link, so no verdict after it ends the session.
TEST_F(LinkWaits, AChallengeAfterTheLoginIsAnsweredAndAwaitsNothing) {
    HoldOneStar();
    Connect();
    server->Send(1, 1, "first");
    ASSERT_TRUE(server->Next().has_value());
    LogIn();
    At(1'000);
    server->Send(1, 1, "again");
    const auto reply = server->Next();
    ASSERT_TRUE(reply && reply->type == 1 && reply->subtype == 2) << "a challenge went unanswered";
    At(1'000 + 30'000);
    EXPECT_TRUE(StillConnected());
    At(1'000 + 600'000);
    EXPECT_TRUE(StillConnected());
}

// Bytes that came while a handler ran are read before any wait is judged: here the verdict,
// sent while the handler of the message before it held the thread past the login's limit.
TEST_F(LinkWaits, BytesThatCameWhileAHandlerRanAreReadBeforeAWaitIsJudged) {
    std::atomic<bool> verdict{false};
    SetDeliverHookForTest([this, &verdict](uint8_t type, uint8_t subtype, const std::string&) {
        if (type == 9) {
            heldMs += 40'000;
            server->Send(1, 0, "");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // lets it reach the socket
        } else if (type == 1 && subtype == 0) {
            AnswerCame(eLinkWait::Login);
            verdict = true;
        }
    });
    Connect();
    server->Send(9, 1, "");
    ASSERT_TRUE(nettest::WaitUntil([&verdict] { return verdict.load(); })) << "the verdict was never read";
    At(40'000 + 600'000);
    EXPECT_TRUE(StillConnected());
}

// The end of the download ends its wait: the session then waits for nothing.
TEST_F(LinkWaits, AFinishedDownloadLeavesNothingAwaited) {
    // The parsed map is saved beside the program: here, in a folder of this test's own.
    const auto previous = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / ("kestrava-link-waits-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    struct Back {
        std::filesystem::path to, remove;
        ~Back() {
            std::filesystem::current_path(to);
            std::filesystem::remove_all(remove);
        }
    } back{previous, folder};
    Connect();
    LogIn();
    ASSERT_EQ(server->Next(), (Message{2, 5, ""}));
    At(30'000);
    server->Send(2, 5, "");  // an empty map, at once the end
    ASSERT_TRUE(nettest::WaitUntil([] { return BusyState == eBusyState::Idle; }));
    At(30'000 + 600'000);
    EXPECT_TRUE(StillConnected());
}

// The waits are the settings: a scenario may shorten them.
TEST_F(LinkWaits, TheLimitsComeFromTheSettings) {
    sAppSettings settings;
    settings.LoginTimeout = 5;
    SetAppSettingsForTest(settings);
    Connect();
    At(4'999);
    EXPECT_TRUE(StillConnected());
    At(5'000);
    ExpectLostOnce();
}

// A kick is the server's last word: the client ends the connection itself, shows its one box,
// and the time the player spends over it is not counted against any wait (none is said to run out).
TEST_F(LinkWaits, AKickEndsTheConnectionByTheClientAndItsBoxIsNoWaitRunningOut) {
    testsupport::TestLog log("kick-box");
    Connect();
    LogIn();
    ASSERT_EQ(server->Next(), (Message{2, 5, ""}));
    // A box held open for 100 s by the held clock, while the download is awaited.
    offscreen::SetMessageBoxHook([](const std::string&) { heldMs += 100'000; });
    server->Send(255, 0, "");  // the server's notice of the end of the session: its box
    server->Send(255, 1, "");  // and a second one, which comes after the last word
    ASSERT_TRUE(nettest::WaitUntil([] { return ScreenMode == eScreenMode::Login; }));
    offscreen::SetMessageBoxHook(nullptr);
    EXPECT_TRUE(server->ClosedByOther());
    EXPECT_EQ(ServerSocket, plat::kNoSocket);
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, linktext::kAuthFailure);
    EXPECT_NE(log.Text().find("the client ends the connection"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find(" within "), std::string::npos) << log.Text();
}

// A server that kept a keep-alive rhythm and then falls silent is gone: three periods, never less
// than 45 s, after its last byte, whatever the system bounds. Any byte starts the silence again.
TEST_F(LinkWaits, SilenceAfterAKeepAliveRhythmEndsTheConnection) {
    struct Case {
        int64_t period, limit;
        const char* line;
    } const cases[] = {
        {5'000, 45'000, "connection lost: no keep-alive for 45 s, the server sent one every 5.0 s"},
        {20'000, 60'000, "connection lost: no keep-alive for 60 s, the server sent one every 20.0 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        testsupport::TestLog log("rhythm");
        offscreen::Reset();
        HoldOneStar();
        heldMs = 1'000'000;
        Connect();
        LogIn();
        for (int k = 0; k < 3; ++k) KeepAliveAt(k * c.period);
        const int64_t last = 2 * c.period;
        At(last + c.limit / 2);
        server->Send(1, 1, "again");              // bytes that are no keep-alive: the silence starts again
        ASSERT_TRUE(server->Next().has_value());  // read and answered at this time
        At(last + c.limit / 2 + c.limit - 1);
        EXPECT_TRUE(StillConnected());
        At(last + c.limit / 2 + c.limit);
        ExpectLostOnce();
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
        server->Close();
        ASSERT_TRUE(nettest::EndLinkAndResetState());
        SetServerPortForTest(listener.Port());
        SetLinkClockForTest([] { return heldMs.load(); });
    }
}

// Keep-alives without a steady period, or too few of them, show no rhythm: such a server is never
// cut for silence.
// What waits to be sent is judged by the server's reading, not by its age: a server that takes
// some of it now and then is alive, one that has taken none for the link's 45 s has stopped.
TEST_F(LinkWaits, AServerThatReadsSlowlyKeepsTheLinkOneThatStopsLosesIt) {
    testsupport::TestLog log("slow-reader");
    HoldOneStar();
    listener.ReceiveLittle();
    Connect();
    LogIn();
    // 14 MB: far more than the sockets' buffers hold, less than the client's queue takes.
    const std::string payload(60000, 'x');
    for (int k = 0; k < 230; ++k) SendCommand(2, 16, payload);
    At(30'000);
    EXPECT_TRUE(StillConnected());
    for (int k = 0; k < 40; ++k) ASSERT_EQ(server->Next(), (Message{2, 16, payload})) << k;  // 2.4 MB taken at 30 s
    At(30'000 + 40'000);  // 70 s after the queue filled, 40 s after the server last read
    EXPECT_TRUE(StillConnected()) << log.Text();
    // What the server took at 30 s may reach the client's queue only after the clock moved on; by
    // 46 s after the last move it has taken none for the whole limit.
    At(30'000 + 40'000 + 46'000);
    ASSERT_TRUE(nettest::WaitUntil([] { return !offscreen::MessageBoxes().empty(); })) << log.Text();
    EXPECT_EQ(ScreenMode, eScreenMode::Login);
    EXPECT_EQ(offscreen::MessageBoxes()[0].text, linktext::kConnectionLost);
    EXPECT_NE(log.Text().find("the server stopped reading"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("none taken for 45 s"), std::string::npos) << log.Text();
}

TEST_F(LinkWaits, WithoutARhythmSilenceNeverEndsTheConnection) {
    HoldOneStar();
    Connect();
    LogIn();
    KeepAliveAt(0);
    KeepAliveAt(5'000);
    KeepAliveAt(30'000);  // the second interval is five times the first
    At(30'000 + 3'600'000);
    EXPECT_TRUE(StillConnected());
    KeepAliveAt(3'700'000);
    KeepAliveAt(3'705'000);  // two steady ones after it are not three
    At(3'705'000 + 600'000);
    EXPECT_TRUE(StillConnected());
}

TEST(LinkWatch, TheFirstWaitToRunOutIsNamedAndTheTimeLeftIsItsOwn) {
    sLinkWatch watch;
    eLinkWait which;
    int64_t limit;
    EXPECT_EQ(watch.MsUntilDue(0), -1);
    watch.Await(eLinkWait::Login, 0, 30'000);
    watch.Await(eLinkWait::MapDownload, 1'000, 10'000);
    EXPECT_EQ(watch.MsUntilDue(5'000), 6'000);
    EXPECT_FALSE(watch.Expired(10'999, which, limit));
    ASSERT_TRUE(watch.Expired(11'000, which, limit));
    EXPECT_EQ(which, eLinkWait::MapDownload);
    EXPECT_EQ(limit, 10'000);
    EXPECT_EQ(watch.Progress(eLinkWait::MapDownload, 11'000, 100), 100u);
    EXPECT_EQ(watch.Progress(eLinkWait::MapDownload, 12'000, 50), 150u);
    EXPECT_EQ(watch.MsUntilDue(12'000), 10'000);
    watch.Answered(eLinkWait::MapDownload);
    EXPECT_EQ(watch.Progress(eLinkWait::MapDownload, 13'000, 10), 0u);  // over: bytes are nobody's
    ASSERT_TRUE(watch.Expired(30'000, which, limit));
    EXPECT_EQ(which, eLinkWait::Login);
    watch.RestartAll(30'000);
    EXPECT_EQ(watch.MsUntilDue(30'000), 30'000);
    watch.Reset();
    EXPECT_FALSE(watch.Awaiting(eLinkWait::Login));
    EXPECT_EQ(watch.MsUntilDue(30'000), -1);
}

}  // namespace link_waits_test

namespace link_waits_test {

// The rhythm on the watch alone: three steady keep-alives arm the silence from the last byte.
TEST(LinkWatch, ThreeSteadyKeepAlivesArmTheSilenceFromTheLastByte) {
    sLinkWatch watch;
    eLinkWait which;
    int64_t limit;
    watch.KeepAliveCame(0);
    watch.KeepAliveCame(20'000);
    EXPECT_EQ(watch.RhythmMs(), 0);
    watch.KeepAliveCame(41'000);
    EXPECT_EQ(watch.RhythmMs(), 20'500);
    watch.BytesCame(50'000);
    EXPECT_FALSE(watch.Expired(50'000 + 61'499, which, limit));
    ASSERT_TRUE(watch.Expired(50'000 + 61'500, which, limit));
    EXPECT_EQ(which, eLinkWait::KeepAlive);
    EXPECT_EQ(limit, 61'500);
    EXPECT_EQ(watch.MsUntilDue(50'000), 61'500);
}

}  // namespace link_waits_test
