// The window chrome on the offscreen backend: which title-bar bitmap lights up under the pointer,
// which releases post the close and minimize requests, and the turning glow's wrap.
#include <gtest/gtest.h>

#include <vector>  // Required for: std::vector

#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "support/gfx_test_support.h"
#include "gfx/sPictures.h"
#include "gfx/sWindUnit.h"
#include "gfx/uGLDrive.h"
#include "app/sWiring.h"  // Required for: DefaultRouterTargets
#include "gfx/uInputRouter.h"
#include "platform/offscreen/offscreen.h"

namespace window_chrome_test {

using gfxtest::FrameAt;
using gfxtest::PictureAt;
constexpr int W = WindowWidth;

class WindowChrome : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        gfxtest::StartWindowGL();
        LoadTextures();
        // The buffers are let go once drawn: the lit states are compared with copies taken now.
        for (int n = 2; n <= 5; ++n) titleBars_[n] = WindowImages[n];
        MousePos = {};
        SetBackdropAngle(0);
    }
    void TearDown() override {
        FreeTextures();
        plat::GLDestroyContext();
        RouterTargets = DefaultRouterTargets();
        SetMapProcessing(0);
        ScreenMode = eScreenMode::Login;
        BusyState = eBusyState::Idle;
        MousePos = {};
    }

    // The title bar's button rows as drawn, compared with window bitmap n in the same place.
    bool ButtonRowsShow(const std::vector<uint8_t>& frame, int n) const {
        for (int y = 0; y < 20; ++y) {
            for (int x = W - 110; x < W; ++x) {
                const gfxtest::Rgba want = PictureAt(titleBars_[n], x - (W - 110), y);
                gfxtest::Rgba got = FrameAt(frame, x, y);
                got.a = want.a;
                if (!(got == want)) return false;
            }
        }
        return true;
    }

    gfxtest::PictureFolder folder_;
    sPicture titleBars_[6];
};

TEST_F(WindowChrome, TheButtonUnderThePointerIsLit) {
    struct Case {
        int x, y, bitmap;
    };
    // The points sit on the borders of the hit areas. W - 71 is bitmap column 39, the last of
    // minimize, and W - 70 is column 40, the first of the middle button. W - 98 is column 12, one
    // short of minimize, and row 20 is one below the areas, so both expect the unlit bitmap 2.
    const Case cases[] = {
        {W - 45, 10, 3}, {W - 1, 0, 3},   {W - 70, 10, 4}, {W - 46, 19, 4}, {W - 71, 10, 5},
        {W - 97, 10, 5}, {W - 98, 10, 2}, {W - 45, 20, 2}, {W - 71, 20, 2}, {0, 0, 2},
    };
    for (const Case& c : cases) {
        MousePos = {uint16_t(c.x), uint16_t(c.y)};
        glClear(GL_COLOR_BUFFER_BIT);
        DrawWindowChrome();
        const std::vector<uint8_t> frame = offscreen::ReadPixels();
        // All four bitmaps are tried, so a frame passes only if it matches the expected one and
        // none of the other three. This needs the bitmaps to differ within rows 0 to 19.
        for (int n = 2; n <= 5; ++n) {
            EXPECT_EQ(ButtonRowsShow(frame, n), n == c.bitmap)
                << "pointer at (W - " << W - c.x << ", " << c.y << "): bitmap " << n;
        }
    }
}

TEST_F(WindowChrome, ChromeLeavesColourWhiteAndTexturingOff) {
    DrawWindowChrome();
    // Starting from zeros means a query that writes nothing fails the checks for 1 below.
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

// The backdrop read from its file is opaque, so it is drawn without blending: the same chrome as
// with blending, and blending is on again after it. A backdrop with a translucent pixel still
// blends over the clear.
TEST_F(WindowChrome, AnOpaqueBackdropDrawsTheSameWithoutBlending) {
    ASSERT_TRUE(WindowImages[7].Opaque);
    auto chrome = [](bool opaque) {
        WindowImages[7].Opaque = opaque;
        SetBackdropAngle(40);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawWindowChrome();
        return offscreen::ReadPixels();
    };
    const std::vector<uint8_t> blended = chrome(false);
    const std::vector<uint8_t> unblended = chrome(true);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    int differing = 0;
    for (size_t i = 0; i < blended.size(); ++i) differing += blended[i] != unblended[i];
    EXPECT_EQ(differing, 0);

    // Half-transparent grey over the black clear: blended, it shows darker than the picture.
    sPicture veil;
    veil.Width = veil.Height = 64;
    veil.Pixels.assign(64 * 64 * 4, 200);
    for (size_t a = 3; a < veil.Pixels.size(); a += 4) veil.Pixels[a] = 128;
    WindowImages[7] = veil;
    WindowImages[24] = sPicture{64, 64, std::vector<uint8_t>(64 * 64 * 4, 0)};  // no glow over it
    glClear(GL_COLOR_BUFFER_BIT);
    DrawWindowChrome();
    const gfxtest::Rgba shown = FrameAt(offscreen::ReadPixels(), 300, 300);
    EXPECT_NEAR(shown.r, 100, 2);
}

// Through the router, as the window procedure delivers them: a move, then the release.
TEST_F(WindowChrome, ReleasesPostTheCloseAndMinimizeRequests) {
    struct Case {
        int x, y, destroys, minimizes;
    };
    // The counts are those after a single release. W - 70 and W - 46 are the two ends of the
    // middle button, which lights up but posts neither request.
    const Case cases[] = {
        {W - 45, 10, 1, 0}, {W - 1, 0, 1, 0},   {W - 71, 10, 0, 1}, {W - 97, 19, 0, 1}, {W - 70, 10, 0, 0},
        {W - 46, 10, 0, 0}, {W - 98, 10, 0, 0}, {W - 45, 20, 0, 0}, {W - 71, 20, 0, 0},
    };
    struct Mode {
        const char* name;
        eScreenMode screen;
        eBusyState busy;
    };
    // The expected counts hold for all three modes, so the title bar must keep working even while
    // a login is under way.
    for (const Mode mode : {Mode{"login screen", eScreenMode::Login, eBusyState::Idle},
                            Mode{"in game", eScreenMode::InGame, eBusyState::Idle},
                            Mode{"connecting", eScreenMode::Connecting, eBusyState::LoggingIn}}) {
        ScreenMode = mode.screen;
        BusyState = mode.busy;
        for (const Case& c : cases) {
            // The counts must start from zero for each case: the first two both expect exactly one
            // destroy request.
            offscreen::Reset();
            OnMouseMove(uint16_t(c.x), uint16_t(c.y), false);
            OnLeftButtonUp(uint16_t(c.x), uint16_t(c.y));
            EXPECT_EQ(offscreen::DestroyRequests(), c.destroys)
                << mode.name << " at (W - " << W - c.x << ", " << c.y << ")";
            EXPECT_EQ(offscreen::MinimizeRequests(), c.minimizes)
                << mode.name << " at (W - " << W - c.x << ", " << c.y << ")";
        }
    }
}

TEST_F(WindowChrome, OnlyTheReleaseCountsNotWhereThePressWas) {
    OnMouseMove(500, 300, false);
    OnLeftButtonDown(500, 300);
    OnMouseMove(W - 45, 10, false);
    EXPECT_EQ(offscreen::DestroyRequests(), 0);
    OnLeftButtonUp(W - 45, 10);
    EXPECT_EQ(offscreen::DestroyRequests(), 1);

    // Clears the request counted in the first half, so that the zero expected below speaks for the
    // second half alone.
    offscreen::Reset();
    OnMouseMove(W - 45, 10, false);
    OnLeftButtonDown(W - 45, 10);
    OnMouseMove(500, 300, false);
    OnLeftButtonUp(500, 300);
    EXPECT_EQ(offscreen::DestroyRequests(), 0);
}

TEST_F(WindowChrome, NoRequestWhileAMapIsProcessed) {
    OnMouseMove(W - 45, 10, false);
    // Processing starts after the pointer is already on the close button, so the release itself
    // has to be held back. The minimize attempt then makes both its move and its release under
    // processing.
    SetMapProcessing(-1);
    OnLeftButtonUp(W - 45, 10);
    OnMouseMove(W - 71, 10, false);
    OnLeftButtonUp(W - 71, 10);
    EXPECT_EQ(offscreen::DestroyRequests(), 0);
    EXPECT_EQ(offscreen::MinimizeRequests(), 0);
}

TEST_F(WindowChrome, GlowAdvancesEachFrameAndNeverPasses360) {
    DrawWindowChrome();
    EXPECT_FLOAT_EQ(BackdropAngle(), 0.05f);
    // 359.98 + 0.05 = 360.03 is past 360, and the stored angle becomes 0, not the remainder 0.03.
    SetBackdropAngle(359.98f);
    DrawWindowChrome();
    EXPECT_EQ(BackdropAngle(), 0.0f) << "the frame whose sum passes 360 stores 0";

    // Four steps of 0.05 from 359.8 add up to 360 on paper. Float rounding decides whether the
    // fourth sum already passes 360 or the fifth does, so both are accepted. If no wrap comes
    // within eight frames, wrappedAfter stays 0 and fails the lower bound.
    SetBackdropAngle(359.8f);
    int wrappedAfter = 0;
    for (int frame = 1; frame <= 8 && wrappedAfter == 0; ++frame) {
        DrawWindowChrome();
        EXPECT_LE(BackdropAngle(), 360.0f);
        if (BackdropAngle() == 0.0f) wrappedAfter = frame;
    }
    EXPECT_GE(wrappedAfter, 4);
    EXPECT_LE(wrappedAfter, 5);
}

// The glow turns: two angles put different pixels on screen where it shows.
TEST_F(WindowChrome, GlowTurnsWithTheAngle) {
    SetBackdropAngle(0);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawWindowChrome();
    const std::vector<uint8_t> first = offscreen::ReadPixels();
    // Set outright, since the draw before has already moved the angle on by 0.05.
    SetBackdropAngle(90);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawWindowChrome();
    const std::vector<uint8_t> turned = offscreen::ReadPixels();
    // The grid takes 100 rows of 140 columns, 14000 samples, of which about one in fourteen must
    // differ.
    int differing = 0;
    for (int y = 100; y < 400; y += 3) {
        for (int x = 100; x < 520; x += 3) differing += FrameAt(first, x, y) == FrameAt(turned, x, y) ? 0 : 1;
    }
    EXPECT_GT(differing, 1000);
}

// A picture of four opaque quadrants: top left red, top right green, bottom left blue, bottom
// right white.
sPicture Quadrants() {
    sPicture p;
    p.Width = p.Height = 64;
    p.Pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {  // from the top
        for (int x = 0; x < 64; ++x) {
            const bool right = x >= 32, bottom = y >= 32;
            // Row y from the top is stored as row 63 - y. For x = 40, y = 10 the pixel starts at
            // byte (53 * 64 + 40) * 4 = 13728 and comes out green.
            uint8_t* px = &p.Pixels[(size_t(63 - y) * 64 + x) * 4];  // stored bottom row first
            px[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            px[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
            px[2] = bottom ? 255 : 0;
            px[3] = 255;
        }
    }
    return p;
}

// The glow's placement, probed with a quadrant picture over a black backdrop, the pixels either
// side of each edge. It turns about
// (312, 250) and spans 1024 x 800 from (0, 0) at angle 0: its centre (512, 400) lies 200 right
// of and 150 below the pivot. At 90 degrees (clockwise on screen, y pointing down) the centre
// moves to (162, 450) and the glow covers x from -238 to 562.
TEST_F(WindowChrome, TheGlowTurnsAboutItsPivotWithItsExtent) {
    WindowImages[7] = sPicture{64, 64, std::vector<uint8_t>(64 * 64 * 4, 0)};
    // Every fourth byte is an alpha, which makes the black backdrop opaque. A probe outside the
    // glow then reads black.
    for (size_t i = 3; i < WindowImages[7].Pixels.size(); i += 4) WindowImages[7].Pixels[i] = 255;
    WindowImages[24] = Quadrants();
    const gfxtest::Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
        black{0, 0, 0, 255};
    struct Probe {
        int x, y;
        gfxtest::Rgba want;
    };
    struct Case {
        float angle;
        std::vector<Probe> probes;
    };
    // At 90 degrees an offset (dx, dy) from the pivot moves to (-dy, dx). To check a probe, turn
    // it back: (400, 600) is (88, 350) from the pivot, which came from (350, -88), the unturned
    // point (662, 162). That is right of 512 and above 400, hence green. Likewise (563, 300) came
    // from (362, -1), just above the glow's top edge, hence black.
    const Case cases[] = {
        {0,
         {{256, 200, red},
          {768, 200, green},
          {256, 550, blue},
          {768, 550, white},
          {511, 200, red},
          {513, 200, green},
          {256, 399, red},
          {256, 401, blue}}},
        {90,
         {{400, 200, red},
          {400, 600, green},
          {50, 200, blue},
          {50, 600, white},
          {161, 300, blue},
          {163, 300, red},
          {400, 449, red},
          {400, 451, green},
          {561, 300, red},
          {563, 300, black},
          {900, 600, black}}},
    };
    for (const Case& c : cases) {
        // Needed before each draw, because drawing advances the stored angle.
        SetBackdropAngle(c.angle);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawWindowChrome();
        const std::vector<uint8_t> frame = offscreen::ReadPixels();
        for (const Probe& p : c.probes) {
            gfxtest::Rgba got = FrameAt(frame, p.x, p.y);
            got.a = 255;
            EXPECT_EQ(got, p.want) << "angle " << c.angle << " at (" << p.x << ", " << p.y << "): " << got.r << ","
                                   << got.g << "," << got.b;
        }
    }
}

}  // namespace window_chrome_test
