// The world data parsers: record rules, field rules, and the edge cases of each message.
#include <filesystem>  // Required for: a scratch log
#include <fstream>     // Required for: reading it back
#include <functional>  // Required for: std::function (the parser under test)

#include "data/sLog.h"
#include "support/game_test_support.h"
#include "game/sGameUnit.h"
#include "net/sMessageLog.h"
#include "net/sMessages.h"

namespace world_messages_test {

using gametest::GameFilesTest;

// Fields joined by the byte 7; a record ends with the byte 1 unless told otherwise.
std::string Record(std::initializer_list<std::string> fields, bool closed = true) {
    // For example, {"a", "b"} becomes a, 7, b, 1. The flag "first" is used instead of testing
    // whether the text is empty, because an empty first field still needs a separator after it.
    std::string out;
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) out += '\x07';
        out += f;
        first = false;
    }
    if (closed) out += '\x01';
    return out;
}

// A fleet record with 17 fields; fields 14 and 15 as given.
std::string Fleet(const std::string& id, const std::string& f14, const std::string& f15, const std::string& f17 = "t17",
                  bool closed = true) {
    // Fields 4 to 8 describe the start (number, sub, name, x, y) and 9 to 13 the destination in
    // the same order. Field 14 is the remaining time and field 15 the duration.
    return Record(
        {id, "2", "6", "40", "1", "From", "100", "200", "41", "3", "Dest", "300", "400", f14, f15, "t16", f17}, closed);
}

TEST_F(GameFilesTest, OwnFleetsUseEveryRecordFollowedByASeparator) {
    ApplyOwnFleets(Fleet("77", "120", "600"));
    ASSERT_EQ(FleetTables.FloteOwnList.size(), 2u);
    const sFlote_Own_List& f = FleetTables.FloteOwnList[1];
    EXPECT_EQ(f.Id, 77);
    EXPECT_EQ(f.Aux2, 2);
    EXPECT_EQ(f.Mission, 6);
    EXPECT_EQ(f.From.Number, 40);
    EXPECT_EQ(f.From.Sub, 1);
    EXPECT_EQ(f.From.Name, "From");
    EXPECT_EQ(f.From.X, 100);
    EXPECT_EQ(f.From.Y, 200);
    EXPECT_EQ(f.Dest.Number, 41);
    EXPECT_EQ(f.Dest.Sub, 3);
    EXPECT_EQ(f.Dest.Name, "Dest");
    EXPECT_EQ(f.Dest.X, 300);
    EXPECT_EQ(f.Dest.Y, 400);
    EXPECT_EQ(f.Remaining, 120);
    EXPECT_EQ(f.Duration, 600);
    EXPECT_EQ(f.ArrivalStamp, kNow + 120);
    EXPECT_EQ(f.Text16, "t16");
    EXPECT_EQ(f.Text17, "t17");

    ApplyOwnFleets(Fleet("77", "120", "600", "t17", false));
    EXPECT_EQ(FleetTables.FloteOwnList.size(), 1u);  // entry 0 only: the unclosed record is ignored
}

// Fields past those a parser reads are neither kept nor allowed to change what is read: a fleet
// record with 200,000 empty fields after its 17, a planet list past its record cap.
TEST_F(GameFilesTest, FieldsAndRecordsPastWhatIsReadChangeNothing) {
    std::string fleet = Fleet("77", "120", "600");
    fleet.insert(fleet.size() - 1, std::string(200000, '\x07'));
    ApplyOwnFleets(fleet);
    ASSERT_EQ(FleetTables.FloteOwnList.size(), 2u);
    EXPECT_EQ(FleetTables.FloteOwnList[1].Id, 77);
    EXPECT_EQ(FleetTables.FloteOwnList[1].Text17, "t17");

    MapTables.Stars.assign(2, sStarRec{});
    MapTables.Stars[1].Number = 40;
    std::string list;
    for (int k = 0; k < kPlanetRecordCap; ++k) list += Record({"40", "1", "0", "1", "", std::to_string(k)});
    list += Record({"40", "2", "0", "1", "", "99"});  // past the cap
    ApplyPlanetList(list);
    EXPECT_EQ(MapTables.Stars[1].Slots[0].Amount, kPlanetRecordCap - 1);
    EXPECT_FALSE(MapTables.Stars[1].Slots[1].Present);
}

TEST_F(GameFilesTest, FleetRecordsOfSixteenFieldsAndMissingTimes) {
    ApplyOwnFleets(Record({"5", "0", "2", "1", "1", "a", "1", "1", "2", "1", "b", "2", "2", "10", "20", "x"}));
    ASSERT_EQ(FleetTables.FloteOwnList.size(), 2u);
    EXPECT_EQ(FleetTables.FloteOwnList[1].Id, 0);
    EXPECT_TRUE(FleetTables.FloteOwnList[1].From.Name.empty());

    ApplyAnFleets(Fleet("8", "120", "", "99") + Fleet("9", "", "600", "x"));
    ASSERT_EQ(FleetTables.FloteAnList.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(FleetTables.FloteAnList[i].Remaining, 0);
        EXPECT_EQ(FleetTables.FloteAnList[i].Duration, 0);
        EXPECT_EQ(FleetTables.FloteAnList[i].ArrivalStamp, 0);
    }
    EXPECT_EQ(FleetTables.FloteAnList[1].Id, 8);
    EXPECT_EQ(FleetTables.FloteAnList[1].Aux17, 99);
    EXPECT_EQ(FleetTables.FloteAnList[2].Aux17, 0);  // "x" is no number
}

TEST_F(GameFilesTest, StandingFleetsTakeShortRecordsAndNonNumbersAsZero) {
    ApplyStandingFleets(Record({"3", "1", "500", "600", "Guard", "7", "8"}) + Record({"12x", "", "-40"}));
    ASSERT_EQ(FleetTables.FloteDrList.size(), 3u);
    EXPECT_EQ(FleetTables.FloteDrList[1].Id, 3);
    EXPECT_EQ(FleetTables.FloteDrList[1].X, 500);
    EXPECT_EQ(FleetTables.FloteDrList[1].Y, 600);
    EXPECT_EQ(FleetTables.FloteDrList[1].Name, "Guard");
    EXPECT_EQ(FleetTables.FloteDrList[1].Aux6, 7);
    EXPECT_EQ(FleetTables.FloteDrList[1].Aux7, 8);
    EXPECT_EQ(FleetTables.FloteDrList[2].Id, 0);
    EXPECT_EQ(FleetTables.FloteDrList[2].X, -40);
    EXPECT_EQ(FleetTables.FloteDrList[2].Y, 0);
    EXPECT_TRUE(FleetTables.FloteDrList[2].Name.empty());
}

TEST_F(GameFilesTest, ProbesArriveAtNowPlusFieldNine) {
    ApplyZondes(Record({"1", "2", "3", "4", "", "", "", "", "90"}) + Record({"5"}));
    ASSERT_EQ(FleetTables.Zondes.size(), 3u);
    EXPECT_EQ(FleetTables.Zondes[1].FromX, 1);
    EXPECT_EQ(FleetTables.Zondes[1].FromY, 2);
    EXPECT_EQ(FleetTables.Zondes[1].ToX, 3);
    EXPECT_EQ(FleetTables.Zondes[1].ToY, 4);
    EXPECT_EQ(FleetTables.Zondes[1].ArrivalStamp, kNow + 90);
    EXPECT_EQ(FleetTables.Zondes[2].ArrivalStamp, kNow);

    ApplyZondes("");  // a payload that did not inflate: an empty list
    EXPECT_EQ(FleetTables.Zondes.size(), 1u);
}

// A list longer than the cap keeps its first kListEntryCap entries and says so in one log line; a
// list of exactly the cap, with a text after its last separator, is whole and not logged.
struct CapCase {
    MessageId id;
    std::function<void(const std::string&)> parse;
    std::function<size_t()> size;
    std::function<int32_t()> lastId;  // the first field of the last entry kept
    std::string Record(int n) const {
        const std::string s = std::to_string(n);
        if (id == msg::kZondes) return world_messages_test::Record({s, "2", "3", "4", "", "", "", "", "90"});
        if (id == msg::kStandingFleets) return world_messages_test::Record({s, "2", "3", "4", "N", "6", "7"});
        return Fleet(s, "120", "600");
    }
    void Parse(const std::string& text) const {
        HandlingMessage handling(id.type, id.subtype, text.size());
        parse(text);
    }
};

TEST_F(GameFilesTest, EachListKeepsAtMostTheCapAndLogsTheRestOnce) {
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "kestrava_list_cap_test.log";
    std::filesystem::remove(log);
    ASSERT_TRUE(OpenLog(log.string()));
    const CapCase cases[] = {
        {msg::kOwnFleets, ApplyOwnFleets, [] { return FleetTables.FloteOwnList.size(); },
         [] { return FleetTables.FloteOwnList.back().Id; }},
        {msg::kAnFleets, ApplyAnFleets, [] { return FleetTables.FloteAnList.size(); },
         [] { return FleetTables.FloteAnList.back().Id; }},
        {msg::kStandingFleets, ApplyStandingFleets, [] { return FleetTables.FloteDrList.size(); },
         [] { return FleetTables.FloteDrList.back().Id; }},
        {msg::kZondes, ApplyZondes, [] { return FleetTables.Zondes.size(); },
         [] { return FleetTables.Zondes.back().FromX; }},
    };
    for (const CapCase& c : cases) {
        std::string text;
        for (int id = 1; id <= kListEntryCap; ++id) text += c.Record(id);
        c.Parse(text + "unclosed");
        EXPECT_EQ(c.size(), size_t(kListEntryCap) + 1) << msg::NameFromServer(c.id);
        c.Parse(text + c.Record(kListEntryCap + 1) + c.Record(kListEntryCap + 2));
        EXPECT_EQ(c.size(), size_t(kListEntryCap) + 1) << msg::NameFromServer(c.id);
        EXPECT_EQ(c.lastId(), kListEntryCap) << msg::NameFromServer(c.id);
    }
    CloseLog();
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const MessageId id = cases[i].id;
        const std::string named = "message (" + std::to_string(id.type) + "," + std::to_string(id.subtype) + ") " +
                                  msg::NameFromServer(id) + ", ";
        EXPECT_NE(lines[i].find(named), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("more than 20000 entries in "), std::string::npos) << lines[i];
    }
    std::filesystem::remove(log);
}

class PlanetListTest : public GameFilesTest {
protected:
    void SetUp() override {
        GameFilesTest::SetUp();
        MapTables.Stars.resize(4);
        MapTables.Stars[1].Number = 10;
        MapTables.Stars[2].Number = 20;
        MapTables.Stars[3].Number = 10;  // two stars with one number
    }
};

TEST_F(PlanetListTest, FillsTheLaterOfTwoStarsWithTheNumber) {
    ApplyPlanetList(
        Record({"10", "3", "9", "2", "-25", "1234", "LongOwnerName", "5000", "7", "12", "300", "x", "y", "4", "260"}));
    EXPECT_FALSE(MapTables.Stars[1].PlanetsKnown);
    ASSERT_TRUE(MapTables.Stars[3].PlanetsKnown);
    EXPECT_TRUE(MapTables.Stars[3].Known);
    const sPlanetSlot& s = MapTables.Stars[3].Slots[2];
    EXPECT_TRUE(s.Present);
    EXPECT_EQ(s.Aux3, 9);
    EXPECT_EQ(s.Atmosphere, 2);
    EXPECT_EQ(s.Temperature, -25);
    EXPECT_EQ(s.Amount, 1234);
    EXPECT_EQ(s.Owner.Str(), "LongOwnerN");
    EXPECT_EQ(s.Rating, 5000);
    EXPECT_EQ(s.Badge, 7);
    EXPECT_EQ(s.Alliance, 12);
    EXPECT_EQ(s.WarRating, 300);
    EXPECT_EQ(s.Aux14, 4);
    EXPECT_EQ(s.Aux15, 4);  // 260 keeps its low-order byte
}

TEST_F(PlanetListTest, SlotThreeOnlyHidesTheOthersAndKeepsTheirFields) {
    for (sPlanetSlot& slot : MapTables.Stars[2].Slots) {
        slot.Present = true;
        slot.Amount = 55;
    }
    ApplyPlanetList(Record({"20", "3", "0", "1"}) + Record({"20", "6", "0", "1"}) + Record({"20", "0"}));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(bool(MapTables.Stars[2].Slots[k].Present), k == 2) << k;
    EXPECT_EQ(MapTables.Stars[2].Slots[0].Amount, 55);
    EXPECT_EQ(MapTables.Stars[2].Slots[2].Amount, 0);  // named by the list, its missing fields read as 0
}

TEST_F(PlanetListTest, AnUnknownStarGoesToEntryZeroAndNoTableDropsIt) {
    ApplyPlanetList(Record({"99", "1", "0", "3"}));
    EXPECT_TRUE(MapTables.Stars[0].PlanetsKnown);
    EXPECT_TRUE(MapTables.Stars[0].Slots[0].Present);

    MapTables.Stars.clear();
    ApplyPlanetList(Record({"99", "1", "0", "3"}));
    EXPECT_TRUE(MapTables.Stars.empty());
}

TEST_F(GameFilesTest, AllianceEntriesOnlyWithSixFieldsAndANumberUpTo500) {
    ApplyAlliance(Record({"7", "TAG", "3", "70000", "Name of it", "12"}));
    EXPECT_EQ(MapTables.Alliances[7].Aux2.Str(), "TAG");
    EXPECT_EQ(MapTables.Alliances[7].Aux3, 3);
    EXPECT_EQ(MapTables.Alliances[7].Aux4, 70000 & 0xFFFF);
    EXPECT_EQ(MapTables.Alliances[7].Name.Str(), "Name of it");
    EXPECT_EQ(MapTables.Alliances[7].Stamp, kNow);

    ApplyAlliance(Record({"501", "T", "1", "1", "Far", "1"}));
    ApplyAlliance(Record({"0", "T", "1", "1", "Zero", "1"}));
    ApplyAlliance(Record({"8", "T", "1", "1", "Five"}));
    for (int n = 1; n <= kAllianceCount; ++n) {
        if (n == 7) continue;
        EXPECT_TRUE(MapTables.Alliances[n].Name.Empty()) << n;
    }
}

TEST_F(GameFilesTest, TheTopEntriesOfTheOneBasedTablesAreTaken) {
    ApplyAlliance(Record({"500", "T", "1", "1", "Last", "1"}));
    ApplyAlliance(Record({"501", "T", "1", "1", "Past", "1"}));
    EXPECT_EQ(MapTables.Alliances[500].Name.Str(), "Last");
    EXPECT_EQ(MapTables.Alliances[500].Stamp, kNow);

    MapTables.Stars.resize(2);
    MapTables.Stars[1].Number = 40;
    ApplyPlanetList(Record({"40", "5", "0", "1", "", "77"}) + Record({"40", "6", "0", "1", "", "88"}));
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(MapTables.Stars[1].Slots[k].Present) << k;
    EXPECT_TRUE(MapTables.Stars[1].Slots[4].Present);  // slot 5, the hypergate
    EXPECT_EQ(MapTables.Stars[1].Slots[4].Amount, 77);
}

TEST_F(GameFilesTest, OwnPlanetsKeepTheirPlanetNumbers) {
    ApplyOwnPlanets("30:1:Home;30:3:Two;");
    ASSERT_EQ(MapTables.OwnPlanets.size(), 3u);
    EXPECT_EQ(MapTables.OwnPlanets[1].StarNumber, 30);
    EXPECT_EQ(MapTables.OwnPlanets[1].Aux2, 1);
    EXPECT_EQ(MapTables.OwnPlanets[1].Name.Str(), "Home");
    EXPECT_EQ(MapTables.OwnPlanets[2].StarNumber, 30);
    EXPECT_EQ(MapTables.OwnPlanets[2].Aux2, 3);
    EXPECT_EQ(MapTables.OwnPlanets[2].Name.Str(), "Two");
}

TEST_F(GameFilesTest, OwnPlanetsLinkOnlyTheStarsThatExist) {
    MapTables.Stars.resize(3);
    MapTables.Stars[1].Number = 30;
    MapTables.Stars[1].X = 111;
    MapTables.Stars[2].Number = 31;
    MapTables.Stars[2].X = 222;
    ApplyOwnPlanets("30:1:Home;999:2:Lost;30:3:Home too;");
    ASSERT_EQ(MapTables.OwnPlanets.size(), 4u);
    EXPECT_EQ(MapTables.OwnPlanets[1].StarIndex, 1);
    EXPECT_EQ(MapTables.OwnPlanets[2].StarNumber, 999);
    EXPECT_EQ(MapTables.OwnPlanets[2].StarIndex, 0);
    EXPECT_EQ(MapTables.OwnPlanets[3].Name.Str(), "Home too");
    EXPECT_TRUE(MapTables.Stars[1].Own);
    EXPECT_FALSE(MapTables.Stars[2].Own);
    EXPECT_EQ(MapCamera.ViewCenterX, 111);
}

}  // namespace world_messages_test
