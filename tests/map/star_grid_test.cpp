// The star grid against the walk over the whole table it replaces: the stars in view, the pick,
// the resting pointer and the nearest flagged system, at several zooms and centres, over a table
// with a dense cluster (near ties of the rounded best), duplicates and the map's corners.
#include <gtest/gtest.h>

#include <cmath>    // Required for: std::hypot
#include <cstdint>  // Required for: INT32_MAX, INT32_MIN
#include <random>   // Required for: a reproducible table
#include <vector>   // Required for: std::vector

#include "data/sDataUnit.h"
#include "support/game_test_support.h"
#include "game/sStarGrid.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"

namespace star_grid_test {

// The walks as they were written before the grid, star 1 to the last in index order.
std::vector<int32_t> LinearInView(const sMapTransform& view) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i)
        if (view.Passes(view.Apply(MapTables.Stars[i].X, MapTables.Stars[i].Y))) out.push_back(i);
    return out;
}

int32_t LinearNearestInPixels(const sMapTransform& view, int32_t mx, int32_t my, double reach) {
    double best = 60000;
    int32_t picked = 0;
    for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
        const sViewOffset o = view.Apply(MapTables.Stars[i].X, MapTables.Stars[i].Y);
        const double d = std::hypot(double(kViewportLeft) + o.ox - mx, double(kViewportTop) + o.oy - my);
        if (d < best && d <= reach) {
            picked = i;
            best = RoundEven(d);
        }
    }
    return picked;
}

int32_t LinearNearestFlagged(int64_t x, int64_t y, int32_t& distance) {
    double best = 80000;
    int32_t nearest = 0;
    for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
        const double d = std::hypot(double(x) - MapTables.Stars[i].X, double(y) - MapTables.Stars[i].Y);
        if (d < best && MapTables.Stars[i].Flagged) {
            best = RoundEven(d);
            nearest = i;
        }
    }
    if (nearest > 0) distance = static_cast<int32_t>(best);
    return nearest;
}

class StarGrid : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::ResetWorld();
        std::mt19937 random(11);
        LockGuard guard(MapLock);
        MapTables.Stars.assign(1, sStarRec{});
        auto add = [](int32_t x, int32_t y, bool flagged) {
            sStarRec star;
            star.X = static_cast<uint16_t>(x);
            star.Y = static_cast<uint16_t>(y);
            star.Flagged = flagged;
            MapTables.Stars.push_back(star);
        };
        for (int i = 0; i < 9000; ++i) add(random() % 65536, random() % 65536, random() % 20 == 0);
        // A 60 x 60 cluster about the default centre: at one unit a pixel many stars lie within a
        // pixel of each other's distance, where the rounded best decides.
        for (int i = 0; i < 1500; ++i) add(33000 + random() % 60, 32300 + random() % 60, random() % 4 == 0);
        for (int i = 0; i < 50; ++i) add(33010, 32310, i % 2 == 0);  // one point, many stars
        for (int x : {0, 65535})
            for (int y : {0, 65535}) add(x, y, true);
        StarsChangedLocked();
    }
    void TearDown() override { gametest::ResetWorld(); }

    static sMapTransform View(int32_t zoom, int32_t cx, int32_t cy) {
        sMapTransform view;
        view.width = 1064;
        view.height = 680;
        view.k = 1064.0 / zoom;
        view.centerX = cx;
        view.centerY = cy;
        return view;
    }
};

struct Centre {
    int32_t x, y;
};
constexpr int32_t kZooms[] = {10, 60, 999, 1000, 1064, 4000, 65536, 120000, 1000000};
constexpr Centre kCentres[] = {{33000, 32300},  {33030, 32330},        {0, 0}, {65535, 65535}, {-4000, 70000},
                               {200000, 32768}, {INT32_MAX, INT32_MIN}};

TEST_F(StarGrid, TheStarsInViewAreTheWalksInIndexOrder) {
    LockGuard guard(MapLock);
    std::vector<int32_t> fromGrid;
    size_t seen = 0;
    for (const int32_t zoom : kZooms) {
        for (const Centre c : kCentres) {
            const sMapTransform view = View(zoom, c.x, c.y);
            const sMapCullBox box = view.CullBox();
            StarsInBoxLocked(StarGridLocked(), sStarBox{box.xLo, box.xHi, box.yLo, box.yHi}, fromGrid);
            const std::vector<int32_t> walked = LinearInView(view);
            EXPECT_EQ(fromGrid, walked) << "zoom " << zoom << " centre " << c.x << "," << c.y;
            seen += walked.size();
        }
    }
    EXPECT_GT(seen, 20000u) << "the views must hold stars to compare";
}

// Boxes of every size against a walk, in both grids (the flagged one has coarser cells): edges on
// and beside cell borders of either grid, the map's edges, past them, a single point.
TEST_F(StarGrid, EveryBoxInEitherGridHoldsTheWalksStars) {
    LockGuard guard(MapLock);
    std::mt19937 random(5);
    std::vector<sStarBox> boxes = {
        {0, 65535, 0, 65535},         {-100, 70000, -5, 65536},     {1023, 1024, 0, 65535},
        {255, 256, 255, 256},         {33010, 33010, 32310, 32310}, {0, 0, 0, 0},
        {65535, 65535, 65535, 65535}, {33000, 33059, 32300, 32359}, {1024, 2047, 1024, 2047},
        {1025, 2046, 1023, 2048},     {40000, 30000, 0, 65535},
    };
    for (int k = 0; k < 300; ++k) {
        const int32_t x = int32_t(random() % 65536), y = int32_t(random() % 65536);
        const int32_t side = int32_t(random() % (k % 3 == 0 ? 40000 : 3000));
        boxes.push_back({x, x + side, y, y + int32_t(random() % 3000)});
    }
    std::vector<int32_t> fromGrid;
    size_t seen[2] = {0, 0};
    for (const bool flaggedOnly : {false, true}) {
        const sStarGrid& grid = flaggedOnly ? FlaggedStarGridLocked() : StarGridLocked();
        for (const sStarBox& box : boxes) {
            std::vector<int32_t> walked;
            for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
                const sStarRec& star = MapTables.Stars[i];
                if (flaggedOnly && !star.Flagged) continue;
                if (star.X >= box.xLo && star.X <= box.xHi && star.Y >= box.yLo && star.Y <= box.yHi)
                    walked.push_back(i);
            }
            StarsInBoxLocked(grid, box, fromGrid);
            ASSERT_EQ(fromGrid, walked) << (flaggedOnly ? "flagged " : "") << box.xLo << ".." << box.xHi << " x "
                                        << box.yLo << ".." << box.yHi;
            seen[flaggedOnly] += walked.size();
        }
    }
    EXPECT_GT(seen[0], 20000u) << "the boxes must hold stars to compare";
    EXPECT_GT(seen[1], 2000u) << "the boxes must hold flagged stars to compare";
}

TEST_F(StarGrid, PickAndRestingPointerFindTheWalksStar) {
    LockGuard guard(MapLock);
    int picks = 0, hovers = 0;
    for (const int32_t zoom : kZooms) {
        for (const Centre c : kCentres) {
            const sMapTransform view = View(zoom, c.x, c.y);
            std::vector<std::pair<int32_t, int32_t>> pointers;
            for (int32_t y = 48; y <= 700; y += 89)
                for (int32_t x = -20; x <= 1044; x += 97) pointers.emplace_back(x, y);
            // Right on stars of the view, and a pixel beside them.
            const std::vector<int32_t> inView = LinearInView(view);
            for (size_t j = 0; j < inView.size(); j += 1 + inView.size() / 12) {
                const sViewOffset o = view.Apply(MapTables.Stars[inView[j]].X, MapTables.Stars[inView[j]].Y);
                pointers.emplace_back(kViewportLeft + o.ox, kViewportTop + o.oy);
                pointers.emplace_back(kViewportLeft + o.ox + 1, kViewportTop + o.oy - 1);
            }
            for (const auto& [mx, my] : pointers) {
                const int32_t picked = LinearNearestInPixels(view, mx, my, 1e300);
                ASSERT_EQ(PickStarLocked(view, mx, my), picked)
                    << "zoom " << zoom << " centre " << c.x << "," << c.y << " pointer " << mx << "," << my;
                const int32_t hovered = LinearNearestInPixels(view, mx, my, 16);
                ASSERT_EQ(HoverStarAtLocked(view, mx, my), hovered)
                    << "zoom " << zoom << " centre " << c.x << "," << c.y << " pointer " << mx << "," << my;
                picks += picked > 0;
                hovers += hovered > 0;
            }
        }
    }
    EXPECT_GT(picks, 1000);
    EXPECT_GT(hovers, 200);
}

TEST_F(StarGrid, TheNearestFlaggedSystemAndItsDistanceAreTheWalks) {
    LockGuard guard(MapLock);
    int found = 0;
    std::mt19937 random(5);
    for (int n = 0; n < 400; ++n) {
        // Inside the map, in the cluster, and far outside it (where nothing is within 80000).
        const int64_t x = n % 4 == 0 ? 33000 + int64_t(random() % 80) : int64_t(random() % 300000) - 100000;
        const int64_t y = n % 4 == 0 ? 32300 + int64_t(random() % 80) : int64_t(random() % 300000) - 100000;
        int32_t walkedDistance = -1, gridDistance = -1;
        const int32_t walked = LinearNearestFlagged(x, y, walkedDistance);
        ASSERT_EQ(NearestFlaggedLocked(x, y, gridDistance), walked) << x << "," << y;
        EXPECT_EQ(gridDistance, walkedDistance) << x << "," << y;
        found += walked > 0;
    }
    EXPECT_GT(found, 150);
    EXPECT_LT(found, 400) << "some points must lie beyond every flagged star's reach";
}

// The table replaced without a word, or changed in place and announced: the next query sees it.
TEST_F(StarGrid, FollowsTheTable) {
    LockGuard guard(MapLock);
    const sStarBox corner{0, 10, 0, 10};
    std::vector<int32_t> found;
    StarsInBoxLocked(StarGridLocked(), corner, found);
    EXPECT_EQ(found, (std::vector<int32_t>{HighIndex(MapTables.Stars) - 3}));

    MapTables.Stars[1].X = 5;
    MapTables.Stars[1].Y = 5;
    StarsChangedLocked();
    StarsInBoxLocked(StarGridLocked(), corner, found);
    EXPECT_EQ(found, (std::vector<int32_t>{1, HighIndex(MapTables.Stars) - 3}));

    MapTables.Stars.assign(3, sStarRec{});
    StarsInBoxLocked(StarGridLocked(), corner, found);
    EXPECT_EQ(found, (std::vector<int32_t>{1, 2}));
}

}  // namespace star_grid_test
