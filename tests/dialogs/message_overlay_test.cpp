// The waiting box on the offscreen backend: where it is drawn, its text, and when the frame shows it.
#include <gtest/gtest.h>

#include <cstdlib>  // Required for: std::abs
#include <vector>   // Required for: std::vector

#include "app/sKestrava.h"
#include "dialogs/uLoginForm.h"
#include "dialogs/uMsgBoxs.h"
#include "game/sWorldModel.h"
#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "platform/gl.h"
#include "platform/offscreen/offscreen.h"

namespace {

constexpr int kW = 1024;

struct Rgb { int r, g, b; };

Rgb PixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; }

// The box's fill, (0.5, 0, 0) at alpha 0.8, over a background colour.
Rgb FillOver(Rgb under) {
    return {int(0.8 * 127.5 + 0.2 * under.r + 0.5), int(0.2 * under.g + 0.5), int(0.2 * under.b + 0.5)};
}

// Pixels of the grey status text: green well above what the red box or black leaves.
int GreyPixels(const std::vector<uint8_t>& pixels, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (PixelAt(pixels, x, y).g > 100) ++n;
    return n;
}

sPicture Solid(int width, int height, Rgb c) {
    sPicture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) p.Pixels.insert(p.Pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
    return p;
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kFormBlue{0, 0, 200};

class MessageOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        plat::GLCreateContext();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kW, 700, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        FontListBase = plat::GLBuildFontLists();
        for (auto& picture : WindowImages) picture = Solid(1, 1, kBlack);
        for (auto& picture : StarImages) picture = Solid(1, 1, kBlack);
        // An opaque, plain login form under the whole box makes the background of every frame known.
        WindowImages[9] = Solid(512, 512, kFormBlue);
        LoginEdit = PasswordEdit = 0;
        ScreenMode = 0;
        BusyState = 0;
        StatusText.Set("");
    }
    void TearDown() override {
        BusyState = 0;
        StatusText.Set("");
        glDeleteLists(FontListBase, 224);
        plat::GLDestroyContext();
        FreeTextures();
        offscreen::Reset();
        LoginEdit = PasswordEdit = 0;
        EditActive = 0;
    }
    static std::vector<uint8_t> OverlayAlone() {
        glClear(GL_COLOR_BUFFER_BIT);
        DrawMessageOverlay();
        plat::GLSwapBuffers();
        return offscreen::ReadPixels();
    }
};

TEST_F(MessageOverlay, ATranslucentDarkRedBoxOf400By50InTheMiddle) {
    const auto pixels = OverlayAlone();
    EXPECT_TRUE(Near(PixelAt(pixels, 330, 335), FillOver(kBlack)));
    EXPECT_TRUE(Near(PixelAt(pixels, 700, 365), FillOver(kBlack)));
    for (const auto& [x, y] : {std::pair{309, 350}, {715, 350}, {512, 322}, {512, 378}})
        EXPECT_TRUE(Near(PixelAt(pixels, x, y), kBlack)) << x << "," << y;

    // The red outline, two pixels wide, on each edge of the box.
    auto outlined = [&](int x0, int y0, int dx, int dy) {
        for (int i = -2; i <= 2; ++i)
            if (PixelAt(pixels, x0 + i * dx, y0 + i * dy).r > 190) return true;
        return false;
    };
    EXPECT_TRUE(outlined(312, 350, 1, 0));
    EXPECT_TRUE(outlined(712, 350, 1, 0));
    EXPECT_TRUE(outlined(512, 325, 0, 1));
    EXPECT_TRUE(outlined(512, 375, 0, 1));

    GLfloat colour[4], width = 0;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(MessageOverlay, ShowsTheStatusTextFromTheBoxLeftEdgeOnItsBaseline) {
    EXPECT_EQ(GreyPixels(OverlayAlone(), 312, 326, 712, 374), 0);  // empty text: the box alone

    StatusText.Set("Loading map... ");
    const auto pixels = OverlayAlone();
    EXPECT_GT(GreyPixels(pixels, 322, 342, 430, 352), 50);
    EXPECT_EQ(GreyPixels(pixels, 312, 326, 321, 374), 0);   // nothing left of x 322
    EXPECT_EQ(GreyPixels(pixels, 312, 326, 712, 340), 0);   // glyphs are at most 11 rows above y 353
}

TEST_F(MessageOverlay, TheFrameShowsItOnlyWhileTheClientWaits) {
    StatusText.Set("Connecting.. Please wait.");
    const Rgb box = FillOver(kFormBlue);
    for (const auto& [busy, shown] : {std::pair{0, false}, {1, true}, {2, true}}) {
        BusyState = uint8_t(busy);
        RenderFrame();
        const auto pixels = offscreen::ReadPixels();
        EXPECT_TRUE(Near(PixelAt(pixels, 330, 335), shown ? box : kFormBlue)) << "BusyState " << busy;
        EXPECT_EQ(GreyPixels(pixels, 322, 342, 500, 352) > 50, shown) << "BusyState " << busy;
    }
}

}  // namespace
