// The development server's world as the demo account first sees it: the client logs in to the
// real kestrava-server (run-script galaxy) and the screen it is centred on holds the home star
// with its owners and alliances, neighbouring stars, fleets of every list and probes; and that
// galaxy is as dense as a real one everywhere a player looks.
#include <cmath>
#include <fstream>  // Required for: reading scripts/run.sh
#include <set>

#include "support/game_test_support.h"
#include "net/sDispatch.h"
#include "support/server_process.h"
#include "server/sGalaxy.h"

namespace demo_world_test {

using nettest::WaitUntil;
using servertest::ServerProcess;

// "Северяне" in Windows-1251.
const std::string kCyrillicAlliance = "\xD1\xE5\xE2\xE5\xF0\xFF\xED\xE5";

// The part of the map the first screen shows at the starting zoom, left of the star panel:
// map units around the view centre.
bool OnFirstScreen(int32_t x, int32_t y) {
    const int32_t dx = x - MapCamera.ViewCenterX, dy = y - MapCamera.ViewCenterY;
    return dx >= -500 && dx <= 290 && dy >= -300 && dy <= 300;
}

// The galaxy scripts/run.sh serves, from its galaxy_seed, galaxy_stars, galaxy_radius and
// galaxy_shape lines.
struct RunScriptGalaxy {
    std::string seed, stars, radius, shape;
    std::vector<std::string> Options() const {
        return {"--seed", seed, "--stars", stars, "--radius", radius, "--shape", shape, "--keepalive-ms", "0"};
    }
    server::Galaxy Make() const {
        server::GalaxyShape kind = server::GalaxyShape::Disc;
        EXPECT_TRUE(server::ParseGalaxyShape(shape, kind)) << shape;
        return server::Galaxy(uint32_t(std::stoul(seed)), uint32_t(std::stoul(stars)), {"demo"},
                              uint32_t(std::stoul(radius)), kind);
    }
};
RunScriptGalaxy ReadRunScriptGalaxy() {
    RunScriptGalaxy g;
    std::ifstream script(KESTRAVA_SOURCE_DIR "/scripts/run.sh");
    for (std::string line; std::getline(script, line);) {
        for (auto [name, value] : {std::pair{"galaxy_seed=", &g.seed},
                                   {"galaxy_stars=", &g.stars},
                                   {"galaxy_radius=", &g.radius},
                                   {"galaxy_shape=", &g.shape}})
            if (line.rfind(name, 0) == 0) *value = line.substr(std::string(name).size());
    }
    EXPECT_FALSE(g.seed.empty() || g.stars.empty() || g.radius.empty() || g.shape.empty())
        << "run.sh names no whole galaxy";
    return g;
}

class DemoWorld : public gametest::GameFilesTest {
protected:
    void SetUp() override {
        GameFilesTest::SetUp();
        SetSendHookForTest(nullptr);
        SetLocalClock(nullptr);
    }
    void TearDown() override {
        StopSocketThread();
        ResetSocketThreadForTest();
        SetServerPortForTest(0);
        GameFilesTest::TearDown();
    }
    // Logs in and waits until the map and the lists of the login have arrived.
    void LogIn(uint16_t port) {
        PlayerLogin = "demo";
        PlayerPassword = "Secret";
        SetServerPortForTest(port);
        StartSocketThread();
        ASSERT_TRUE(WaitUntil([] {
            LockGuard guard(FleetLock);
            return HighIndex(FleetTables.Zondes) > 0;
        }));
        ASSERT_TRUE(WaitUntil([] {
            return HighIndex(MapTables.Stars) > 0 && BusyState == eBusyState::Idle && ReadMapProcessing() == 0;
        }));
        ASSERT_TRUE(WaitUntil([] {
            LockGuard guard(MapLock);
            return HighIndex(MapTables.OwnPlanets) > 0 && MapTables.OwnPlanets[1].StarIndex > 0;
        }));
    }
    // The star the view is centred on.
    int CentreStar() {
        LockGuard guard(MapLock);
        for (int i = 1; i <= HighIndex(MapTables.Stars); ++i)
            if (MapTables.Stars[i].X == MapCamera.ViewCenterX && MapTables.Stars[i].Y == MapCamera.ViewCenterY &&
                MapTables.Stars[i].Own)
                return i;
        return 0;
    }
};

TEST_F(DemoWorld, FirstScreenHoldsTheHomeItsNeighboursFleetsAndProbes) {
    ServerProcess server(ReadRunScriptGalaxy().Options());
    ASSERT_NE(server.Port(), 0);
    LogIn(server.Port());

    const int home = CentreStar();
    ASSERT_GT(home, 0) << "the view is centred on one of the player's stars";
    int neighbours = 0;
    {
        LockGuard guard(MapLock);
        for (int i = 1; i <= HighIndex(MapTables.Stars); ++i)
            neighbours += i != home && OnFirstScreen(MapTables.Stars[i].X, MapTables.Stars[i].Y);
    }
    EXPECT_GE(neighbours, 6);

    SendCommand(2, 7, std::to_string(MapTables.Stars[home].Number));
    ASSERT_TRUE(WaitUntil([&] {
        LockGuard guard(MapLock);
        return bool(MapTables.Stars[home].PlanetsKnown);
    }));
    std::set<uint16_t> alliances;
    {
        LockGuard guard(MapLock);
        const sStarRec& star = MapTables.Stars[home];
        EXPECT_EQ(star.Slots[0].Owner.Str(), "demo");
        bool asteroid = false, badge = false;
        for (int k = 0; k < 4; ++k) {
            const sPlanetSlot& s = star.Slots[k];
            if (!s.Present) continue;
            asteroid = asteroid || s.Atmosphere == 0;
            badge = badge || s.Badge != 0;
            if (!s.Owner.Empty() && s.Alliance) alliances.insert(s.Alliance);
        }
        EXPECT_TRUE(asteroid);
        EXPECT_TRUE(badge);
        const sPlanetSlot& gate = star.Slots[4];
        EXPECT_TRUE(gate.Present);
        EXPECT_GT(gate.Amount, 0) << "fuel";
        EXPECT_FALSE(gate.Owner.Empty());
        EXPECT_GT(gate.Rating, 0);
        EXPECT_EQ(gate.Alliance, 1);
    }
    EXPECT_GE(alliances.size(), 2u) << "the player's own alliance and another";
    EXPECT_TRUE(alliances.count(1));
    SendCommand(3, 3, "1");
    ASSERT_TRUE(WaitUntil([] {
        LockGuard guard(MapLock);
        return MapTables.Alliances[1].Stamp != 0;
    }));
    EXPECT_EQ(MapTables.Alliances[1].Name.Str(), kCyrillicAlliance);

    LockGuard guard(FleetLock);
    const double now = TimeStamp();
    auto checkMoving = [&](const auto& list, const char* name) {
        std::set<int> missions;
        int moving = 0, moved = 0;
        for (int i = 1; i <= HighIndex(list); ++i) {
            const auto& f = list[i];
            missions.insert(f.Mission);
            EXPECT_TRUE(OnFirstScreen(f.From.X, f.From.Y)) << name << " " << f.Id;
            EXPECT_TRUE(OnFirstScreen(f.Dest.X, f.Dest.Y)) << name << " " << f.Id;
            if (f.Mission != 2 && f.Mission != 6) continue;
            ++moving;
            EXPECT_GE(f.ArrivalStamp, now - 1) << name << " " << f.Id;
            EXPECT_GT(f.Duration, 0);
            // Five seconds move it by this many map units (about as many pixels at the starting zoom).
            const double route = std::hypot(f.Dest.X - f.From.X, f.Dest.Y - f.From.Y);
            moved += route * 5 / f.Duration >= 3;
        }
        EXPECT_GE(moving, 3) << name;
        EXPECT_GE(moved, 2) << name << ": seen to move between two looks seconds apart";
        int other = 0;
        for (const int m : missions) other += m != 2 && m != 6;
        EXPECT_GE(other, 1) << name << ": some orders are not travel, and are not drawn";
    };
    checkMoving(FleetTables.FloteOwnList, "own fleets");
    checkMoving(FleetTables.FloteAnList, "other fleets");
    ASSERT_GT(HighIndex(FleetTables.FloteDrList), 0);
    for (int i = 1; i <= HighIndex(FleetTables.FloteDrList); ++i)
        EXPECT_TRUE(OnFirstScreen(FleetTables.FloteDrList[i].X, FleetTables.FloteDrList[i].Y))
            << FleetTables.FloteDrList[i].Id;
    ASSERT_GT(HighIndex(FleetTables.Zondes), 0);
    for (int i = 1; i <= HighIndex(FleetTables.Zondes); ++i) {
        EXPECT_TRUE(OnFirstScreen(FleetTables.Zondes[i].FromX, FleetTables.Zondes[i].FromY));
        EXPECT_TRUE(OnFirstScreen(FleetTables.Zondes[i].ToX, FleetTables.Zondes[i].ToY));
        EXPECT_GE(FleetTables.Zondes[i].ArrivalStamp, now - 1);
    }
}

// The server's start-up line of the demo account's planets, which scripts/run.sh shows a new
// player for the probe dialog's own planet, names exactly the planets the client is told it owns.
TEST_F(DemoWorld, StartLineNamesTheOwnPlanetsTheClientReceives) {
    ServerProcess server(ReadRunScriptGalaxy().Options());
    ASSERT_NE(server.Port(), 0);
    std::string line;
    ASSERT_TRUE(server.WaitForLine("planets demo ", &line));
    LogIn(server.Port());
    std::string expected = "planets demo";
    {
        LockGuard guard(MapLock);
        for (int i = 1; i <= HighIndex(MapTables.OwnPlanets); ++i)
            expected += " " + std::to_string(MapTables.OwnPlanets[i].StarNumber) + ":" +
                        std::to_string(MapTables.OwnPlanets[i].Aux2);
    }
    EXPECT_EQ(line, expected);
    EXPECT_GE(HighIndex(MapTables.OwnPlanets), 1);
}

// A screen at the starting zoom (1000: 1064 pixels for 1000 map units) shows the map round its
// centre from 481 units left to 481 right and from 301 above to 311 below (window rows 48 to 699).
// Stars on the screen centred there.
int OnScreen(const server::Galaxy& galaxy, int64_t cx, int64_t cy) {
    int n = 0;
    for (const server::GalaxyStar& s : galaxy.Stars())
        n += s.X >= cx - 481 && s.X <= cx + 481 && s.Y >= cy - 301 && s.Y <= cy + 311;
    return n;
}

// run.sh's galaxy has a shape: tiled with screens at the starting zoom out to four fifths of its
// radius, no screen holds more than 100 stars, most of them (the core, the arms, the clusters)
// hold 20 or more, and there are gaps with almost none between them, which the minimap shows.
// The demo account's first screen holds 20 to 100.
TEST(DemoGalaxy, ItsScreensHoldTwentyToAHundredStarsWhereThereAreStarsAndGapsBetween) {
    const RunScriptGalaxy g = ReadRunScriptGalaxy();
    const int64_t radius = std::stoi(g.radius);
    const server::Galaxy galaxy = g.Make();
    int screens = 0, populated = 0, empty = 0, most = 0;
    for (int64_t dy = -radius; dy <= radius; dy += 612) {
        for (int64_t dx = -radius; dx <= radius; dx += 962) {
            if (25 * (dx * dx + dy * dy) > 16 * radius * radius) continue;
            const int n = OnScreen(galaxy, 32768 + dx, 32768 + dy);
            EXPECT_LE(n, 100) << "the screen at (" << 32768 + dx << ", " << 32768 + dy << ")";
            most = std::max(most, n);
            populated += n >= 20;
            empty += n < 5;
            ++screens;
        }
    }
    ASSERT_GE(screens, 500);
    EXPECT_GE(populated * 100, screens * 35) << populated << " of " << screens << " screens hold 20 or more";
    EXPECT_GE(empty * 100, screens * 20) << empty << " of " << screens << " screens hold fewer than 5: no gaps";
    // The client centres on the own star of the highest index.
    int32_t home = -1;
    for (size_t i = 0; i < galaxy.Stars().size(); ++i)
        for (const server::GalaxySlot& slot : galaxy.Stars()[i].Slots)
            if (slot.Present && slot.Owner == "demo") home = int32_t(i);
    ASSERT_GE(home, 0) << "the demo account owns no planet";
    const int n = OnScreen(galaxy, galaxy.Stars()[home].X, galaxy.Stars()[home].Y);
    EXPECT_GE(n, 20);
    EXPECT_LE(n, 100);
}

// A seed gives its galaxy again, star for star; another seed another galaxy; and the even disc
// is the one it always was: the spiral draws its places apart from the rest of the world.
TEST(DemoGalaxy, TheSeedGivesTheSameGalaxyAndTheShapeOnlyMovesTheStars) {
    const server::Galaxy a(5, 3000, {"demo"}, 10000, server::GalaxyShape::Spiral);
    const server::Galaxy b(5, 3000, {"demo"}, 10000, server::GalaxyShape::Spiral);
    const server::Galaxy other(6, 3000, {"demo"}, 10000, server::GalaxyShape::Spiral);
    const server::Galaxy disc(5, 3000, {"demo"}, 10000, server::GalaxyShape::Disc);
    EXPECT_EQ(a.MapText(), b.MapText());
    EXPECT_NE(a.MapText(), other.MapText());
    ASSERT_EQ(a.Stars().size(), disc.Stars().size());
    size_t moved = 0;
    for (size_t i = 0; i < a.Stars().size(); ++i) {
        EXPECT_EQ(a.Stars()[i].Name, disc.Stars()[i].Name) << i;
        EXPECT_EQ(a.PlanetList(int32_t(i + 1)), disc.PlanetList(int32_t(i + 1))) << i;
        moved += a.Stars()[i].X != disc.Stars()[i].X || a.Stars()[i].Y != disc.Stars()[i].Y;
    }
    EXPECT_GT(moved, a.Stars().size() * 9 / 10);
}

}  // namespace demo_world_test
