// kestrava-server beside peers that stop reading: the timer goes on for everyone (the login
// deadline, the keep-alives), a frame not out within the stall limit ends its session, a slow
// reader is served, and a download survives an outage of its link of half the limit. The
// outage is real TCP: the test moves into a network namespace of its own and drops the port's
// packets with iptables there.
#include <gtest/gtest.h>

#include <cerrno>   // Required for: errno (unshare)
#include <cstdlib>  // Required for: std::system
#include <cstring>  // Required for: std::strerror
#include <fstream>  // Required for: the user namespace's maps
#include <string>   // Required for: std::string

#include <arpa/inet.h>   // Required for: htons
#include <netinet/in.h>  // Required for: sockaddr_in
#include <sched.h>       // Required for: unshare
#include <sys/socket.h>  // Required for: setsockopt (SO_RCVBUF)
#include <unistd.h>      // Required for: getuid

#include "config/sSettings.h"
#include "support/server_process.h"

namespace stalled_peer_test {

using nettest::Message;
using nettest::Peer;
using servertest::LogIn;
using servertest::ServerProcess;

const std::string kIvan = "\xC8\xE2\xE0\xED";  // the third account of the test accounts, "p\xE0ss"

// A connection whose receive window stays small, so that the server's sends to it wait soon;
// kNoSocket when it cannot connect.
plat::Socket SmallWindow(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const int bytes = 16 * 1024;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return plat::kNoSocket;
    }
    return s;
}

size_t CountLines(const ServerProcess& server, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : server.LogLines()) n += line.rfind(prefix, 0) == 0;
    return n;
}

// Logs in and asks for map after map without reading any: the server's sends to it soon wait.
void StopReading(Peer& peer, ServerProcess& server, const std::string& login, const std::string& password) {
    ASSERT_NE(peer.Socket(), plat::kNoSocket);
    ASSERT_EQ(LogIn(peer, login, password), (Message{1, 0, ""}));
    for (int i = 0; i < 40; ++i) peer.Send(2, 5, "");
    ASSERT_TRUE(server.WaitForLine("request 2,5"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_LT(CountLines(server, "map "), 40u) << "every map went out: nothing waits";
}

// True when the server ends the stream, after keep-alives or nothing; false on other data or
// when it does not end within the patience.
bool EndsAfterKeepAlives(Peer& peer) {
    for (;;) {
        char header[4];
        long got = 0;
        while (got < 4) {
            const long n = plat::SocketRecv(peer.Socket(), header + got, 4 - static_cast<size_t>(got));
            if (n == 0 && got == 0) return true;
            if (n <= 0) return false;
            got += n;
        }
        if (std::string(header, 4) != std::string("\x00\x00\xFF\x02", 4)) return false;
    }
}

class StalledPeer : public ::testing::Test {
protected:
    void SetUp() override { SetAppSettingsForTest(sAppSettings{}); }
};

TEST_F(StalledPeer, TheTimerGoesOnForEveryoneWhileASendWaits) {
    ServerProcess server{
        {"--keepalive-ms", "200", "--login-deadline-ms", "500", "--stall-ms", "600000", "--stars", "20000"}};
    ASSERT_NE(server.Port(), 0);
    Peer stalled(SmallWindow(server.Port())), player, idle;
    ASSERT_NO_FATAL_FAILURE(StopReading(stalled, server, "demo", "Secret"));
    ASSERT_TRUE(player.Connect(server.Port()));
    ASSERT_EQ(LogIn(player, kIvan, "p\xE0ss"), (Message{1, 0, ""}));
    ASSERT_TRUE(idle.Connect(server.Port()));
    // The player hears the keep-alives, and the idle connection is cut at its deadline, while the
    // stalled session's sender still waits.
    for (int i = 0; i < 3; ++i) {
        const auto m = player.Next();
        ASSERT_TRUE(m.has_value()) << i;
        EXPECT_EQ(*m, (Message{255, 2, ""})) << i;
    }
    EXPECT_TRUE(EndsAfterKeepAlives(idle)) << "the idle connection was not cut";
    EXPECT_TRUE(server.WaitForLine("deadline "));
    EXPECT_EQ(CountLines(server, "stalled "), 0u);
    EXPECT_EQ(CountLines(server, "send failed "), 0u);
    EXPECT_EQ(CountLines(server, "disconnect demo"), 0u) << "the stalled session ended: nothing was shown";
}

// A peer that reads part of a map in small bites and then stops: the server's sender then waits
// with frames half out and keep-alives posted meanwhile, at every point of its frames in turn.
void ReadPartThenStop(Peer& peer, ServerProcess& server) {
    ASSERT_NE(peer.Socket(), plat::kNoSocket);
    ASSERT_EQ(LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    for (int i = 0; i < 40; ++i) peer.Send(2, 5, "");
    ASSERT_TRUE(server.WaitForLine("request 2,5"));
    size_t read = 0;
    for (int i = 0; i < 100; ++i) {
        char buffer[700];
        const long got = plat::SocketRecv(peer.Socket(), buffer, sizeof buffer);
        ASSERT_GT(got, 0) << "the server ended the stream after " << read << " bytes";
        read += static_cast<size_t>(got);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    ASSERT_LT(CountLines(server, "map "), 40u) << "every map went out: nothing waits";
}

TEST_F(StalledPeer, TheTimerGoesOnForEveryoneAfterAPeerReadPartOfAMapAndStopped) {
    ServerProcess server{
        {"--keepalive-ms", "20", "--login-deadline-ms", "500", "--stall-ms", "600000", "--stars", "20000"}};
    ASSERT_NE(server.Port(), 0);
    Peer stalled(SmallWindow(server.Port()));
    ASSERT_NO_FATAL_FAILURE(ReadPartThenStop(stalled, server));
    // Several idle connections one after another, each cut at its deadline; a logged-in player
    // hears its keep-alives meanwhile.
    Peer player;
    ASSERT_TRUE(player.Connect(server.Port()));
    ASSERT_EQ(LogIn(player, kIvan, "p\xE0ss"), (Message{1, 0, ""}));
    for (int round = 0; round < 3; ++round) {
        const size_t cutsBefore = CountLines(server, "deadline ");
        Peer idle;
        ASSERT_TRUE(idle.Connect(server.Port()));
        ASSERT_TRUE(EndsAfterKeepAlives(idle)) << "idle connection " << round << " was not cut";
        EXPECT_TRUE(nettest::WaitUntil([&] { return CountLines(server, "deadline ") > cutsBefore; })) << round;
        for (int i = 0; i < 3; ++i) {
            const auto m = player.Next();
            ASSERT_TRUE(m.has_value()) << round << " " << i;
            EXPECT_EQ(*m, (Message{255, 2, ""})) << round << " " << i;
        }
    }
    EXPECT_EQ(CountLines(server, "stalled "), 0u);
    EXPECT_EQ(CountLines(server, "disconnect demo"), 0u) << "the stalled session ended: nothing was shown";
}

TEST_F(StalledPeer, APeerThatStoppedReadingForAWhileFindsAtMostAFewKeepAlivesQueued) {
    ServerProcess server{{"--keepalive-ms", "20", "--stall-ms", "600000", "--stars", "20000"}};
    ASSERT_NE(server.Port(), 0);
    Peer peer(SmallWindow(server.Port()));
    ASSERT_NO_FATAL_FAILURE(StopReading(peer, server, "demo", "Secret"));
    // Some 75 keep-alives are posted while the sender waits; then everything is read.
    const size_t posted = CountLines(server, "keepalive ");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_GE(CountLines(server, "keepalive ") - posted, 30u);
    size_t ends = 0, run = 0, longest = 0;
    while (ends < 40) {
        const auto m = peer.Next();
        ASSERT_TRUE(m.has_value()) << "the maps ended after " << ends;
        if (*m == (Message{255, 2, ""})) {
            longest = std::max(longest, ++run);
            continue;
        }
        run = 0;
        if (m->type == 2 && m->subtype == 5 && m->payload.empty()) ++ends;
    }
    // 64 bytes queued at most: 16 keep-alives, and the few posted while they went out.
    EXPECT_LE(longest, 24u);
    EXPECT_GE(longest, 1u) << "no keep-alive came between the frames";
}

TEST_F(StalledPeer, AFrameNotOutWithinTheLimitEndsItsSessionAndASlowReaderIsServed) {
    ServerProcess server{{"--keepalive-ms", "0", "--stall-ms", "1000", "--stars", "20000"}};
    ASSERT_NE(server.Port(), 0);
    Peer stalled(SmallWindow(server.Port()));
    ASSERT_NO_FATAL_FAILURE(StopReading(stalled, server, "demo", "Secret"));
    ASSERT_TRUE(server.WaitForLine("stalled "));
    EXPECT_TRUE(server.WaitForLine("disconnect demo"));
    // A reader that pauses between its messages still takes each frame well within the limit.
    Peer slow(SmallWindow(server.Port()));
    ASSERT_NE(slow.Socket(), plat::kNoSocket);
    ASSERT_EQ(LogIn(slow, kIvan, "p\xE0ss"), (Message{1, 0, ""}));
    slow.Send(2, 5, "");
    size_t chunks = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const auto m = slow.Next();
        ASSERT_TRUE(m.has_value()) << "cut after " << chunks << " chunks";
        if (m->type != 2 || m->subtype != 5) continue;
        if (m->payload.empty()) break;
        ++chunks;
    }
    EXPECT_EQ(chunks, 7u);
    EXPECT_EQ(CountLines(server, "stalled "), 1u);
}

TEST_F(StalledPeer, AReaderThatTricklesIsCutAsOneThatStopped) {
    ServerProcess server{{"--keepalive-ms", "0", "--stall-ms", "1000", "--stars", "20000"}};
    ASSERT_NE(server.Port(), 0);
    Peer trickle(SmallWindow(server.Port()));
    ASSERT_NE(trickle.Socket(), plat::kNoSocket);
    ASSERT_EQ(LogIn(trickle, "demo", "Secret"), (Message{1, 0, ""}));
    for (int i = 0; i < 40; ++i) trickle.Send(2, 5, "");
    // Half a kilobyte every 50 ms: each read lets a little more out, but no frame goes out whole.
    bool ended = false;
    for (int i = 0; i < 400 && !ended; ++i) {
        char buffer[512];
        ended = plat::SocketRecv(trickle.Socket(), buffer, sizeof buffer) <= 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ended) << "still served after 20 s of trickling";
    EXPECT_TRUE(server.WaitForLine("stalled "));
}

// Moves this test process, and the server it starts, into a network namespace of its own with
// its loopback up; empty when done, else why not.
std::string OwnNetwork() {
    if (::unshare(CLONE_NEWNET) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return std::string("unshare: ") + std::strerror(errno);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (std::system("ip link set lo up") != 0) return "ip link set lo up failed";
    return std::string();
}

// Drops every packet to and from the port on loopback, or lets them through again.
bool Outage(uint16_t port, bool on) {
    const std::string verb = on ? "-A" : "-D";
    const std::string p = std::to_string(port);
    return std::system(("iptables " + verb + " INPUT -p tcp --dport " + p + " -j DROP && iptables " + verb +
                        " INPUT -p tcp --sport " + p + " -j DROP")
                           .c_str()) == 0;
}

TEST_F(StalledPeer, ADownloadSurvivesAnOutageShorterThanTheLimit) {
    const std::string problem = OwnNetwork();
    ASSERT_EQ(problem, "") << "the outage needs a network namespace of its own";
    // Half the limit, as 60 s are of the default 120 s.
    ServerProcess server{{"--keepalive-ms", "0", "--stall-ms", "3000", "--stars", "65535"}};
    ASSERT_NE(server.Port(), 0);
    Peer player(SmallWindow(server.Port()));
    ASSERT_NE(player.Socket(), plat::kNoSocket);
    ASSERT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    // More maps than the system's buffers hold, so that the server's sender waits through it.
    constexpr int kMaps = 6;
    for (int i = 0; i < kMaps; ++i) player.Send(2, 5, "");
    size_t chunks = 0, bytes = 0, ends = 0;
    bool outage = false;
    while (ends < kMaps) {
        const auto m = player.Next();
        ASSERT_TRUE(m.has_value()) << "the downloads ended after " << chunks << " chunks";
        if (m->type != 2 || m->subtype != 5) continue;
        if (m->payload.empty()) {
            ++ends;
            continue;
        }
        ++chunks;
        bytes += m->payload.size();
        if (chunks == 2) {
            ASSERT_TRUE(Outage(server.Port(), true)) << "iptables failed";
            outage = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ASSERT_TRUE(Outage(server.Port(), false));
        }
    }
    EXPECT_TRUE(outage);
    std::string line;
    ASSERT_TRUE(server.WaitForLine("map demo ", &line));
    EXPECT_EQ(CountLines(server, line), static_cast<size_t>(kMaps));
    EXPECT_EQ(line,
              "map demo " + std::to_string(chunks / kMaps) + " chunks " + std::to_string(bytes / kMaps) + " bytes");
    EXPECT_EQ(CountLines(server, "stalled "), 0u);
}

}  // namespace stalled_peer_test
