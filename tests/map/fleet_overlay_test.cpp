// The fleet and probe overlay: moving fleets on their routes (missions 2 and 6, up to arrival, across
// a month change, to far points), standing fleets culled and labelled near the pointer, probe lines
// until arrival, all clipped.
#include <algorithm>  // Required for: std::replace
#include <random>     // Required for: a reproducible scatter of fleets and probes

#include "game/sGameUnit.h"
#include "support/panel_scene.h"

namespace fleet_overlay_test {

using namespace maptest;

const Rgb kOwnSprite{0, 200, 200};
const Rgb kOtherSprite{200, 200, 0};
const Rgb kStandingSprite{200, 0, 200};
const int32_t kNow = int32_t(kNoon17);

struct Point {
    int x, y;  // window pixels
};

class FleetOverlay : public PanelScene {
protected:
    void SetUp() override {
        PanelScene::SetUp();
        OnePixelPerUnit();
    }
    template <class Fleet>
    static Fleet Moving(int id, int mission, Point from, Point dest, int32_t duration, int32_t arrivalFromNow) {
        Fleet f;
        f.Id = id;
        f.Mission = uint8_t(mission);
        f.From.X = MapXAt(from.x);
        f.From.Y = MapYAt(from.y);
        f.Dest.X = MapXAt(dest.x);
        f.Dest.Y = MapYAt(dest.y);
        f.Duration = duration;
        f.Remaining = arrivalFromNow;  // received just now, as the parser stores it
        f.ArrivalStamp = kNow + arrivalFromNow;
        return f;
    }
    static void OwnFleet(int mission, Point from, Point dest, int32_t duration, int32_t arrivalFromNow) {
        FleetTables.FloteOwnList.assign(1, sFlote_Own_List{});
        FleetTables.FloteOwnList.push_back(
            Moving<sFlote_Own_List>(1001, mission, from, dest, duration, arrivalFromNow));
    }
    static void Standing(int id, int32_t mapX, int32_t mapY) {
        if (FleetTables.FloteDrList.empty()) FleetTables.FloteDrList.resize(1);
        sFlote_Dr_List f;
        f.Id = id;
        f.X = mapX;
        f.Y = mapY;
        FleetTables.FloteDrList.push_back(f);
    }
    static void Probe(Point from, Point to, int32_t arrivalFromNow) {
        if (FleetTables.Zondes.empty()) FleetTables.Zondes.resize(1);
        FleetTables.Zondes.push_back(
            {MapXAt(from.x), MapYAt(from.y), MapXAt(to.x), MapYAt(to.y), kNow + arrivalFromNow});
    }
    Frame Overlay() {
        return Draw([] { DrawFleetsAndProbes(); });
    }
};

// The first lit pixel of column x within a row of y, for one-pixel lines.
Rgb LineAt(const Frame& f, int x, int y) {
    for (int row = y - 1; row <= y + 1; ++row)
        if (!Black(At(f, x, row))) return At(f, x, row);
    return {};
}

// An own fleet's sprite on the route along y = 390 at x (its left part reaching x - 15, nothing
// at x - 17); for x < 0, nothing lit anywhere.
void ExpectOwnFleetAt(const Frame& f, int x, const char* what) {
    if (x < 0) {
        EXPECT_FALSE(AnyLit(f, 0, 0, 1023, 699)) << what;
        return;
    }
    EXPECT_EQ(At(f, x, 390), kOwnSprite) << what;
    EXPECT_EQ(At(f, x - 15, 384), kOwnSprite) << what;
    EXPECT_TRUE(Black(At(f, x - 17, 390))) << what;
}

TEST_F(FleetOverlay, MovingFleetAdvancesFromStartToDestination) {
    struct Case {
        const char* what;
        int mission;
        int32_t duration, arrivalFromNow;
        int drawnAtX;  // -1: nothing drawn, line included
    };
    const Case cases[] = {
        {"a whole route to go: on its start", 2, 100, 100, 300},
        {"arriving now: on its destination", 2, 100, 0, 600},
        {"half way", 6, 100, 50, 450},
        {"arrived a second ago", 2, 100, -1, -1},
        {"mission 3 is not under way", 3, 100, 50, -1},
        {"mission 1 neither", 1, 100, 50, -1},
        {"no travel time: at its destination", 2, 0, 50, 600},
    };
    for (const Case& c : cases) {
        OwnFleet(c.mission, {300, 400}, {600, 400}, c.duration, c.arrivalFromNow);
        MapCamera.MapZoom = 1064;
        const Frame f = Overlay();
        ExpectOwnFleetAt(f, c.drawnAtX, c.what);
        if (c.drawnAtX < 0) continue;
        const int lineX = c.drawnAtX == 300 ? 500 : 350;
        EXPECT_TRUE(Near(LineAt(f, lineX, 400), Over(0, 1, 0, 0.5f))) << c.what << " " << LineAt(f, lineX, 400);
    }
}

// Routes to points far beyond the 32-bit offsets: the line keeps its direction and the fleet its
// place along the route, at the closest zoom too.
TEST_F(FleetOverlay, FarRoutesKeepTheirDirectionAndTheFleetItsPlace) {
    const int32_t cx = MapCamera.ViewCenterX, cy = MapCamera.ViewCenterY;
    struct Case {
        const char* what;
        int32_t zoom, destX, destY, duration, arrivalFromNow;
        Point lit, dark;   // on the line, and off it
        int spriteX = -1;  // the sprite's centre column on row 368, if it shows
    };
    const Case cases[] = {
        {"to X = 2,100,000,000: to the right", 1000, 2100000000, cy, 100, 50, {800, 368}, {200, 368}},
        {"to X = -2^31: to the left", 1000, INT32_MIN, cy, 100, 50, {200, 368}, {800, 368}},
        {"half as far down as across", 10, INT32_MAX, 1 << 30, 100, 50, {712, 468}, {712, 568}},
        {"a billionth of the way along", 10, INT32_MAX, cy, 1 << 30, (1 << 30) - 1, {900, 368}, {300, 368}, 725},
    };
    for (const Case& c : cases) {
        MapCamera.MapZoom = c.zoom;
        FleetTables.FloteOwnList.assign(1, sFlote_Own_List{});
        sFlote_Own_List fleet = Moving<sFlote_Own_List>(1001, 2, {512, 368}, {512, 368}, c.duration, c.arrivalFromNow);
        fleet.Dest.X = c.destX;
        fleet.Dest.Y = c.destY;
        FleetTables.FloteOwnList.push_back(fleet);
        const Frame f = Overlay();
        EXPECT_FALSE(Black(LineAt(f, c.lit.x, c.lit.y))) << c.what;
        EXPECT_TRUE(Black(LineAt(f, c.dark.x, c.dark.y))) << c.what << " " << LineAt(f, c.dark.x, c.dark.y);
        if (c.spriteX >= 0) {
            EXPECT_EQ(At(f, c.spriteX - 15, 358), kOwnSprite) << c.what;
            EXPECT_EQ(At(f, c.spriteX + 15, 358), kOwnSprite) << c.what;
            EXPECT_TRUE(Black(At(f, c.spriteX - 17, 358))) << c.what;
        }
    }
    // A probe line to the far left edge of the coordinates goes left too.
    FleetTables.FloteOwnList.clear();
    MapCamera.MapZoom = 1000;
    ClockAt(3000);  // second 3: red probe lines
    FleetTables.Zondes.assign(1, sZondeRoute{});
    FleetTables.Zondes.push_back({cx, cy, INT32_MIN, cy, kNow + 100});
    const Frame f = Overlay();
    EXPECT_TRUE(Near(LineAt(f, 200, 368), Over(1, 0, 0, 0.5f))) << LineAt(f, 200, 368);
    EXPECT_TRUE(Black(LineAt(f, 800, 368))) << LineAt(f, 800, 368);
}

// The clock counts seconds within the month and restarts when it changes: a list received before
// the change keeps its fleets on their routes after it, whatever the length of the month that ended.
TEST_F(FleetOverlay, AFleetArrivingNextMonthStaysOnItsRoute) {
    struct Moment {
        int year, month, day, hour, minute;
    };
    struct Case {
        const char* what;
        Moment received, drawn;
        int drawnAtX;  // -1: not drawn
    };
    // 1200 s to go of 2400 when received at 23:50: the arrival falls at 00:10 the next day.
    const Case cases[] = {
        {"after a month of 31 days", {2026, 12, 31, 23, 50}, {2027, 1, 1, 0, 0}, 525},
        {"after a month of 30 days", {2027, 4, 30, 23, 50}, {2027, 5, 1, 0, 0}, 525},
        {"after February of a common year", {2027, 2, 28, 23, 50}, {2027, 3, 1, 0, 0}, 525},
        {"after February of a leap year", {2028, 2, 29, 23, 50}, {2028, 3, 1, 0, 0}, 525},
        {"after a century's February", {2100, 2, 28, 23, 50}, {2100, 3, 1, 0, 0}, 525},
        {"arrived ten minutes into the month", {2026, 12, 31, 23, 50}, {2027, 1, 1, 0, 20}, -1},
        {"before midnight", {2026, 12, 31, 23, 50}, {2026, 12, 31, 23, 56}, 495},
        // Summer time ends: the clock falls an hour, which is no month change.
        {"received at 12:50, drawn at 12:40 after the clock fell", {2027, 10, 31, 12, 50}, {2027, 10, 31, 12, 40}, 375},
    };
    auto setClock = [](const Moment& m) { clock = {m.day, m.hour, m.minute, 0, 0, m.year, m.month}; };
    for (const Case& c : cases) {
        setClock(c.received);
        // Fleet 1001 on mission 2 from window point (300, 400) to (600, 400); byte 7 ends each field.
        std::string record = "1001|0|2|1|1|A|" + std::to_string(MapXAt(300)) + "|" + std::to_string(MapYAt(400)) +
                             "|2|1|B|" + std::to_string(MapXAt(600)) + "|" + std::to_string(MapYAt(400)) +
                             "|1200|2400|||";
        std::replace(record.begin(), record.end(), '|', '\x07');
        ApplyOwnFleets(record + '\x01');
        ASSERT_EQ(HighIndex(FleetTables.FloteOwnList), 1) << c.what;
        setClock(c.drawn);
        const Frame f = Overlay();
        ExpectOwnFleetAt(f, c.drawnAtX, c.what);
    }
}

TEST_F(FleetOverlay, OtherFleetsHaveTheirOwnSpriteAndARedLine) {
    FleetTables.FloteAnList.assign(1, sFlote_An_List{});
    FleetTables.FloteAnList.push_back(Moving<sFlote_An_List>(5001, 6, {300, 200}, {700, 200}, 400, 400));
    const Frame f = Overlay();
    EXPECT_EQ(At(f, 300, 190), kOtherSprite);
    EXPECT_TRUE(Near(LineAt(f, 500, 200), Over(1, 0, 0, 0.5f))) << LineAt(f, 500, 200);
}

TEST_F(FleetOverlay, NumbersShowOnlyCloserThanZoom1500) {
    for (const int zoom : {1499, 1500}) {
        FleetTables.FloteOwnList.clear();
        FleetTables.FloteDrList.clear();
        MapCamera.MapZoom = zoom;
        OwnFleet(2, {300, 400}, {600, 400}, 100, 50);
        MousePos = {532, 340};  // the pointer's map point is the view centre
        Standing(8001, MapCamera.ViewCenterX, MapCamera.ViewCenterY);
        Overlay();
        if (zoom < 1500) {
            EXPECT_EQ(Texts(), (std::vector<std::string>{"1001", "8001"}));
            ASSERT_EQ(printed.size(), 2u);
            EXPECT_EQ(printed[0].colour, (Rgb{255, 0, 0}));
        } else {
            EXPECT_TRUE(printed.empty()) << printed.size();
        }
    }
}

// A number's raster position is its sprite's centre: a moving fleet's place on its route, a
// standing fleet's point.
TEST_F(FleetOverlay, NumbersStandAtTheirSpritesCentres) {
    OwnFleet(2, {300, 400}, {600, 400}, 100, 50);  // half way: at (450, 400)
    MousePos = {532, 340};                         // the pointer's map point is the view centre
    Standing(8001, MapCamera.ViewCenterX, MapCamera.ViewCenterY);
    Overlay();
    ASSERT_EQ(Texts(), (std::vector<std::string>{"1001", "8001"}));
    EXPECT_EQ(printed[0].x, 450);
    EXPECT_EQ(printed[0].y, 400);
    EXPECT_EQ(printed[1].x, 512);
    EXPECT_EQ(printed[1].y, 368);
}

TEST_F(FleetOverlay, StandingFleetLabelledWithinAHundredUnitsOfThePointer) {
    MousePos = {500, 400};
    // The pointer's map point leaves out the viewport's left and top.
    const int32_t mX = MapCamera.ViewCenterX + (500 - 532), mY = MapCamera.ViewCenterY + (400 - 340);
    struct Case {
        int32_t dx, dy;
        bool labelled;
    };
    for (const Case c :
         {Case{100, 0, true}, Case{101, 0, false}, Case{0, -100, true}, Case{-100, 100, true}, Case{0, 101, false}}) {
        FleetTables.FloteDrList.clear();
        Standing(8001, mX + c.dx, mY + c.dy);
        const Frame f = Overlay();
        EXPECT_EQ(!printed.empty(), c.labelled) << c.dx << "," << c.dy;
        const int x = mX + c.dx - MapCamera.ViewCenterX + 532 - 20, y = mY + c.dy - MapCamera.ViewCenterY + 340 + 28;
        EXPECT_EQ(At(f, x, y - 10), kStandingSprite) << c.dx << "," << c.dy;
    }
}

TEST_F(FleetOverlay, StandingFleetsOutsideTheViewportAreCulled) {
    Standing(8001, MapXAt(1020), MapYAt(300));  // offset 1040: inside
    Standing(8002, MapXAt(1030), MapYAt(500));  // offset 1050: beyond the viewport's right edge
    const Frame f = Overlay();
    EXPECT_EQ(At(f, 1015, 290), kStandingSprite);
    EXPECT_FALSE(AnyLit(f, 1000, 480, 1023, 520));
}

TEST_F(FleetOverlay, NothingAboveRow50OrLeftOfColumn10) {
    OwnFleet(2, {200, 45}, {20, 45}, 100, 0);  // on its destination, half outside the box
    Probe({100, 30}, {900, 30}, 100);
    Probe({0, 200}, {900, 200}, 100);
    ClockAt(3000);  // second 3: red probe lines
    for (sFlote_Own_List& fleet : FleetTables.FloteOwnList) fleet.ArrivalStamp += 3;
    const Frame f = Overlay();
    EXPECT_FALSE(AnyLit(f, 0, 0, 1023, 49));
    EXPECT_FALSE(AnyLit(f, 0, 0, 9, 699));
    EXPECT_EQ(At(f, 15, 55), kOwnSprite);
    EXPECT_TRUE(Near(LineAt(f, 500, 200), Over(1, 0, 0, 0.5f))) << LineAt(f, 500, 200);
}

// The scissor box's bottom is 10 rows above the window's: row 689 shows, row 690 does not.
TEST_F(FleetOverlay, NothingBelowRow689) {
    ClockAt(3000);  // second 3: red probe lines
    Probe({100, 689}, {900, 689}, 100);
    Probe({100, 690}, {900, 690}, 100);
    OwnFleet(2, {500, 689}, {500, 689}, 100, 3);  // arriving now, its sprite reaching down to row 705
    const Frame f = Overlay();
    EXPECT_TRUE(Near(At(f, 300, 689), Over(1, 0, 0, 0.5f))) << At(f, 300, 689);
    EXPECT_EQ(At(f, 488, 676), kOwnSprite);  // left of its number
    EXPECT_FALSE(AnyLit(f, 0, 690, 1023, 699));
}

TEST_F(FleetOverlay, ProbeLinesBlinkUntilArrival) {
    struct Case {
        int second;
        int32_t arrivalFromNow;  // from the moment drawn
        Rgb line;
    };
    const Case cases[] = {
        {5, 0, Over(1, 0, 1, 0.5f)},   // magenta: blue 2 is clamped to 1
        {3, 10, Over(1, 0, 0, 0.5f)},  // red
        {4, 10, Over(0, 0, 1, 0.5f)},  // blue
        {5, -1, {0, 0, 0}},            // arrived: gone
    };
    for (const Case& c : cases) {
        FleetTables.Zondes.clear();
        ClockAt(c.second * 1000);
        Probe({100, 300}, {900, 300}, c.second + c.arrivalFromNow);
        const Frame f = Overlay();
        EXPECT_TRUE(Near(LineAt(f, 500, 300), c.line)) << c.second << " " << LineAt(f, 500, 300);
    }
}

// Skipping what lies wholly outside the scissor box changes no pixel: fleets, routes, labels and
// probe lines scattered in, across and round the edges of the view, some far out, drawn both ways.
TEST_F(FleetOverlay, CullingOutsideTheScissorBoxKeepsEveryPixel) {
    std::mt19937 random(3);
    auto near = [&](int lo, int hi) { return lo + int(random() % uint32_t(hi - lo)); };
    auto anywhere = [&] {
        // Mostly round the window's edges, where a sprite or a label may straddle the box.
        if (random() % 3 == 0) return Point{near(-200000, 200000), near(-200000, 200000)};
        return Point{near(-60, 1100), near(-60, 760)};
    };
    FleetTables.FloteOwnList.assign(1, sFlote_Own_List{});
    FleetTables.FloteAnList.assign(1, sFlote_An_List{});
    for (int i = 0; i < 3000; ++i) {
        const int32_t duration = int32_t(random() % 200) - 20;  // zero and negative times too
        const int32_t arrival = int32_t(random() % 300);        // at times past the whole route
        if (i % 3 == 0) {
            FleetTables.FloteAnList.push_back(Moving<sFlote_An_List>(i, 6, anywhere(), anywhere(), duration, arrival));
        } else {
            FleetTables.FloteOwnList.push_back(
                Moving<sFlote_Own_List>(i, 2, anywhere(), anywhere(), duration, arrival));
        }
    }
    for (int i = 0; i < 1500; ++i) {
        const Point p = anywhere();
        Standing(50000 + i, MapXAt(p.x), MapYAt(p.y));
        Probe(anywhere(), anywhere(), int32_t(random() % 100));
    }
    MousePos = {30, 60};  // standing fleets near the box's corner get their labels
    ClockAt(5000);

    OverlayCulling = false;
    const Frame whole = Overlay();
    const size_t labelsWhole = Texts().size();
    OverlayCulling = true;
    const Frame culled = Overlay();
    const size_t labelsCulled = Texts().size();

    int differing = 0, lit = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != culled[i];
    for (size_t i = 0; i < whole.size(); i += 4) lit += whole[i] | whole[i + 1] | whole[i + 2] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 20000) << "the overlay must show fleets to compare";
    // Labels outside the window print nothing; with the cull they are not even asked for.
    EXPECT_LT(labelsCulled, labelsWhole);
    EXPECT_GT(labelsCulled, 100u);
}

}  // namespace fleet_overlay_test
