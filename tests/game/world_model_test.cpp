// The file records byte for byte, fixed strings, LinkOwnPlanets and the shared texts.
#include <gtest/gtest.h>

#include <cstring>  // Required for: std::memcpy
#include <thread>   // Required for: std::thread

#include "game/sWorldModel.h"
#include "map/sMapUnit.h"

namespace world_model_test {

// Copies the object as it lies in memory, padding included, so a change in layout shows up as a
// difference. T has to be trivially copyable.
template <class T>
std::vector<uint8_t> BytesOf(const T& record) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}

// Little-endian writers for the hand-made expected buffers.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    // The low byte goes first whatever the machine, so 0xFEDC becomes DC FE. The records are
    // compared as they lie in memory and therefore match only on a little-endian machine.
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The text has to fit its field, as nothing is cut here. The bytes after it keep the zeros of the
// buffer.
void PutShort(std::vector<uint8_t>& b, size_t at, const std::string& s) {
    b[at] = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) b[at + 1 + i] = static_cast<uint8_t>(s[i]);
}

// The numbers mostly have differing bytes, and several have the top bit set, so swapped bytes or a
// wrong sign extension would be seen.
TEST(WorldModelLayout, StarRecordBytes) {
    sStarRec star;
    star.Known = true;
    star.Flagged = false;
    star.Kind = 2;
    star.Tag = 0x9A;
    star.Number = 0xFEDC;
    star.Name.Assign("Vega");
    star.X = 0x1234;
    star.Y = 0xABCD;
    star.PlanetsKnown = true;
    star.Own = true;
    star.PlanetsAsked = 2764799;
    sPlanetSlot& slot = star.Slots[0];
    slot.Present = true;
    slot.Aux3 = 7;
    slot.Atmosphere = 3;
    slot.Temperature = -40;
    slot.Amount = -2;
    slot.Owner.Assign("Zed");
    slot.Rating = 100000;
    slot.Badge = 0x0102;
    slot.Alliance = 500;
    slot.WarRating = 0xFFFF;
    slot.Aux14 = 14;
    slot.Aux15 = 15;
    star.Slots[4].Amount = 77;  // the hypergate's fuel, slot 5

    std::vector<uint8_t> expected(220, 0);
    // A true flag takes four bytes of FF. Bytes 4 to 7 stay zero for Flagged, which is false.
    Put32(expected, 0, 0xFFFFFFFF);
    expected[8] = 2;
    expected[9] = 0x9A;
    Put16(expected, 10, 0xFEDC);
    PutShort(expected, 12, "Vega");
    Put16(expected, 24, 0x1234);
    Put16(expected, 26, 0xABCD);
    Put32(expected, 28, 0xFFFFFFFF);
    Put32(expected, 32, 0xFFFFFFFF);
    Put32(expected, 36, 2764799);
    // Slot 1 therefore starts at 40 and slot 5 at 184, and slot 5 ends at 220, the size of the
    // record.
    const size_t s1 = 4 + 36 * 1;  // slot k starts at 4 + 36k
    Put32(expected, s1 + 0, 0xFFFFFFFF);
    expected[s1 + 4] = 7;
    expected[s1 + 5] = 3;
    expected[s1 + 6] = static_cast<uint8_t>(-40);
    // -2 in two's complement is 0xFFFFFFFE.
    Put32(expected, s1 + 8, 0xFFFFFFFE);
    PutShort(expected, s1 + 12, "Zed");
    Put32(expected, s1 + 24, 100000);
    Put16(expected, s1 + 28, 0x0102);
    Put16(expected, s1 + 30, 500);
    Put16(expected, s1 + 32, 0xFFFF);
    expected[s1 + 34] = 14;
    expected[s1 + 35] = 15;
    // The amount lies 8 bytes into a slot, so the fuel of slot 5 is at 184 + 8 = 192.
    Put32(expected, 4 + 36 * 5 + 8, 77);
    EXPECT_EQ(BytesOf(star), expected);
}

TEST(WorldModelLayout, AllianceRecordBytes) {
    sAllianceRec rec;
    rec.Aux2.Assign("0123456789");
    rec.Aux3 = 0xEE;
    rec.Aux4 = 0x3344;
    rec.Name.Assign("Iron Wolves of the North");  // cut to ten characters
    rec.Stamp = -1;

    std::vector<uint8_t> expected(32, 0);
    PutShort(expected, 0, "0123456789");
    expected[11] = 0xEE;
    Put16(expected, 12, 0x3344);
    PutShort(expected, 14, "Iron Wolve");
    Put32(expected, 28, 0xFFFFFFFF);
    EXPECT_EQ(BytesOf(rec), expected);
    EXPECT_EQ(sizeof(MapTables.Alliances) - sizeof(MapTables.Alliances[0]),
              16000u);  // the 500 entries of alliances.bin
}

TEST(WorldModelLayout, ClientSettingsRecordBytes) {
    ClientSettingsRec rec;
    rec.MapDay = 31;
    rec.LoginText.Assign("1B5B104B3D04762208");
    // Ten characters too many: the field keeps 30, which fill bytes 33 to 62. Byte 63 is padding
    // and has to be zero in a new record.
    rec.PasswordText.Assign(std::string(40, 'F'));
    rec.SavePassword = -1;

    std::vector<uint8_t> expected(68, 0);
    expected[0] = 31;
    PutShort(expected, 1, "1B5B104B3D04762208");
    PutShort(expected, 32, std::string(30, 'F'));
    Put32(expected, 64, 0xFFFFFFFF);
    EXPECT_EQ(BytesOf(rec), expected);
}

TEST(ShortString, LengthByteAboveTheFieldReadsOnlyTheField) {
    // As read from a foreign file: the length byte says 200, and the next field follows at once.
    uint8_t raw[sizeof(sAllianceRec)] = {};
    raw[0] = 200;
    std::memcpy(raw + 1, "ABCDEFGHIJ", 10);
    raw[11] = 'Z';
    sAllianceRec rec;
    // The bytes are copied in directly because Assign would set a valid length, and the excessive
    // length byte could not be tested.
    std::memcpy(&rec, raw, sizeof raw);
    // Reading has to stop at the ten bytes of the field. The "Z" behind them belongs to Aux3 and
    // must not appear in the text.
    EXPECT_EQ(rec.Aux2.Str(), "ABCDEFGHIJ");
    EXPECT_EQ(rec.Aux2.Size(), 10u);
    EXPECT_FALSE(rec.Aux2.Empty());
}

TEST(ShortString, AssignCutsAndKeepsBytes) {
    // The length is passed explicitly because the text contains a zero byte, at which a plain C
    // string would end.
    ShortString<10> s(std::string_view("\xC0\x00\xFF", 3));
    EXPECT_EQ(s.Str(), std::string("\xC0\x00\xFF", 3));
    s.Assign("abcdefghijKL");
    EXPECT_EQ(s.length, 10);
    EXPECT_EQ(s.Str(), "abcdefghij");
    s.Assign("xy");  // the old tail is cleared, so a saved record does not carry stale bytes
    EXPECT_EQ(BytesOf(s), (std::vector<uint8_t>{2, 'x', 'y', 0, 0, 0, 0, 0, 0, 0, 0}));
    s.Assign("");
    EXPECT_TRUE(s.Empty());
}

TEST(LongBool, AnyNonZeroReadsTrue) {
    LongBool b;
    EXPECT_FALSE(b);
    b.raw = 5;
    EXPECT_TRUE(b);
    // True is stored as -1, which gives the four FF bytes in the records, although reading accepts
    // any non-zero value, such as the 5 above.
    EXPECT_EQ(LongBool(true).raw, -1);
}

sStarRec StarAt(uint16_t number, uint16_t x, uint16_t y) {
    sStarRec s;
    s.Number = number;
    s.X = x;
    s.Y = y;
    return s;
}

// The index can be preset to show whether linking replaces an old link or leaves it.
sOwnPlanet PlanetOn(uint16_t starNumber, int32_t starIndex = 0) {
    sOwnPlanet p;
    p.StarNumber = starNumber;
    p.StarIndex = starIndex;
    return p;
}

class LinkOwn : public ::testing::Test {
protected:
    void SetUp() override { ResetMapCamera(); }
    void TearDown() override {
        ResetMapCamera();
        MapTables.Stars.clear();
        MapTables.OwnPlanets.clear();
    }
};

TEST_F(LinkOwn, TwoPlanetsOnOneStarAndOneOnAMissingStar) {
    MapTables.Stars = {sStarRec(), StarAt(10, 100, 200), StarAt(20, 300, 400), StarAt(30, 500, 600)};
    MapTables.Stars[3].Own = true;  // no longer named by the list
    MapTables.OwnPlanets = {sOwnPlanet(), PlanetOn(20), PlanetOn(999, 7), PlanetOn(20)};
    LinkOwnPlanets();
    EXPECT_FALSE(MapTables.Stars[1].Own);
    EXPECT_TRUE(MapTables.Stars[2].Own);
    EXPECT_FALSE(MapTables.Stars[3].Own);
    EXPECT_EQ(MapTables.OwnPlanets[1].StarIndex, 2);
    EXPECT_EQ(MapTables.OwnPlanets[3].StarIndex, 2);
    EXPECT_EQ(MapTables.OwnPlanets[2].StarIndex, 7);  // its star is not in the map: the link is kept as it was
    EXPECT_EQ(MapCamera.ViewCenterX, 300);
    EXPECT_EQ(MapCamera.ViewCenterY, 400);
}

TEST_F(LinkOwn, ViewEndsOnTheHighestMatchingIndex) {
    // Star number 10 appears twice in the map; the later index wins both the link and the view.
    MapTables.Stars = {sStarRec(), StarAt(10, 1, 2), StarAt(40, 9, 9), StarAt(10, 3, 4), StarAt(50, 8, 8)};
    MapTables.OwnPlanets = {sOwnPlanet(), PlanetOn(40), PlanetOn(10)};
    LinkOwnPlanets();
    EXPECT_TRUE(MapTables.Stars[1].Own);
    EXPECT_TRUE(MapTables.Stars[2].Own);
    EXPECT_TRUE(MapTables.Stars[3].Own);
    EXPECT_FALSE(MapTables.Stars[4].Own);
    EXPECT_EQ(MapTables.OwnPlanets[1].StarIndex, 2);
    EXPECT_EQ(MapTables.OwnPlanets[2].StarIndex, 3);
    EXPECT_EQ(MapCamera.ViewCenterX, 3);
    EXPECT_EQ(MapCamera.ViewCenterY, 4);
}

// Every star and every own planet on one number: each star is own, each planet links to the
// highest of them and the view ends there, in a step per star and per planet.
TEST_F(LinkOwn, ManyStarsAndPlanetsOnOneNumberLinkToTheHighest) {
    MapTables.Stars.assign(1, sStarRec());
    for (int i = 1; i <= 3000; ++i) MapTables.Stars.push_back(StarAt(258, static_cast<uint16_t>(i), 7));
    MapTables.Stars.push_back(StarAt(259, 1, 1));
    MapTables.OwnPlanets.assign(1, sOwnPlanet());
    for (int j = 1; j <= 3000; ++j) MapTables.OwnPlanets.push_back(PlanetOn(258));
    LinkOwnPlanets();
    for (int i = 1; i <= 3000; ++i) ASSERT_TRUE(MapTables.Stars[i].Own) << i;
    EXPECT_FALSE(MapTables.Stars[3001].Own);
    for (int j = 1; j <= 3000; ++j) ASSERT_EQ(MapTables.OwnPlanets[j].StarIndex, 3000) << j;
    EXPECT_EQ(MapCamera.ViewCenterX, 3000);
    EXPECT_EQ(MapCamera.ViewCenterY, 7);
}

TEST_F(LinkOwn, EmptyTablesChangeNothing) {
    MapCamera.ViewCenterX = 1111;
    MapCamera.ViewCenterY = 2222;
    MapTables.OwnPlanets = {sOwnPlanet(), PlanetOn(10, 3)};
    LinkOwnPlanets();
    EXPECT_EQ(MapTables.OwnPlanets[1].StarIndex, 3);
    MapTables.Stars = {sStarRec(), StarAt(10, 5, 5)};
    MapTables.Stars[1].Own = true;
    MapTables.OwnPlanets = {sOwnPlanet()};  // a list message without records
    {
        LockGuard guard(MapLock);
        LinkOwnPlanetsLocked();
    }
    EXPECT_FALSE(MapTables.Stars[1].Own);
    EXPECT_FALSE(MapTables.Stars[0].Own);
    EXPECT_EQ(MapCamera.ViewCenterX, 1111);
    EXPECT_EQ(MapCamera.ViewCenterY, 2222);
}

TEST(WorldModel, MapProcessingFlag) {
    SetMapProcessing(-1);
    EXPECT_EQ(ReadMapProcessing(), -1);
    SetMapProcessing(0);
    EXPECT_EQ(ReadMapProcessing(), 0);
}

TEST(SharedText, ReadersSeeWholeTexts) {
    // The texts differ in both letter and length, so a mixture of the two or a wrong length
    // matches neither.
    const std::string a(4000, 'a'), b(3000, 'b');
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) StatusText.Set(i % 2 ? a : b);
    });
    bool allWhole = true;
    for (int i = 0; i < 2000; ++i) {
        const std::string seen = StatusText.Get();
        // The result is collected and not asserted inside the loop: a failing ASSERT would return
        // while the writer is still joinable, and destroying such a thread ends the program. An
        // empty text is accepted because the reader may run before the first Set.
        allWhole = allWhole && (seen.empty() || seen == a || seen == b);
    }
    writer.join();
    EXPECT_TRUE(allWhole);
    SearchStatus.Set("searching");
    EXPECT_EQ(SearchStatus.Get(), "searching");
    EXPECT_EQ(ProbeStatus.Get(), "");
    // These texts are shared by the whole program, so they are emptied again for whatever runs
    // next.
    StatusText.Set("");
    SearchStatus.Set("");
}

}  // namespace world_model_test
