// The waiting box on the offscreen backend: where it is drawn, its text, and when the frame shows it.
#include <utility>  // Required for: std::pair

#include "support/dialog_scene.h"
#include "dialogs/uLoginForm.h"
#include "dialogs/uMsgBoxs.h"
#include "game/sWorldModel.h"

namespace message_overlay_test {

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

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kFormBlue{0, 0, 200};

class MessageOverlay : public DialogScene {
protected:
    void SetUp() override {
        DialogScene::SetUp();
        for (auto& picture : WindowImages) picture = SolidPicture(1, 1, kBlack);
        for (auto& picture : StarImages) picture = SolidPicture(1, 1, kBlack);
        // An opaque, plain login form under the whole box makes the background of every frame known.
        WindowImages[9] = SolidPicture(512, 512, kFormBlue);
        LoginFormState.LoginEdit = LoginFormState.PasswordEdit = 0;
        ScreenMode = eScreenMode::Login;
        BusyState = eBusyState::Idle;
        StatusText.Set("");
    }
    void TearDown() override {
        BusyState = eBusyState::Idle;
        StatusText.Set("");
        DialogScene::TearDown();
        LoginFormState.LoginEdit = LoginFormState.PasswordEdit = 0;
        EditActive = 0;
    }
    static std::vector<uint8_t> OverlayAlone() { return Frame(DrawMessageOverlay); }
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
    EXPECT_EQ(GreyPixels(pixels, 312, 326, 321, 374), 0);  // nothing left of x 322
    EXPECT_EQ(GreyPixels(pixels, 312, 326, 712, 340), 0);  // glyphs are at most 11 rows above y 353
}

TEST_F(MessageOverlay, TheFrameShowsItOnlyWhileTheClientWaits) {
    StatusText.Set("Connecting.. Please wait.");
    const Rgb box = FillOver(kFormBlue);
    for (const auto& [busy, shown] :
         {std::pair{eBusyState::Idle, false}, {eBusyState::LoggingIn, true}, {eBusyState::LoadingMap, true}}) {
        BusyState = busy;
        RenderFrame();
        const auto pixels = offscreen::ReadPixels();
        EXPECT_TRUE(Near(PixelAt(pixels, 330, 335), shown ? box : kFormBlue)) << "BusyState " << int(busy);
        EXPECT_EQ(GreyPixels(pixels, 322, 342, 500, 352) > 50, shown) << "BusyState " << int(busy);
    }
}

}  // namespace message_overlay_test
