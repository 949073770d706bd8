// The planet list panel: the resting pointer's star (movement threshold, rest time, the nearest
// star within 16 pixels, the band under the viewport's top) and the panel drawn above it.
#include "support/panel_scene.h"

namespace {

using namespace maptest;

const Rgb kFill = Over(0.03515625f, 0.03515625f, 0.06640625f, 0.9f);
const Rgb kOutline = Over(0.5f, 0.5f, 0.5f, 0.9f);

class PlanetPanel : public PanelScene {
protected:
    void SetUp() override {
        PanelScene::SetUp();
        OnePixelPerUnit();
        Stars.assign(1, sStarRec{});
    }
    // A star drawn at window position (x, y).
    sStarRec& AddStar(int x, int y, uint16_t number = 77, const std::string& name = "Vega") {
        sStarRec star;
        star.Number = number;
        star.Name.Assign(name);
        star.X = uint16_t(MapXAt(x));
        star.Y = uint16_t(MapYAt(y));
        Stars.push_back(star);
        return Stars.back();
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
    EXPECT_EQ(Stars[1].PlanetsAsked, int32_t(kNoon17) + 1);  // 0.6 s rounded into the stored time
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
        Stars.assign(1, sStarRec{});
        for (const auto& [dx, dy] : c.stars) AddStar(500 + dx, 400 + dy);
        RestOn(500, 400);
        EXPECT_EQ(HoverStar, c.hovered) << c.what;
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
    Alliances[3].Name.Assign("Orion");
    Alliances[3].Stamp = int32_t(kNoon17);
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
        Stars.assign(1, sStarRec{});
        sStarRec& star = AddStar(400, 300);
        sPlanetSlot& slot = star.Slots[c.gate ? 4 : 0];
        slot.Present = true;
        slot.Atmosphere = 1;
        slot.Owner.Assign("Bob");
        slot.Alliance = 3;
        Alliances[3].Stamp = int32_t(kNoon17) - c.stampAgo;
        RestOn(400, 300);
        Tooltip(700);
        const std::vector<SentCommand> requests = AllianceRequests();
        ASSERT_EQ(requests.size(), c.requests) << c.gate << " " << c.stampAgo;
        if (c.requests) {
            EXPECT_EQ(requests[0], (SentCommand{3, 3, "3"}));
        }
    }
}

TEST_F(PlanetPanel, ClippedToTheMapAndGoneWithTheStar) {
    AddStar(300, 60);
    RestOn(300, 60);
    ASSERT_EQ(HoverStar, 1);
    const Frame f = Tooltip(700);
    EXPECT_FALSE(AnyLit(f, 0, 0, 1023, 49)) << "the scissor box starts at y 50";
    EXPECT_TRUE(AnyLit(f, 280, 50, 500, 59)) << "the panel's lower part shows";

    Stars.resize(1);  // a smaller table: the hovered index is beyond its end
    const Frame none = Tooltip(800);
    EXPECT_EQ(HoverStar, 0);
    EXPECT_FALSE(AnyLit(none, 0, 0, 1023, 699));
}

}  // namespace
