// kestrava-server's login exchange, refusals and keep-alives, spoken to over a raw connection.
#include <gtest/gtest.h>

#include <regex>   // Required for: the challenge's form
#include <set>     // Required for: the challenges seen
#include <string>  // Required for: std::string

#include "config/sSettings.h"
#include "support/server_process.h"

namespace server_test {

using nettest::Message;
using nettest::Peer;
using servertest::ServerProcess;

using servertest::LogIn;

// Drives a server process over raw connections and checks each outcome from both sides: the frame
// the peer receives and, in most tests, the line the server logs. The fixture gives each of its
// tests a new server and one connected peer that has not logged in, so a test picks its own point
// in the exchange. A login takes a (1,1) request, answered by a challenge, then a (1,2) reply
// computed from that challenge. The last two tests start their own server because they need other
// options or a settings file.
class Server : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppSettingsForTest(sAppSettings{});
        ASSERT_NE(server.Port(), 0);
        ASSERT_TRUE(peer.Connect(server.Port()));
    }
    // Ten minutes between keep-alives keeps (255,2) frames out of the replies that tests read with
    // Next(). Declared before the peer, the server is destroyed after it.
    ServerProcess server{{"--keepalive-ms", "600000"}};
    Peer peer;
};

TEST_F(Server, RightPasswordIsAccepted) {
    EXPECT_EQ(LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    EXPECT_TRUE(server.WaitForLine("login ok demo"));
    EXPECT_TRUE(server.WaitForLine("digest ok demo"));
}

TEST_F(Server, OneConnectionHasOneChallengeAndConnectionsHaveTheirOwn) {
    // Asking again on the same connection gives no new challenge to learn the next from.
    for (int i = 0; i < 3; ++i) peer.Send(1, 1, "3");
    std::set<std::string> mine;
    for (int i = 0; i < 3; ++i) {
        const auto challenge = peer.Next();
        ASSERT_TRUE(challenge && challenge->type == 1 && challenge->subtype == 1) << i;
        mine.insert(challenge->payload);
    }
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_TRUE(std::regex_match(*mine.begin(), std::regex("[0-9A-F]{16}"))) << *mine.begin();
    // It still logs in with that one.
    peer.Send(1, 2, nettest::LoginReply("demo", "Secret", *mine.begin()));
    EXPECT_EQ(peer.Next(), (Message{1, 0, ""}));
    std::set<std::string> seen(mine);
    for (int i = 0; i < 20; ++i) {
        Peer other;
        ASSERT_TRUE(other.Connect(server.Port()));
        other.Send(1, 1, "3");
        const auto challenge = other.Next();
        ASSERT_TRUE(challenge.has_value()) << i;
        EXPECT_TRUE(seen.insert(challenge->payload).second) << "repeated: " << challenge->payload;
    }
}

TEST_F(Server, EachRefusalIsSentThenTheConnectionCloses) {
    struct Case {
        std::string login, password;
        uint8_t subtype;
        std::string logLine;
    };
    const Case cases[] = {
        {"nobody", "Secret", 2, "refuse 1,2 nobody"}, {"demo", "secret", 4, "refuse 1,4 demo"},  // letter case matters
        {"Demo", "Secret", 2, "refuse 1,2 Demo"},     {"banned", "Secret", 5, "refuse 1,5 banned"},
        {"banned", "wrong", 4, "refuse 1,4 banned"},  // blocked is told only with the password
    };
    // Each case needs its own connection, since a refusal ends the one it was sent on.
    for (const Case& c : cases) {
        Peer client;
        ASSERT_TRUE(client.Connect(server.Port()));
        EXPECT_EQ(LogIn(client, c.login, c.password), (Message{1, c.subtype, ""})) << c.login;
        EXPECT_TRUE(client.ClosedByOther()) << c.login;
        EXPECT_TRUE(server.WaitForLine(c.logLine)) << c.logLine;
    }
}

TEST_F(Server, ALoginFromTheWireCannotForgeAnEventLine) {
    EXPECT_EQ(LogIn(peer, "x\nlogin ok demo", "Secret"), (Message{1, 2, ""}));
    // The newline must be logged as the four characters \x0A, which keeps the login on one line.
    // Waiting for that line first means the scan below runs on a log that already holds the
    // refusal.
    EXPECT_TRUE(server.WaitForLine("refuse 1,2 x\\x0Alogin ok demo"));
    for (const std::string& line : server.LogLines()) EXPECT_NE(line.rfind("login ok", 0), 0u) << line;
}

// Each escape is one byte above 0x7F, so neither text is valid UTF-8.
TEST_F(Server, Windows1251AccountLogsIn) { EXPECT_EQ(LogIn(peer, "\xC8\xE2\xE0\xED", "p\xE0ss"), (Message{1, 0, ""})); }

TEST_F(Server, ReplyWithoutAChallengeIsAWrongDigest) {
    peer.Send(1, 2, nettest::LoginReply("demo", "Secret", ""));
    EXPECT_EQ(peer.Next(), (Message{1, 4, ""}));
    EXPECT_TRUE(peer.ClosedByOther());
}

TEST_F(Server, MalformedReplyIsAnUnknownLogin) {
    peer.Send(1, 1, "3");
    // The challenge has to be taken off the stream here, or the next read would return it instead
    // of the refusal.
    ASSERT_TRUE(peer.Next().has_value());
    peer.Send(1, 2, "no separators here");
    EXPECT_EQ(peer.Next(), (Message{1, 2, ""}));
    EXPECT_TRUE(peer.ClosedByOther());
}

TEST_F(Server, DataRequestBeforeLoginIsAnAuthorisationFailure) {
    peer.Send(5, 3, "");
    EXPECT_EQ(peer.Next(), (Message{255, 0, ""}));
    EXPECT_TRUE(peer.ClosedByOther());
    EXPECT_TRUE(server.WaitForLine("refuse 255,0"));
}

TEST_F(Server, SecondLoginOfAnAccountDropsTheFirst) {
    ASSERT_EQ(LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    Peer second;
    ASSERT_TRUE(second.Connect(server.Port()));
    EXPECT_EQ(LogIn(second, "demo", "Secret"), (Message{1, 0, ""}));
    EXPECT_EQ(peer.Next(), (Message{255, 1, ""}));
    EXPECT_TRUE(peer.ClosedByOther());
    EXPECT_TRUE(server.WaitForLine("kick demo"));
    // The newer session stays open and is still heard.
    second.Send(255, 2, "");
    EXPECT_TRUE(server.WaitForLine("request 255,2"));
}

TEST_F(Server, UnhandledRequestsAreLoggedAndIgnored) {
    ASSERT_EQ(LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    peer.Send(9, 9, "x");
    EXPECT_TRUE(server.WaitForLine("request 9,9"));
    EXPECT_TRUE(server.WaitForLine("unhandled 9,9"));
}

// The behaviours a game server may show that the client's tests ask for. Each unanswered request
// is followed by one the server answers: what comes next is that answer, so nothing came for the first.
TEST(ServerBehaviours, GivenRequestsUnansweredMapOnceAndAChallengeAfterTheLogin) {
    ServerProcess server{{"--keepalive-ms", "0", "--unanswered", "2,7", "--map-once", "--rechallenge"}};
    ASSERT_NE(server.Port(), 0);
    Peer peer;
    ASSERT_TRUE(peer.Connect(server.Port()));
    ASSERT_EQ(LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    const auto again = peer.Next();
    ASSERT_TRUE(again && again->type == 1 && again->subtype == 1) << "no challenge after the login";
    peer.Send(1, 2, nettest::LoginReply("demo", "Secret", again->payload));
    peer.Send(2, 7, "1");
    EXPECT_TRUE(server.WaitForLine("unanswered 2,7"));
    peer.Send(2, 5, "");
    size_t chunks = 0;
    for (auto m = peer.Next(); m && m->type == 2 && m->subtype == 5; m = peer.Next()) {
        ++chunks;
        if (m->payload.empty()) break;
    }
    EXPECT_GT(chunks, 1u) << "the first map request is answered";
    peer.Send(2, 5, "");  // the second of the account, on this connection or another
    EXPECT_TRUE(server.WaitForLine("unanswered 2,5 map once demo"));
    peer.Send(2, 3, "");
    const auto next = peer.Next();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(std::make_pair(next->type, next->subtype), std::make_pair(uint8_t{2}, uint8_t{3}))
        << "the verdict-less reply, the (2,7) or the second map was answered";
}

TEST(ServerKeepAlive, SentOnTheTimerEvenBeforeLogin) {
    ServerProcess server{{"--keepalive-ms", "50"}};
    ASSERT_NE(server.Port(), 0);
    Peer peer;
    ASSERT_TRUE(peer.Connect(server.Port()));
    EXPECT_EQ(peer.Next(), (Message{255, 2, ""}));
    // A second frame shows that the timer repeats.
    EXPECT_EQ(peer.Next(), (Message{255, 2, ""}));
}

TEST(ServerSettings, SaltComesFromTheSettingsFile) {
    const std::string text = "login_salt = 00112233445566778899AABBCCDDEEFF0011\n";
    SetAppSettingsForTest(ParseAppSettings(text));
    const std::string salt = LoginSaltPlain();
    SetAppSettingsForTest(sAppSettings{});
    // If both salts were equal, the refusal expected at the end could not occur.
    ASSERT_NE(salt, LoginSaltPlain());

    ServerProcess server{{}, text};
    ASSERT_NE(server.Port(), 0);
    Peer matching, other;
    ASSERT_TRUE(matching.Connect(server.Port()));
    EXPECT_EQ(LogIn(matching, "demo", "Secret", salt), (Message{1, 0, ""}));
    ASSERT_TRUE(other.Connect(server.Port()));
    EXPECT_EQ(LogIn(other, "demo", "Secret"), (Message{1, 4, ""}));
}

}  // namespace server_test
