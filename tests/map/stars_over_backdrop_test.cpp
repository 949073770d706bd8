// The map's stars against the real backdrop from res/: the backdrop alone shows nothing a player
// could take for a star, and in a 100-pixel drag over any part of the map at least 9 of 10
// star-like dots move, over a galaxy as dense as the demo one.
#include <cstdint>    // Required for: uint32_t
#include <algorithm>  // Required for: std::min, std::max
#include <cstdlib>    // Required for: std::abs
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "support/dialog_scene.h"
#include "support/game_test_support.h"
#include "support/gfx_test_support.h"
#include "game/sStarGrid.h"
#include "game/sWorldModel.h"
#include "gfx/sWindUnit.h"
#include "map/sMapUnit.h"

namespace stars_over_backdrop_test {

constexpr int W = 1024, H = 700;
// Where only the backdrop and the map's stars are drawn: below the logo strip and the status
// box, left of the star panel's column, inside the window; the dot test looks 6 pixels round.
constexpr int kLeft = 6, kTop = 110, kRight = W - 260, kBottom = H - 7;

int Brightness(const std::vector<uint8_t>& frame, int x, int y) {
    const Rgb c = PixelAt(frame, x, y);
    return std::max(c.r, std::max(c.g, c.b));
}

// A star-like dot: the brightest pixel of its 5 x 5 square (the first of equals, so a flat top
// counts once) and at least 32 levels brighter than the mean of the square ring 6 pixels round
// it, which lies clear of an 8-pixel sprite. Nebulae and glows change far more slowly than that.
struct Dot {
    int x, y;
};
std::vector<Dot> StarLikeDots(const std::vector<uint8_t>& frame, int left, int top, int right, int bottom) {
    std::vector<Dot> dots;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int v = Brightness(frame, x, y);
            if (v < 32) continue;
            bool peak = true;
            for (int dy = -2; dy <= 2 && peak; ++dy) {
                for (int dx = -2; dx <= 2 && peak; ++dx) {
                    const int q = Brightness(frame, x + dx, y + dy);
                    const bool earlier = dy < 0 || (dy == 0 && dx < 0);
                    if (q > v || (q == v && earlier)) peak = false;
                }
            }
            if (!peak) continue;
            int ring = 0, count = 0;
            for (int d = -6; d <= 6; ++d) {
                ring += Brightness(frame, x + d, y - 6) + Brightness(frame, x + d, y + 6);
                count += 2;
                if (d != -6 && d != 6) {
                    ring += Brightness(frame, x - 6, y + d) + Brightness(frame, x + 6, y + d);
                    count += 2;
                }
            }
            if (v * count - ring >= 32 * count) dots.push_back({x, y});
        }
    }
    return dots;
}

bool HasDotNear(const std::vector<Dot>& dots, Dot at, int within) {
    for (const Dot& d : dots)
        if (std::abs(d.x - at.x) <= within && std::abs(d.y - at.y) <= within) return true;
    return false;
}

// The window places of the stars inside the box with no other star within 12 pixels.
std::vector<Dot> IsolatedStarsIn(int left, int top, int right, int bottom) {
    std::vector<Dot> all, isolated;
    {
        LockGuard guard(MapLock);
        const sMapTransform view = CurrentMapTransform();
        for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
            const sViewOffset o = view.Apply(MapTables.Stars[i].X, MapTables.Stars[i].Y);
            all.push_back({kViewportLeft + o.ox, kViewportTop + o.oy});
        }
    }
    for (const Dot& s : all) {
        if (s.x < left || s.x > right || s.y < top || s.y > bottom) continue;
        int near = 0;
        for (const Dot& t : all) near += std::abs(t.x - s.x) <= 12 && std::abs(t.y - s.y) <= 12;
        if (near == 1) isolated.push_back(s);
    }
    return isolated;
}

// A seeded scatter over a 12,000-unit square round (33000, 32300): some 40 stars on a screen at
// the default zoom, as in the galaxy run.sh serves, of every sprite kind, some flagged or tagged.
void FillGalaxy() {
    LockGuard guard(MapLock);
    MapTables.Stars.assign(1, sStarRec{});
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    for (int i = 1; i <= 9000; ++i) {
        sStarRec star;
        star.Number = static_cast<uint16_t>(i);
        star.X = static_cast<uint16_t>(27000 + next(12000));
        star.Y = static_cast<uint16_t>(26300 + next(12000));
        star.Kind = static_cast<uint8_t>(next(10) < 8 ? 0 : 1 + next(2));
        star.Known = next(4) == 0;
        star.Own = next(200) == 0;
        star.Flagged = next(50) == 0;
        star.Tag = next(30) == 0 ? 1 : 0;
        MapTables.Stars.push_back(star);
    }
    StarsChangedLocked();
}

class StarsOverBackdrop : public DialogScene {
protected:
    void SetUp() override {
        DialogScene::SetUp();
        gametest::ResetWorld();
        LoadTextures();
        ASSERT_EQ(WindowImages[7].Width, 512) << "no backdrop in the picture set";
        MousePos = {};
        SetBackdropAngle(0);
    }
    void TearDown() override {
        MapDragEnd();
        gametest::ResetWorld();
        SetBackdropAngle(0);
        DialogScene::TearDown();
    }
    static std::vector<uint8_t> MapFrame() {
        return Frame([] {
            DrawWindowChrome();
            DrawMapView();
        });
    }
    gfxtest::PictureFolder folder_;
};

TEST_F(StarsOverBackdrop, TheBackdropAloneShowsNoStarLikeDot) {
    // The glow turns over the backdrop: a few of its angles.
    for (const float angle : {0.0f, 75.0f, 160.0f, 250.0f, 330.0f}) {
        SetBackdropAngle(angle);
        const std::vector<uint8_t> frame = Frame(DrawWindowChrome);
        const std::vector<Dot> dots = StarLikeDots(frame, 6, 54, W - 7, H - 7);
        EXPECT_TRUE(dots.empty()) << dots.size() << " star-like dots at angle " << angle << ", the first at ("
                                  << dots[0].x << ", " << dots[0].y << ")";
    }
}

TEST_F(StarsOverBackdrop, InADragOfAHundredPixelsNineOfTenDotsMove) {
    FillGalaxy();
    struct Case {
        const char* where;
        int32_t centerX, centerY, zoom;
        int dx, dy;
        bool stars;  // whether the view holds stars at all
    };
    const Case cases[] = {
        {"the middle at the default zoom", 33000, 32300, 1000, 100, 0, true},
        {"the middle at zoom 1290", 31000, 30000, 1290, -100, 0, true},
        {"close up", 34000, 33500, 300, 0, 100, true},
        {"the galaxy's edge", 27200, 35000, 1000, 70, -71, true},
        {"an empty stretch at zoom 1290", 60000, 8000, 1290, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        MapCamera.ViewCenterX = c.centerX;
        MapCamera.ViewCenterY = c.centerY;
        MapCamera.MapZoom = c.zoom;
        const std::vector<uint8_t> before = MapFrame();
        const std::vector<Dot> isolated = IsolatedStarsIn(kLeft, kTop, kRight, kBottom);
        MapButtonDown(400, 400);
        MapMouseMove(400 + c.dx, 400 + c.dy);
        MapDragEnd();
        const std::vector<uint8_t> after = MapFrame();

        const std::vector<Dot> dots = StarLikeDots(before, kLeft, kTop, kRight, kBottom);
        const std::vector<Dot> later = StarLikeDots(after, kLeft - 1, kTop - 1, kRight + 1, kBottom + 1);
        int stayed = 0;
        for (const Dot& d : dots) stayed += HasDotNear(later, d, 1);
        if (c.stars) {
            // Each star with no other near it is seen as a dot where it lies, or the count below
            // would prove nothing.
            EXPECT_GE(isolated.size(), 3u);
            // The first pixel of a sprite's bright top lies up to half a sprite from its star.
            const int half = std::min(16, std::max(5, 8000 / c.zoom)) / 2 + 1;
            for (const Dot& star : isolated)
                EXPECT_TRUE(HasDotNear(dots, star, half))
                    << "no dot on the star at (" << star.x << ", " << star.y << ")";
        } else {
            EXPECT_EQ(dots.size(), 0u) << "dots where the galaxy has no star";
        }
        EXPECT_LE(stayed * 10, int(dots.size())) << stayed << " of " << dots.size() << " dots stayed in the drag";
    }
}

}  // namespace stars_over_backdrop_test
