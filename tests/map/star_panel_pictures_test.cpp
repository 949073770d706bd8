// The star info panel with the real picture set from res/: no picture reaches into a text line,
// the header's rule passes clear of the header lines, the planet list panel of a star near the
// right edge lies over the column, and what hides a star is what the panel draws.
#include <cstdlib>     // Required for: std::abs
#include <filesystem>  // Required for: std::filesystem::current_path, exists
#include <sstream>     // Required for: std::ostringstream

#include "support/panel_scene.h"
#include "platform/glyphs/glyphs.h"

namespace star_panel_pictures_test {

using namespace maptest;

constexpr int W = 1024;

// Where a printed text's glyphs can lie: from its raster position across its advances, from the
// face's ascender above the baseline to its descender below.
struct Box {
    std::string text;
    int left, top, right, bottom;  // inclusive
};
Box TextBox(const Printed& p) {
    return {p.text, p.x, p.y - glyphs::Ascent(), p.x + glyphs::TextWidth(p.text) - 1, p.y + glyphs::Descent() - 1};
}

sPlanetSlot Slot(uint8_t atmosphere, int32_t amount, const std::string& owner, uint16_t alliance) {
    sPlanetSlot s;
    s.Present = true;
    s.Atmosphere = atmosphere;
    s.Amount = amount;
    s.Owner.Assign(owner);
    s.Alliance = alliance;
    s.Rating = 14790;
    s.WarRating = 1210;
    return s;
}

// A new picture of the same size with every pixel transparent (a drawn picture keeps its texture).
void SeeThrough(sPicture& p) {
    sPicture clear{p.Width, p.Height, p.Pixels};
    for (size_t i = 3; i < clear.Pixels.size(); i += 4) clear.Pixels[i] = 0;
    p = clear;
}

class StarPanelPictures : public PanelScene {
protected:
    void SetUp() override {
        PanelScene::SetUp();
        // LoadTextures reads res/ from the current folder and ends the process when a file is
        // missing, so the folder is checked first.
        home_ = std::filesystem::current_path();
        const std::filesystem::path build = KESTRAVA_BINARY_DIR;
        ASSERT_TRUE(std::filesystem::exists(build / "res/window/11.bmp")) << "no picture set in " << build;
        std::filesystem::current_path(build);
        LoadTextures();
        std::filesystem::current_path(home_);
        ASSERT_EQ(WindowImages[10].Width, 128);

        // The widest name the server hands out, a full-size planet with a badge, a planet of
        // half size, an asteroid field and the gate.
        MapTables.Stars.assign(2, sStarRec{});
        sStarRec& star = MapTables.Stars[1];
        star.Number = 1655;
        star.Name.Assign("Uldriiavy");
        star.X = 24862;
        star.Y = 13235;
        star.PlanetsKnown = true;
        star.Slots[0] = Slot(2, 255, "demo", 3);
        star.Slots[0].Badge = 7;
        star.Slots[1] = Slot(1, 128, "Liia", 3);
        star.Slots[2] = Slot(0, 150, "", 0);
        star.Slots[3] = Slot(0, 60688, "", 0);
        star.Slots[4] = Slot(2, 2500, "Liia", 3);
        MapTables.Alliances[3].Name.Assign("Phoka");
        MapCamera.SelectedStar = 1;
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        PanelScene::TearDown();
    }

    Frame Panel() {
        return Draw([] { DrawStarInfoPanel(); });
    }
    std::vector<Box> Boxes() const {
        std::vector<Box> boxes;
        for (const Printed& p : printed)
            if (!p.text.empty()) boxes.push_back(TextBox(p));
        return boxes;
    }

    std::filesystem::path home_;
};

TEST_F(StarPanelPictures, NoPictureReachesIntoAnyTextLine) {
    const Frame withPictures = Panel();
    const std::vector<Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 23u) << "the two header lines, every line of the five blocks and the badge's count";
    // The same panel with the block pictures and the badge see-through: what differs is theirs.
    for (const int n : {8, 10, 11, 28}) SeeThrough(WindowImages[n]);
    const Frame without = Panel();

    int pictureOnly = 0;
    for (int y = 48; y < WindowHeight; ++y)
        for (int x = W - 260; x < W; ++x) pictureOnly += At(withPictures, x, y) != At(without, x, y);
    ASSERT_GT(pictureOnly, 20000) << "the pictures were not drawn";

    for (const Box& b : boxes) {
        std::ostringstream covered;
        int count = 0;
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x)
                if (At(withPictures, x, y) != At(without, x, y) && count++ < 5) covered << " (" << x << "," << y << ")";
        EXPECT_EQ(count, 0) << "\"" << b.text << "\" at " << b.left << "," << b.top
                            << " has picture pixels:" << covered.str();
    }
}

TEST_F(StarPanelPictures, HeaderRulePassesClearOfTheHeaderLines) {
    Panel();
    const std::vector<Box> boxes = Boxes();
    ASSERT_GE(boxes.size(), 2u);
    // The header picture alone: no star selected, so nothing is printed over it, and no icons.
    MapCamera.SelectedStar = 0;
    for (const int n : {12, 13, 17, 22, 26, 27}) SeeThrough(WindowImages[n]);
    const Frame header = Panel();
    int brightest = 0, ruleRow = 0;
    for (int y = 48; y < 100; ++y) {
        const int g = At(header, W - 60, y).g;
        if (g > brightest) brightest = g, ruleRow = y;
    }
    // The rule is the brightest row of the column's middle between the toolbar and the text.
    EXPECT_GT(brightest, 50) << "no rule under the toolbar";
    EXPECT_GE(ruleRow, 84) << "the rule lies under the toolbar icons";
    for (int i = 0; i < 2; ++i) {
        const Box& b = boxes[i];
        int lit = 0;
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x) lit = std::max(lit, At(header, x, y).g);
        // The glow behind the lines stays dim; the rule is several times brighter.
        EXPECT_LT(lit, 30) << "\"" << b.text << "\": the header picture is bright under the text";
        EXPECT_LT(ruleRow, b.top) << b.text;
    }
}

TEST_F(StarPanelPictures, PlanetListOfAStarNearTheRightEdgeLiesOverTheColumn) {
    OnePixelPerUnit();
    // Just left of everything the panel draws (its pictures reach W - 258 at most), so the star
    // shows and can be hovered.
    sStarRec near = MapTables.Stars[1];
    near.X = uint16_t(MapXAt(W - 270));
    near.Y = uint16_t(MapYAt(400));
    MapTables.Stars.push_back(near);
    MapCamera.SelectedStar = 1;
    MousePos = {uint16_t(W - 270), 400};
    // The rest: a first frame notes the place, one 0.6 s later hovers the star.
    Panel();
    ClockAt(700);
    const Frame f = Panel();
    ASSERT_EQ(HoverStar, 2);
    // The list's outline along its top edge (y 290) crosses the column: grey at 0.9 where the
    // column would otherwise be its dark fill or the header's glow.
    for (const int x : {W - 190, W - 150, W - 110, W - 80}) {
        int grey = 0;
        for (int y = 288; y <= 292; ++y) grey = std::max(grey, At(f, x, y).g);
        EXPECT_GT(grey, 100) << "no outline over the column at x " << x;
    }
}

// What hides a star from the click and the resting pointer is what the panel draws: a pixel is
// hidden exactly where the panel lets half or less of what lies behind it through. The panel is
// drawn over white and over black; their difference is what comes through.
TEST_F(StarPanelPictures, WhatHidesAStarIsWhatThePanelDraws) {
    struct Case {
        const char* what;
        int32_t planetAmount;  // slot 2's platforms: its picture's size
    };
    for (const Case c : {Case{"full-size pictures", 255}, Case{"a half-size planet", 127}}) {
        MapTables.Stars[1].Slots[1].Amount = c.planetAmount;
        glClearColor(1, 1, 1, 1);
        const Frame white = Panel();
        glClearColor(0, 0, 0, 1);
        const Frame black = Panel();
        // Drawn, the pictures keep only their alpha, and the hit test reads that.
        for (const int n : {int(picture::StarPanel), int(picture::PlanetBlock)}) {
            ASSERT_TRUE(WindowImages[n].Pixels.empty()) << n;
            ASSERT_EQ(WindowImages[n].AlphaMask.size(), size_t(WindowImages[n].Width) * WindowImages[n].Height) << n;
        }
        LockGuard guard(MapLock);
        int mismatches = 0, hidden = 0, leftmost = W;
        std::ostringstream where;
        for (int y = 40; y < WindowHeight; ++y) {
            for (int x = W - 300; x < W; ++x) {
                const double through = (At(white, x, y).g - At(black, x, y).g) / 255.0;
                const bool hides = StarPanelHidesLocked(x, y);
                hidden += hides;
                if (hides) leftmost = std::min(leftmost, x);
                // Within the blend's rounding of one half the pixel can go either way.
                if (std::abs(through - 0.5) < 3 / 255.0) continue;
                if (hides != (through <= 0.5) && mismatches++ < 5)
                    where << " (" << x << "," << y << ": " << through << (hides ? " hidden)" : " shown)");
            }
        }
        EXPECT_EQ(mismatches, 0) << c.what << ":" << where.str();
        EXPECT_GT(hidden, 200 * 600) << c.what;
        EXPECT_LT(leftmost, W - 200) << c.what << ": the block pictures reach left of the column";
        EXPECT_FALSE(StarPanelHidesLocked(W - 261, 180)) << c.what;
    }
}

}  // namespace star_panel_pictures_test
