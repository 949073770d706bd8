// kestrava-server against hostile peers, each attack quick enough for the unit tests: the login
// deadline, the connection limits, the guessing throttle, the kick of a session that stopped
// reading, the log's cut, times, peers and budget, and the caps of probe orders. The limits are
// set low through the server's options so that nothing waits long.
#include <gtest/gtest.h>

#include <algorithm>   // Required for: std::any_of
#include <cerrno>      // Required for: EAGAIN
#include <filesystem>  // Required for: the log's files
#include <fstream>     // Required for: the server logs read and planted
#include <map>         // Required for: the lines lost by address
#include <memory>      // Required for: std::unique_ptr
#include <numeric>     // Required for: std::accumulate
#include <regex>       // Required for: the log line form
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "support/server_process.h"

#include <sys/socket.h>  // Required for: recv (MSG_PEEK, MSG_DONTWAIT)

namespace server_attacks_test {

using nettest::Message;
using nettest::Peer;
using servertest::LogIn;
using servertest::ServerProcess;

// True when the server ends the stream with nothing sent; false on a message or when it does not
// end within the patience (a receive timeout is not an end).
bool EndsWithNothing(Peer& peer) {
    char byte;
    return plat::SocketRecv(peer.Socket(), &byte, 1) == 0;
}

// True while the server has sent nothing and kept the connection: no byte and no end waiting.
bool StillOpenAndQuiet(Peer& peer) {
    char byte;
    return ::recv(static_cast<int>(peer.Socket()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
}

// A connection from another loopback address, as from another machine.
plat::Socket From(const std::string& source, uint16_t port) { return posix::TcpConnectFrom(source, "127.0.0.1", port); }

size_t CountLines(const ServerProcess& server, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : server.LogLines()) n += line.rfind(prefix, 0) == 0;
    return n;
}

// A probe order's text up to its count: from the first of the player's own planets (its star and
// slot, asked for with (2,3)) to star 7, planet 0.
void ProbeOrderFrom(Peer& peer, std::string& from) {
    peer.Send(2, 3, "");
    const auto own = peer.Next();
    ASSERT_TRUE(own && own->type == 2 && own->subtype == 3);
    TSepRec records, fields;
    SplitBySeparator(own->payload, ';', records);
    ASSERT_GE(records.Count, 1);
    SplitBySeparator(records.Items[1], ':', fields);
    from = fields.Items[1] + "#" + fields.Items[2] + "#7#0#";
}

class ServerAttacks : public ::testing::Test {
protected:
    void SetUp() override { SetAppSettingsForTest(sAppSettings{}); }
};

TEST_F(ServerAttacks, ASilentOrSlowPeerIsCutOffAtTheLoginDeadline) {
    ServerProcess server{{"--keepalive-ms", "0", "--login-deadline-ms", "300"}};
    ASSERT_NE(server.Port(), 0);
    Peer silent, slow, player;
    ASSERT_TRUE(silent.Connect(server.Port()));
    ASSERT_TRUE(slow.Connect(server.Port()));
    ASSERT_TRUE(player.Connect(server.Port()));
    ASSERT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    // A frame that never ends, a byte at a time: each byte is progress, but not a login. It claims
    // no more than a login message may be, or it would be refused at its header.
    slow.SendRaw(std::string("\x03\xE8\x01\x02", 4));
    for (int i = 0; i < 8 && !posix::SocketPeerGone(slow.Socket()); ++i) {
        slow.SendRaw("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(EndsWithNothing(silent));
    EXPECT_TRUE(EndsWithNothing(slow));
    EXPECT_TRUE(server.WaitForLine("deadline "));
    EXPECT_EQ(CountLines(server, "deadline "), 2u);
    // The logged-in session is past the deadline too, and still served.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    player.Send(2, 3, "");
    const auto planets = player.Next();
    ASSERT_TRUE(planets.has_value());
    EXPECT_EQ(planets->type, 2);
}

TEST_F(ServerAttacks, HalfAFrameLongerThanALoginMessageEndsItsConnectionAndCostsLittle) {
    ServerProcess server{{"--keepalive-ms", "0"}};
    ASSERT_NE(server.Port(), 0);
    // Ten addresses, a full share each: a frame header that claims 65,535 bytes and 65,000 of
    // them, then nothing.
    constexpr int kAddresses = 10, kPerAddress = 32;
    std::string half("\xFF\xFF\x01\x02", 4);
    half.append(65000, 'x');
    std::vector<std::unique_ptr<Peer>> halves;
    for (int i = 0; i < kAddresses * kPerAddress; ++i) {
        halves.push_back(std::make_unique<Peer>(From("127.0.0." + std::to_string(2 + i % kAddresses), server.Port())));
        ASSERT_NE(halves.back()->Socket(), plat::kNoSocket) << i;
        halves.back()->SendRaw(half);  // all of it, unless the server ends the connection first
    }
    // A good login from a fresh address meanwhile.
    Peer player(From("127.0.1.1", server.Port()));
    EXPECT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    for (size_t i = 0; i < halves.size(); ++i) EXPECT_FALSE(halves[i]->Next().has_value()) << i << " still served";
    // What they cost the server's memory is a figure of scripts/bench.sh (16,000 of them), not a
    // test's: a sanitizer's allocator alone moves it by more than the bound.
    EXPECT_TRUE(nettest::WaitUntil(
        [&] { return CountLines(server, "refuse frame 1,2 of 65535 bytes before the login") == halves.size(); }));
    EXPECT_EQ(CountLines(server, "deadline "), 0u);
}

TEST_F(ServerAttacks, ConnectionsPastTheLimitsAreClosedAtOnceAndOthersStillComeIn) {
    // No login deadline: a connection that ends can only have been refused.
    ServerProcess server{
        {"--keepalive-ms", "0", "--login-deadline-ms", "0", "--max-per-address", "3", "--max-connections", "5"}};
    ASSERT_NE(server.Port(), 0);
    Peer held[3];
    for (Peer& p : held) ASSERT_TRUE(p.Connect(server.Port()));
    Peer fourth;
    ASSERT_TRUE(fourth.Connect(server.Port()));
    EXPECT_TRUE(EndsWithNothing(fourth));
    EXPECT_TRUE(server.WaitForLine("refuse connection 4 3 open from 127.0.0.1"));
    // Another address still has its own share, up to the limit in all, and not one beyond it.
    Peer second(From("127.0.0.2", server.Port())), third(From("127.0.0.2", server.Port()));
    EXPECT_EQ(LogIn(second, "demo", "Secret"), (Message{1, 0, ""}));
    Peer past(From("127.0.0.3", server.Port()));
    EXPECT_TRUE(EndsWithNothing(past));
    EXPECT_TRUE(server.WaitForLine("refuse connection 7 5 open in all"));
    EXPECT_EQ(CountLines(server, "refuse connection "), 2u);
    for (Peer& p : held) EXPECT_TRUE(StillOpenAndQuiet(p));
    EXPECT_TRUE(StillOpenAndQuiet(third));
    // A connection that ends gives its place back, once the server has let go of it.
    held[0].Close();
    ASSERT_TRUE(server.WaitForLine("disconnect "));
    bool answered = false;
    for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
        Peer again;
        ASSERT_TRUE(again.Connect(server.Port()));
        again.Send(1, 1, "3");
        const auto challenge = again.Next();
        answered = challenge && challenge->type == 1 && challenge->subtype == 1;
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(answered);
}

TEST_F(ServerAttacks, GuessesAreSlowedButTheRightPasswordIsAnsweredAtOnce) {
    ServerProcess server{
        {"--keepalive-ms", "0", "--guess-free", "2", "--guess-delay-ms", "100", "--guess-ceiling-ms", "200"}};
    ASSERT_NE(server.Port(), 0);
    {
        // The player's address: the account was logged into from it.
        Peer before;
        ASSERT_TRUE(before.Connect(server.Port()));
        ASSERT_EQ(LogIn(before, "demo", "Secret"), (Message{1, 0, ""}));
    }
    for (int i = 0; i < 4; ++i) {
        Peer guesser(From("127.0.0.2", server.Port()));
        EXPECT_EQ(LogIn(guesser, "demo", "guess" + std::to_string(i)), (Message{1, 4, ""}));
    }
    // Two free failures, then 100 ms, then the ceiling.
    std::vector<std::string> delays;
    for (const std::string& line : server.LogLines())
        if (line.rfind("slow ", 0) == 0) delays.push_back(line.substr(line.find(' ', 5) + 1));
    EXPECT_EQ(delays, (std::vector<std::string>{"100 ms", "200 ms"}));
    // The guesses past the free ones took the account's turns; the player takes none.
    const size_t turns = CountLines(server, "turn ");
    EXPECT_GE(turns, 1u);
    Peer player;
    ASSERT_TRUE(player.Connect(server.Port()));
    EXPECT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    EXPECT_EQ(CountLines(server, "slow "), 2u);
    EXPECT_EQ(CountLines(server, "turn "), turns);
}

// Milliseconds of the day of a raw log line's time ("2027-01-02T21:00:00.123Z").
int64_t LineMs(const std::string& raw) {
    const int h = std::stoi(raw.substr(11, 2)), m = std::stoi(raw.substr(14, 2)), sec = std::stoi(raw.substr(17, 2));
    return ((h * 60 + m) * 60 + sec) * 1000LL + std::stoi(raw.substr(20, 3));
}

TEST_F(ServerAttacks, GuessesAtOneAccountFromManyAddressesTakeItsTurnsWhileThePlayerLogsIn) {
    constexpr int kIntervalMs = 100;
    ServerProcess server{{"--keepalive-ms", "0", "--guess-free", "2", "--guess-delay-ms", "0", "--guess-interval-ms",
                          std::to_string(kIntervalMs)}};
    ASSERT_NE(server.Port(), 0);
    {
        Peer before;
        ASSERT_TRUE(before.Connect(server.Port()));
        ASSERT_EQ(LogIn(before, "demo", "Secret"), (Message{1, 0, ""}));
    }
    // Ten addresses, three connections each, all guessing at once.
    constexpr int kGuessers = 30;
    std::vector<std::unique_ptr<Peer>> guessers;
    for (int i = 0; i < kGuessers; ++i) {
        guessers.push_back(std::make_unique<Peer>(From("127.0.0." + std::to_string(2 + i % 10), server.Port())));
        guessers.back()->Send(1, 1, "3");
    }
    for (int i = 0; i < kGuessers; ++i) {
        const auto challenge = guessers[i]->Next();
        ASSERT_TRUE(challenge && challenge->type == 1 && challenge->subtype == 1) << i;
        guessers[i]->Send(1, 2, nettest::LoginReply("demo", "guess" + std::to_string(i), challenge->payload));
    }
    ASSERT_TRUE(nettest::WaitUntil([&] { return CountLines(server, "turn ") >= kGuessers - 3; }));
    // The player's address passes the queue: answered while guesses still wait for their turns.
    Peer player;
    ASSERT_TRUE(player.Connect(server.Port()));
    EXPECT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    EXPECT_TRUE(std::any_of(guessers.begin(), guessers.end(), [](const auto& g) { return StillOpenAndQuiet(*g); }))
        << "every guess was answered before the player";
    for (int i = 0; i < kGuessers; ++i) EXPECT_EQ(guessers[i]->Next(), (Message{1, 4, ""})) << i;
    // Past the free ones and the first turn, one refusal an interval, whatever the addresses.
    std::vector<int64_t> times;
    for (const std::string& raw : server.RawLogLines())
        if (raw.size() > 24 && raw.ends_with(" refuse 1,4 demo")) times.push_back(LineMs(raw));
    ASSERT_EQ(times.size(), static_cast<size_t>(kGuessers));
    const size_t queued = times.size() - 3;
    const int64_t span = times.back() - times[3];
    EXPECT_LE(static_cast<int64_t>(queued - 1), span / kIntervalMs + 1) << span << " ms for " << queued;
}

// The login of a player who waits this long for an answer, at most: nothing, when none came.
std::optional<Message> LogInWithin(Peer& peer, int seconds, const std::string& login, const std::string& password) {
    timeval limit{seconds, 0};
    ::setsockopt(static_cast<int>(peer.Socket()), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return LogIn(peer, login, password);
}

TEST_F(ServerAttacks, GuessersWhoFillAnAccountsQueueDoNotLockOutItsPlayerAtANewAddress) {
    // The default turns: one wrong digest a second past the first three.
    ServerProcess server{{"--keepalive-ms", "0", "--turns-full-hold-ms", "1000"}};
    ASSERT_NE(server.Port(), 0);
    // Ten addresses, a full share of connections each, all guessing at once: the queue is over
    // 30 s long, and the guesses past it are refused for load.
    constexpr int kAddresses = 10, kPerAddress = 32;
    std::vector<std::unique_ptr<Peer>> guessers;
    for (int i = 0; i < kAddresses * kPerAddress; ++i) {
        guessers.push_back(
            std::make_unique<Peer>(From("127.0.0." + std::to_string(2 + i % kAddresses), server.Port())));
        guessers.back()->Send(1, 1, "3");
    }
    for (size_t i = 0; i < guessers.size(); ++i) {
        const auto challenge = guessers[i]->Next();
        ASSERT_TRUE(challenge && challenge->type == 1 && challenge->subtype == 1) << i;
        guessers[i]->Send(1, 2, nettest::LoginReply("demo", "guess" + std::to_string(i), challenge->payload));
    }
    ASSERT_TRUE(server.WaitForLine("turns full ")) << "the guessers did not fill the queue";
    std::string first;
    ASSERT_TRUE(server.WaitForLine("request 1,2", &first));
    // The player, from one new address after another, is answered within 5 s each time.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Peer player(From("127.0.1." + std::to_string(1 + attempt), server.Port()));
        EXPECT_EQ(LogInWithin(player, 5, "demo", "Secret"), (Message{1, 0, ""})) << "attempt " << attempt;
    }
    // Wrong digests answered so far: one a second since the first guess, the three free ones, and
    // each address's allowance outside the turns (its connections came at once, before any verdict).
    std::vector<int64_t> times;
    int64_t firstMs = -1;
    for (const std::string& raw : server.RawLogLines()) {
        if (raw.size() < 24) continue;
        if (firstMs < 0 && raw.ends_with(" request 1,2")) firstMs = LineMs(raw);
        if (raw.ends_with(" refuse 1,4 demo")) times.push_back(LineMs(raw));
    }
    ASSERT_FALSE(times.empty());
    const int64_t seconds = (times.back() - firstMs) / 1000 + 1;
    EXPECT_LE(static_cast<int64_t>(times.size()), seconds + 3 + 3 * kAddresses) << "over " << seconds << " s";
    EXPECT_TRUE(nettest::WaitUntil([&] { return CountLines(server, "login ok demo") == 3; }));
}

TEST_F(ServerAttacks, AnAttemptPastTheQueueIsHeldUnansweredThenRefusedAsTheServerDroppingIt) {
    ServerProcess server{{"--keepalive-ms", "0", "--guess-free", "0", "--guess-delay-ms", "0", "--guess-interval-ms",
                          "60000", "--turns-full-hold-ms", "2000"}};
    ASSERT_NE(server.Port(), 0);
    // The first guess takes the account's turn, and the next turn is a minute away.
    {
        Peer guesser(From("127.0.0.2", server.Port()));
        ASSERT_EQ(LogIn(guesser, "demo", "wrong"), (Message{1, 4, ""}));
    }
    Peer guesser(From("127.0.0.2", server.Port()));
    guesser.Send(1, 1, "3");
    const auto challenge = guesser.Next();
    ASSERT_TRUE(challenge && challenge->type == 1 && challenge->subtype == 1);
    guesser.Send(1, 2, nettest::LoginReply("demo", "again", challenge->payload));
    ASSERT_TRUE(server.WaitForLine("turns full "));
    // Held: a whole login of the player from a new address goes by while it has no answer.
    Peer player(From("127.0.0.3", server.Port()));
    ASSERT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    EXPECT_TRUE(StillOpenAndQuiet(guesser)) << "the refusal for load was not held";
    EXPECT_EQ(guesser.Next(), (Message{255, 0, ""}));
    EXPECT_TRUE(EndsWithNothing(guesser));
}

TEST_F(ServerAttacks, ARefusalThatWaitsIsNotCutByTheLoginDeadline) {
    ServerProcess server{{"--keepalive-ms", "0", "--login-deadline-ms", "300", "--guess-free", "0", "--guess-delay-ms",
                          "1500", "--guess-ceiling-ms", "1500"}};
    ASSERT_NE(server.Port(), 0);
    Peer slowLink(From("127.0.0.2", server.Port()));
    EXPECT_EQ(LogIn(slowLink, "demo", "wrong"), (Message{1, 4, ""})) << "cut before its refusal";
    EXPECT_TRUE(server.WaitForLine("slow "));
    EXPECT_EQ(CountLines(server, "deadline "), 0u);
    // One that sends nothing is still cut.
    Peer silent;
    ASSERT_TRUE(silent.Connect(server.Port()));
    EXPECT_TRUE(EndsWithNothing(silent));
    EXPECT_TRUE(server.WaitForLine("deadline "));
}

TEST_F(ServerAttacks, UnderADescriptorLimitOf64TheServerKeepsWhatItNeedsAndSaysSo) {
    ServerProcess server{{"--keepalive-ms", "0", "--login-deadline-ms", "0", "--max-per-address", "100"},
                         "",
                         {"prlimit", "--nofile=64:64", "--"}};
    ASSERT_NE(server.Port(), 0);
    std::string warning;
    ASSERT_TRUE(server.WaitForLine("warning: 64 descriptors allow ", &warning));
    const std::regex form(R"(warning: 64 descriptors allow (\d+) connections in all, fewer than the 100 of one )"
                          R"(address; raise the limit \(ulimit -n\))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(warning, match, form)) << warning;
    const int allowed = std::stoi(match[1]);
    EXPECT_GE(allowed, 48) << "more than a few descriptors kept for the server itself";
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < allowed; ++i) {
        peers.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(peers.back()->Connect(server.Port())) << i;
        peers.back()->Send(1, 1, "3");
    }
    for (int i = 0; i < allowed; ++i) {
        const auto challenge = peers[i]->Next();
        EXPECT_TRUE(challenge && challenge->type == 1 && challenge->subtype == 1) << i;
    }
    Peer past;
    ASSERT_TRUE(past.Connect(server.Port()));
    EXPECT_TRUE(EndsWithNothing(past));
    EXPECT_TRUE(server.WaitForLine("refuse connection "));
}

TEST_F(ServerAttacks, SecurityEventsAreWrittenAfterThePeersOtherLinesUsedUpTheirBudget) {
    ServerProcess server{{"--keepalive-ms", "0", "--log-lines-per-second", "5"}};
    ASSERT_NE(server.Port(), 0);
    Peer player(From("127.0.0.3", server.Port()));
    ASSERT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    // Cheap requests first, two lines each, far past the burst of 20; then the login.
    Peer other(From("127.0.0.2", server.Port()));
    for (int i = 0; i < 150; ++i) other.Send(1, 1, "3");
    std::string challenge;
    for (int i = 0; i < 150; ++i) {
        const auto m = other.Next();
        ASSERT_TRUE(m.has_value()) << i;
        challenge = m->payload;
    }
    other.Send(1, 2, nettest::LoginReply("demo", "Secret", challenge));
    EXPECT_EQ(other.Next(), (Message{1, 0, ""}));
    EXPECT_EQ(player.Next(), (Message{255, 1, ""}));
    ASSERT_TRUE(nettest::WaitUntil([&] { return CountLines(server, "login ok demo") == 2; }));
    size_t fromOther = 0;
    std::vector<std::string> security;
    for (const std::string& raw : server.RawLogLines()) {
        if (raw.find(" 127.0.0.2:") == std::string::npos) continue;
        ++fromOther;
        const std::string event = raw.substr(raw.find(' ', raw.find(' ') + 1) + 1);
        for (const char* kind : {"digest ok demo", "kick demo ", "login ok demo"})
            if (event.rfind(kind, 0) == 0) security.push_back(kind);
    }
    EXPECT_LT(fromOther, 60u) << "the cheap requests were not limited";
    EXPECT_EQ(security, (std::vector<std::string>{"digest ok demo", "kick demo ", "login ok demo"}));
}

TEST_F(ServerAttacks, TheLogBecomesItsOlderFileAtItsLimitAndANewOneStarts) {
    ServerProcess server{{"--keepalive-ms", "0", "--log-max-mb", "1", "--log-lines-per-second", "1000000"}};
    ASSERT_NE(server.Port(), 0);
    Peer player;
    ASSERT_TRUE(player.Connect(server.Port()));
    ASSERT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    // About 55 bytes a line: 1.6 MB of lines, then a reply that comes after all of them.
    constexpr int kRequests = 30000;
    std::string burst;
    for (int i = 0; i < kRequests; ++i) burst += BuildFrame(255, 2, "");
    player.SendRaw(burst);
    player.Send(2, 3, "");
    const auto own = player.Next();
    ASSERT_TRUE(own && own->type == 2 && own->subtype == 3);
    ASSERT_TRUE(server.WaitForLine("own planets demo"));
    const std::string log = server.LogPath(), older = log + ".1";
    ASSERT_TRUE(std::filesystem::exists(older));
    EXPECT_LE(std::filesystem::file_size(older), 1000000u + 200);
    EXPECT_LE(std::filesystem::file_size(log), 1000000u);
    const auto lines = server.LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "log continued from " + older);
    // Every line is in one of the two files.
    size_t requests = CountLines(server, "request 255,2");
    std::ifstream in(older);
    for (std::string line; std::getline(in, line);) requests += line.find(" request 255,2") != std::string::npos;
    EXPECT_EQ(requests, static_cast<size_t>(kRequests));
    std::filesystem::remove(older);
}

// Requests that each write a line "request 255,2", then one that is answered after all of them.
void ManyLines(Peer& player, int requests) {
    std::string burst;
    for (int i = 0; i < requests; ++i) burst += BuildFrame(255, 2, "");
    player.SendRaw(burst);
    player.Send(2, 3, "");
    const auto own = player.Next();
    ASSERT_TRUE(own && own->type == 2 && own->subtype == 3);
}

TEST_F(ServerAttacks, TheLogStartsOverWhenItCannotBecomeItsOlderFileAndNeverPassesItsLimit) {
    ServerProcess server{{"--keepalive-ms", "0", "--log-max-mb", "1", "--log-lines-per-second", "1000000"}};
    ASSERT_NE(server.Port(), 0);
    const std::string log = server.LogPath(), older = log + ".1";
    // A directory with something in it at the older file's name: the rename is refused.
    std::filesystem::create_directories(older + "/kept");
    Peer player;
    ASSERT_TRUE(player.Connect(server.Port()));
    ASSERT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    ASSERT_NO_FATAL_FAILURE(ManyLines(player, 30000));  // about 1.6 MB of lines
    ASSERT_TRUE(server.WaitForLine("own planets demo"));
    EXPECT_TRUE(std::filesystem::is_directory(older + "/kept"));
    EXPECT_LE(std::filesystem::file_size(log), 1000000u);
    const auto lines = server.LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "log started over: cannot rename to " + older);
}

TEST_F(ServerAttacks, AServerStartedOnALogNearItsLimitRotatesItSoon) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kestrava-log-near-limit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "server.log").string(), older = log + ".1";
    // The run before left 995,000 bytes: the first few kilobytes of this one pass 1 MB.
    {
        std::ofstream before(log, std::ios::binary);
        for (int i = 0; i < 9950; ++i) before << std::string(99, 'x') << '\n';
    }
    {
        ServerProcess server{{"--keepalive-ms", "0", "--log-max-mb", "1", "--log", log}};
        ASSERT_NE(server.Port(), 0);
        Peer player;
        ASSERT_TRUE(player.Connect(server.Port()));
        ASSERT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
        ASSERT_NO_FATAL_FAILURE(ManyLines(player, 200));
        ASSERT_TRUE(server.WaitForLine("own planets demo"));
        ASSERT_TRUE(std::filesystem::exists(older)) << "the earlier run's bytes were not counted";
        EXPECT_LE(std::filesystem::file_size(older), 1000000u + 200);
        EXPECT_GE(std::filesystem::file_size(older), 995000u);
        const auto lines = server.LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "log continued from " + older);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(ServerAttacks, ThePeriodicNoteNamesTheTwentyAddressesThatLostMostAndSumsTheRest) {
    ServerProcess server{
        {"--keepalive-ms", "0", "--login-deadline-ms", "0", "--log-lines-per-second", "1", "--log-report-ms", "3000"}};
    ASSERT_NE(server.Port(), 0);
    // 25 addresses, each past its budget by a different count; each then asks for a challenge,
    // so that its answer tells all its lines were logged or skipped.
    constexpr int kAddresses = 25;
    std::vector<std::unique_ptr<Peer>> peers;
    std::map<std::string, int64_t> made;  // lines each address caused
    for (int i = 0; i < kAddresses; ++i) {
        const std::string address = "127.0.2." + std::to_string(i + 1);
        peers.push_back(std::make_unique<Peer>(From(address, server.Port())));
        const int requests = 10 + 3 * i;
        std::string burst;
        for (int r = 0; r < requests; ++r) burst += BuildFrame(255, 2, "");
        burst += BuildFrame(1, 1, "3");
        peers.back()->SendRaw(burst);
        made[address] = 1 + requests + 2;  // connect, the requests, request 1,1 and challenge
    }
    for (int i = 0; i < kAddresses; ++i) {
        const auto challenge = peers[i]->Next();
        ASSERT_TRUE(challenge && challenge->type == 1 && challenge->subtype == 1) << i;
    }
    const std::regex note(R"(.* - log skipped (\d+) lines of (.*)$)");
    auto notes = [&] {
        std::vector<std::pair<std::string, int64_t>> found;
        std::smatch m;
        for (const std::string& raw : server.RawLogLines())
            if (std::regex_match(raw, m, note)) found.emplace_back(m[2], std::stoll(m[1]));
        return found;
    };
    ASSERT_TRUE(notes().empty()) << "the note came before every address had sent its lines: a slow machine";
    // What each address lost: what it caused, less its lines written and what notes of its own told.
    std::map<std::string, int64_t> lost = made;
    const std::regex own(R"(\S+ (127\.0\.2\.\d+):\d+ (log skipped (\d+) lines of .*|.*))");
    for (const std::string& raw : server.RawLogLines()) {
        std::smatch m;
        if (!std::regex_match(raw, m, own)) continue;
        lost[m[1]] -= m[3].matched ? std::stoll(m[3]) : 1;
    }
    ASSERT_TRUE(nettest::WaitUntil([&] {
        const auto found = notes();
        return std::any_of(found.begin(), found.end(),
                           [](const auto& n) { return n.first.ends_with(" more addresses"); });
    }));
    EXPECT_EQ(notes().size(), 21u);
    int64_t rest = 0;
    std::vector<int64_t> named, most;
    for (const auto& [address, count] : notes()) {
        if (address.ends_with(" more addresses")) {
            EXPECT_EQ(address, "5 more addresses");
            rest = count;
            continue;
        }
        ASSERT_TRUE(lost.count(address)) << address;
        EXPECT_EQ(count, lost[address]) << address;
        named.push_back(count);
    }
    for (const auto& entry : lost) most.push_back(entry.second);
    std::sort(most.rbegin(), most.rend());
    std::sort(named.rbegin(), named.rend());
    ASSERT_EQ(named.size(), 20u);
    EXPECT_EQ(named, std::vector<int64_t>(most.begin(), most.begin() + 20));
    EXPECT_EQ(rest, std::accumulate(most.begin() + 20, most.end(), int64_t{0}));
    EXPECT_GT(rest, 0);
}

TEST_F(ServerAttacks, SkippedLinesAreToldByTheTimerWhenTheAddressWritesNoMore) {
    ServerProcess server{
        {"--keepalive-ms", "0", "--login-deadline-ms", "0", "--log-lines-per-second", "5", "--log-report-ms", "200"}};
    ASSERT_NE(server.Port(), 0);
    Peer flood(From("127.0.0.2", server.Port()));
    for (int i = 0; i < 100; ++i) flood.Send(1, 1, "3");
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(flood.Next().has_value()) << i;
    // The connection stays, silent: no later line of its address could carry the note.
    bool told = false;
    ASSERT_TRUE(nettest::WaitUntil([&] {
        for (const std::string& raw : server.RawLogLines())
            told = told || std::regex_search(raw, std::regex(R"( - log skipped \d+ lines of 127\.0\.0\.2$)"));
        return told;
    }));
    EXPECT_TRUE(StillOpenAndQuiet(flood));
}

TEST_F(ServerAttacks, ADelayedRefusalHoldsUpNoOtherSession) {
    ServerProcess server{{"--keepalive-ms", "0", "--guess-free", "0", "--guess-delay-ms", "3000"}};
    ASSERT_NE(server.Port(), 0);
    Peer guesser(From("127.0.0.2", server.Port())), player;
    guesser.Send(1, 1, "3");
    const auto challenge = guesser.Next();
    ASSERT_TRUE(challenge.has_value());
    guesser.Send(1, 2, nettest::LoginReply("demo", "wrong", challenge->payload));
    ASSERT_TRUE(server.WaitForLine("slow "));
    ASSERT_TRUE(player.Connect(server.Port()));
    EXPECT_EQ(LogIn(player, "demo", "Secret"), (Message{1, 0, ""}));
    EXPECT_TRUE(StillOpenAndQuiet(guesser)) << "the refusal came before the other login was answered";
    EXPECT_EQ(guesser.Next(), (Message{1, 4, ""}));
}

TEST_F(ServerAttacks, ANewLoginDoesNotWaitForAnOldSessionThatStoppedReading) {
    ServerProcess server{{"--keepalive-ms", "0", "--stars", "20000"}};
    ASSERT_NE(server.Port(), 0);
    Peer old;
    ASSERT_TRUE(old.Connect(server.Port()));
    ASSERT_EQ(LogIn(old, "demo", "Secret"), (Message{1, 0, ""}));
    // Map after map, never read, until the server's sends to it wait on a full connection.
    constexpr size_t kMaps = 60;
    for (size_t i = 0; i < kMaps; ++i) old.Send(2, 5, "");
    ASSERT_TRUE(server.WaitForLine("request 2,5"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_LT(CountLines(server, "map demo "), kMaps) << "every map went out: the server is not held up";
    Peer fresh;
    ASSERT_TRUE(fresh.Connect(server.Port()));
    EXPECT_EQ(LogIn(fresh, "demo", "Secret"), (Message{1, 0, ""}));
    EXPECT_TRUE(server.WaitForLine("kick demo "));
    EXPECT_TRUE(server.WaitForLine("login ok demo"));
}

TEST_F(ServerAttacks, EveryLineHasItsTimeAndPeerAndAWireTextIsCut) {
    ServerProcess server{{"--keepalive-ms", "0"}};
    ASSERT_NE(server.Port(), 0);
    Peer peer;
    ASSERT_TRUE(peer.Connect(server.Port()));
    const std::string name(900, '\x01');  // as long as a login message may be
    EXPECT_EQ(LogIn(peer, name, "Secret"), (Message{1, 2, ""}));
    ASSERT_TRUE(server.WaitForLine("refuse 1,2 "));
    const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (-|127\.0\.0\.1:\d+) \S.*)");
    size_t longest = 0;
    for (const std::string& line : server.RawLogLines()) {
        EXPECT_TRUE(std::regex_match(line, form)) << line;
        longest = std::max(longest, line.size());
    }
    EXPECT_LT(longest, 400u);
    std::string refusal;
    ASSERT_TRUE(server.WaitForLine("refuse 1,2 ", &refusal));
    std::string shown;
    for (int i = 0; i < 64; ++i) shown += "\\x01";
    EXPECT_EQ(refusal, "refuse 1,2 " + shown + "...(900 bytes)");
}

TEST_F(ServerAttacks, TheLogIsAppendedToAcrossRuns) {
    const std::string log = std::filesystem::temp_directory_path() / ("kestrava-append-" + std::to_string(::getpid()));
    std::filesystem::remove(log);
    for (int run = 0; run < 2; ++run) {
        ServerProcess server{{"--keepalive-ms", "0", "--log", log}};
        ASSERT_NE(server.Port(), 0) << run;
    }
    std::ifstream in(log);
    size_t listening = 0;
    for (std::string line; std::getline(in, line);) listening += line.find(" - listening ") != std::string::npos;
    std::filesystem::remove(log);
    EXPECT_EQ(listening, 2u);
}

TEST_F(ServerAttacks, AFloodOfRefusalsFromOneAddressWritesItsBudgetAndThenANote) {
    ServerProcess server{{"--keepalive-ms", "0", "--log-lines-per-second", "5", "--guess-free", "1000"}};
    ASSERT_NE(server.Port(), 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) {
        Peer flood(From("127.0.0.2", server.Port()));
        EXPECT_EQ(LogIn(flood, "nobody" + std::to_string(i), "x"), (Message{1, 2, ""}));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto fromFlood = [&] {
        size_t n = 0;
        for (const std::string& line : server.RawLogLines()) n += line.find(" 127.0.0.2:") != std::string::npos;
        return n;
    };
    // Six lines an attempt were asked for; a burst of 20 and 5 a second were written, each of
    // these after a note of the lines skipped before it.
    const size_t written = fromFlood();
    EXPECT_LE(written, static_cast<size_t>(20 + 2 * 5 * seconds + 2));
    EXPECT_GE(written, 20u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Peer later(From("127.0.0.2", server.Port()));
    EXPECT_TRUE(server.WaitForLine("log skipped "));
}

TEST_F(ServerAttacks, ProbeOrdersAreCappedAndTheListAlwaysFitsAFrame) {
    ServerProcess server{
        {"--keepalive-ms", "0", "--stars", "60", "--seed", "7", "--max-orders", "3000", "--max-probes", "50"}};
    ASSERT_NE(server.Port(), 0);
    Peer peer;
    ASSERT_TRUE(peer.Connect(server.Port()));
    ASSERT_EQ(LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    std::string from;
    ASSERT_NO_FATAL_FAILURE(ProbeOrderFrom(peer, from));

    struct Case {
        std::string count;
        bool flies;
    };
    const Case cases[] = {{"50", true}, {"51", false}, {"999999999", false}};
    for (const Case& c : cases) {
        peer.Send(5, 1, from + c.count);
        const auto reply = peer.Next();
        ASSERT_TRUE(reply && !reply->payload.empty()) << c.count;
        EXPECT_EQ(reply->payload[0] != 'e', c.flies) << c.count << ": " << reply->payload;
    }
    // Up to the cap of orders under way, then a refusal.
    for (int i = 1; i < 3000; ++i) peer.Send(5, 1, from + "1");
    for (int i = 1; i < 3000; ++i) {
        const auto reply = peer.Next();
        ASSERT_TRUE(reply && reply->payload == "ok") << i;
    }
    peer.Send(5, 1, from + "1");
    const auto refused = peer.Next();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->payload, "e over 3000 orders under way");
    // 3,000 records do not fit one frame: the list is cut to what does, never dropped.
    peer.Send(5, 11, "");
    const auto list = peer.Next();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->type, 5);
    EXPECT_EQ(list->subtype, 11);
    const std::string text = InflatePayload(list->payload);
    EXPECT_LE(text.size(), 60000u);
    EXPECT_GT(text.size(), 50000u);
}

TEST_F(ServerAttacks, TheDefaultCapsRefuseTheHundredAndFirstOrderAndAHugeCount) {
    ServerProcess server{{"--keepalive-ms", "0", "--stars", "60", "--seed", "7"}};
    ASSERT_NE(server.Port(), 0);
    Peer peer;
    ASSERT_TRUE(peer.Connect(server.Port()));
    ASSERT_EQ(LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    std::string from;
    ASSERT_NO_FATAL_FAILURE(ProbeOrderFrom(peer, from));
    peer.Send(5, 1, from + "10001");
    EXPECT_EQ(peer.Next(), (Message{5, 1, "e over 10000 probes"}));
    for (int i = 0; i < 100; ++i) peer.Send(5, 1, from + "10000");
    for (int i = 0; i < 100; ++i) ASSERT_EQ(peer.Next(), (Message{5, 1, "ok"})) << i;
    peer.Send(5, 1, from + "1");
    EXPECT_EQ(peer.Next(), (Message{5, 1, "e over 100 orders under way"}));
}

}  // namespace server_attacks_test
