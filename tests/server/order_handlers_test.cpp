// kestrava-server's paid search (2,16) and probe order (5,1), spoken to over a raw connection.
#include <gtest/gtest.h>

#include <algorithm>   // Required for: std::sort
#include <filesystem>  // Required for: the crowd's accounts file
#include <fstream>     // Required for: writing it
#include <memory>      // Required for: std::unique_ptr
#include <set>         // Required for: star number sets
#include <thread>      // Required for: the second half of the sessions

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "support/server_process.h"

namespace order_handlers_test {

using nettest::Message;
using nettest::Peer;
using servertest::ServerProcess;

constexpr int kStars = 60;

struct Records {
    std::vector<std::vector<std::string>> rows;  // fields numbered from 1 at index 1
};

// The byte 1 between records, the byte 7 between fields; the text after the last record is ignored.
Records Split(const std::string& text) {
    Records out;
    TSepRec records;
    SplitBySeparator(text, '\x01', records);
    for (int r = 1; r < records.Count; ++r) {
        TSepRec fields;
        SplitBySeparator(records.Items[r], '\x07', fields);
        out.rows.push_back(fields.Items);
    }
    return out;
}

class Orders : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppSettingsForTest(sAppSettings{});
        ASSERT_NE(server.Port(), 0);
        ASSERT_TRUE(peer.Connect(server.Port()));
        ASSERT_EQ(servertest::LogIn(peer, "demo", "Secret"), (Message{1, 0, ""}));
    }
    // The next message of this kind; others (none are expected) are skipped.
    std::string NextOf(uint8_t type, uint8_t subtype) {
        for (;;) {
            const auto m = peer.Next();
            if (!m) return "<closed>";
            if (m->type == type && m->subtype == subtype) return m->payload;
        }
    }
    // "star:planet:name;" records of the own-planet list.
    std::vector<std::pair<std::string, std::string>> OwnPlanets() {
        peer.Send(2, 3, "");
        std::vector<std::pair<std::string, std::string>> planets;
        TSepRec records;
        SplitBySeparator(NextOf(2, 3), ';', records);
        for (int r = 1; r < records.Count; ++r) {
            TSepRec fields;
            SplitBySeparator(records.Items[r], ':', fields);
            planets.emplace_back(fields.Items[1], fields.Items[2]);
        }
        return planets;
    }
    Records Probes() {
        peer.Send(5, 11, "");
        return Split(InflatePayload(NextOf(5, 11)));
    }
    // The present slots of every star: (2,7) rows, field 1 the star, 2 the slot, 7 the owner. A
    // star without planets answers with slot 0, which is left out.
    std::vector<std::vector<std::string>> PresentSlots() {
        for (int n = 1; n <= kStars; ++n) peer.Send(2, 7, std::to_string(n));
        peer.Send(2, 3, "");  // the sentinel: answered after every (2,7)
        std::vector<std::vector<std::string>> slots;
        for (;;) {
            const auto m = peer.Next();
            if (!m || (m->type == 2 && m->subtype == 3)) return slots;
            for (const auto& row : Split(InflatePayload(m->payload)).rows)
                if (row.size() > 7 && row[2] != "0") slots.push_back(row);
        }
    }
    ServerProcess server{{"--stars", std::to_string(kStars), "--seed", "7", "--keepalive-ms", "0"}};
    Peer peer;
};

TEST_F(Orders, TheSearchAnswersTheStarsWithNoOwnerInAnyPlanet) {
    peer.Send(2, 16, "5");
    const std::string reply = InflatePayload(NextOf(2, 16));
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply[0], '5');
    ASSERT_EQ(reply.size() % 2, 0u);
    std::vector<int> found;
    for (size_t at = 2; at + 1 < reply.size(); at += 2)
        found.push_back((static_cast<uint8_t>(reply[at]) << 8) | static_cast<uint8_t>(reply[at + 1]));

    // Every star's planets, then a sentinel: a star without planets gets no (2,7) reply at all.
    for (int n = 1; n <= kStars; ++n) peer.Send(2, 7, std::to_string(n));
    peer.Send(2, 3, "");
    std::set<int> owned;
    for (;;) {
        const auto m = peer.Next();
        ASSERT_TRUE(m.has_value());
        if (m->type == 2 && m->subtype == 3) break;
        for (const auto& row : Split(InflatePayload(m->payload)).rows)
            if (!row[7].empty()) owned.insert(std::stoi(row[1]));
    }
    std::vector<int> expected;
    for (int n = 1; n <= kStars; ++n)
        if (!owned.count(n)) expected.push_back(n);
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(owned.empty());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(server.WaitForLine("search no alive stars demo " + std::to_string(expected.size()) + " stars"));
}

TEST_F(Orders, AnotherSearchKindGetsNoAnswerButALogLine) {
    peer.Send(2, 16, "4");
    EXPECT_TRUE(server.WaitForLine("search unknown kind 4 demo"));
}

TEST_F(Orders, AnOrderFromAnOwnPlanetFliesInTheProbesInFlight) {
    const auto own = OwnPlanets();
    ASSERT_FALSE(own.empty());
    const size_t before = Probes().rows.size();
    const std::string order = own[0].first + "#" + own[0].second + "#7#0#3";
    peer.Send(5, 1, order);
    const std::string reply = NextOf(5, 1);
    ASSERT_FALSE(reply.empty());
    EXPECT_NE(reply[0], 'e');
    EXPECT_TRUE(server.WaitForLine("probe sent demo " + order));

    const Records after = Probes();
    ASSERT_EQ(after.rows.size(), before + 1);
    const auto& probe = after.rows.back();
    EXPECT_EQ(probe[5], own[0].first);
    EXPECT_EQ(probe[6], "7");
    EXPECT_GT(std::stoi(probe[9]), 0);

    // To a planet too, and the first probe is still under way.
    peer.Send(5, 1, own[0].first + "#" + own[0].second + "#9#2#1");
    EXPECT_NE(NextOf(5, 1)[0], 'e');
    EXPECT_EQ(Probes().rows.size(), before + 2);

    // The star with the highest number is a target like any other.
    const std::string toLast = own[0].first + "#" + own[0].second + "#" + std::to_string(kStars) + "#0#1";
    peer.Send(5, 1, toLast);
    const std::string lastReply = NextOf(5, 1);
    ASSERT_FALSE(lastReply.empty());
    EXPECT_NE(lastReply[0], 'e') << lastReply;
    const Records withLast = Probes();
    ASSERT_EQ(withLast.rows.size(), before + 3);
    EXPECT_EQ(withLast.rows.back()[6], std::to_string(kStars));
}

TEST_F(Orders, RefusedOrdersBeginWithEAndFlyNothing) {
    const auto own = OwnPlanets();
    ASSERT_FALSE(own.empty());
    const std::string star = own[0].first, planet = own[0].second;
    // A planet slot of an own star that is none of the account's planets.
    std::string otherSlot;
    for (int slot = 1; slot <= 5 && otherSlot.empty(); ++slot) {
        bool owns = false;
        for (const auto& p : own) owns |= p.first == star && p.second == std::to_string(slot);
        if (!owns) otherSlot = std::to_string(slot);
    }
    ASSERT_FALSE(otherSlot.empty());
    // Present slots of another account's and of nobody's.
    std::string othersPlanet, nobodysPlanet;
    for (const auto& row : PresentSlots()) {
        if (!row[7].empty() && row[7] != "demo" && othersPlanet.empty()) othersPlanet = row[1] + "#" + row[2];
        if (row[7].empty() && nobodysPlanet.empty()) nobodysPlanet = row[1] + "#" + row[2];
    }
    ASSERT_FALSE(othersPlanet.empty());
    ASSERT_FALSE(nobodysPlanet.empty());
    const size_t before = Probes().rows.size();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {star + "#" + otherSlot + "#7#0#3", "not own planet"},
        {othersPlanet + "#7#0#3", "not own planet"},
        {nobodysPlanet + "#7#0#3", "not own planet"},
        {star + "#6#7#0#3", "no such own planet"},
        {star + "#0#7#0#3", "no such own planet"},
        {star + "#" + planet + "#7#0#3#1", "not five fields"},
        {"0#1#7#0#3", "not own planet"},
        {star + "#" + planet + "#0#0#3", "no such star"},
        {star + "#" + planet + "#" + std::to_string(kStars + 1) + "#0#3", "no such star"},
        {star + "#" + planet + "#7#6#3", "no such planet"},
        {star + "#" + planet + "#7#0#0", "no probes"},
        {star + "#" + planet + "#7#0#x", "not numbers"},
        {star + "#" + planet + "#7#0", "not five fields"},
        {"", "not five fields"},
    };
    for (const auto& [order, why] : cases) {
        peer.Send(5, 1, order);
        const std::string reply = NextOf(5, 1);
        ASSERT_FALSE(reply.empty()) << order;
        EXPECT_EQ(reply[0], 'e') << order;
        EXPECT_TRUE(server.WaitForLine("probe refused demo " + order + " " + why)) << order;
    }
    EXPECT_EQ(Probes().rows.size(), before);
}

// Two threads of sessions order probes at the same time, each session asking for its probes in
// flight again and again: every order flies, in its own account's list only. The ThreadSanitizer
// build runs it, and a kestrava-server that touched the shared probe table outside its lock
// reports the race. The table changes shape only with an account's first order, so the accounts
// come to their first orders one after another while the others keep reading.
TEST_F(Orders, SessionsOnTwoThreadsOrderProbesAtOnce) {
    constexpr int kAccountsEach = 16, kOrders = 5;
    const std::filesystem::path accounts =
        std::filesystem::temp_directory_path() / ("kestrava-orders-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream file(accounts, std::ios::binary);
        for (int a = 0; a < 2 * kAccountsEach; ++a) file << "pilot" << a << " pass" << a << "\n";
    }
    // A galaxy of its own with room for every account's home.
    ServerProcess crowd{{"--stars", "3000", "--seed", "7", "--keepalive-ms", "0", "--max-per-address", "64",
                         "--accounts", accounts.string()}};
    std::filesystem::remove(accounts);
    ASSERT_NE(crowd.Port(), 0);

    struct Side {
        std::unique_ptr<Peer> peer;
        std::string order;  // from the account's first own planet to star 7
        size_t before = 0;  // probes in flight before the first order (the demo world's own)
        size_t listed = 0;  // and after the last one
    };
    auto next = [](Peer& p, uint8_t type, uint8_t subtype) {
        std::optional<Message> m;
        while ((m = p.Next()) && !(m->type == type && m->subtype == subtype)) {}
        return m;
    };
    std::vector<Side> sides(2 * kAccountsEach);
    for (int a = 0; a < 2 * kAccountsEach; ++a) {
        Side& s = sides[a];
        s.peer = std::make_unique<Peer>();
        ASSERT_TRUE(s.peer->Connect(crowd.Port()));
        const std::string n = std::to_string(a);
        ASSERT_EQ(servertest::LogIn(*s.peer, "pilot" + n, "pass" + n), (Message{1, 0, ""}));
        s.peer->Send(2, 3, "");
        const auto own = next(*s.peer, 2, 3);
        ASSERT_TRUE(own.has_value());
        TSepRec records, fields;
        SplitBySeparator(own->payload, ';', records);
        ASSERT_GE(records.Count, 2) << "pilot" << n << " has no planets";
        SplitBySeparator(records.Items[1], ':', fields);
        s.order = fields.Items[1] + "#" + fields.Items[2] + "#7#0#1";
        s.peer->Send(5, 11, "");
        const auto probes = next(*s.peer, 5, 11);
        ASSERT_TRUE(probes.has_value());
        s.before = Split(InflatePayload(probes->payload)).rows.size();
    }

    // Each round sends every session of the thread its question, and its order once its turn has
    // come, at once; then reads the answers. The sessions' server threads work through them side
    // by side, and in every round some accounts place their first order while the others read.
    auto orderAll = [&](int first, std::string& failure) {
        for (int round = 0; round < kAccountsEach + kOrders; ++round) {
            auto ordering = [&](int a) { return round >= a - first && round < a - first + kOrders; };
            for (int a = first; a < first + kAccountsEach; ++a) {
                if (ordering(a)) sides[a].peer->Send(5, 1, sides[a].order);
                sides[a].peer->Send(5, 11, "");
            }
            for (int a = first; a < first + kAccountsEach; ++a) {
                if (ordering(a)) {
                    const auto reply = next(*sides[a].peer, 5, 1);
                    if (!reply || reply->payload.empty() || reply->payload[0] == 'e') {
                        failure = "an order of pilot" + std::to_string(a) + " was refused or unanswered";
                        return;
                    }
                }
                const auto probes = next(*sides[a].peer, 5, 11);
                if (!probes) {
                    failure = "pilot" + std::to_string(a) + " was not told its probes";
                    return;
                }
                sides[a].listed = Split(InflatePayload(probes->payload)).rows.size();
            }
        }
    };
    std::string failures[2];
    std::thread secondHalf(orderAll, kAccountsEach, std::ref(failures[1]));
    orderAll(0, failures[0]);
    secondHalf.join();

    for (const std::string& f : failures) EXPECT_EQ(f, "");
    for (int a = 0; a < 2 * kAccountsEach; ++a)
        EXPECT_EQ(sides[a].listed, sides[a].before + kOrders) << "pilot" << a << " lists its own probes, all of them";
}

}  // namespace order_handlers_test
