// DrawMapView on the offscreen backend: where stars land, which picture each kind takes, the
// close-up markers, the selection square, the search markers, the status box lines and the
// minimap. Star pictures are plain colours here, so every sprite's picture can be told apart.
#include <algorithm>  // Required for: std::min, std::max
#include <random>     // Required for: a reproducible scatter of stars
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "support/dialog_scene.h"
#include "support/game_test_support.h"
#include "support/gfx_test_support.h"
#include "game/sStarGrid.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"

namespace map_render_test {

constexpr int32_t kCx = 33000, kCy = 32300;
constexpr int32_t kOnePixelZoom = 1064;  // one map unit a pixel with the default viewport

// Kind k's picture (str<k-1>) is drawn in this colour.
constexpr Rgb kKindColour[8] = {{0, 0, 0},     {200, 0, 0},   {0, 200, 0},   {0, 0, 200},
                                {200, 200, 0}, {200, 0, 200}, {0, 200, 200}, {250, 130, 60}};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kMarkerColour{90, 90, 250};
const Rgb kYellow{255, 255, 0};

// The status box's and the minimap's fill, (9, 9, 17)/256 at alpha 0.9 over black.
Rgb BoxFill() {
    auto c = [](int n) { return int(n / 256.0 * 0.9 * 255 + 0.5); };
    return {c(9), c(9), c(17)};
}

struct StarSpec {
    int32_t windowX, windowY;  // where it lands at the one-pixel zoom
    bool known = false;
    uint8_t kind = 0;
    bool own = false;
    bool flagged = false;
    uint8_t tag = 0;
    uint16_t number = 1;
    const char* name = "";
};

sStarRec MakeStar(const StarSpec& s) {
    sStarRec star;
    star.X = static_cast<uint16_t>(kCx + s.windowX - 512);
    star.Y = static_cast<uint16_t>(kCy + s.windowY - 368);
    star.Known = s.known;
    star.Kind = s.kind;
    star.Own = s.own;
    star.Flagged = s.flagged;
    star.Tag = s.tag;
    star.Number = s.number;
    star.Name.Assign(s.name);
    return star;
}

// Announced to the star grid, as every writer of the table does: a table of the same size in the
// same place is otherwise the grid's old one, and the stars are looked for where they were.
void SetStars(const std::vector<StarSpec>& specs) {
    LockGuard guard(MapLock);
    MapTables.Stars.assign(1, sStarRec{});
    for (const StarSpec& s : specs) MapTables.Stars.push_back(MakeStar(s));
    StarsChangedLocked();
    MinimapListValid = false;
}

// The extent of the pixels of one colour inside a window around (x, y).
struct Extent {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int Width() const { return right < left ? 0 : right - left + 1; }
    int Height() const { return bottom < top ? 0 : bottom - top + 1; }
};
Extent ExtentOf(const std::vector<uint8_t>& frame, Rgb colour, int x0, int y0, int x1, int y1) {
    Extent e;
    for (int y = std::max(y0, 0); y <= std::min(y1, WindowHeight - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, WindowWidth - 1); ++x)
            if (Near(PixelAt(frame, x, y), colour)) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

class MapRender : public DialogScene {
protected:
    void SetUp() override {
        DialogScene::SetUp();
        gametest::ResetWorld();
        for (int k = 1; k <= 7; ++k) StarImages[k - 1] = SolidPicture(16, 16, kKindColour[k]);
        for (auto& picture : WindowImages) picture = SolidPicture(32, 32, kBlack);
        WindowImages[21] = SolidPicture(32, 32, kMarkerColour);
        MapCamera.MapZoom = kOnePixelZoom;
        MousePos = {};
        SpriteBatch = eSpriteBatch::VertexArray;
    }
    void TearDown() override {
        SpriteBatch = eSpriteBatch::VertexArray;
        ReleaseMinimapList();
        gametest::ResetWorld();
        MousePos = {};
        DialogScene::TearDown();
    }
    static std::vector<uint8_t> MapFrame() { return Frame(DrawMapView); }

    // Which pixels of a status line's band differ from the box: the map's frame against the
    // expected text printed alone on black, in the same colour and place.
    static std::vector<bool> LineInk(const std::vector<uint8_t>& frame, int baseline, Rgb background) {
        std::vector<bool> ink;
        for (int y = baseline - 10; y <= baseline + 2; ++y)
            for (int x = 12; x <= 188; ++x) ink.push_back(!Near(PixelAt(frame, x, y), background));
        return ink;
    }
    static std::vector<bool> ExpectedInk(const std::string& text, int baseline) {
        const auto alone = Frame([&] {
            glColor4f(89 / 128.0f, 89 / 128.0f, 89 / 128.0f, 0.9f);
            glRasterPos2i(20, baseline);
            GLPrint(text);
        });
        return LineInk(alone, baseline, kBlack);
    }
    static bool ShowsLine(const std::vector<uint8_t>& frame, int baseline, const std::string& text) {
        return LineInk(frame, baseline, BoxFill()) == ExpectedInk(text, baseline);
    }
    static bool LineEmpty(const std::vector<uint8_t>& frame, int baseline) {
        const std::vector<bool> ink = LineInk(frame, baseline, BoxFill());
        return std::find(ink.begin(), ink.end(), true) == ink.end();
    }
};

TEST_F(MapRender, TheCameraCentreLandsAtTheWindowMiddleAndTheBandUnderTheTopIsCulled) {
    MapCamera.MapZoom = 1000;
    SetStars({{512, 368}});
    // Sprite of 8 x 8 around (512, 368): columns 508..515, rows 364..371.
    auto frame = MapFrame();
    Extent e = ExtentOf(frame, kKindColour[1], 490, 350, 530, 390);
    EXPECT_EQ(e.left, 508);
    EXPECT_EQ(e.right, 515);
    EXPECT_EQ(e.top, 364);
    EXPECT_EQ(e.bottom, 371);

    // At one unit a pixel the window y is 368 + Y - ViewCenterY: 55 is culled, 56 is not.
    MapCamera.MapZoom = kOnePixelZoom;
    SetStars({{300, 55}, {400, 56}, {500, 28}, {600, 40}});
    frame = MapFrame();
    for (int x : {300, 500, 600}) EXPECT_EQ(ExtentOf(frame, kKindColour[1], x - 20, 20, x + 20, 80).Width(), 0) << x;
    EXPECT_EQ(ExtentOf(frame, kKindColour[1], 380, 20, 420, 80).Width(), 8);
}

// The cull test includes its right end: at one unit a pixel, the map's last column (X 65535) with
// the centre 512 units left of it lands on offset 1044 = -20 + 1064 and is drawn, at window x
// 1024, so the left half of its sprite shows in the window's last columns; one unit farther it
// is culled.
TEST_F(MapRender, TheMapsLastColumnIsDrawnOnTheCullTestsRightEnd) {
    struct Case {
        int32_t centerX;
        bool drawn;
    };
    for (const Case c : {Case{65023, true}, Case{65022, false}}) {
        MapCamera.MapZoom = kOnePixelZoom;
        MapCamera.ViewCenterX = c.centerX;
        MapCamera.ViewCenterY = kCy;
        {
            LockGuard guard(MapLock);
            MapTables.Stars.assign(2, sStarRec{});
            MapTables.Stars[1].X = 65535;
            MapTables.Stars[1].Y = static_cast<uint16_t>(kCy);
            StarsChangedLocked();
        }
        EXPECT_EQ(MapToViewport(65535, kCy).ox, c.drawn ? 1044 : 1045) << c.centerX;
        // A sprite of 8 around x 1024 covers columns 1020..1027: four of them are in the window.
        const Extent e = ExtentOf(MapFrame(), kKindColour[1], 980, 340, 1023, 400);
        EXPECT_EQ(e.Width(), c.drawn ? 4 : 0) << c.centerX;
        if (c.drawn) {
            EXPECT_EQ(e.left, 1020) << c.centerX;
        }
    }
}

TEST_F(MapRender, SpriteSizeFollowsTheZoom) {
    struct Case {
        int32_t zoom;
        int side;
    };
    for (const Case& c :
         {Case{1000, 8}, Case{2000, 4}, Case{400, 16}, Case{500, 16}, Case{1600, 4}, Case{kMapZoomCap, 4}}) {
        MapCamera.MapZoom = c.zoom;
        SetStars({{512, 368}});
        const Extent e = ExtentOf(MapFrame(), kKindColour[1], 480, 340, 540, 400);
        EXPECT_EQ(e.Width(), c.side) << c.zoom;
        EXPECT_EQ(e.Height(), c.side) << c.zoom;
    }
}

TEST_F(MapRender, EachKindComesFromItsOwnPictureAndLaterPassesLieOnTop) {
    const std::vector<StarSpec> kinds = {
        {100, 200, false, 0},         // 1
        {150, 200, true, 1, true},    // 2: own, whatever its kind and knowledge
        {200, 200, true, 0},          // 3
        {250, 200, false, 1},         // 4
        {300, 200, true, 1},          // 5
        {350, 200, false, 2},         // 6
        {400, 200, true, 2},          // 7
        {450, 200, false, 3},         // no sprite
        {500, 200, true, 200, true},  // own with a kind outside 0..2: still kind 2
    };
    SetStars(kinds);
    const auto frame = MapFrame();
    for (int k = 1; k <= 7; ++k) {
        const int x = kinds[k - 1].windowX;
        EXPECT_TRUE(Near(PixelAt(frame, x, 200), kKindColour[k])) << "kind " << k;
    }
    EXPECT_TRUE(Near(PixelAt(frame, 450, 200), kBlack));
    EXPECT_TRUE(Near(PixelAt(frame, 500, 200), kKindColour[2]));

    // Stacked on one place in reverse order of kind: the pass order decides what shows.
    std::vector<StarSpec> stacked;
    for (int k = 7; k >= 1; --k) {
        StarSpec s = kinds[k - 1];
        s.windowX = 600;
        stacked.push_back(s);
        SetStars(stacked);
        EXPECT_TRUE(Near(PixelAt(MapFrame(), 600, 200), kKindColour[7])) << "with kind " << k << " added";
    }
    SetStars({{600, 200, false, 0}, {600, 200, true, 0, true}});  // own over unknown
    EXPECT_TRUE(Near(PixelAt(MapFrame(), 600, 200), kKindColour[2]));
    SetStars({{600, 200, true, 0}, {600, 200, true, 0, true}});  // known over own
    EXPECT_TRUE(Near(PixelAt(MapFrame(), 600, 200), kKindColour[3]));
}

TEST_F(MapRender, CloseUpMarkersOnlyBelowZoom1000AndTheTagWins) {
    // Kind 3 gives no sprite, so only the markers are drawn.
    SetStars({{300, 300, false, 3, false, true},
              {400, 300, false, 3, false, true, 5},
              {500, 300, false, 3, false, false, 1}});
    const Rgb blue{0, 0, 204}, red{204, 0, 0};
    MapCamera.MapZoom = 999;
    // At 999 the scale is a hair over one pixel a unit, so the stars move a little from the
    // positions above; find each marker near its place.
    const auto frame = MapFrame();
    const Extent square = ExtentOf(frame, blue, 280, 280, 320, 320);
    EXPECT_EQ(square.Width(), 3);
    EXPECT_EQ(square.Height(), 3);
    const sViewOffset o = MapToViewport(MapTables.Stars[1].X, MapTables.Stars[1].Y);
    EXPECT_EQ(square.left, kViewportLeft + o.ox - 1);  // its top-left one pixel up and left of the star
    EXPECT_EQ(square.top, kViewportTop + o.oy - 1);
    for (int x : {400, 500}) {
        const Extent point = ExtentOf(frame, red, x - 20, 280, x + 20, 320);
        EXPECT_EQ(point.Width(), 1) << x;
        EXPECT_EQ(point.Height(), 1) << x;
        EXPECT_EQ(ExtentOf(frame, blue, x - 20, 280, x + 20, 320).Width(), 0) << x;  // no square under the tag
    }
    const int i = 2;
    const sViewOffset p = MapToViewport(MapTables.Stars[i].X, MapTables.Stars[i].Y);
    EXPECT_TRUE(Near(PixelAt(frame, kViewportLeft + p.ox, kViewportTop + p.oy), red));

    MapCamera.MapZoom = 1000;
    const auto far = MapFrame();
    EXPECT_EQ(ExtentOf(far, blue, 0, 100, 1023, 600).Width(), 0);
    EXPECT_EQ(ExtentOf(far, red, 0, 100, 1023, 600).Width(), 0);
}

TEST_F(MapRender, TheSelectionSquareIsTenPixelsAroundAnEightPixelSprite) {
    MapCamera.MapZoom = 1000;
    SetStars({{512, 368}});
    MapCamera.SelectedStar = 1;
    auto frame = MapFrame();
    // The square's path runs 5 pixels out from the star's point; its 2-pixel lines straddle it.
    const Extent e = ExtentOf(frame, kYellow, 480, 340, 540, 400);
    EXPECT_EQ(e.left, 512 - 5 - 1);
    EXPECT_EQ(e.right, 512 + 5);
    EXPECT_EQ(e.top, 368 - 5 - 1);
    EXPECT_EQ(e.bottom, 368 + 5);
    EXPECT_TRUE(Near(PixelAt(frame, 512, 368), kKindColour[1]));  // the sprite inside stays
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);

    MapCamera.MapZoom = 400;  // a 16-pixel sprite: the square grows with it
    EXPECT_EQ(ExtentOf(MapFrame(), kYellow, 480, 340, 540, 400).Width(), 18);

    MapCamera.SelectedStar = 2;  // past the last star: no square
    EXPECT_EQ(ExtentOf(MapFrame(), kYellow, 0, 0, 1023, 699).Width(), 0);
}

// The square has the stars' cull test: a selected star in the band under the viewport's top draws
// none, though the square's sides would reach below the band (the viewport's other edges lie
// outside the window).
TEST_F(MapRender, ASelectedStarOutsideTheCullTestHasNoSquare) {
    for (const auto& [windowY, square] : {std::pair{55, false}, {56, true}}) {  // offsets 27 and 28
        SetStars({{512, windowY}});
        MapCamera.SelectedStar = 1;
        const Extent e = ExtentOf(MapFrame(), kYellow, 0, 0, 1023, 699);
        EXPECT_EQ(e.Width() > 0, square) << windowY;
        if (square) {
            EXPECT_EQ(e.top, windowY - 5 - 1);
        }
    }
}

TEST_F(MapRender, SearchMarkersStandAboveAndLeftOfTheirStar) {
    SetStars({{600, 400}});
    MapTables.SearchResults = {sSearchResult{}, sSearchResult{MapTables.Stars[1].X, MapTables.Stars[1].Y},
                               sSearchResult{kCx + 300 - 512, kCy + 40 - 368}};  // the second is culled (oy < 28)
    const auto frame = MapFrame();
    const Extent e = ExtentOf(frame, kMarkerColour, 0, 0, 1023, 699);
    EXPECT_EQ(e.left, 600 - 30);
    EXPECT_EQ(e.top, 400 - 32);
    EXPECT_EQ(e.Width(), 32);
    EXPECT_EQ(e.Height(), 32);  // overlapped by nothing: the sprite lies below and right of it
}

// Found stars are marked on the table and drawn from the stars near the view: the same picture
// as results drawn from their own positions, stars past the right and bottom edges whose marker
// reaches in included, and an unmarked star gets none.
TEST_F(MapRender, MarkedResultsDrawAsResultsAtTheirPositions) {
    const std::vector<StarSpec> stars = {{600, 400}, {700, 400}, {1040, 300}, {300, 715}, {1070, 720}, {-40, 300}};
    const std::vector<int32_t> found = {1, 3, 4, 5, 6};
    SetStars(stars);
    {
        LockGuard guard(MapLock);
        MapTables.SearchResults.clear();
        for (const int32_t i : found)
            MapTables.SearchResults.push_back(sSearchResult{MapTables.Stars[i].X, MapTables.Stars[i].Y});
        MapTables.SearchResults.insert(MapTables.SearchResults.begin(), sSearchResult{});
    }
    const auto fromPositions = MapFrame();
    {
        LockGuard guard(MapLock);
        ClearSearchResultsLocked();
        for (const int32_t i : found) ASSERT_TRUE(AddSearchResultLocked(i));
        EXPECT_FALSE(AddSearchResultLocked(found[0])) << "a star is a result once";
        ASSERT_EQ(MapTables.SearchMarks.size(), MapTables.Stars.size());
    }
    const auto fromMarks = MapFrame();
    EXPECT_TRUE(fromMarks == fromPositions) << "the marked stars are drawn otherwise than their results";
    const Extent e = ExtentOf(fromMarks, kMarkerColour, 500, 300, 800, 450);
    EXPECT_EQ(e.left, 600 - 30);
    EXPECT_EQ(e.right, 600 - 30 + 31) << "the unmarked star at 700 has a marker";
    EXPECT_GT(ExtentOf(fromMarks, kMarkerColour, 1000, 250, 1023, 299).Width(), 0) << "a star right of the view";
}

TEST_F(MapRender, StatusLineOneShowsTheMousePointFourPixelsOffTheInverse) {
    MapCamera.MapZoom = 1000;
    MousePos = {512, 368};
    const auto frame = MapFrame();
    EXPECT_TRUE(ShowsLine(frame, 70, "32996-32304 zoom: 1000"));
    EXPECT_FALSE(ShowsLine(frame, 70, "32997-32304 zoom: 1000"));  // the comparison tells digits apart
    EXPECT_TRUE(LineEmpty(frame, 83));
    EXPECT_TRUE(LineEmpty(frame, 96));

    MapCamera.ViewCenterX = 10;  // negative values keep their sign
    MapCamera.MapZoom = kOnePixelZoom;
    MousePos = {100, 368};
    EXPECT_TRUE(ShowsLine(MapFrame(), 70, "-406-32304 zoom: 1064"));
}

TEST_F(MapRender, NearestOwnAndFlaggedSystemsFillLinesTwoAndThree) {
    MousePos = {512 + 4, 368 - 4};  // shown as the map point (33000, 32300) at one unit a pixel
    SetStars({
        {512 + 30, 368, true, 0, true, false, 0, 11, "Near"},   // 30 ly
        {512 + 40, 368, true, 0, true, false, 0, 12, "Far"},    // 40 ly
        {512, 368 + 25, true, 0, false, true, 0, 21, "Flag"},   // 25 ly
        {512, 368 + 25, true, 0, false, true, 0, 22, "Twin"},   // a tie: the earlier stays
        {512, 368 + 5, true, 0, false, false, 0, 23, "Plain"},  // nearer but not flagged
    });
    MapTables.OwnPlanets.assign(4, sOwnPlanet{});
    MapTables.OwnPlanets[1].StarIndex = 2;
    MapTables.OwnPlanets[2].StarIndex = 1;
    MapTables.OwnPlanets[3].StarIndex = 99;  // kept from a larger map: skipped
    auto frame = MapFrame();
    EXPECT_TRUE(ShowsLine(frame, 70, "33000-32300 zoom: 1064"));
    EXPECT_TRUE(ShowsLine(frame, 83, "Near (11) 30 ly"));
    EXPECT_TRUE(ShowsLine(frame, 96, "Flag (21) 25 ly"));

    // No own planet linked: line 2 is absent and line 3 stays at y 96.
    MapTables.OwnPlanets.assign(2, sOwnPlanet{});
    frame = MapFrame();
    EXPECT_TRUE(LineEmpty(frame, 83));
    EXPECT_TRUE(ShowsLine(frame, 96, "Flag (21) 25 ly"));
}

// Each star of a case is both one of the player's (linked from OwnPlanets in order) and flagged, so
// lines 2 and 3 follow the same rule: nearer than the best kept rounded, and below 80000 units.
TEST_F(MapRender, StatusLinesTwoAndThreeKeepTheRoundedBestBelow80000Units) {
    struct Case {
        const char* what;
        int32_t shift;  // map units from kCx to the mouse's map point, across
        std::vector<StarSpec> stars;
        std::string line;  // lines 2 and 3; empty: both absent
    };
    const Case cases[] = {
        {"79999 units away", -79999, {{512, 368, true, 0, true, true, 0, 5, "Edge"}}, "Edge (5) 79999 ly"},
        {"80000 units away", -80000, {{512, 368, true, 0, true, true, 0, 5, "Edge"}}, ""},
        {"10.44, then 10.2 is not below the rounded 10",
         0,
         {{522, 371, true, 0, true, true, 0, 1, "A"}, {522, 370, true, 0, true, true, 0, 2, "B"}},
         "A (1) 10 ly"},
        {"10.44, then 9.9 is",
         0,
         {{522, 371, true, 0, true, true, 0, 1, "A"}, {519, 375, true, 0, true, true, 0, 2, "B"}},
         "B (2) 10 ly"},
        {"on the last star of the table",
         0,
         {{542, 368, true, 0, false, false, 0, 8, "Plain"}, {532, 368, true, 0, true, true, 0, 9, "Last"}},
         "Last (9) 20 ly"},
    };
    MousePos = {512 + 4, 368 - 4};  // shown as the camera's centre at one unit a pixel
    for (const Case& c : cases) {
        SetStars(c.stars);
        MapTables.OwnPlanets.assign(1, sOwnPlanet{});
        for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
            if (!MapTables.Stars[i].Own) continue;
            MapTables.OwnPlanets.push_back(sOwnPlanet{});
            MapTables.OwnPlanets.back().StarIndex = i;
        }
        MapCamera.ViewCenterX = kCx + c.shift;
        const auto frame = MapFrame();
        ASSERT_TRUE(ShowsLine(frame, 70, std::to_string(kCx + c.shift) + "-32300 zoom: 1064")) << c.what;
        if (c.line.empty()) {
            EXPECT_TRUE(LineEmpty(frame, 83)) << c.what;
            EXPECT_TRUE(LineEmpty(frame, 96)) << c.what;
        } else {
            EXPECT_TRUE(ShowsLine(frame, 83, c.line)) << c.what;
            EXPECT_TRUE(ShowsLine(frame, 96, c.line)) << c.what;
        }
    }
}

TEST_F(MapRender, TheMinimapShowsStarsAt340UnitsAPixelAndFollowsTheTable) {
    {
        LockGuard guard(MapLock);
        MapTables.Stars.assign(1, sStarRec{});
        sStarRec a, b;
        a.X = 3400, a.Y = 6800;    // (25, 515)
        b.X = 65535, b.Y = 65535;  // Round(192.75) = 193: (208, 688)
        MapTables.Stars.push_back(a);
        MapTables.Stars.push_back(b);
        StarsChangedLocked();
        MinimapListValid = false;
    }
    MapCamera.MinimapVisible = true;
    auto frame = MapFrame();
    const Rgb white{255, 255, 255};
    EXPECT_TRUE(Near(PixelAt(frame, 25, 515), white));
    EXPECT_TRUE(Near(PixelAt(frame, 208, 688), white));
    EXPECT_TRUE(Near(PixelAt(frame, 100, 600), BoxFill()));
    EXPECT_TRUE(MinimapListValid);
    // The jump is the inverse: a click on the point centres the view on its star.
    MapButtonDown(25, 515);
    MapButtonUp(25, 515);
    EXPECT_EQ(MapCamera.ViewCenterX, 3400);
    EXPECT_EQ(MapCamera.ViewCenterY, 6800);

    // The list is compiled once; a new table shows after MinimapListValid is cleared.
    {
        LockGuard guard(MapLock);
        MapTables.Stars[1].X = 6800;
        StarsChangedLocked();
    }
    EXPECT_TRUE(Near(PixelAt(MapFrame(), 25, 515), white));
    MinimapListValid = false;
    frame = MapFrame();
    EXPECT_TRUE(Near(PixelAt(frame, 25, 515), BoxFill()));
    EXPECT_TRUE(Near(PixelAt(frame, 35, 515), white));

    MapCamera.MinimapVisible = false;
    EXPECT_TRUE(Near(PixelAt(MapFrame(), 35, 515), kBlack));
}

TEST_F(MapRender, AnEmptyTableDrawsNoStarsAndAnEmptyMinimapFrame) {
    MapCamera.MinimapVisible = true;
    MapCamera.SelectedStar = 1;
    MousePos = {512, 368};
    const auto frame = MapFrame();
    int lit = 0;
    for (int y = 110; y < WindowHeight; ++y)
        for (int x = 0; x < WindowWidth; ++x)
            if (!(x >= 8 && x <= 212 && y >= 488 && y <= 692) && !Near(PixelAt(frame, x, y), kBlack)) ++lit;
    EXPECT_EQ(lit, 0);
    for (int y = 493; y <= 687; ++y)
        for (int x = 13; x <= 207; ++x) ASSERT_TRUE(Near(PixelAt(frame, x, y), BoxFill())) << x << "," << y;
    const Rgb border{int(68 / 256.0 * 0.9 * 255 + 0.5), int(65 / 256.0 * 0.9 * 255 + 0.5),
                     int(74 / 256.0 * 0.9 * 255 + 0.5)};
    EXPECT_TRUE(Near(PixelAt(frame, 10, 600), border) || Near(PixelAt(frame, 9, 600), border));
    EXPECT_TRUE(LineEmpty(frame, 83));
    EXPECT_TRUE(LineEmpty(frame, 96));
}

TEST_F(MapRender, LeavesColourWhiteLineWidthOneAndTexturingOff) {
    MapCamera.MapZoom = 500;
    SetStars({{512, 368, false, 0, false, true, 1}});
    MapCamera.SelectedStar = 1;
    MapCamera.MinimapVisible = true;
    MapFrame();
    GLfloat colour[4] = {}, width = 0;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    EXPECT_EQ(width, 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(MapCamera.ViewportWidth, WindowWidth + 40);
    EXPECT_EQ(MapCamera.ViewportHeight, WindowHeight - 20);
}

// The vertex-array passes must draw exactly what the quads one vertex at a time draw.
TEST_F(MapRender, VertexArrayPassesMatchImmediateModePixelForPixel) {
    std::mt19937 random(7);
    {
        LockGuard guard(MapLock);
        MapTables.Stars.assign(1, sStarRec{});
        for (int i = 0; i < 20000; ++i) {
            sStarRec star;
            star.X = static_cast<uint16_t>(random());
            star.Y = static_cast<uint16_t>(random());
            star.Known = random() % 2 == 0;
            star.Kind = static_cast<uint8_t>(random() % 4);
            star.Own = random() % 50 == 0;
            MapTables.Stars.push_back(star);
        }
        StarsChangedLocked();
    }
    // The real pictures, with their transparent keyed pixels.
    gfxtest::PictureFolder pictures;
    LoadTextures();
    for (int32_t zoom : {65536, 20000, 1000, 400}) {
        MapCamera.MapZoom = zoom;
        SpriteBatch = eSpriteBatch::Immediate;
        const auto immediate = MapFrame();
        SpriteBatch = eSpriteBatch::VertexArray;
        const auto arrays = MapFrame();
        int differing = 0;
        for (size_t i = 0; i < immediate.size(); ++i) differing += immediate[i] != arrays[i];
        EXPECT_EQ(differing, 0) << "zoom " << zoom;
        int lit = 0;
        for (size_t i = 0; i < arrays.size(); i += 4) lit += arrays[i] | arrays[i + 1] | arrays[i + 2] ? 1 : 0;
        EXPECT_GT(lit, 1000) << "zoom " << zoom << ": the frame must show stars to compare";
    }
}

}  // namespace map_render_test
