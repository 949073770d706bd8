// The star info panel: the column, header and toolbar icons, the header lines of the selected
// star, the five slot blocks with their pictures and badges, and the owner label's requests.
#include <algorithm>  // Required for: std::find, std::find_if
#include <sstream>    // Required for: std::ostringstream

#include "game/sStarGrid.h"
#include "support/panel_scene.h"

namespace star_panel_test {

using namespace maptest;

constexpr int W = 1024;
const Rgb kFill = Over(0.03515625f, 0.03515625f, 0.06640625f, 0.9f);
const Rgb kAmber = {156, 100, 17};
const Rgb kGrey = {177, 177, 177};
// "Ошибка!!!" in Windows-1251.
const std::string kErrorMarker = "\xCE\xF8\xE8\xE1\xEA\xE0!!!";

sPlanetSlot Planet(uint8_t atmosphere, int8_t temperature, int32_t amount, const std::string& owner = "",
                   uint16_t alliance = 0) {
    sPlanetSlot s;
    s.Present = true;
    s.Atmosphere = atmosphere;
    s.Temperature = temperature;
    s.Amount = amount;
    s.Owner.Assign(owner);
    s.Alliance = alliance;
    return s;
}

// Sol (258) at 33000-32300, selected, its planet list known unless said otherwise.
sStarRec& SelectSol(bool planetsKnown = true) {
    MapTables.Stars.assign(2, sStarRec{});
    sStarRec& sol = MapTables.Stars[1];
    sol.Number = 258;
    sol.Name.Assign("Sol");
    sol.X = 33000;
    sol.Y = 32300;
    sol.PlanetsKnown = planetsKnown;
    MapCamera.SelectedStar = 1;
    return sol;
}

class StarPanel : public PanelScene {
protected:
    Frame Panel() {
        return Draw([] { DrawStarInfoPanel(); });
    }
    void ExpectPrinted(const std::string& text, int x, int y, Rgb colour) {
        const Printed* p = Find(text);
        ASSERT_NE(p, nullptr) << "not printed: " << text;
        EXPECT_EQ(p->x, x) << text;
        EXPECT_EQ(p->y, y) << text;
        EXPECT_TRUE(Near(p->colour, colour)) << text << " " << p->colour;
        EXPECT_TRUE(p->valid) << text;
    }
};

TEST_F(StarPanel, NoSelectionShowsTheColumnHeaderAndIconsOnly) {
    for (const int selected : {0, 5}) {  // 5: beyond the end of a one-star table
        SelectSol();
        MapCamera.SelectedStar = selected;
        const Frame f = Panel();
        EXPECT_EQ(MapCamera.SelectedStar, 0);
        EXPECT_TRUE(printed.empty()) << "printed " << printed.size() << " texts";
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(Near(At(f, 900, 650), kFill)) << At(f, 900, 650);
        EXPECT_TRUE(Black(At(f, W - 201, 650)));
        EXPECT_EQ(At(f, 800, 290), (Rgb{0, 0, 100}));  // the header picture, left of the column
        EXPECT_TRUE(Black(At(f, 800, 306)));
        // Six icons, white at 0.8 over the header.
        for (const int left : {195, 165, 135, 105, 75, 45}) {
            EXPECT_TRUE(Near(At(f, W - left + 16, 68), Rgb{204, 204, 224})) << left << " " << At(f, W - left + 16, 68);
            EXPECT_EQ(At(f, W - left + 16, 50), (Rgb{0, 0, 100})) << left;
        }
    }
}

TEST_F(StarPanel, ReloadIconIsDimmedOnlyOnTheDayOfTheLastMapRequest) {
    struct Case {
        uint8_t mapDay;
        bool dimmed;
    };
    for (const Case c : {Case{17, true}, Case{16, false}, Case{0, false}}) {
        MapTables.MapDay = c.mapDay;
        const Frame f = Panel();
        const Rgb icon1 = At(f, W - 195 + 16, 68);
        EXPECT_TRUE(Near(icon1, c.dimmed ? Rgb{61, 61, 81} : Rgb{204, 204, 224})) << int(c.mapDay) << " " << icon1;
        EXPECT_TRUE(Near(At(f, W - 165 + 16, 68), Rgb{204, 204, 224})) << int(c.mapDay);
    }
}

TEST_F(StarPanel, WithoutAPlanetListOnlyTheTwoHeaderLines) {
    sStarRec& sol = SelectSol(false);
    sol.Slots[0] = Planet(1, 20, 30, "Ann");  // from the star cache: not shown here
    Panel();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"system: Sol (258)", "position: 33000-32300"}));
    ExpectPrinted("system: Sol (258)", W - 195, 100, kAmber);
    ExpectPrinted("position: 33000-32300", W - 195, 113, kAmber);
    EXPECT_NEAR(printed[0].alpha, 0.9f, 0.01f);
}

TEST_F(StarPanel, SlotBlocksInTheirBands) {
    sStarRec& sol = SelectSol();
    sol.Slots[0] = Planet(1, 20, 255, "Ann");
    sol.Slots[0].Rating = 1200;
    sol.Slots[0].WarRating = 30;
    sol.Slots[1] = Planet(2, 0, 40, "Ghost");
    sol.Slots[1].Present = false;
    sol.Slots[2] = Planet(0, 0, 150);  // an asteroid field, with a badge
    sol.Slots[2].Badge = 12;
    sol.Slots[3] = Planet(3, -30, 0);  // a planet nobody owns
    sol.Slots[4] = Planet(2, 0, 900);  // the hypergate, whatever its atmosphere
    sol.Slots[4].Rating = 5;

    const Frame f = Panel();
    // The blocks first: the header lines are drawn last, over the planet list panel.
    const std::vector<std::string> expected = {"Sol 1",
                                               "Atmosphere: Oxygen",
                                               "Temp: -5-45\xB0"
                                               "C",
                                               "Platforms: 255",
                                               "Ann",
                                               "Rat: 1200 (war: 30)",
                                               "Sol 3",
                                               "raw mat.: 150",
                                               "12",
                                               "Sol 4",
                                               "Atmosphere: Metan",
                                               "Temp: -55--5\xB0"
                                               "C",
                                               "Platforms: 0",
                                               "Sol 5",
                                               "Fuel: 900",
                                               "",
                                               "Rat: 5 (war: 0)",
                                               "system: Sol (258)",
                                               "position: 33000-32300"};
    EXPECT_EQ(Texts(), expected);
    ExpectPrinted("Sol 1", W - 155, 150, kGrey);
    ExpectPrinted("Temp: -5-45\xB0"
                  "C",
                  W - 150, 176, kGrey);
    ExpectPrinted("Ann", W - 150, 202, kAmber);
    ExpectPrinted("Rat: 1200 (war: 30)", W - 150, 215, kAmber);
    ExpectPrinted("raw mat.: 150", W - 150, 363, kGrey);
    ExpectPrinted("12", W - 145, 337, {255, 0, 0});
    ExpectPrinted("Platforms: 0", W - 150, 489, kGrey);
    ExpectPrinted("Sol 5", W - 150, 550, kGrey);
    ExpectPrinted("Rat: 5 (war: 0)", W - 150, 589, kAmber);
    EXPECT_EQ(printed[15].y, 576);  // the hypergate's empty owner label keeps its line
    EXPECT_TRUE(sent.empty());

    EXPECT_EQ(At(f, W - 258, 122), (Rgb{0, 255, 0})) << "slot 1: a green planet, full size";
    EXPECT_EQ(At(f, W - 133, 247), (Rgb{0, 255, 0}));
    EXPECT_FALSE(AnyLit(f, W - 260, 305, W - 201, 319)) << "slot 2's band stays empty";
    EXPECT_EQ(At(f, W - 258, 322), (Rgb{200, 100, 50})) << "slot 3: the asteroid picture";
    EXPECT_EQ(At(f, W - 164, 336), (Rgb{0, 255, 0})) << "slot 3: the badge";
    EXPECT_TRUE(Near(At(f, W - 196, 484), kFill)) << "slot 4: a picture of no size";
    EXPECT_EQ(At(f, W - 258, 522), (Rgb{50, 100, 200})) << "slot 5: the hypergate picture";
}

// The planet list of a star beside the column lies whole over the column: its fill, block
// pictures, texts and header lines; only the toolbar icons are drawn over it. Its pixels there are
// the pixels of the same list over the map.
TEST_F(StarPanel, PlanetListLiesWholeOverTheColumnUnderTheToolbar) {
    OnePixelPerUnit();
    sStarRec& sol = SelectSol();
    sol.Slots[0] = Planet(1, 20, 255, "Ann");  // green, over W-260..W-133, 120..247
    sol.Slots[1] = Planet(2, 20, 255, "Bo");
    const int32_t homeX = MapCamera.ViewCenterX, homeY = MapCamera.ViewCenterY;
    // The list of Vega, resting on it at window (x, y): the frame and the list's rectangle with
    // its outline, from 21 left of the star to 200 right, 111 above it to 10 above it. (starX, starY)
    // is where the star lies under the first camera.
    auto listAt = [&](int x, int y, int starX, int starY) {
        ResetHoverRest();
        HoverStar = 0;
        MapCamera.ViewCenterX = homeX + (starX - x);
        MapCamera.ViewCenterY = homeY + (starY - y);
        MousePos = {uint16_t(x), uint16_t(y)};
        ClockAt(0);
        Panel();
        ClockAt(700);
        return Panel();
    };
    MapTables.Stars.resize(2);
    sStarRec vega;
    vega.Number = 77;
    vega.Name.Assign("Vega");
    vega.X = uint16_t(MapXAt(W - 300));
    vega.Y = uint16_t(MapYAt(200));
    vega.Slots[0] = Planet(1, 20, 255, "Zendoro", 0);
    vega.Slots[3] = Planet(0, 0, 150);
    {
        LockGuard guard(MapLock);
        MapTables.Stars.push_back(vega);
        StarsChangedLocked();  // the star grid follows the table
    }

    // Rows 90..190 across W-320..W-100: over both header lines and slot 1's texts and picture.
    const Frame beside = listAt(W - 300, 200, W - 300, 200);
    ASSERT_EQ(HoverStar, 2);
    const std::vector<std::string> texts = Texts();
    const auto list =
        std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Vega", 0) == 0; });
    const auto header = std::find(texts.begin(), texts.end(), "position: 33000-32300");
    const auto block = std::find(texts.begin(), texts.end(), "Atmosphere: Oxygen");
    ASSERT_NE(list, texts.end());
    ASSERT_NE(header, texts.end());
    ASSERT_NE(block, texts.end());
    EXPECT_GT(list - texts.begin(), header - texts.begin()) << "the header lines are drawn before the list";
    EXPECT_GT(list - texts.begin(), block - texts.begin()) << "the blocks' texts are drawn before the list";

    // The same star, the same list, over the empty map in the middle of the window.
    const Frame overMap = listAt(400, 400, W - 300, 200);
    ASSERT_EQ(HoverStar, 2);
    int differing = 0;
    std::ostringstream first;
    for (int dy = -111; dy <= -10; ++dy)
        for (int dx = -21; dx <= 200; ++dx) {
            const Rgb a = At(beside, W - 300 + dx, 200 + dy), b = At(overMap, 400 + dx, 400 + dy);
            if (a == b) continue;
            if (differing++ == 0) first << "first at (" << dx << "," << dy << "): " << a << " over the column, " << b;
        }
    EXPECT_EQ(differing, 0) << "pixels of the list that differ over the column and over the map; " << first.str();

    // Rows 60..160: icon 1 (white at 0.8) stays over the list.
    const Frame underToolbar = listAt(W - 300, 170, W - 300, 200);
    ASSERT_EQ(HoverStar, 2);
    EXPECT_GT(At(underToolbar, W - 180, 70).g, 190) << At(underToolbar, W - 180, 70);
    EXPECT_TRUE(Near(At(underToolbar, W - 180, 95), kFill)) << "the list's fill, not the header line, at row 95";
}

TEST_F(StarPanel, PlanetPictureShrinksWithItsPlatforms) {
    struct Case {
        int32_t amount;
        int inset;
    };
    // Inset = (128 - Round(amount * 128 / 255)) div 2.
    for (const Case c : {Case{255, 0}, Case{128, 32}, Case{100, 39}, Case{1, 63}}) {
        sStarRec& sol = SelectSol();
        sol.Slots[0] = Planet(4, 0, c.amount);  // red
        const Frame f = Panel();
        // Along the middle row (left of the texts) and the middle column of the square.
        int left = -1, top = -1, bottom = -1;
        for (int x = W - 262; x < W - 155; ++x)
            if (left < 0 && At(f, x, 184) == Rgb{255, 0, 0}) left = x;
        for (int y = 110; y < 260; ++y) {
            if (At(f, W - 196, y) != Rgb{255, 0, 0}) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        EXPECT_EQ(left, W - 260 + c.inset) << c.amount;
        EXPECT_EQ(top, 120 + c.inset) << c.amount;
        EXPECT_EQ(bottom, 248 - c.inset - 1) << c.amount;
    }
}

TEST_F(StarPanel, OwnerLabelWithItsAlliance) {
    struct Case {
        uint16_t alliance;
        std::string name;  // the entry's name; empty: never filled
        int32_t stampAgo;  // seconds since the entry was stamped; -1: never
        std::string label;
        std::vector<SentCommand> sent;
    };
    const std::string cyrillic = "\xD1\xEE\xFE\xE7";  // "Союз"
    const Case cases[] = {
        {0, "", -1, "Ann", {}},
        {501, "", -1, "Ann [" + kErrorMarker + " 501]", {}},
        {7, "", -1, "Ann []", {{3, 3, "7"}}},
        {7, cyrillic, 10, "Ann [" + cyrillic + "]", {}},
        {7, "Orion", 180001, "Ann [Orion]", {{3, 3, "7"}}},
        {7, "Orion", 180000, "Ann [Orion]", {}},
        {500, "Last", 180001, "Ann [Last]", {{3, 3, "500"}}},  // the last entry is an entry
        {500, "", -1, "Ann []", {{3, 3, "500"}}},
    };
    for (const Case& c : cases) {
        for (sAllianceRec& a : MapTables.Alliances) a = sAllianceRec{};
        if (c.alliance <= kAllianceCount) {
            MapTables.Alliances[c.alliance].Name.Assign(c.name);
            MapTables.Alliances[c.alliance].Stamp = c.stampAgo < 0 ? 0 : int32_t(kNoon17) - c.stampAgo;
        }
        sent.clear();
        SelectSol().Slots[0] = Planet(1, 0, 10, "Ann", c.alliance);
        Panel();
        EXPECT_EQ(printed.at(4).text, c.label) << c.alliance;
        EXPECT_EQ(printed.at(4).y, 202);
        EXPECT_EQ(sent, c.sent) << c.alliance << " " << c.stampAgo;
        // Stamped when asked: the next frames ask nothing more.
        Panel();
        Panel();
        EXPECT_EQ(sent, c.sent) << c.alliance << " " << c.stampAgo;
        if (!c.sent.empty()) {
            EXPECT_EQ(MapTables.Alliances[c.alliance].Stamp, int32_t(kNoon17));
        }
    }
}

// Early in a month the time stamp is below the 180,000-second interval, so only the never-asked
// mark (Stamp 0) makes the entry due; once asked it waits out its interval like any other.
TEST_F(StarPanel, NeverFilledAllianceEntryIsAskedForEarlyInTheMonth) {
    struct Case {
        LocalClockReading at;
        int32_t stamp;
    };
    for (const Case c : {Case{{1, 12, 0, 0, 0}, 129600}, Case{{2, 1, 0, 0, 0}, 176400}}) {
        for (sAllianceRec& a : MapTables.Alliances) a = sAllianceRec{};
        clock = c.at;
        sent.clear();
        SelectSol().Slots[0] = Planet(1, 0, 10, "Ann", 7);
        Panel();
        EXPECT_EQ(printed.at(4).text, "Ann []");
        EXPECT_EQ(sent, (std::vector<SentCommand>{{3, 3, "7"}})) << c.stamp;
        EXPECT_EQ(MapTables.Alliances[7].Stamp, c.stamp);
        Panel();
        Panel();
        EXPECT_EQ(sent.size(), 1u) << "asked again on the next frames at " << c.stamp;
    }
}

TEST_F(StarPanel, AtmosphereNames) {
    const char* const names[] = {"Vacuum", "Oxygen", "Hydrogen", "Metan", "Vacuum", "", ""};
    for (int code = 0; code <= 5; ++code) EXPECT_EQ(AtmosphereName(uint8_t(code)), names[code]) << code;
    EXPECT_EQ(AtmosphereName(255), "");
}

// The bytes above are what the glyph lists draw: the degree sign and the Cyrillic letters are
// their own glyphs, not the question mark of a failed conversion.
TEST_F(StarPanel, DegreeSignAndCyrillicHaveGlyphsOfTheirOwn) {
    auto glyph = [this](const std::string& text) {
        return Draw([&] {
            glColor4f(1, 1, 1, 1);
            glRasterPos2i(100, 100);
            GLPrint(text);
        });
    };
    const Frame question = glyph("?");
    for (const std::string& text : {std::string("\xB0"), std::string("\xCE"), std::string("\xF8")}) {
        const Frame f = glyph(text);
        EXPECT_TRUE(AnyLit(f, 95, 85, 115, 105)) << int(uint8_t(text[0]));
        EXPECT_NE(f, question) << int(uint8_t(text[0]));
    }
}

}  // namespace star_panel_test
