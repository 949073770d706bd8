// The planet list panel: the resting pointer's star (movement threshold, rest time, the nearest
// star within 16 pixels, the band under the viewport's top, a changed view, what the star panel
// hides) and the panel drawn above it, or below it near the map's top.
#include "game/sStarGrid.h"
#include "support/panel_scene.h"

namespace planet_panel_test {

using namespace maptest;

const Rgb kFill = Over(0.03515625f, 0.03515625f, 0.06640625f, 0.9f);
const Rgb kOutline = Over(0.5f, 0.5f, 0.5f, 0.9f);

class PlanetPanel : public PanelScene {
protected:
    void SetUp() override {
        PanelScene::SetUp();
        OnePixelPerUnit();
        MapTables.Stars.assign(1, sStarRec{});
    }
    // A star drawn at window position (x, y). Announced, as every writer of the table does: a
    // table of the same size in the same place is otherwise the star grid's old one.
    sStarRec& AddStar(int x, int y, uint16_t number = 77, const std::string& name = "Vega") {
        sStarRec star;
        star.Number = number;
        star.Name.Assign(name);
        star.X = uint16_t(MapXAt(x));
        star.Y = uint16_t(MapYAt(y));
        LockGuard guard(MapLock);
        MapTables.Stars.push_back(star);
        StarsChangedLocked();
        return MapTables.Stars.back();
    }
    void Pointer(int x, int y) { MousePos = {uint16_t(x), uint16_t(y)}; }
    // One frame of the panel at this many milliseconds after the start.
    Frame Tooltip(int64_t ms) {
        ClockAt(ms);
        return Draw([] { DrawPlanetTooltip(); });
    }
    // The pointer comes to rest at (x, y) and stays for 0.6 seconds.
    void RestOn(int x, int y) {
        Pointer(x, y);
        Tooltip(0);
        Tooltip(600);
    }
    std::vector<SentCommand> AllianceRequests() const {
        std::vector<SentCommand> out;
        for (const SentCommand& c : sent)
            if (c.type == 3 && c.subtype == 3) out.push_back(c);
        return out;
    }
};

TEST_F(PlanetPanel, RestOfSixTenthsOfASecondHoversAndSmallMovesKeepIt) {
    AddStar(500, 400);
    Pointer(500, 400);
    Tooltip(0);
    EXPECT_EQ(HoverStar, 0);
    const Frame early = Tooltip(500);
    EXPECT_EQ(HoverStar, 0);
    EXPECT_FALSE(AnyLit(early, 0, 0, 1023, 699)) << "no panel after 0.5 s";
    const Frame rested = Tooltip(600);
    EXPECT_EQ(HoverStar, 1);
    EXPECT_TRUE(Near(At(rested, 550, 340), kFill)) << At(rested, 550, 340);

    Pointer(502, 398);  // 2 pixels on each axis from the rest position
    Tooltip(700);
    EXPECT_EQ(HoverStar, 1);
    Pointer(503, 400);  // 3 pixels: the rest starts again
    Tooltip(800);
    EXPECT_EQ(HoverStar, 0);
    Tooltip(1300);
    EXPECT_EQ(HoverStar, 0);
    Tooltip(1400);
    EXPECT_EQ(HoverStar, 1);
}

TEST_F(PlanetPanel, TheRestingPointerAsksForItsStarsPlanetsOnceIn600Seconds) {
    AddStar(500, 400, 4321);
    Pointer(500, 400);
    Tooltip(0);
    Tooltip(500);
    EXPECT_TRUE(sent.empty()) << "nothing before the rest of 0.6 s";
    Tooltip(600);
    EXPECT_EQ(sent, (std::vector<SentCommand>{{2, 7, "4321"}}));
    EXPECT_EQ(MapTables.Stars[1].PlanetsAsked, int32_t(kNoon17) + 1);  // 0.6 s rounded into the stored time
    Tooltip(1000);
    Tooltip(600599);
    EXPECT_EQ(sent.size(), 1u) << "not again within 600 seconds";
    Tooltip(601000);
    EXPECT_EQ(sent, (std::vector<SentCommand>{{2, 7, "4321"}, {2, 7, "4321"}}));
}

TEST_F(PlanetPanel, NearestStarWithinSixteenPixels) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> stars;  // offsets from the pointer, in index order
        int hovered;
    };
    const Case cases[] = {
        {"10.4 then 10: the first stays, 10 is not below its rounded 10", {{10, 3}, {10, 0}}, 1},
        {"10.4 then 9.8: the nearer replaces it", {{10, 3}, {9, 4}}, 2},
        {"exactly 16", {{16, 0}}, 1},
        {"17 is too far", {{17, 0}}, 0},
        {"the nearer of two, whatever the order", {{0, 5}, {0, -12}}, 1},
    };
    for (const Case& c : cases) {
        ResetHoverRest();
        HoverStar = 0;
        MapTables.Stars.assign(1, sStarRec{});
        for (const auto& [dx, dy] : c.stars) AddStar(500 + dx, 400 + dy);
        RestOn(500, 400);
        EXPECT_EQ(HoverStar, c.hovered) << c.what;
    }
}

// At two map units a pixel an odd difference lands on a half pixel and rounds to the even one:
// the distance is taken from the rounded window position, so a star whose position rounds to 16
// pixels from the pointer is within reach, whatever its unrounded place.
TEST_F(PlanetPanel, AtZoom2128AStarRoundingToSixteenPixelsIsHovered) {
    struct Case {
        int32_t units;  // right of the map point under the pointer (the view's centre)
        bool hovered;
    };
    for (const Case c : {Case{33, true}, Case{31, true}, Case{32, true}, Case{-33, true}, Case{34, false},
                         Case{35, false}, Case{-35, false}}) {
        MapCamera.MapZoom = 2128;
        ResetHoverRest();
        HoverStar = 0;
        MapTables.Stars.assign(1, sStarRec{});
        sStarRec& star = AddStar(512, 368);
        {
            LockGuard guard(MapLock);
            star.X = uint16_t(MapCamera.ViewCenterX + c.units);
            star.Y = uint16_t(MapCamera.ViewCenterY);
            StarsChangedLocked();
        }
        RestOn(512, 368);  // the view's centre
        EXPECT_EQ(HoverStar, c.hovered ? 1 : 0) << c.units << " units";
    }
}

TEST_F(PlanetPanel, BandUnderTheViewportTopHoversNothingNew) {
    AddStar(300, 47);
    RestOn(300, 47);  // one row above kViewportTop + 20
    EXPECT_EQ(HoverStar, 0);

    ResetHoverRest();
    RestOn(300, 48);
    EXPECT_EQ(HoverStar, 1);
    Pointer(300, 46);  // 2 pixels into the band: the star hovered before stays
    Tooltip(700);
    EXPECT_EQ(HoverStar, 1);
}

// On the login screen the map still shows behind the form, and a pointer resting there over a star
// lists what the star cache holds; it asks for nothing and stamps nothing, so the same rest once
// logged in asks at once, for the planets and the alliance entry alike.
TEST_F(PlanetPanel, WithoutAConnectionNothingIsAskedOrStamped) {
    for (const eScreenMode offline : {eScreenMode::Login, eScreenMode::Connecting}) {
        ResetHoverRest();
        HoverStar = 0;
        sent.clear();
        MapTables.Stars.assign(1, sStarRec{});
        sStarRec& star = AddStar(500, 400, 4321);
        star.Slots[0].Present = true;
        star.Slots[0].Atmosphere = 1;
        star.Slots[0].Owner.Assign("Ann");
        star.Slots[0].Alliance = 9;
        MapTables.Alliances[9] = sAllianceRec{};
        ScreenMode = offline;
        RestOn(500, 400);
        Tooltip(5000);
        EXPECT_EQ(HoverStar, 1) << "the list shows what is held";
        EXPECT_EQ(Texts().size(), 2u);
        EXPECT_TRUE(sent.empty()) << sent.size() << " requests sent in screen mode " << int(offline);
        EXPECT_EQ(MapTables.Stars[1].PlanetsAsked, 0) << "the star is stamped as asked";
        EXPECT_EQ(MapTables.Alliances[9].Stamp, 0) << "the alliance entry is stamped as asked";

        ScreenMode = eScreenMode::InGame;
        Tooltip(5100);
        EXPECT_EQ(sent, (std::vector<SentCommand>{{2, 7, "4321"}, {3, 3, "9"}}));
    }
}

TEST_F(PlanetPanel, PanelTitleAndSlotLines) {
    sStarRec& star = AddStar(400, 300);
    star.Slots[1].Present = true;  // an asteroid field in slot 2
    star.Slots[1].Amount = 150;
    star.Slots[3].Present = true;  // a planet in slot 4
    star.Slots[3].Atmosphere = 2;
    star.Slots[3].Owner.Assign("Ann");
    star.Slots[4].Present = true;  // the hypergate
    star.Slots[4].Owner.Assign("Bob");
    star.Slots[4].Alliance = 3;
    MapTables.Alliances[3].Name.Assign("Orion");
    MapTables.Alliances[3].Stamp = int32_t(kNoon17);
    const std::string title = "Vega (77) " + std::to_string(star.X) + "-" + std::to_string(star.Y);

    RestOn(400, 300);
    const Frame f = Tooltip(700);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{title, "2 Asteroid Raw: 150", "4 Planet Ann", "5 HyperGate Bob [Orion]"}));
    const int y[] = {205, 231, 257, 270};  // py - 95 + 13 k; empty lines keep their places
    for (size_t i = 0; i < printed.size() && i < 4; ++i) {
        EXPECT_EQ(printed[i].x, 388) << printed[i].text;
        EXPECT_EQ(printed[i].y, y[i]) << printed[i].text;
        EXPECT_TRUE(Near(printed[i].colour, Rgb{177, 177, 177})) << printed[i].text;
    }
    EXPECT_TRUE(Near(At(f, 560, 240), kFill)) << At(f, 560, 240);
    EXPECT_TRUE(Near(At(f, 400, 296), kFill)) << "the tip " << At(f, 400, 296);
    EXPECT_TRUE(Near(At(f, 380, 240), kOutline, 4) || Near(At(f, 379, 240), kOutline, 4)) << At(f, 380, 240);
    EXPECT_FALSE(AnyLit(f, 300, 100, 1023, 187)) << "nothing above the panel";
    EXPECT_FALSE(AnyLit(f, 300, 302, 1023, 699)) << "nothing below the star";
}

TEST_F(PlanetPanel, StarWithOnlyTheHypergate) {
    sStarRec& star = AddStar(400, 300);
    star.Slots[4].Present = true;
    RestOn(400, 300);
    Tooltip(700);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1].text, "5 HyperGate ");
    EXPECT_EQ(printed[1].y - printed[0].y, 65);
}

TEST_F(PlanetPanel, HypergateLineRefreshesItsAllianceSooner) {
    struct Case {
        bool gate;         // the alliance's owner is on the hypergate, else on planet 1
        int32_t stampAgo;  // before the rest begins; the panel draws 0.6 s later
        size_t requests;
    };
    for (const Case c : {Case{true, 3001, 1}, Case{true, 2999, 0}, Case{false, 3001, 0}, Case{false, 180001, 1}}) {
        ResetHoverRest();
        HoverStar = 0;
        sent.clear();
        MapTables.Stars.assign(1, sStarRec{});
        sStarRec& star = AddStar(400, 300);
        sPlanetSlot& slot = star.Slots[c.gate ? 4 : 0];
        slot.Present = true;
        slot.Atmosphere = 1;
        slot.Owner.Assign("Bob");
        slot.Alliance = 3;
        MapTables.Alliances[3].Stamp = int32_t(kNoon17) - c.stampAgo;
        RestOn(400, 300);
        Tooltip(700);
        const std::vector<SentCommand> requests = AllianceRequests();
        ASSERT_EQ(requests.size(), c.requests) << c.gate << " " << c.stampAgo;
        if (c.requests) {
            EXPECT_EQ(requests[0], (SentCommand{3, 3, "3"}));
        }
    }
}

// The scissor box starts at window row 50: a list that would reach above it (its far edge is 110
// pixels from the star) is drawn below the star instead, with the same layout inside.
TEST_F(PlanetPanel, BelowTheStarWhereTheMapsTopLeavesNoRoomAbove) {
    struct Case {
        int y;
        bool below;
    };
    for (const Case c : {Case{160, false}, Case{159, true}, Case{102, true}, Case{60, true}, Case{400, false}}) {
        ResetHoverRest();
        HoverStar = 0;
        MapTables.Stars.assign(1, sStarRec{});
        sStarRec& star = AddStar(300, c.y);
        star.Slots[4].Present = true;  // the hypergate: the last line
        RestOn(300, c.y);
        ASSERT_EQ(HoverStar, 1) << c.y;
        const Frame f = Tooltip(700);
        const int top = c.below ? c.y + 10 : c.y - 110;  // the panel's upper edge
        ASSERT_EQ(printed.size(), 2u) << c.y;
        EXPECT_EQ(printed[0].y, top + 15) << "title, " << c.y;
        EXPECT_EQ(printed[1].y, top + 15 + 65) << "hypergate line, " << c.y;
        EXPECT_TRUE(Near(At(f, 400, top + 50), kFill)) << c.y << " " << At(f, 400, top + 50);
        EXPECT_TRUE(Near(At(f, 300, c.below ? c.y + 6 : c.y - 6), kFill)) << "the tip, " << c.y;
        // Nothing on the other side of the star, nothing cut by the scissor box.
        if (c.below) {
            EXPECT_FALSE(AnyLit(f, 0, 0, 1023, c.y - 2)) << c.y;
        } else {
            EXPECT_FALSE(AnyLit(f, 0, c.y + 2, 1023, 699)) << c.y;
        }
        EXPECT_FALSE(AnyLit(f, 0, 0, 1023, 49)) << c.y;
        EXPECT_TRUE(Near(At(f, 400, top + 1), kOutline, 4) || Near(At(f, 400, top), kOutline, 4)) << c.y;
    }
}

TEST_F(PlanetPanel, GoneWithTheStar) {
    AddStar(300, 300);
    RestOn(300, 300);
    ASSERT_EQ(HoverStar, 1);
    MapTables.Stars.resize(1);  // a smaller table: the hovered index is beyond its end
    const Frame none = Tooltip(800);
    EXPECT_EQ(HoverStar, 0);
    EXPECT_FALSE(AnyLit(none, 0, 0, 1023, 699));
}

// A zoom, a jump or a search moves the map under the still pointer: the hover is then the star
// that lies under it, or none, at once, not the star it rested on before.
TEST_F(PlanetPanel, TheHoverFollowsWhatLiesUnderThePointerAfterTheViewChanges) {
    struct Case {
        const char* what;
        void (*change)();
    };
    const Case cases[] = {
        {"wheel zoom in", [] { MapWheel(false); }},
        {"wheel zoom out", [] { MapWheel(true); }},
        {"a jump", [] { CenterViewAt(MapCamera.ViewCenterX + 150, MapCamera.ViewCenterY); }},
        {"a search",
         [] {
             LockGuard guard(MapLock);
             CenterViewOnStarLocked(3);
         }},
    };
    for (const Case& c : cases) {
        ResetMapCamera();
        OnePixelPerUnit();
        ResetHoverRest();
        HoverStar = 0;
        MapTables.Stars.assign(1, sStarRec{});
        AddStar(700, 400, 1);  // 188 pixels right of the view's middle: a zoom moves it ~38 pixels
        AddStar(300, 300, 2);  // elsewhere, never under the pointer
        AddStar(900, 600, 3);  // the search's star
        RestOn(700, 400);
        ASSERT_EQ(HoverStar, 1) << c.what;
        sent.clear();
        c.change();
        const Frame f = Tooltip(700);
        EXPECT_EQ(HoverStar, 0) << c.what;
        EXPECT_FALSE(AnyLit(f, 0, 0, 1023, 699)) << c.what;
        EXPECT_TRUE(sent.empty()) << c.what;
    }

    // The star the change brings under the pointer is hovered on the next frame.
    ResetMapCamera();
    OnePixelPerUnit();
    ResetHoverRest();
    HoverStar = 0;
    MapTables.Stars.assign(1, sStarRec{});
    AddStar(700, 400, 1);
    AddStar(850, 400, 2);
    RestOn(700, 400);
    ASSERT_EQ(HoverStar, 1);
    CenterViewAt(MapCamera.ViewCenterX + 150, MapCamera.ViewCenterY);
    Tooltip(700);
    EXPECT_EQ(HoverStar, 2);
    EXPECT_EQ(sent.back(), (SentCommand{2, 7, "2"}));
    // With the view still again, a 2-pixel move keeps it as before.
    Pointer(702, 400);
    Tooltip(800);
    EXPECT_EQ(HoverStar, 2);
}

// The star info panel hides the stars behind it (its column, and its pictures where they cover):
// the resting pointer finds none of them and asks for nothing, and a pointer on the panel rests
// on the panel.
TEST_F(PlanetPanel, TheHoverIgnoresWhatTheStarPanelHides) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> stars;  // window positions, in index order
        std::pair<int, int> pointer;
        int hovered;
    };
    constexpr int W = WindowWidth;
    const Case cases[] = {
        {"a star behind the column", {{W - 100, 400}}, {W - 100, 400}, 0},
        {"behind the column's first column", {{W - 200, 400}}, {W - 200, 400}, 0},
        {"beside the column", {{W - 201, 400}}, {W - 201, 400}, 1},
        {"a hidden star nearer than a shown one", {{W - 213, 400}, {W - 195, 400}}, {W - 199, 400}, 0},
        {"a hidden star nearer, the pointer beside the column", {{W - 215, 400}, {W - 195, 400}}, {W - 203, 400}, 1},
        {"under the header picture", {{W - 250, 200}}, {W - 250, 200}, 0},
        {"below the header picture", {{W - 250, 304}}, {W - 250, 304}, 1},
    };
    for (const Case& c : cases) {
        ResetHoverRest();
        HoverStar = 0;
        sent.clear();
        MapTables.Stars.assign(1, sStarRec{});
        for (const auto& [x, y] : c.stars) AddStar(x, y);
        RestOn(c.pointer.first, c.pointer.second);
        const Frame f = Draw([] { DrawStarInfoPanel(); });
        EXPECT_EQ(HoverStar, c.hovered) << c.what;
        EXPECT_EQ(sent.empty(), c.hovered == 0) << c.what;
        EXPECT_EQ(!printed.empty(), c.hovered != 0) << "the list is drawn exactly for a hovered star: " << c.what;
        if (c.hovered == 0) {
            EXPECT_FALSE(AnyLit(f, 0, 0, W - 257, 699)) << c.what;
        }
    }
}

// The selected star's block pictures reach left of the column; a hovered star they come to
// cover (another star was selected) is dropped.
TEST_F(PlanetPanel, AHoveredStarThePanelsPicturesComeToCoverIsDropped) {
    constexpr int W = WindowWidth;
    AddStar(W - 240, 180, 77);
    sStarRec& selected = AddStar(200, 600, 88);
    selected.PlanetsKnown = true;
    selected.Slots[0].Present = true;  // an asteroid field: its picture spans W-260..W-133, 120..247
    RestOn(W - 240, 180);
    ASSERT_EQ(HoverStar, 0) << "the header picture covers it (rows 48..303 in this scene)";

    WindowImages[23] = Solid(128, 128, {0, 0, 100});
    for (size_t i = 3; i < WindowImages[23].Pixels.size(); i += 4) WindowImages[23].Pixels[i] = 0;  // see-through
    ResetHoverRest();
    RestOn(W - 240, 180);
    ASSERT_EQ(HoverStar, 1) << "nothing covers it while no star is selected";
    MapCamera.SelectedStar = 2;
    Tooltip(700);
    EXPECT_EQ(HoverStar, 0);
}

}  // namespace planet_panel_test
