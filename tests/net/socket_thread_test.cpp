// The socket thread against a loopback peer that plays the server->
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "game/sProgramState.h"
#include "config/sSettings.h"
#include "game/sWorldModel.h"
#include "net/sNetTread.h"
#include "support/net_test_support.h"
#include "platform/offscreen/offscreen.h"
#include "support/link_texts.h"
#include "support/test_log.h"

namespace socket_thread_test {

using nettest::Message;

// "Порт 443 недоступен!!! ..." as the program must show it.
const std::string kConnectFailed =
    "\xCF\xEE\xF0\xF2 443 \xED\xE5\xE4\xEE\xF1\xF2\xF3\xEF\xE5\xED!!! \xC5\xF1\xEB\xE8 \xE2\xFB \xF1 "
    "\xF0\xE0\xE1\xEE\xF2\xFB \xF2\xEE \xF1\xEA\xEE\xF0\xE5\xE5 \xE2\xF1\xE5\xE3\xEE \xEF\xEE\xF0\xF2\xFB "
    "\xE7\xE0\xEA\xF0\xFB\xEB \xF1\xE8\xF1\xF2\xE5\xED\xFB\xE9 \xE0\xE4\xEC\xE8\xED\xE8\xF1\xF2\xF0\xE0\xF2"
    "\xEE\xF0 \xE5\xF1\xEB\xE8 \xED\xE5\xF2 \xEF\xF0\xEE\xE2\xE5\xF0\xFC\xF2\xE5 \xED\xE0\xF1\xF2\xF0\xEE"
    "\xE9\xEA\xE8 \xF4\xE0\xE9\xF0\xE2\xEE\xEB\xE0...";

class SocketThread : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        SetAppSettingsForTest(sAppSettings{});
        SetServerPortForTest(listener.Port());
        ScreenMode = eScreenMode::Connecting;
        BusyState = eBusyState::LoggingIn;
    }
    void TearDown() override {
        server->Close();
        EXPECT_TRUE(nettest::EndLinkAndResetState());
    }
    void RecordDeliveries() {
        SetDeliverHookForTest([this](uint8_t t, uint8_t s, const std::string& p) {
            std::lock_guard<std::mutex> guard(lock);
            delivered.push_back(Message{t, s, p});
        });
    }
    std::vector<Message> Delivered() {
        std::lock_guard<std::mutex> guard(lock);
        return delivered;
    }
    // Starts the thread and takes its connection like the game server would.
    void Connect() {
        StartSocketThread();
        const plat::Socket s = listener.Accept();
        ASSERT_NE(s, plat::kNoSocket);
        server = std::make_unique<nettest::Peer>(s);
    }
    bool BackOnLoginScreen() {
        return nettest::WaitUntil([] {
            return ScreenMode == eScreenMode::Login && BusyState == eBusyState::Idle && ServerSocket == plat::kNoSocket;
        });
    }

    nettest::Listener listener;
    std::unique_ptr<nettest::Peer> server = std::make_unique<nettest::Peer>();
    std::mutex lock;
    std::vector<Message> delivered;
};

TEST_F(SocketThread, ConnectsAndStartsTheLogin) {
    const int32_t before = TrafficBytes;
    Connect();
    EXPECT_EQ(server->Next(), (Message{1, 1, "3"}));
    EXPECT_EQ(ScreenMode, eScreenMode::InGame);
    EXPECT_EQ(BusyState, eBusyState::LoggingIn);
    EXPECT_EQ(StatusText.Get(), "Login game.. Please wait.");
    EXPECT_EQ(TrafficBytes - before, 5);
}

TEST_F(SocketThread, DeliversEachCompleteMessageAndDropsTheOneCutByTheClose) {
    RecordDeliveries();
    Connect();
    ASSERT_TRUE(server->Next().has_value());
    server->SendRaw(BuildFrame(255, 2, "") + BuildFrame(1, 1, std::string("\0\1\7", 3)) +
                    BuildFrame(2, 5, "cut").substr(0, 5));
    ASSERT_TRUE(nettest::WaitUntil([&] { return Delivered().size() == 2; }));
    server->Close();
    ASSERT_TRUE(BackOnLoginScreen());
    EXPECT_EQ(Delivered(), (std::vector<Message>{{255, 2, ""}, {1, 1, std::string("\0\1\7", 3)}}));
}

// The server ends an established session unannounced: the player is told once, after the client is
// back on the login screen.
TEST_F(SocketThread, AConnectionTheServerEndsIsSaidOnce) {
    Connect();
    ASSERT_TRUE(server->Next().has_value());
    server->Close();
    ASSERT_TRUE(nettest::WaitUntil([] { return !offscreen::MessageBoxes().empty(); }));
    EXPECT_TRUE(BackOnLoginScreen());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, linktext::kConnectionLost);
    EXPECT_EQ(boxes[0].caption, linktext::kCaption);
    EXPECT_EQ(boxes[0].buttons, plat::MsgButtons::Ok);
}

// A refusal has its own box, and the close that follows it adds none.
TEST_F(SocketThread, ARefusalBeforeTheCloseIsAllThePlayerIsTold) {
    SetDeliverHookForTest([](uint8_t, uint8_t, const std::string&) { ShowLinkMessage(linktext::kWrongDigest); });
    Connect();
    ASSERT_TRUE(server->Next().has_value());
    server->Send(1, 4, "");
    ASSERT_TRUE(nettest::WaitUntil([] { return !offscreen::MessageBoxes().empty(); }));
    server->Close();
    ASSERT_TRUE(BackOnLoginScreen());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, linktext::kWrongDigest);
}

TEST_F(SocketThread, TrafficGrowsByLengthPlusFourEachWay) {
    Connect();
    ASSERT_TRUE(server->Next().has_value());
    const int32_t before = TrafficBytes;
    server->Send(9, 9, "0123456789");  // received: 14
    server->Send(255, 2, "");          // received 4, and the answer sent: 4
    EXPECT_EQ(server->Next(), (Message{255, 2, ""}));
    ASSERT_TRUE(nettest::WaitUntil([&] { return TrafficBytes - before == 22; }));
    SendCommand(2, 7, "42");  // sent: 6
    EXPECT_EQ(server->Next(), (Message{2, 7, "42"}));
    EXPECT_EQ(TrafficBytes - before, 28);
}

TEST_F(SocketThread, FramesFromBothThreadsNeverInterleave) {
    Connect();
    ASSERT_TRUE(server->Next().has_value());
    constexpr int kEach = 300;
    const std::string big(20000, 'p');  // large enough to need more than one send at times
    std::thread mainThread([&] {
        for (int i = 0; i < kEach; ++i) SendCommand(2, 7, big);
    });
    std::string keepAlives;
    for (int i = 0; i < kEach; ++i) keepAlives += BuildFrame(255, 2, "");
    server->SendRaw(keepAlives);  // each one answered from the socket thread
    // Nothing is asserted until the sending thread has been joined: a failed assertion returns
    // from the test, and a joinable thread destroyed on the way out ends the whole test binary.
    int planetRequests = 0, answers = 0;
    std::optional<Message> wrong;
    bool ended = false;
    while (planetRequests < kEach || answers < kEach) {
        const auto m = server->Next();
        if (!m.has_value()) {
            ended = true;
            break;
        }
        if (*m == Message{2, 7, big}) {
            ++planetRequests;
        } else if (*m == Message{255, 2, ""}) {
            ++answers;
        } else {
            wrong = m;
            break;
        }
    }
    if (ended || wrong) server->Close();  // the sends still under way fail instead of waiting
    mainThread.join();
    EXPECT_FALSE(ended) << "the link ended after " << planetRequests << " requests and " << answers << " answers";
    if (wrong)
        ADD_FAILURE() << "a frame mixed from both threads: type " << int(wrong->type) << ", subtype "
                      << int(wrong->subtype) << ", " << wrong->payload.size() << " payload bytes";
}

TEST_F(SocketThread, RefusedConnectionShowsTheBoxAndReturnsToLogin) {
    uint16_t deadPort;
    {
        nettest::Listener closed;  // a port nobody listens on once this one is gone
        deadPort = closed.Port();
    }
    SetServerPortForTest(deadPort);
    StartSocketThread();
    ASSERT_TRUE(nettest::WaitUntil([] { return !offscreen::MessageBoxes().empty(); }));
    EXPECT_EQ(ScreenMode, eScreenMode::Login);
    EXPECT_EQ(BusyState, eBusyState::Idle);
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kConnectFailed);
    EXPECT_EQ(boxes[0].caption, "Password check");
    EXPECT_EQ(boxes[0].buttons, plat::MsgButtons::Ok);
}

// The server setting may name the host: the socket thread resolves it at each connect and logs
// what it became.
TEST_F(SocketThread, AHostNameIsResolvedAtTheConnect) {
    testsupport::TestLog log("host-name");
    sAppSettings settings;
    settings.ServerAddress = "localhost";
    SetAppSettingsForTest(settings);
    Connect();
    EXPECT_EQ(server->Next(), (Message{1, 1, "3"}));
    const std::string text = log.Text();
    EXPECT_NE(text.find("connecting to localhost:"), std::string::npos) << text;
    EXPECT_NE(text.find("localhost is 127.0.0.1"), std::string::npos) << text;
    EXPECT_NE(text.find("connected to 127.0.0.1:"), std::string::npos) << text;
}

// A name that does not resolve is a typo in the settings, not a closed port: its own box.
TEST_F(SocketThread, ANameWithoutAnAddressShowsTheNameBoxNotThePortBox) {
    testsupport::TestLog log("no-address");
    sAppSettings settings;
    settings.ServerAddress = "no-such-host.invalid";
    SetAppSettingsForTest(settings);
    StartSocketThread();
    ASSERT_TRUE(nettest::WaitUntil([] { return !offscreen::MessageBoxes().empty(); }));
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, linktext::kNameNotFound);
    EXPECT_EQ(boxes[0].caption, linktext::kCaption);
    EXPECT_EQ(ScreenMode, eScreenMode::Login);
    EXPECT_NE(log.Text().find("the name has no IPv4 address"), std::string::npos) << log.Text();
}

// A server that stops reading costs the callers of SendCommand nothing: each call returns while
// the socket takes nothing more, and the connection ends as lost once what waits can no longer
// be held, with the cause in the log.
TEST_F(SocketThread, AServerThatStopsReadingNeverHoldsASenderAndEndsTheConnection) {
    testsupport::TestLog log("stopped-reading");
    Connect();
    ASSERT_EQ(server->Next(), (Message{1, 1, "3"}));  // and then this peer reads no more
    std::atomic<bool> done{false};
    std::thread sender([&done] {
        const std::string payload(60000, 'x');
        for (int k = 0; k < 800; ++k) SendCommand(2, 16, payload);  // 48 MB, past the socket's buffers and the outbox
        done = true;
    });
    const bool returned = nettest::WaitUntil([&done] { return done.load(); });
    if (!returned) StopSocketThread();  // a sender held in the socket: free it before failing
    sender.join();
    ASSERT_TRUE(returned) << "SendCommand waited on a peer that stopped reading";
    ASSERT_TRUE(BackOnLoginScreen());
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, linktext::kConnectionLost);
    EXPECT_NE(log.Text().find("connection lost: the server stopped reading"), std::string::npos) << log.Text();
}

TEST_F(SocketThread, SendingWhileOfflineDoesNothing) {
    ASSERT_EQ(ServerSocket, plat::kNoSocket);
    SendCommand(2, 7, "1");  // must neither crash nor block
    Connect();
    EXPECT_EQ(server->Next(), (Message{1, 1, "3"}));  // nothing stale went out first
}

TEST_F(SocketThread, StopEndsAReceivingThreadAndClosesTheSocket) {
    Connect();
    ASSERT_TRUE(server->Next().has_value());
    EXPECT_TRUE(StopSocketThread());
    EXPECT_EQ(ServerSocket, plat::kNoSocket);
    EXPECT_TRUE(server->ClosedByOther());
    StartSocketThread();  // refused once stopping has begun
    EXPECT_EQ(ScreenMode, eScreenMode::Login);
}

TEST_F(SocketThread, EachConnectPressMakesANewConnection) {
    Connect();
    ASSERT_TRUE(server->Next().has_value());
    server->Close();
    ASSERT_TRUE(BackOnLoginScreen());
    Connect();
    EXPECT_EQ(server->Next(), (Message{1, 1, "3"}));
}

}  // namespace socket_thread_test
