// kestrava-server's probe orders and paid search served in-process, on a clock the test holds: a
// new probe's flight time, the last second it is listed, and the cap on the search answer. The
// tests of order_handlers_test.cpp speak to the real program, whose clock cannot be held.
#include <gtest/gtest.h>

#include <algorithm>   // Required for: std::count
#include <cmath>       // Required for: std::hypot
#include <filesystem>  // Required for: the accounts file's folder
#include <fstream>     // Required for: writing the accounts file
#include <memory>      // Required for: std::make_shared
#include <string>      // Required for: std::string
#include <thread>      // Required for: the session's thread
#include <vector>      // Required for: std::vector

#include <unistd.h>  // Required for: getpid

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "net/sMessages.h"
#include "platform/platform.h"
#include "platform/posix/sockets.h"
#include "server/sServer.h"
#include "server/sWorld.h"
#include "support/server_process.h"

namespace probe_flight_test {

using nettest::Message;
using nettest::Peer;

constexpr int kStars = 60;

// One record of a list: fields numbered from 1 at index 1.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    TSepRec records;
    SplitBySeparator(text, '\x01', records);
    for (int r = 1; r < records.Count; ++r) {
        TSepRec fields;
        SplitBySeparator(records.Items[r], '\x07', fields);
        rows.push_back(fields.Items);
    }
    return rows;
}

class ProbeFlight : public ::testing::Test {
protected:
    // The server's options, accounts and galaxy are the process's: made once, for every test.
    static void SetUpTestSuite() {
        static bool configured = false;
        if (configured) return;
        configured = true;
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("kestrava-probe-flight-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string accounts = (dir / "accounts.txt").string();
        std::ofstream(accounts, std::ios::binary) << servertest::kAccounts;
        std::vector<std::string> args = {"kestrava-server",
                                         "--accounts",
                                         accounts,
                                         "--stars",
                                         std::to_string(kStars),
                                         "--seed",
                                         "7",
                                         "--keepalive-ms",
                                         "0",
                                         "--log",
                                         "/dev/null",
                                         "--shape",
                                         "disc"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(server::Configure(static_cast<int>(args.size()), argv.data()), 0);
        ASSERT_TRUE(plat::SocketsStartup());
        server::RunStartupHooks();
        // The galaxy has read the accounts: nothing of this run is left in the temporary folder.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        EXPECT_FALSE(std::filesystem::exists(dir));
    }
    void SetUp() override {
        SetAppSettingsForTest(sAppSettings{});
        // Each test starts a long while after the last, so nothing sent before is still under way.
        clock += 1000000;
        server::SetServerSecondsForTest(clock);
        listener = plat::TcpListen("127.0.0.1", 0);
        ASSERT_NE(listener, plat::kNoSocket);
        ASSERT_TRUE(peer.Connect(posix::SocketLocalPort(listener)));
        const plat::Socket accepted = plat::TcpAccept(listener);
        ASSERT_NE(accepted, plat::kNoSocket);
        static int nextId = 1;
        serving = std::thread(server::ServeConnection, std::make_shared<server::Session>(accepted, nextId++));
        ASSERT_EQ(servertest::LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    }
    void TearDown() override {
        peer.Close();
        if (serving.joinable()) serving.join();
        plat::SocketClose(listener);
        server::SetServerSecondsForTest(-1);
    }
    std::string NextOf(uint8_t type, uint8_t subtype) {
        for (;;) {
            const auto m = peer.Next();
            if (!m) return "<closed>";
            if (m->type == type && m->subtype == subtype) return m->payload;
        }
    }
    // "star#planet" of the account's first own planet.
    std::string OwnPlanet() {
        peer.Send(2, 3, "");
        TSepRec records, fields;
        SplitBySeparator(NextOf(2, 3), ';', records);
        if (records.Count < 2) return std::string();
        SplitBySeparator(records.Items[1], ':', fields);
        return fields.Items[1] + "#" + fields.Items[2];
    }
    // The probe records of the (5,11) list whose count field (8) is this; the galaxy's own probes
    // carry other counts.
    std::vector<std::vector<std::string>> ProbesCounting(const std::string& count) {
        peer.Send(5, 11, "");
        std::vector<std::vector<std::string>> mine;
        for (const auto& row : Rows(InflatePayload(NextOf(5, 11))))
            if (row.size() > 9 && row[8] == count) mine.push_back(row);
        return mine;
    }
    void Order(const std::string& order) {
        peer.Send(5, 1, order);
        const std::string reply = NextOf(5, 1);
        ASSERT_FALSE(reply.empty());
        ASSERT_NE(reply[0], 'e') << order << ": " << reply;
    }

    static inline int64_t clock = 0;
    plat::Socket listener = plat::kNoSocket;
    Peer peer;
    std::thread serving;
};

TEST_F(ProbeFlight, ANewProbeFliesSixHundredSecondsAndAQuarterOfASecondPerLightYear) {
    const std::string from = OwnPlanet();
    ASSERT_FALSE(from.empty());
    int count = 40;
    for (const int target : {1, 7, 30, kStars}) {
        const std::string probes = std::to_string(++count);
        Order(from + "#" + std::to_string(target) + "#0#" + probes);
        const auto listed = ProbesCounting(probes);
        ASSERT_EQ(listed.size(), 1u) << target;
        const auto& p = listed[0];
        const double distance = std::hypot(std::stod(p[3]) - std::stod(p[1]), std::stod(p[4]) - std::stod(p[2]));
        EXPECT_EQ(std::stoll(p[9]), 600 + static_cast<int64_t>(distance / 4)) << "to star " << target;
        EXPECT_EQ(p[6], std::to_string(target));
    }
}

TEST_F(ProbeFlight, AProbeIsListedWithNoSecondsLeftAtItsArrivalSecondAndThenDropped) {
    const std::string from = OwnPlanet();
    ASSERT_FALSE(from.empty());
    Order(from + "#9#0#77");
    const auto listed = ProbesCounting("77");
    ASSERT_EQ(listed.size(), 1u);
    const int64_t flight = std::stoll(listed[0][9]);
    ASSERT_GE(flight, 600);

    server::SetServerSecondsForTest(clock + flight - 1);
    ASSERT_EQ(ProbesCounting("77").size(), 1u);
    EXPECT_EQ(ProbesCounting("77")[0][9], "1");
    server::SetServerSecondsForTest(clock + flight);
    const auto arriving = ProbesCounting("77");
    ASSERT_EQ(arriving.size(), 1u) << "still listed at its arrival second";
    EXPECT_EQ(arriving[0][9], "0");
    server::SetServerSecondsForTest(clock + flight + 1);
    EXPECT_TRUE(ProbesCounting("77").empty());
}

// The list takes records while they fit its room: one that fills the room exactly is listed, one
// byte less and it is left for the next list.
TEST_F(ProbeFlight, ARecordThatExactlyFillsTheListsRoomIsListed) {
    const std::string from = OwnPlanet();
    ASSERT_FALSE(from.empty());
    Order(from + "#7#0#61");
    Order(from + "#8#0#62");
    const std::string both = server::SentProbes("demo", clock, 1000000);
    ASSERT_EQ(std::count(both.begin(), both.end(), msg::kRecordSep), 2) << "one record a probe, each closed";
    const std::string first = both.substr(0, both.find(msg::kRecordSep) + 1);
    struct Case {
        size_t room;
        std::string listed;
    };
    const Case cases[] = {{both.size(), both}, {both.size() - 1, first}, {first.size(), first}, {first.size() - 1, ""}};
    for (const Case& c : cases) EXPECT_EQ(server::SentProbes("demo", clock, c.room), c.listed) << c.room;
}

// More stars with no owner than one reply may carry: the first 30,000 in the order given, the
// owned ones left out.
TEST(ProbeFlightSearch, TheSearchAnswerStopsAt30000Stars) {
    std::vector<server::GalaxyStar> stars(40000);
    for (size_t i = 0; i < stars.size(); ++i) stars[i].Number = static_cast<uint16_t>(i + 1);
    for (const size_t owned : {0u, 5u, 29999u}) {
        stars[owned].Slots[2].Present = true;
        stars[owned].Slots[2].Owner = "someone";
    }
    stars[7].Slots[1].Present = true;  // present, nobody's: still a star with no owner
    size_t found = 0;
    const std::string reply = server::NoOwnerSearchReply(stars, found);
    EXPECT_EQ(found, 30000u);
    ASSERT_EQ(reply.size(), 2u + 2 * 30000);
    EXPECT_EQ(reply[0], '5');
    std::vector<int> numbers;
    for (size_t at = 2; at + 1 < reply.size(); at += 2)
        numbers.push_back((static_cast<uint8_t>(reply[at]) << 8) | static_cast<uint8_t>(reply[at + 1]));
    std::vector<int> expected;
    for (int n = 1; expected.size() < 30000; ++n)
        if (n != 1 && n != 6 && n != 30000) expected.push_back(n);
    EXPECT_EQ(numbers, expected);

    // At or under the cap, every one.
    stars.resize(300);
    EXPECT_EQ(server::NoOwnerSearchReply(stars, found).size(), 2u + 2 * 298);
    EXPECT_EQ(found, 298u);
}

}  // namespace probe_flight_test
