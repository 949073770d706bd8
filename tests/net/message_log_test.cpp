// The log lines of received messages: a malformed or unknown one leaves exactly one line naming
// its pair and its length, a well-formed one leaves none, and a connection that ends inside a
// message names that message.
#include <gtest/gtest.h>

#include <string>  // Required for: std::string
#include <thread>  // Required for: the server end of the cut connection
#include <vector>  // Required for: the cases

#include "config/sSettings.h"
#include "game/sProgramState.h"  // Required for: BusyState
#include "game/sWorldModel.h"
#include "net/sDispatch.h"
#include "net/sNetTread.h"
#include "platform/offscreen/offscreen.h"
#include "support/net_test_support.h"
#include "support/test_log.h"
#include "support/world_reset.h"
#include "server/sGalaxy.h"  // Required for: CompressText, payloads as the server compresses them

namespace message_log_test {

using server::CompressText;

// One record of n fields separated by the byte 7, ended by the byte 1.
std::string Record(const std::vector<std::string>& fields) {
    std::string record;
    for (const std::string& f : fields) record += f + '\x07';
    return record + '\x01';
}

std::string FleetRecord() { return Record(std::vector<std::string>(17, "1")); }

class MessageLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(log.Opened());
        offscreen::Reset();
        testsupport::ResetWorldModel();
        SetSendHookForTest([](uint8_t, uint8_t, const std::string&) {});
        LockGuard guard(MapLock);
        MapTables.Stars.assign(4, sStarRec{});
        for (int i = 1; i <= 3; ++i) MapTables.Stars[i].Number = static_cast<uint16_t>(i);
    }
    void TearDown() override {
        SetSendHookForTest(nullptr);
        testsupport::ResetWorldModel();  // takes MapLock itself
    }
    testsupport::TestLog log{"message-log"};
};

TEST_F(MessageLog, AMalformedMessageLeavesOneLineNamingItsPairAndLength) {
    struct Case {
        uint8_t type, subtype;
        std::string payload;
        std::string why;
    };
    const Case cases[] = {
        {9, 9, "xyz", "unknown pair"},
        {2, 7, "not zlib", "not a whole zlib stream"},
        {2, 5, "not zlib either", "not a whole zlib stream"},
        // The reply does not inflate and then holds nothing: two faults, one line.
        {2, 16, "garbage", "not a whole zlib stream"},
        {2, 16, CompressText(""), "the search reply holds nothing"},
        {3, 3, CompressText(Record({"7", "a", "b"})), "has 4 fields, 6 needed"},
        {3, 3, CompressText(Record({"900", "a", "3", "4", "name", ""})), "alliance number 900 outside 1..500"},
        {5, 3, CompressText(FleetRecord() + Record({"1", "2"})), "1 of 2 fleet records have fewer than 17 fields"},
        {5, 5, CompressText(Record({"1"})), "1 of 1 fleet records have fewer than 17 fields"},
        {2, 7, CompressText(Record({"99", "1"})), "star 99 is not in the map"},
        {2, 7, CompressText(Record({"2", "1"}) + Record({"2", "6"})), "1 of 2 planet records have a slot outside 1..5"},
    };
    size_t mark = log.Lines().size();
    BusyState = eBusyState::LoadingMap;  // a download asked for, so its chunk is read
    for (const Case& c : cases) {
        ProcessServerMessage(c.type, c.subtype, c.payload);
        const std::vector<std::string> lines = log.LinesSince(mark);
        const std::string pair = "message (" + std::to_string(c.type) + "," + std::to_string(c.subtype) + ") " +
                                 msg::NameFromServer({c.type, c.subtype}) + ", " + std::to_string(c.payload.size()) +
                                 " bytes: ";
        ASSERT_EQ(lines.size(), 1u) << pair << c.why;
        EXPECT_NE(lines[0].find(pair), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
}

TEST_F(MessageLog, AWellFormedMessageLeavesNoLine) {
    struct Case {
        uint8_t type, subtype;
        std::string payload;
    };
    const Case cases[] = {
        {255, 2, ""},
        {2, 3, "1:0:Home;"},
        {2, 7, CompressText(Record({"2", "1"}))},
        {3, 3, CompressText(Record({"7", "a", "3", "4", "name", ""}))},
        {5, 3, CompressText(FleetRecord() + FleetRecord())},
        {5, 7, CompressText(Record({"1", "0", "10", "20", "x", "0", "0"}))},
        {5, 11, CompressText("")},
        {2, 16, CompressText(std::string("5\x00\x00\x02", 4))},
    };
    for (const Case& c : cases) ProcessServerMessage(c.type, c.subtype, c.payload);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST_F(MessageLog, AConnectionThatEndsInsideAMessageNamesIt) {
    SetSendHookForTest(nullptr);  // the login request goes out on the socket
    nettest::Listener listener;
    ASSERT_NE(listener.Port(), 0);
    SetServerPortForTest(listener.Port());
    StartSocketThread();
    {
        nettest::Peer server(listener.Accept());
        ASSERT_NE(server.Socket(), plat::kNoSocket);
        ASSERT_TRUE(server.Next().has_value());  // the login request
        // A (2,5) frame of 300 payload bytes of which 10 arrive.
        server.SendRaw(std::string("\x01\x2C\x02\x05", 4) + std::string(10, 'm'));
    }
    ASSERT_TRUE(nettest::WaitUntil([this] {
        for (const std::string& line : log.Lines())
            if (line.find("connection lost") != std::string::npos) return true;
        return false;
    }));
    EXPECT_TRUE(nettest::EndLinkAndResetState());
    const std::string text = log.Text();
    EXPECT_NE(text.find("message (2,5) map chunk, 300 bytes: dropped: the connection ended after 10 of its bytes"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("connection lost: closed by the server, 14 bytes received"), std::string::npos) << text;
}

}  // namespace message_log_test
