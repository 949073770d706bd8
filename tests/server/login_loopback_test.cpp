// The client's socket thread, without any window, logging in to the real kestrava-server.
#include <gtest/gtest.h>

#include "game/sProgramState.h"
#include "config/sSettings.h"
#include "game/sWorldModel.h"
#include "net/sNetTread.h"
#include "platform/offscreen/offscreen.h"
#include "support/server_process.h"
#include "support/link_texts.h"

namespace login_loopback_test {

using servertest::ServerProcess;

using namespace linktext;

class ClientLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.Port(), 0);
        offscreen::Reset();
        SetAppSettingsForTest(sAppSettings{});
        SetServerPortForTest(server.Port());
        // A star table is held, so acceptance asks for the data and not the map.
        LockGuard guard(MapLock);
        MapTables.Stars.assign(3, sStarRec{});
    }
    void TearDown() override {
        EXPECT_TRUE(nettest::EndLinkAndResetState());
        LockGuard guard(MapLock);
        MapTables.Stars.clear();
    }
    // What the login form does on the connect button.
    void Connect(const std::string& login, const std::string& password) {
        PlayerLogin = login;
        PlayerPassword = password;
        ScreenMode = eScreenMode::Connecting;
        BusyState = eBusyState::LoggingIn;
        StatusText.Set("Connecting.. Please wait.");
        StartSocketThread();
    }
    static bool BackOnLoginScreen() {
        return nettest::WaitUntil([] {
            return ScreenMode == eScreenMode::Login && BusyState == eBusyState::Idle && ServerSocket == plat::kNoSocket;
        });
    }

    // Ten minutes between keep-alives, far longer than a test, keeps their 255,2 answers out of
    // the request list that is compared exactly.
    ServerProcess server{{"--keepalive-ms", "600000"}};
};

TEST_F(ClientLogin, RightPasswordLogsInAndAsksForTheData) {
    Connect("demo", "Secret");
    // 5,11 is the last request of the expected list, so waiting for it first means the list is
    // complete when it is read.
    ASSERT_TRUE(server.WaitForLine("request 5,11"));
    EXPECT_TRUE(server.WaitForLine("login ok demo"));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"1,1", "1,2", "5,3", "5,5", "5,7", "2,3", "5,11"}));
    EXPECT_TRUE(nettest::WaitUntil([] { return BusyState == eBusyState::Idle; }));
    EXPECT_EQ(ScreenMode, eScreenMode::InGame);
    EXPECT_TRUE(offscreen::MessageBoxes().empty());
}

TEST_F(ClientLogin, RefusalShowsItsBoxAndReturnsToTheLoginScreen) {
    struct Case {
        std::string login, password;
        const std::string& text;
        std::string logLine;
    };
    const Case cases[] = {
        {"demo", "SECRET", kWrongDigest, "refuse 1,4 demo"},
        {"nobody", "Secret", kUnknownLogin, "refuse 1,2 nobody"},
        {"banned", "Secret", kBlocked, "refuse 1,5 banned"},
    };
    for (const Case& c : cases) {
        // Empties the recorded boxes, so the count of one below belongs to this case alone.
        offscreen::Reset();
        Connect(c.login, c.password);
        ASSERT_TRUE(server.WaitForLine(c.logLine)) << c.logLine;
        ASSERT_TRUE(BackOnLoginScreen()) << c.logLine;
        const auto boxes = offscreen::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.logLine;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "Password check");
    }
}

TEST_F(ClientLogin, SecondClientOfTheAccountDropsThisOne) {
    Connect("demo", "Secret");
    ASSERT_TRUE(server.WaitForLine("login ok demo"));
    nettest::Peer other;
    ASSERT_TRUE(other.Connect(server.Port()));
    // The handshake by hand: 1,1 brings the challenge, and 1,2 answers with a digest made from it.
    // The first client's login is already confirmed, so this one is surely the second.
    other.Send(1, 1, "3");
    const auto challenge = other.Next();
    ASSERT_TRUE(challenge.has_value());
    other.Send(1, 2, nettest::LoginReply("demo", "Secret", challenge->payload));
    ASSERT_TRUE(BackOnLoginScreen());
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // "сервер разрывает соединение (повторная авторизация)"
    EXPECT_EQ(boxes[0].text,
              "\xF1\xE5\xF0\xE2\xE5\xF0 \xF0\xE0\xE7\xF0\xFB\xE2\xE0\xE5\xF2 \xF1\xEE\xE5\xE4\xE8\xED\xE5"
              "\xED\xE8\xE5 (\xEF\xEE\xE2\xF2\xEE\xF0\xED\xE0\xFF \xE0\xE2\xF2\xEE\xF0\xE8\xE7\xE0\xF6\xE8\xFF)");
}

// Uses no fixture because it needs a short keep-alive interval, 30 ms, so it sets the port and
// ends the link itself, while the local server is still running.
TEST(ClientKeepAlive, AnsweredThroughTheSocketThread) {
    ServerProcess server{{"--keepalive-ms", "30"}};
    ASSERT_NE(server.Port(), 0);
    SetServerPortForTest(server.Port());
    PlayerLogin = "demo";
    PlayerPassword = "Secret";
    StartSocketThread();
    EXPECT_TRUE(server.WaitForLine("request 255,2"));
    EXPECT_TRUE(nettest::EndLinkAndResetState());
}

}  // namespace login_loopback_test
