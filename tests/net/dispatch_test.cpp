// ProcessServerMessage and the login exchange, with SendCommand recorded instead of sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/sProgramState.h"
#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "game/sGameUnit.h"
#include "game/sLoginExchange.h"  // Required for: OnLinkConnected
#include "game/sWorldModel.h"
#include "net/sDispatch.h"
#include "net/sNetTread.h"
#include "support/net_test_support.h"
#include "platform/offscreen/offscreen.h"
#include "support/link_texts.h"
#include "support/test_log.h"
#include "dialogs/uMapSearchBox.h"  // Required for: kSearchReplyTextCap
#include "server/sGalaxy.h"         // Required for: CompressText, the map chunks as the server sends them

namespace dispatch_test {

using server::CompressText;

using nettest::Message;

using namespace linktext;

// Calls StartLogin and ProcessServerMessage directly, without a connection, and checks what comes
// out: messages sent, screen and busy state, status text, message boxes and the shared tables. The
// fixture starts each test in the middle of a login, with a fixed clock and a send hook that
// appends outgoing messages to `sent`, and puts the shared globals back afterwards. Map data is
// touched under MapLock and fleet data under FleetLock, in scopes that end before the next message
// is processed.
constexpr int kToday = 17;

// The requests that follow an accepted login, in sending order. Comparing whole vectors also
// catches an extra, missing or repeated request. The map request (2,5) is not here because it
// depends on whether stars are loaded.
const std::vector<Message> kAfterAcceptance{{5, 3, ""}, {5, 5, ""}, {5, 7, ""}, {2, 3, ""}, {5, 11, ""}};

void SetStars(int count) {
    LockGuard guard(MapLock);
    MapTables.Stars.assign(count == 0 ? 0 : count + 1, sStarRec{});
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        SetAppSettingsForTest(sAppSettings{});
        SetLocalClock([] { return LocalClockReading{kToday, 12, 0, 0, 0}; });
        SetSendHookForTest([this](uint8_t t, uint8_t s, const std::string& p) { sent.push_back(Message{t, s, p}); });
        PlayerLogin = "Demo";
        PlayerPassword = "Secret";
        ScreenMode = eScreenMode::InGame;
        BusyState = eBusyState::LoggingIn;
        StatusText.Set("Login game.. Please wait.");
        SetStars(3);
        LockGuard guard(MapLock);
        MapTables.MapDay = 5;
        MapTables.MapBuffer = "stale";
    }
    void TearDown() override {
        SetSendHookForTest(nullptr);
        SetLocalClock(nullptr);
        SetStars(0);
        {
            LockGuard guard(MapLock);
            MapTables.MapBuffer.clear();
            MapTables.MapDay = 0;
        }
        // Leave the shared state as a fresh process has it, for the tests that follow.
        StatusText.Set("");
        ScreenMode = eScreenMode::Login;
        BusyState = eBusyState::Idle;
        PlayerLogin.clear();
        PlayerPassword.clear();
        ResetConnectionEndForTest();
    }
    static uint8_t ReadMapDay() {
        LockGuard guard(MapLock);
        return MapTables.MapDay;
    }

    std::vector<Message> sent;
};

TEST_F(Dispatch, StartLoginSendsTheRequestAndShowsLoggingIn) {
    // SetUp already sets the screen and text that StartLogin should produce. Both are moved back
    // first, or the checks would pass even if it changed neither.
    ScreenMode = eScreenMode::Connecting;
    StatusText.Set("Connecting.. Please wait.");
    StartLogin();
    EXPECT_EQ(ScreenMode, eScreenMode::InGame);
    EXPECT_EQ(BusyState, eBusyState::LoggingIn);
    EXPECT_EQ(StatusText.Get(), "Login game.. Please wait.");
    EXPECT_EQ(sent, (std::vector<Message>{{1, 1, "3"}}));
}

TEST_F(Dispatch, ChallengeIsAnsweredWithLoginAndDigest) {
    struct Case {
        std::string login, password, challenge;
    };
    const Case cases[] = {
        {"Demo", "Secret", "5F3A9C"},
        {"Demo", "Secret", ""},                    // an empty challenge is answered like any other
        {"", "", "abc"},                           // the input starts ":=" and the reply with "#"
        {"twenty-characters-20", "Secret", "77"},  // no length limit: the login goes whole
        {"\xC8\xE2\xE0\xED", "p\xE0ss", "X-1=2"},  // Windows-1251 bytes go in as they are
    };
    for (const Case& c : cases) {
        sent.clear();
        PlayerLogin = c.login;
        PlayerPassword = c.password;
        ProcessServerMessage(1, 1, c.challenge);
        ASSERT_EQ(sent.size(), 1u);
        // The helper builds the expected reply from the same three inputs; the next check pins its
        // start literally, as the plain login followed by "#".
        EXPECT_EQ(sent[0], (Message{1, 2, nettest::LoginReply(c.login, c.password, c.challenge)})) << c.challenge;
        EXPECT_EQ(sent[0].payload.substr(0, c.login.size() + 1), c.login + "#") << c.login;
        EXPECT_EQ(ScreenMode, eScreenMode::InGame);
        // Answering the challenge does not end the login: the state stays LoggingIn until the
        // acceptance (1,0) arrives.
        EXPECT_EQ(BusyState, eBusyState::LoggingIn);
    }
    // `sent` is cleared at the start of a round, so after the loop it still holds the reply to the
    // last case, whose login is these four bytes.
    EXPECT_EQ(sent[0].payload.substr(0, 4), "\xC8\xE2\xE0\xED");
}

TEST_F(Dispatch, DigestIsUpperCaseHexAndEmptyCredentialsStartWithTheSeparator) {
    PlayerLogin.clear();
    PlayerPassword.clear();
    ProcessServerMessage(1, 1, "C");
    ASSERT_EQ(sent.size(), 1u);
    const std::string& reply = sent[0].payload;
    // With an empty login, "#" is at 0, the 32 digest digits are at 1 to 32 and "#0" is at 33 and
    // 34, which makes 35 bytes.
    ASSERT_EQ(reply.size(), 1u + 32u + 2u);
    EXPECT_EQ(reply.front(), '#');
    EXPECT_EQ(reply.substr(33), "#0");
    // With login and password empty, only separators and the challenge "C" stand in front of the
    // salt.
    EXPECT_EQ(reply.substr(1, 32), MD5String(":=C-" + LoginSaltPlain()));
    EXPECT_EQ(reply.substr(1, 32).find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(Dispatch, RepeatedChallengeIsAnsweredAgain) {
    ProcessServerMessage(1, 1, "one");
    ProcessServerMessage(1, 1, "two");
    EXPECT_EQ(sent, (std::vector<Message>{{1, 2, nettest::LoginReply("Demo", "Secret", "one")},
                                          {1, 2, nettest::LoginReply("Demo", "Secret", "two")}}));
}

TEST_F(Dispatch, AcceptanceWithStarsAsksForTheDataButNotTheMap) {
    ProcessServerMessage(1, 0, "ignored");
    EXPECT_EQ(sent, kAfterAcceptance);
    EXPECT_EQ(ScreenMode, eScreenMode::InGame);
    EXPECT_EQ(BusyState, eBusyState::Idle);
    EXPECT_EQ(StatusText.Get(), "Login game.. Please wait.");
    EXPECT_EQ(ReadMapDay(), 0);
    LockGuard guard(MapLock);
    EXPECT_TRUE(MapTables.MapBuffer.empty());
}

// With no stars the map request goes out last, after the five data requests, and the state moves
// on to LoadingMap instead of Idle.
TEST_F(Dispatch, AcceptanceWithoutStarsAlsoAsksForTheMap) {
    SetStars(0);
    ProcessServerMessage(1, 0, "");
    std::vector<Message> expected = kAfterAcceptance;
    expected.push_back(Message{2, 5, ""});
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(BusyState, eBusyState::LoadingMap);
    EXPECT_EQ(StatusText.Get(), "Loading map... ");
    EXPECT_EQ(ReadMapDay(), kToday);
}

TEST_F(Dispatch, AcceptanceClaimsTheMapBeforeItsFirstRequestSoAReloadCannotAskAgain) {
    SetStars(0);
    // The toolbar's reload, pressed on the main thread while the acceptance sends its requests.
    std::vector<bool> reloadSent;
    // The hook runs inside ProcessServerMessage, just as the first request (5,3) goes out, which
    // imitates another thread getting in at that moment. The reload must find the day already
    // claimed. If the day were claimed only along with (2,5), the reload would send a (2,5) of its
    // own and the list below would have one entry too many.
    SetSendHookForTest([&](uint8_t t, uint8_t s, const std::string& p) {
        sent.push_back(Message{t, s, p});
        if (t == 5 && s == 3) reloadSent.push_back(RequestMapOncePerDay());
    });
    ProcessServerMessage(1, 0, "");
    EXPECT_EQ(reloadSent, std::vector<bool>{false});
    EXPECT_FALSE(RequestMapOncePerDay());  // and after it
    std::vector<Message> expected = kAfterAcceptance;
    expected.push_back(Message{2, 5, ""});
    EXPECT_EQ(sent, expected);
}

TEST_F(Dispatch, RefusalsAndDropsShowTheirBoxAndChangeNoState) {
    struct Case {
        uint8_t type, subtype;
        const std::string& text;
    };
    const Case cases[] = {
        {1, 2, kUnknownLogin}, {1, 4, kWrongDigest}, {1, 5, kBlocked}, {255, 0, kAuthFailure}, {255, 1, kRepeatedAuth},
    };
    for (const Case& c : cases) {
        // Each on a connection of its own: after the first, a connection shows no second box.
        ConnectionLost();
        OnLinkConnected();
        offscreen::Reset();
        ProcessServerMessage(c.type, c.subtype, "whatever");
        const auto boxes = offscreen::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << int(c.type) << "," << int(c.subtype);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, kCaption);
        EXPECT_EQ(boxes[0].buttons, plat::MsgButtons::Ok);
        EXPECT_EQ(ScreenMode, eScreenMode::InGame);
        EXPECT_EQ(BusyState, eBusyState::LoggingIn);
        EXPECT_EQ(StatusText.Get(), "Login game.. Please wait.");
    }
    EXPECT_TRUE(sent.empty());
}

// A burst of refusals gives one box: after the first the connection is over, and what follows
// is dropped (the first with its line, the rest counted when the connection ends), even data.
TEST_F(Dispatch, ABurstOfRefusalsShowsOneBoxAndDropsWhatFollows) {
    testsupport::TestLog log("refusal-burst");
    ASSERT_TRUE(log.Opened());
    for (int k = 0; k < 5; ++k) ProcessServerMessage(1, 4, "");
    ProcessServerMessage(255, 1, "");
    ProcessServerMessage(2, 3, "30:1:Home;");
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kWrongDigest);
    {
        LockGuard guard(MapLock);
        EXPECT_EQ(HighIndex(MapTables.OwnPlanets), 0) << "a list after the refusal was applied";
    }
    EXPECT_NE(log.Text().find("message (1,4) wrong digest, 0 bytes: dropped: it came after the server's last word"),
              std::string::npos)
        << log.Text();
    ConnectionLost();
    EXPECT_NE(log.Text().find("5 more messages after the server's last word dropped"), std::string::npos) << log.Text();

    OnLinkConnected();  // the next connection is heard again
    StartLogin();
    ProcessServerMessage(1, 2, "");
    EXPECT_EQ(offscreen::MessageBoxes().size(), 2u);
}

// Each compressed kind inflates to at most what it can need at its caps: past it the message is
// dropped before more is held, named in the log, and what the client holds stays as it was.
TEST_F(Dispatch, EachKindPastItsTextCapIsDroppedBeforeItIsApplied) {
    struct Case {
        uint8_t type, subtype;
        size_t cap;
        char fill;
    };
    const Case cases[] = {
        {2, 7, kPlanetListTextCap, '\x01'},     {3, 3, kAllianceTextCap, '\x07'},
        {5, 3, kMovingFleetsTextCap, '\x07'},   {5, 5, kMovingFleetsTextCap, '\x01'},
        {5, 7, kStandingFleetsTextCap, '\x01'}, {5, 11, kZondesTextCap, '\x01'},
        {2, 16, kSearchReplyTextCap, '5'},
    };
    testsupport::TestLog log("text-caps");
    ASSERT_TRUE(log.Opened());
    {
        LockGuard guard(FleetLock);
        FleetTables.FloteOwnList.resize(3);
        FleetTables.FloteAnList.resize(3);
        FleetTables.FloteDrList.resize(3);
        FleetTables.Zondes.resize(3);
    }
    SearchStatus.Set("before");
    for (const Case& c : cases) {
        size_t mark = log.Lines().size();
        ProcessServerMessage(c.type, c.subtype, CompressText(std::string(c.cap + 1, c.fill)));
        const std::vector<std::string> lines = log.LinesSince(mark);
        ASSERT_EQ(lines.size(), 1u) << int(c.type) << "," << int(c.subtype);
        EXPECT_NE(lines[0].find("message (" + std::to_string(c.type) + "," + std::to_string(c.subtype) + ")"),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find("dropped: inflates past its " + std::to_string(c.cap) + "-byte cap"), std::string::npos)
            << lines[0];
        // Just within the cap the same kind is read.
        if (c.type == 5) ProcessServerMessage(c.type, c.subtype, CompressText(std::string(c.cap, c.fill)));
    }
    LockGuard guard(MapLock);
    EXPECT_FALSE(MapTables.Stars[1].PlanetsKnown);
    EXPECT_EQ(SearchStatus.Get(), "before");
}

TEST_F(Dispatch, KeepAliveIsAnsweredEvenBeforeLogin) {
    ScreenMode = eScreenMode::InGame;
    BusyState = eBusyState::LoggingIn;
    ProcessServerMessage(255, 2, "");
    EXPECT_EQ(sent, (std::vector<Message>{{255, 2, ""}}));
    EXPECT_EQ(BusyState, eBusyState::LoggingIn);
}

TEST_F(Dispatch, UnlistedPairsChangeOnlyTheTraffic) {
    const struct { uint8_t type, subtype; } pairs[] = {{9, 9}, {1, 3}, {1, 6}, {255, 3}, {0, 0}, {2, 4}};
    for (const auto& pair : pairs) {
        const int32_t before = TrafficBytes;
        ProcessServerMessage(pair.type, pair.subtype, "12345");
        EXPECT_EQ(TrafficBytes - before, 9);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(offscreen::MessageBoxes().empty());
    EXPECT_EQ(ScreenMode, eScreenMode::InGame);
    EXPECT_EQ(BusyState, eBusyState::LoggingIn);
    EXPECT_EQ(ReadMapDay(), 5);
    LockGuard guard(MapLock);
    EXPECT_EQ(MapTables.MapBuffer, "stale");
    EXPECT_EQ(HighIndex(MapTables.Stars), 3);
}

TEST_F(Dispatch, EveryMessageCountsItsLengthPlusFour) {
    // The counter is not reset between tests, so only the difference counts. The answer is
    // included although the hook records it instead of sending it: 4 + 4 + 6 = 14.
    const int32_t before = TrafficBytes;
    ProcessServerMessage(255, 2, "");  // 4 in, and 4 out for the answer
    ProcessServerMessage(1, 4, "xx");  // 6
    EXPECT_EQ(TrafficBytes - before, 14);
}

// Fields joined by the byte 7, the record closed by the byte 1.
std::string Record(std::initializer_list<std::string> fields) {
    std::string out;
    // The separator goes in front of a field once something has been written, so the first field
    // must not be empty; later empty fields keep their separators.
    for (const std::string& f : fields) out += (out.empty() ? "" : "\x07") + f;
    return out + '\x01';
}

void ClearDataTables() {
    {
        LockGuard guard(MapLock);
        MapTables.Stars.assign(2, sStarRec{});
        MapTables.Stars[1].Number = 10;
        MapTables.OwnPlanets.clear();
        for (sAllianceRec& a : MapTables.Alliances) a = sAllianceRec{};
    }
    LockGuard guard(FleetLock);
    FleetTables.FloteOwnList.clear();
    FleetTables.FloteAnList.clear();
    FleetTables.FloteDrList.clear();
    FleetTables.Zondes.clear();
}

// The tables that hold something after one message, by name.
std::vector<std::string> FilledTables() {
    std::vector<std::string> filled;
    {
        LockGuard guard(MapLock);
        if (MapTables.Stars[1].PlanetsKnown) filled.push_back("planets of a star");
        if (!MapTables.Alliances[7].Name.Empty()) filled.push_back("alliances");
        if (HighIndex(MapTables.OwnPlanets) > 0) filled.push_back("own planets");
    }
    LockGuard guard(FleetLock);
    if (HighIndex(FleetTables.FloteOwnList) > 0) filled.push_back("own fleets");
    if (HighIndex(FleetTables.FloteAnList) > 0) filled.push_back("other fleets");
    if (HighIndex(FleetTables.FloteDrList) > 0) filled.push_back("standing fleets");
    if (HighIndex(FleetTables.Zondes) > 0) filled.push_back("probes");
    return filled;
}

TEST_F(Dispatch, EachDataMessageLandsInItsOwnTable) {
    // Seventeen fields, the fewest a fleet record may have. The same record is sent as (5,3) and
    // as (5,5), so the subtype alone decides which list it joins.
    const std::string fleet = Record(
        {"77", "2", "6", "40", "1", "From", "100", "200", "41", "3", "Dest", "300", "400", "120", "600", "a", "b"});
    struct Row {
        uint8_t type, subtype;
        std::string payload;  // as the server sends it
        const char* table;
    };
    const Row rows[] = {
        {2, 7, CompressText(Record({"10", "1", "0", "1"})), "planets of a star"},
        {3, 3, CompressText(Record({"7", "TAG", "1", "1", "Seven", "1"})), "alliances"},
        {5, 3, CompressText(fleet), "own fleets"},
        {5, 5, CompressText(fleet), "other fleets"},
        {5, 7, CompressText(Record({"3", "1", "500", "600", "Guard", "7", "8"})), "standing fleets"},
        {5, 11, CompressText(Record({"1", "2", "3", "4", "", "", "", "", "90"})), "probes"},
        {2, 3, "30:1:Home;", "own planets"},  // the one data message that is not compressed
    };
    for (const Row& row : rows) {
        ClearDataTables();
        ProcessServerMessage(row.type, row.subtype, row.payload);
        // Comparing the whole list shows that the message filled its own table and none of the
        // other six.
        EXPECT_EQ(FilledTables(), std::vector<std::string>{row.table}) << int(row.type) << "," << int(row.subtype);
    }
    ClearDataTables();
    EXPECT_TRUE(sent.empty());
}

// The map arrives as compressed chunks; the empty one ends it with exactly one parse.
TEST_F(Dispatch, MapChunksThenTheEmptyOneGiveOneParse) {
    // The parse writes the star cache into the current directory.
    const auto home = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / ("kestrava-dispatch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    const std::string entry = std::string("\x05\x00\x01\x02\x80\xE8\x7E\x2C", 8) + "Sol\x07";
    {
        LockGuard guard(MapLock);
        MapTables.MapBuffer.clear();
    }
    BusyState = eBusyState::LoadingMap;
    ProcessServerMessage(2, 5, CompressText(entry.substr(0, 5)));
    ProcessServerMessage(2, 5, CompressText(entry.substr(5)));
    ProcessServerMessage(2, 5, "not a zlib stream");  // adds nothing
    {
        LockGuard guard(MapLock);
        EXPECT_EQ(MapTables.MapBuffer, entry);
        EXPECT_EQ(HighIndex(MapTables.Stars), 3);  // nothing parsed before the end
    }
    ProcessServerMessage(2, 5, "");
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);

    EXPECT_EQ(BusyState, eBusyState::Idle);
    EXPECT_EQ(ReadMapDay(), kToday);
    LockGuard guard(MapLock);
    EXPECT_TRUE(MapTables.MapBuffer.empty());
    ASSERT_EQ(HighIndex(MapTables.Stars), 1);
    EXPECT_EQ(MapTables.Stars[1].Number, 258);
    EXPECT_EQ(MapTables.Stars[1].X, 33000);
    EXPECT_EQ(MapTables.Stars[1].Y, 32300);
    EXPECT_EQ(MapTables.Stars[1].Name.Str(), "Sol");
}

}  // namespace dispatch_test
