// The map camera's mouse handling: wheel steps and the zoom cap, drag, minimap jump, star picking
// with its 600-second rule, and the six toolbar buttons, with the requests recorded through the
// send hook instead of a socket.
#include <gtest/gtest.h>

#include <algorithm>  // Required for: std::clamp
#include <cstdlib>    // Required for: std::abs
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "data/sDataUnit.h"
#include "dialogs/uMapSearchBox.h"
#include "dialogs/uSendZonde.h"
#include "support/game_test_support.h"
#include "game/sGameUnit.h"
#include "game/sProgramState.h"
#include "game/sStarGrid.h"
#include "game/sWorldModel.h"
#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "map/sMapUnit.h"
#include "support/net_test_support.h"
#include "net/sNetTread.h"

namespace map_navigation_test {

using nettest::Message;

constexpr int W = WindowWidth;
constexpr int kToday = 17;
constexpr int32_t kNow = kToday * 86400 + 12 * 3600;  // the fixed clock's TimeStamp

// MapZoom 1064 makes one map unit one pixel with the default viewport (1064 wide), so a star's
// window position is (512 + X - 33000, 368 + Y - 32300).
constexpr int32_t kOnePixelZoom = 1064;
constexpr int32_t kCx = 33000, kCy = 32300;

sStarRec StarAt(int32_t windowX, int32_t windowY, uint16_t number) {
    sStarRec star;
    star.X = static_cast<uint16_t>(kCx + windowX - 512);
    star.Y = static_cast<uint16_t>(kCy + windowY - 368);
    star.Number = number;
    star.PlanetsAsked = kNow;  // asked just now: picking it sends nothing unless a test says so
    return star;
}

class MapNavigation : public ::testing::Test {
protected:
    // The world, the two dialogs and the pointer, the same before and after each test.
    static void ResetState() {
        gametest::ResetWorld();
        ScreenMode = eScreenMode::InGame;  // the map takes clicks only in game
        SearchBoxVisible = false;
        ProbeDialogVisible = false;
        ProbeTargetText.Set("");
        MousePos = {};
    }
    void SetUp() override {
        ResetState();
        ScreenMode = eScreenMode::InGame;  // the map and its toolbar take the mouse only while connected
        SetLocalClock([] { return LocalClockReading{kToday, 12, 0, 0, 0}; });
        SetSendHookForTest([this](uint8_t t, uint8_t s, const std::string& p) {
            sent.push_back(Message{t, s, p});
            busyAtSend.push_back(BusyState);
        });
    }
    void TearDown() override {
        SetSendHookForTest(nullptr);
        SetLocalClock(nullptr);
        ResetState();
    }
    // Announced, as every writer of the table does: a table of the same size in the same place is
    // otherwise the star grid's old one.
    static void SetStars(const std::vector<sStarRec>& stars) {
        LockGuard guard(MapLock);
        MapTables.Stars.assign(1, sStarRec{});
        MapTables.Stars.insert(MapTables.Stars.end(), stars.begin(), stars.end());
        StarsChangedLocked();
    }
    // A press and release at one place, as the router hands them over.
    static void Click(int x, int y) {
        MousePos = {uint16_t(x), uint16_t(y)};
        MapButtonDown(x, y);
        MapButtonUp(x, y);
    }
    std::vector<Message> sent;
    std::vector<eBusyState> busyAtSend;
};

TEST_F(MapNavigation, WheelStepsAndTheirLimits) {
    struct Case {
        int32_t from;
        bool out;
        int32_t to;
    };
    const Case cases[] = {
        {1000, true, 1200},
        {1000, false, 800},
        {800, true, 960},
        {12, false, 10},
        {11, false, 10},
        {10, false, 10},
        {kMapZoomCap, true, kMapZoomCap},
        {kMapZoomCap - 1, true, kMapZoomCap},
        {kMapZoomCap, false, kMapZoomCap - kMapZoomCap / 5},
    };
    for (const Case& c : cases) {
        MapCamera.MapZoom = c.from;
        MapWheel(c.out);
        EXPECT_EQ(MapCamera.MapZoom, c.to) << c.from << (c.out ? " out" : " in");
    }
    // The cap is far out: the whole galaxy fits the view's width long before it.
    EXPECT_GT(kMapZoomCap, 10 * 65536);
    MapCamera.MapZoom = 1000;
    for (int notch = 0; notch < 200; ++notch) MapWheel(true);
    EXPECT_EQ(MapCamera.MapZoom, kMapZoomCap);
    EXPECT_EQ(MapCamera.ViewCenterX, kCx);  // the view zooms about its middle
    EXPECT_EQ(MapCamera.ViewCenterY, kCy);
}

TEST_F(MapNavigation, TheCameraCentreIsDrawnAtTheWindowMiddle) {
    const sViewOffset o = MapToViewport(kCx, kCy);
    EXPECT_EQ(kViewportLeft + o.ox, 512);
    EXPECT_EQ(kViewportTop + o.oy, 368);
    // Round(-4 / 1.064) and Round(4 / 1.064), both away from the halfway point.
    EXPECT_EQ(RoundEven(-4 / 1.064), -4);
    EXPECT_EQ(RoundEven(4 / 1.064), 4);
}

// Centres and points at the 32-bit edges, at the closest zoom and at the cap: the sums are done in
// doubles and clamped once, so a far point keeps its side of the view and never wraps to the other.
TEST_F(MapNavigation, FarPointsKeepTheirSideOfTheViewAtTheExtremes) {
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        int32_t center, point, zoom;
        double exactX, exactY;  // Round(k * (point - centre)) + half the viewport, unclamped
    };
    const Case cases[] = {
        {kMax, kMax, 10, 532, 340},
        {kMin, kMin, 10, 532, 340},
        {kMin, kMax, 10, 456984520720.0, 456984520528.0},
        {kMax, kMin, 10, -456984519656.0, -456984519848.0},
        {33000, kMax, 1000, 2284888020.0, 2284887828.0},  // 2147483647 + 532 wrapped here
        {-21000000, 65535, 10, 2241373456.0, 2241373264.0},
        {kMax, 0, kMapZoomCap, -2284391, -2284583},
        {kMin, 65535, kMapZoomCap, 2285524, 2285332},
        {kMax, kMin, kMapZoomCap, -4569313, -4569505},
        {kMin, kMax, kMapZoomCap, 4570377, 4570185},
    };
    auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, -double(kFarOffset), double(kFarOffset))); };
    for (const Case& c : cases) {
        sMapTransform view;
        view.width = 1064;
        view.height = 680;
        view.k = 1064.0 / c.zoom;
        view.centerX = view.centerY = c.center;
        const sViewPoint exact = view.Exact(c.point, c.point);
        EXPECT_EQ(exact.ox, c.exactX) << c.center << " " << c.point << " zoom " << c.zoom;
        EXPECT_EQ(exact.oy, c.exactY) << c.center << " " << c.point << " zoom " << c.zoom;
        const sViewOffset o = view.Apply(c.point, c.point);
        EXPECT_EQ(o.ox, clamp(c.exactX)) << c.center << " " << c.point << " zoom " << c.zoom;
        EXPECT_EQ(o.oy, clamp(c.exactY)) << c.center << " " << c.point << " zoom " << c.zoom;
        // The window position and a marker's corner built on it stay on the point's side.
        EXPECT_EQ(kViewportLeft + o.ox - 30 > 512 - 30, c.exactX > 532) << c.center << " " << c.point;
        EXPECT_EQ(kViewportTop + o.oy + 32 > 368 + 32, c.exactY > 340) << c.center << " " << c.point;
    }
}

// The renderer rejects stars by the cull box before converting them: it must agree with the cull
// test of the converted position for every coordinate a star can have, wherever the view is.
TEST_F(MapNavigation, TheCullBoxAgreesWithTheCullTestEverywhere) {
    for (int32_t zoom : {10, 11, 999, 1000, 1064, 2000, 65536, 120000, kMapZoomCap}) {
        for (int32_t center : {0, 33000, 65535, -100000, 200000, 12345, -21000000, INT32_MIN, INT32_MAX}) {
            sMapTransform view;
            view.width = 1064;
            view.height = 680;
            view.k = 1064.0 / zoom;
            view.centerX = center;
            view.centerY = static_cast<int32_t>(std::clamp<int64_t>(65535 - int64_t{center}, INT32_MIN, INT32_MAX));
            const sMapCullBox box = view.CullBox();
            int mismatches = 0, inside = 0;
            for (int32_t v = 0; v <= 65535; ++v) {
                // One axis at a time, the other held at a point known to pass or fail.
                const sViewOffset ox = view.Apply(v, view.centerY);
                const bool xPasses = ox.ox >= kViewportLeft && ox.ox <= kViewportLeft + view.width;
                const sViewOffset oy = view.Apply(view.centerX, v);
                const bool yPasses = oy.oy >= kViewportTop && oy.oy <= kViewportTop + view.height;
                mismatches += (v >= box.xLo && v <= box.xHi) != xPasses;
                mismatches += (v >= box.yLo && v <= box.yHi) != yPasses;
                inside += xPasses;
            }
            EXPECT_EQ(mismatches, 0) << "zoom " << zoom << ", centre " << center;
            if (zoom == 1064 && center == 33000) {
                EXPECT_EQ(inside, 1065);  // the sweep does see the viewport
            }
            if (std::abs(int64_t{center}) >= 21000000) {  // the galaxy lies far off the view
                EXPECT_GT(box.xLo, box.xHi) << "zoom " << zoom << ", centre " << center;
                EXPECT_GT(box.yLo, box.yHi) << "zoom " << zoom << ", centre " << center;
            }
        }
    }
}

TEST_F(MapNavigation, DragMovesTheCentreByTheMouseDistanceInMapUnits) {
    MapCamera.MapZoom = 2128;  // two map units a pixel
    MousePos = {500, 300};
    MapButtonDown(500, 300);
    MapMouseMove(530, 290);
    EXPECT_EQ(MapCamera.ViewCenterX, kCx - 60);
    EXPECT_EQ(MapCamera.ViewCenterY, kCy + 20);
    MapMouseMove(480, 310);  // measured from the press, not from the last move
    EXPECT_EQ(MapCamera.ViewCenterX, kCx + 40);
    EXPECT_EQ(MapCamera.ViewCenterY, kCy - 20);
    MapButtonUp(480, 310);
    MapMouseMove(600, 600);  // no drag after the release
    EXPECT_EQ(MapCamera.ViewCenterX, kCx + 40);
}

// At the 32-bit edges the centre stops where it is instead of wrapping to the other side.
TEST_F(MapNavigation, ADragStopsAtTheEdgesOf32BitsInsteadOfWrapping) {
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        int32_t from;
        int dx;  // pixels, one map unit each
        int32_t to;
    };
    const Case cases[] = {
        {kMax, -100, kMax},       // the map follows left: the centre would pass the top of int32
        {kMax, -1, kMax},         // one unit past it
        {kMax, 100, kMax - 100},  // away from the edge
        {kMax - 50, -100, kMax},  // part of the way still counts, up to the edge
        {kMin, 100, kMin},        // the bottom of int32
        {kMin, -100, kMin + 100},
    };
    MapCamera.MapZoom = kOnePixelZoom;
    for (const Case& c : cases) {
        MapCamera.ViewCenterX = c.from;
        MapCamera.ViewCenterY = c.from;
        MousePos = {500, 300};
        MapButtonDown(500, 300);
        MapMouseMove(500 + c.dx, 300 + c.dx);
        EXPECT_EQ(MapCamera.ViewCenterX, c.to) << c.from << " by " << c.dx;
        EXPECT_EQ(MapCamera.ViewCenterY, c.to) << c.from << " by " << c.dx;
        MapDragEnd();
    }
}

// A point landing exactly halfway between two pixels goes to the even one, on both sides of the
// centre and on both axes (two map units a pixel make every odd difference a half).
TEST_F(MapNavigation, AHalfPixelPositionRoundsToTheEvenNeighbour) {
    MapCamera.MapZoom = 2128;
    struct Case {
        int32_t units;  // from the centre
        int32_t pixels;
    };
    for (const Case c : {Case{1, 0}, Case{3, 2}, Case{5, 2}, Case{7, 4}, Case{-1, 0}, Case{-3, -2}, Case{-5, -2},
                         Case{2, 1}, Case{33, 16}, Case{31, 16}}) {
        const sViewOffset o = MapToViewport(kCx + c.units, kCy + c.units);
        EXPECT_EQ(o.ox - 532, c.pixels) << c.units;
        EXPECT_EQ(o.oy - 340, c.pixels) << c.units;
    }
}

TEST_F(MapNavigation, ADragOfMoreThanTenPixelsOnEitherAxisKeepsTheReleaseFromSelecting) {
    MapCamera.MapZoom = kOnePixelZoom;
    struct Case {
        int dx, dy;
        bool selects;
    };
    const Case cases[] = {{10, 0, true},   {-10, 0, true}, {11, 0, false},  {-11, 3, false}, {0, 10, true},
                          {10, -10, true}, {0, 11, false}, {0, -11, false}, {3, 200, false}};
    for (const Case& c : cases) {
        MapCamera.ViewCenterX = kCx;
        MapCamera.ViewCenterY = kCy;
        MapCamera.SelectedStar = 0;
        // The star sits where the release point lands once the map has followed the drag.
        SetStars({StarAt(300, 300, 7)});
        MousePos = {300, 300};
        MapButtonDown(300, 300);
        MapMouseMove(300 + c.dx, 300 + c.dy);
        MousePos = {uint16_t(300 + c.dx), uint16_t(300 + c.dy)};
        MapButtonUp(300 + c.dx, 300 + c.dy);
        EXPECT_EQ(MapCamera.SelectedStar, c.selects ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_FALSE(MapCamera.DragMoved);
    }
}

// A drag whose release the map never receives ends without a click: the map no longer follows the
// pointer, and the next click selects again.
TEST_F(MapNavigation, AnEndedDragNeitherFollowsThePointerNorSpoilsTheNextClick) {
    MapCamera.MapZoom = kOnePixelZoom;
    SetStars({StarAt(600, 400, 7)});
    MousePos = {300, 300};
    MapButtonDown(300, 300);
    MapMouseMove(400, 300);
    ASSERT_TRUE(MapCamera.DragMoved);
    MapDragEnd();
    EXPECT_FALSE(MapCamera.DragActive);
    const int32_t cx = MapCamera.ViewCenterX;
    MapMouseMove(500, 500);
    EXPECT_EQ(MapCamera.ViewCenterX, cx);
    Click(600 - (kCx - cx), 400);
    EXPECT_EQ(MapCamera.SelectedStar, 1);
}

// The star info panel's column (W - 200 to W, from y 48) covers the stars behind it: a click there
// picks none, while its toolbar still works.
TEST_F(MapNavigation, AClickOnTheStarPanelColumnSelectsNothing) {
    MapCamera.MapZoom = kOnePixelZoom;
    SetStars({StarAt(W - 100, 400, 7), StarAt(W - 201, 400, 8)});
    struct Case {
        int x, y;
        int32_t selected;
    };
    for (const Case c : {Case{W - 100, 400, 0}, Case{W - 200, 400, 0}, Case{W - 100, 48, 0}, Case{W - 201, 400, 2}}) {
        MapCamera.SelectedStar = 0;
        Click(c.x, c.y);
        EXPECT_EQ(MapCamera.SelectedStar, c.selected) << c.x << "," << c.y;
    }
    SearchBoxVisible = false;
    Click(W - 90, 68);  // toolbar button 4, inside the column
    EXPECT_TRUE(SearchBoxVisible);
}

// A click on the panel skips only the pick: the selected star is still asked for when due and
// the probe dialog aimed at it, as for a click above the picking band.
TEST_F(MapNavigation, AClickOnTheStarPanelStillAsksForTheSelectedStarAndAimsTheProbe) {
    MapCamera.MapZoom = kOnePixelZoom;
    sStarRec selected = StarAt(300, 300, 4321);
    selected.PlanetsAsked = kNow - 700;
    SetStars({selected, StarAt(W - 100, 400, 99)});
    MapCamera.SelectedStar = 1;
    ProbeTargetText.Set("55");
    Click(W - 100, 400);
    EXPECT_EQ(MapCamera.SelectedStar, 1);
    EXPECT_EQ(sent, (std::vector<Message>{{2, 7, "4321"}}));
    EXPECT_EQ(ProbeTargetText.Get(), "4321");
}

// The stars the panel hides are not candidates: a click beside the column takes the nearest star
// that shows, and a click on a block picture left of the column is the panel's.
TEST_F(MapNavigation, StarsThePanelHidesAreNotPicked) {
    const sPicture savedAsteroid = WindowImages[10];
    sPicture opaque{128, 128, std::vector<uint8_t>(128 * 128 * 4, 255)};
    WindowImages[10] = opaque;
    MapCamera.MapZoom = kOnePixelZoom;
    struct Case {
        const char* what;
        int x, y;
        bool known;  // the selected star's planets are known: its asteroid picture is drawn
        int32_t selected;
    };
    const Case cases[] = {
        {"beside the column, a hidden star nearer", W - 203, 400, false, 2},
        {"on the block picture", W - 250, 200, true, 1},
        {"on the same place without the picture", W - 250, 200, false, 3},
        {"just left of the block picture: the star under it is hidden", W - 261, 200, true, 2},
    };
    for (const Case& c : cases) {
        sStarRec first = StarAt(100, 600, 1);
        first.PlanetsKnown = c.known;
        first.Slots[0].Present = true;  // an asteroid field: its picture over W-260..W-133, 120..247
        SetStars({first, StarAt(W - 215, 400, 2), StarAt(W - 250, 200, 3), StarAt(W - 196, 400, 4)});
        MapCamera.SelectedStar = 1;
        Click(c.x, c.y);
        EXPECT_EQ(MapCamera.SelectedStar, c.selected) << c.what;
    }
    WindowImages[10] = savedAsteroid;
}

TEST_F(MapNavigation, TheMinimapJumpIsTheInverseOfItsPointsAndSelectsNothing) {
    MapCamera.MapZoom = kOnePixelZoom;
    SetStars({StarAt(100, 600, 1)});
    MapCamera.MinimapVisible = true;
    Click(100, 600);
    EXPECT_EQ(MapCamera.ViewCenterX, (100 - 15) * 340);
    EXPECT_EQ(MapCamera.ViewCenterY, (600 - 495) * 340);
    EXPECT_EQ(MapCamera.SelectedStar, 0);
    EXPECT_EQ(MapCamera.MapZoom, kOnePixelZoom);
    // Both edges belong to the minimap; a press there starts no drag.
    for (const auto& [x, y] : {std::pair{10, 490}, {210, 690}}) {
        MapButtonDown(x, y);
        EXPECT_FALSE(MapCamera.DragActive);
        MapButtonUp(x, y);
        EXPECT_EQ(MapCamera.ViewCenterX, (x - 15) * 340);
        EXPECT_EQ(MapCamera.ViewCenterY, (y - 495) * 340);
    }

    // Hidden, the same click picks the star under it.
    MapCamera.MinimapVisible = false;
    MapCamera.ViewCenterX = kCx;
    MapCamera.ViewCenterY = kCy;
    Click(100, 600);
    EXPECT_EQ(MapCamera.SelectedStar, 1);
}

TEST_F(MapNavigation, SelectStarAtKeepsTheRoundedBestDistance) {
    MapCamera.MapZoom = kOnePixelZoom;
    struct Case {
        const char* what;
        int dx2, dy2;  // the second star's offset from the mouse; the first is at (10, 3): 10.44 px
        int32_t selected;
    };
    const Case cases[] = {
        {"10.2 is not below the rounded 10", 10, 2, 1},
        {"9.9 is", 7, 7, 2},
    };
    for (const Case& c : cases) {
        MapCamera.SelectedStar = 0;
        SetStars({StarAt(512 + 10, 368 + 3, 11), StarAt(512 + c.dx2, 368 + c.dy2, 22)});
        MousePos = {512, 368};
        SelectStarAt();
        EXPECT_EQ(MapCamera.SelectedStar, c.selected) << c.what;
        EXPECT_EQ(ProbeTargetText.Get(), c.selected == 1 ? "11" : "22") << c.what;
    }
}

// "Move to coordinates" takes any 32-bit centre, and long drags reach far ones: the pick
// distance is then millions of pixels and must neither wrap nor pick a star.
TEST_F(MapNavigation, AFarCentrePicksNoStarAndKeepsTheSelection) {
    struct Case {
        int32_t centerX, centerY, zoom;
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MAX, 1000},        {INT32_MAX, INT32_MAX, 10}, {INT32_MIN, INT32_MIN, 10},
        {INT32_MIN, INT32_MAX, kMapZoomCap}, {-21000000, 32300, 10},
    };
    for (const Case& c : cases) {
        SetStars({StarAt(512, 368, 1), StarAt(0, 700, 2), StarAt(1023, 43, 3)});
        MapTables.Stars[2].X = 0, MapTables.Stars[2].Y = 0;
        MapTables.Stars[3].X = 65535, MapTables.Stars[3].Y = 65535;
        MapCamera.SelectedStar = 1;
        MapCamera.MapZoom = c.zoom;
        CenterViewAt(c.centerX, c.centerY);
        for (const auto& [x, y] : {std::pair{1023, 699}, {0, 48}, {512, 368}, {0, 699}}) {
            MousePos = {uint16_t(x), uint16_t(y)};
            SelectStarAt();
            EXPECT_EQ(MapCamera.SelectedStar, 1) << c.centerX << "," << c.centerY << " zoom " << c.zoom;
        }
    }
}

// Stars 60000 pixels or more from the click are never picked, and without a candidate the old
// selection stays. The pick band ends at the viewport's bottom, 28 + its height, included.
TEST_F(MapNavigation, PickingReachesUnder60000PixelsAndDownToTheViewportsBottom) {
    MapCamera.MapZoom = 532;  // two pixels a map unit
    struct Case {
        const char* what;
        int32_t unitsRight;  // from the mouse's map point to the candidate star at X 65535
        int mouseY;          // the star lies on the mouse's row
        int32_t selected;
    };
    const Case cases[] = {
        {"59998 pixels away", 29999, 368, 2},
        {"60000 pixels away: the old selection stays", 30000, 368, 1},
        {"on the viewport's bottom row", 50, 708, 2},
        {"one row below it", 50, 709, 1},
    };
    for (const Case& c : cases) {
        SetStars({StarAt(512, 368, 1), StarAt(512, 368, 2)});
        MapTables.Stars[1].X = MapTables.Stars[1].Y = 0;  // the old selection, far from every click here
        MapTables.Stars[2].X = 65535;
        MapCamera.SelectedStar = 1;
        MapCamera.ViewCenterX = 65535 - c.unitsRight;
        MapCamera.ViewCenterY = static_cast<int32_t>(MapTables.Stars[2].Y) - (c.mouseY - 368) / 2;
        MousePos = {512, uint16_t(c.mouseY)};
        SelectStarAt();
        EXPECT_EQ(MapCamera.SelectedStar, c.selected) << c.what;
    }
}

TEST_F(MapNavigation, AClickAboveThePickingBandKeepsTheSelectionButStillAsksAndAims) {
    MapCamera.MapZoom = kOnePixelZoom;
    sStarRec selected = StarAt(600, 500, 4321);
    selected.PlanetsAsked = kNow - 700;
    SetStars({selected, StarAt(400, 45, 99)});
    MapCamera.SelectedStar = 1;
    for (int y : {43, 47}) {
        MousePos = {400, uint16_t(y)};
        SelectStarAt();
        EXPECT_EQ(MapCamera.SelectedStar, 1) << y;
    }
    EXPECT_EQ(sent, (std::vector<Message>{{2, 7, "4321"}}));  // once: the second call is within 600 s
    EXPECT_EQ(ProbeTargetText.Get(), "4321");
    EXPECT_EQ(MapTables.Stars[1].PlanetsAsked, kNow);

    MousePos = {400, 48};  // the first row that picks
    SelectStarAt();
    EXPECT_EQ(MapCamera.SelectedStar, 2);
}

TEST_F(MapNavigation, PlanetsAreAskedAgainOnlyAfter600Seconds) {
    MapCamera.MapZoom = kOnePixelZoom;
    struct Case {
        int32_t askedAgo;
        bool asks;
    };
    for (const Case& c : {Case{599, false}, Case{600, true}, Case{-599, false}, Case{-600, true}}) {
        sent.clear();
        sStarRec star = StarAt(512, 368, 77);
        star.PlanetsAsked = kNow - c.askedAgo;
        SetStars({star});
        Click(512, 368);
        EXPECT_EQ(MapCamera.SelectedStar, 1);
        EXPECT_EQ(sent.size(), c.asks ? 1u : 0u) << c.askedAgo;
        EXPECT_EQ(MapTables.Stars[1].PlanetsAsked, c.asks ? kNow : kNow - c.askedAgo) << c.askedAgo;
        Click(512, 368);  // a second click straight after never asks again
        EXPECT_EQ(sent.size(), c.asks ? 1u : 0u) << c.askedAgo;
        if (c.asks) {
            EXPECT_EQ(sent[0], (Message{2, 7, "77"}));
        }
    }
    // A fresh download leaves PlanetsAsked 0: the first click asks.
    sent.clear();
    sStarRec fresh = StarAt(512, 368, 5);
    fresh.PlanetsAsked = 0;
    SetStars({fresh});
    Click(512, 368);
    EXPECT_EQ(sent, (std::vector<Message>{{2, 7, "5"}}));
}

TEST_F(MapNavigation, AnEmptyTableSelectsAndSendsNothing) {
    for (int32_t stale : {0, 3}) {
        MapTables.Stars.clear();
        MapCamera.SelectedStar = stale;
        Click(512, 368);
        EXPECT_EQ(MapCamera.SelectedStar, stale);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(ProbeTargetText.Get(), "");
    }
}

TEST_F(MapNavigation, ToolbarRangesAreTestedInOrderAndTheFirstHitWins) {
    // Which action a click at x takes, told apart by its effect.
    enum Action { None, Reload, Refresh, Fleets, Search, Probe, Minimap };
    auto actionAt = [&](int x, int y) {
        gametest::ResetWorld();
        ScreenMode = eScreenMode::InGame;
        MapCamera.MapZoom = kOnePixelZoom;
        SetStars({StarAt(900, 300, 321)});
        MapCamera.SelectedStar = 1;
        MapTables.MapDay = 1;
        SearchBoxVisible = false;
        ProbeDialogVisible = false;
        sent.clear();
        const bool consumed = MapToolbarClick(x, y);
        Action a = None;
        if (!sent.empty() && sent[0].type == 2 && sent[0].subtype == 5) a = Reload;
        if (!sent.empty() && sent[0].type == 2 && sent[0].subtype == 7) a = Refresh;
        if (!sent.empty() && sent[0].type == 5) a = Fleets;
        if (SearchBoxVisible) a = Search;
        if (ProbeDialogVisible) a = Probe;
        if (MapCamera.MinimapVisible) a = Minimap;
        EXPECT_EQ(consumed, a != None) << "x = W - " << W - x << ", y = " << y;
        return a;
    };
    struct Case {
        int fromRight, y;
        Action action;
    };
    const Case cases[] = {
        {196, 60, None},    {195, 60, Reload}, {165, 60, Reload}, {163, 60, Reload}, {162, 60, Refresh},
        {133, 60, Refresh}, {132, 60, Fleets}, {103, 60, Fleets}, {102, 60, Search}, {73, 60, Search},
        {72, 60, Probe},    {43, 60, Probe},   {42, 60, Minimap}, {13, 60, Minimap}, {12, 60, None},
        {165, 51, None},    {165, 52, Reload}, {165, 84, Reload}, {165, 85, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actionAt(W - c.fromRight, c.y), c.action) << "x = W - " << c.fromRight << ", y = " << c.y;
}

TEST_F(MapNavigation, ReloadSendsTheMapRequestOnceADayWithTheLoadingStateAlreadyUp) {
    MapTables.MapDay = 3;
    MapTables.MapBuffer = "half a download";
    Click(W - 165, 60);
    Click(W - 180, 70);
    EXPECT_EQ(sent, (std::vector<Message>{{2, 5, ""}}));
    // Set before the request left, so a reply parsed at once cannot be overwritten by it.
    EXPECT_EQ(busyAtSend, (std::vector<eBusyState>{eBusyState::LoadingMap}));
    EXPECT_EQ(StatusText.Get(), "Loading map... ");
    EXPECT_EQ(MapTables.MapDay, kToday);
    EXPECT_TRUE(MapTables.MapBuffer.empty());
    EXPECT_EQ(MapCamera.SelectedStar, 0);

    // On the day of the last request nothing happens, and the click is still taken.
    BusyState = eBusyState::Idle;
    sent.clear();
    EXPECT_TRUE(MapToolbarClick(W - 195, 52));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(BusyState, eBusyState::Idle);
}

TEST_F(MapNavigation, FleetRefreshSendsItsFourRequestsInOrder) {
    Click(W - 120, 70);
    EXPECT_EQ(sent, (std::vector<Message>{{5, 3, ""}, {5, 5, ""}, {5, 7, ""}, {5, 11, ""}}));
}

TEST_F(MapNavigation, StarRefreshIgnoresThe600SecondRuleAndNeedsASelection) {
    MapCamera.MapZoom = kOnePixelZoom;
    // A star under the button: a consumed click must not pick it.
    SetStars({StarAt(W - 150, 60, 808)});
    EXPECT_TRUE(MapToolbarClick(W - 150, 60));
    Click(W - 150, 60);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(MapCamera.SelectedStar, 0);

    MapCamera.SelectedStar = 1;
    Click(W - 150, 60);
    Click(W - 150, 60);
    EXPECT_EQ(sent, (std::vector<Message>{{2, 7, "808"}, {2, 7, "808"}}));
    EXPECT_EQ(MapTables.Stars[1].PlanetsAsked, kNow);  // untouched

    sent.clear();
    MapCamera.SelectedStar = 2;  // past the last star
    Click(W - 150, 60);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MapNavigation, SearchAndProbeButtonsToggleAndCloseEachOther) {
    Click(W - 90, 60);
    EXPECT_TRUE(SearchBoxVisible);
    Click(W - 60, 60);
    EXPECT_TRUE(ProbeDialogVisible);
    EXPECT_FALSE(SearchBoxVisible);
    Click(W - 60, 60);
    EXPECT_FALSE(ProbeDialogVisible);
    EXPECT_FALSE(SearchBoxVisible);
    Click(W - 30, 60);
    EXPECT_TRUE(MapCamera.MinimapVisible);
    Click(W - 30, 60);
    EXPECT_FALSE(MapCamera.MinimapVisible);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MapNavigation, CenteringMovesTheViewAndOnlyTheStarVersionSelects) {
    SetStars({StarAt(0, 0, 1), StarAt(700, 650, 2)});
    CenterViewOnStarLocked(2);
    EXPECT_EQ(MapCamera.ViewCenterX, MapTables.Stars[2].X);
    EXPECT_EQ(MapCamera.ViewCenterY, MapTables.Stars[2].Y);
    EXPECT_EQ(MapCamera.SelectedStar, 2);
    CenterViewAt(100, -5);
    EXPECT_EQ(MapCamera.ViewCenterX, 100);
    EXPECT_EQ(MapCamera.ViewCenterY, -5);
    EXPECT_EQ(MapCamera.SelectedStar, 2);
    EXPECT_TRUE(sent.empty());
}

}  // namespace map_navigation_test
