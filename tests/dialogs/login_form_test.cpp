// The login form on the offscreen backend: its fields, its click areas and what it draws.
#include <algorithm>  // Required for: std::min, std::max
#include <string>     // Required for: std::string

#include "support/dialog_scene.h"
#include "dialogs/uLoginForm.h"
#include "dialogs/uMapSearchBox.h"
#include "dialogs/uSendZonde.h"
#include "game/sWorldModel.h"

namespace login_form_test {

constexpr int X = kLoginFormX, Y = kLoginFormY;
constexpr int kW = WindowWidth;

constexpr Rgb kFormBlue{0, 0, 200};
constexpr Rgb kBoxOffGreen{0, 200, 0};
constexpr Rgb kBoxOnRed{200, 0, 0};

int connectsStarted = 0;
// What the form had set up by the time it started the connection.
struct AtConnect {
    eScreenMode screenMode = eScreenMode::Login;
    eBusyState busyState = eBusyState::Idle;
    int32_t editActive = 0;
    std::string status, login, password;
    size_t openEdits = 0;
} atConnect;

void RecordConnect() {
    ++connectsStarted;
    atConnect = {ScreenMode,
                 BusyState,
                 EditActive,
                 StatusText.Get(),
                 PlayerLogin,
                 PlayerPassword,
                 offscreen::OpenEdits().size()};
}

class LoginForm : public DialogScene {
protected:
    void SetUp() override {
        DialogScene::SetUp();
        WindowImages[9] = SolidPicture(512, 512, kFormBlue);
        WindowImages[19] = SolidPicture(16, 16, kBoxOffGreen);
        WindowImages[20] = SolidPicture(16, 16, kBoxOnRed);

        LoginFormState = {};
        EditActive = 0;
        ScreenMode = eScreenMode::Login;
        BusyState = eBusyState::Idle;
        ClientSettings = ClientSettingsRec{};
        PlayerLogin.clear();
        PlayerPassword.clear();
        StatusText.Set("");
        connectsStarted = 0;
        atConnect = {};
        SetConnectStarterForTest(RecordConnect);
    }
    void TearDown() override {
        SetConnectStarterForTest(nullptr);
        DialogScene::TearDown();
        LoginFormState = {};
        EditActive = 0;
    }

    static std::vector<uint8_t> Frame() { return DialogScene::Frame(DrawLoginForm); }
    void ReleaseAt(int x, int y) {
        MousePos = {uint16_t(x), uint16_t(y)};
        LoginFormClick(x, y);
    }
    static offscreen::EditState EditAt(int y) {
        for (const auto& e : offscreen::OpenEdits())
            if (e.y == y) return e;
        return {};
    }
};

TEST_F(LoginForm, FirstFrameMakesBothFieldsFilledFromTheSavedTextsWithTheFocusOnTheLogin) {
    PlayerLogin = "pilot";
    PlayerPassword = "s3cret";
    Frame();

    const auto edits = offscreen::OpenEdits();
    ASSERT_EQ(edits.size(), 2u);
    const auto login = EditAt(Y + 260), password = EditAt(Y + 288);
    EXPECT_EQ(login.handle, LoginFormState.LoginEdit);
    EXPECT_EQ(password.handle, LoginFormState.PasswordEdit);
    EXPECT_EQ(login.x, X + 71);
    EXPECT_EQ(password.x, X + 71);
    EXPECT_EQ(login.width, 122);
    EXPECT_EQ(login.height, 21);
    EXPECT_EQ(password.width, 122);
    EXPECT_EQ(password.height, 21);
    EXPECT_FALSE(login.password);
    EXPECT_TRUE(password.password);
    EXPECT_EQ(login.text, "pilot");
    EXPECT_EQ(password.text, "s3cret");
    EXPECT_TRUE(login.focused);
    EXPECT_FALSE(password.focused);
    EXPECT_EQ(EditActive, -1);

    Frame();  // later frames keep the same fields
    EXPECT_EQ(offscreen::OpenEdits().size(), 2u);
    EXPECT_EQ(EditAt(Y + 260).handle, login.handle);
}

TEST_F(LoginForm, WithoutSavedSettingsTheFieldsAreEmptyAndTheBoxIsOff) {
    const auto pixels = Frame();
    EXPECT_EQ(EditAt(Y + 260).text, "");
    EXPECT_EQ(EditAt(Y + 288).text, "");
    EXPECT_TRUE(PixelAt(pixels, X + 78, Y + 323) == kBoxOffGreen);
}

TEST_F(LoginForm, DrawsThePictureTheBoxAndTheLabelAtTheirPlaces) {
    const auto pixels = Frame();
    EXPECT_TRUE(PixelAt(pixels, X, Y) == kFormBlue);
    EXPECT_TRUE(PixelAt(pixels, X + 511, Y + 511) == kFormBlue);
    EXPECT_FALSE(PixelAt(pixels, X - 1, Y) == kFormBlue);
    EXPECT_FALSE(PixelAt(pixels, X + 512, Y + 511) == kFormBlue);
    EXPECT_TRUE(PixelAt(pixels, X + 70, Y + 315) == kBoxOffGreen);
    EXPECT_TRUE(PixelAt(pixels, X + 85, Y + 330) == kBoxOffGreen);
    EXPECT_TRUE(PixelAt(pixels, X + 69, Y + 315) == kFormBlue);
    EXPECT_TRUE(PixelAt(pixels, X + 86, Y + 330) == kFormBlue);

    // "Save password" in grey over the blue picture, on the baseline y + 327 right of x + 90.
    int lit = 0, left = kW, top = 700;
    for (int y = Y + 310; y < Y + 334; ++y) {
        for (int x = X + 87; x < X + 200; ++x) {
            if (PixelAt(pixels, x, y).g > 60) {
                ++lit;
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_GE(left, X + 90);
    EXPECT_LE(left, X + 92);
    EXPECT_GE(top, Y + 327 - 11);
    ExpectColourLeftWhite();
}

struct ClickCase {
    int dx, dy;
    bool toggles, connects;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << "(X + " << c.dx << ", Y + " << c.dy << ")"; }

class LoginFormAreas : public LoginForm, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(LoginFormAreas, ReleaseToggleAndConnectOnlyInsideTheirAreas) {
    const ClickCase c = GetParam();
    Frame();
    const int invalidations = offscreen::Invalidations();
    ReleaseAt(X + c.dx, Y + c.dy);

    EXPECT_EQ(ClientSettings.SavePassword, c.toggles ? -1 : 0);
    EXPECT_EQ(offscreen::Invalidations() - invalidations, c.toggles ? 1 : 0);
    EXPECT_EQ(connectsStarted, c.connects ? 1 : 0);
    EXPECT_EQ(offscreen::OpenEdits().size(), c.connects ? 0u : 2u);
    EXPECT_EQ(ScreenMode, c.connects ? eScreenMode::Connecting : eScreenMode::Login);
}

INSTANTIATE_TEST_SUITE_P(Edges, LoginFormAreas,
                         ::testing::Values(ClickCase{70, 315, true, false},      // check box, top-left corner
                                           ClickCase{86, 331, true, false},      // check box, bottom-right corner
                                           ClickCase{87, 315, false, false},     // one right of the box
                                           ClickCase{70, 314, false, false},     // one above the box
                                           ClickCase{69, 320, false, false},     // one left of the box
                                           ClickCase{78, 332, false, false},     // one below the box
                                           ClickCase{212, 349, false, true},     // connect, top-left corner
                                           ClickCase{270, 367, false, true},     // connect, bottom-right corner
                                           ClickCase{271, 360, false, false},    // one right of the connect area
                                           ClickCase{240, 368, false, false},    // one below the connect area
                                           ClickCase{211, 349, false, false},    // one left of the connect area
                                           ClickCase{240, 348, false, false}));  // one above the connect area

TEST_F(LoginForm, TheBoxTogglesEveryNonZeroValueOffAndZeroToMinusOne) {
    Frame();
    ClientSettings.SavePassword = 5;  // a file may hold any non-zero value
    ReleaseAt(X + 78, Y + 323);
    EXPECT_EQ(ClientSettings.SavePassword, 0);
    ReleaseAt(X + 78, Y + 323);
    EXPECT_EQ(ClientSettings.SavePassword, -1);
}

TEST_F(LoginForm, TheToggledBoxShowsOnTheNextFrameAndAsksForItAtOnce) {
    Frame();
    const int invalidations = offscreen::Invalidations();
    ReleaseAt(X + 78, Y + 323);
    EXPECT_GT(offscreen::Invalidations(), invalidations);
    EXPECT_TRUE(PixelAt(Frame(), X + 78, Y + 323) == kBoxOnRed);
}

TEST_F(LoginForm, TheBoxIsTestedAtTheStoredMousePosition) {
    Frame();
    MousePos = {uint16_t(X + 78), uint16_t(Y + 323)};
    LoginFormClick(X + 240, Y + 360);  // the release says connect, the stored position says box
    EXPECT_EQ(ClientSettings.SavePassword, -1);
    EXPECT_EQ(connectsStarted, 1);
}

TEST_F(LoginForm, ConnectTakesTheTypedTextsAndEntersTheConnectingStateBeforeStarting) {
    PlayerLogin = "old";
    Frame();
    offscreen::TypeIntoEdit(LoginFormState.LoginEdit, "r");
    offscreen::TypeIntoEdit(LoginFormState.PasswordEdit, "pw");
    ReleaseAt(X + 240, Y + 360);

    ASSERT_EQ(connectsStarted, 1);
    EXPECT_EQ(atConnect.login, "oldr");
    EXPECT_EQ(atConnect.password, "pw");
    EXPECT_EQ(atConnect.screenMode, eScreenMode::Connecting);
    EXPECT_EQ(atConnect.busyState, eBusyState::LoggingIn);
    EXPECT_EQ(atConnect.editActive, 0);
    EXPECT_EQ(atConnect.status, "Connecting.. Please wait.");
    EXPECT_EQ(atConnect.openEdits, 0u);
    EXPECT_EQ(LoginFormState.LoginEdit, 0);
    EXPECT_EQ(LoginFormState.PasswordEdit, 0);
}

// No length limit is set: a login of 20 narrow characters fits the field and is taken whole.
TEST_F(LoginForm, ATwentyCharacterLoginIsTakenWhole) {
    const std::string login = "il.il.il.il.il.il.il";
    ASSERT_EQ(login.size(), 20u);
    Frame();
    offscreen::TypeIntoEdit(LoginFormState.LoginEdit, login);
    ASSERT_EQ(EditAt(Y + 260).text, login) << "the 20 characters must fit the field for this test";
    ReleaseAt(X + 240, Y + 360);
    ASSERT_EQ(connectsStarted, 1);
    EXPECT_EQ(atConnect.login, login);
    EXPECT_EQ(PlayerLogin, login);
}

TEST_F(LoginForm, EmptyFieldsStillConnect) {
    Frame();
    ReleaseAt(X + 212, Y + 349);
    EXPECT_EQ(connectsStarted, 1);
    EXPECT_EQ(atConnect.login, "");
    EXPECT_EQ(atConnect.password, "");
}

TEST_F(LoginForm, AConnectBeforeTheFieldsAreBackKeepsTheTextsTheyWouldShow) {
    PlayerLogin = "pilot";
    PlayerPassword = "s3cret";
    ReleaseAt(X + 240, Y + 360);  // the connection ended and no frame has been drawn since
    ASSERT_EQ(connectsStarted, 1);
    EXPECT_EQ(atConnect.login, "pilot");
    EXPECT_EQ(atConnect.password, "s3cret");
}

TEST_F(LoginForm, BackOnTheLoginScreenTheFieldsReturnWithTheTextsLastTyped) {
    Frame();
    offscreen::TypeIntoEdit(LoginFormState.LoginEdit, "pilot");
    offscreen::TypeIntoEdit(LoginFormState.PasswordEdit, "wrong");
    ReleaseAt(X + 240, Y + 360);
    ScreenMode = eScreenMode::Login;  // what the socket thread does when the connection ends
    BusyState = eBusyState::Idle;

    Frame();
    const auto edits = offscreen::OpenEdits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(EditAt(Y + 260).text, "pilot");
    EXPECT_EQ(EditAt(Y + 288).text, "wrong");
    EXPECT_TRUE(EditAt(Y + 260).focused);
    EXPECT_EQ(EditActive, -1);
}

// The connection ended with the map's dialogs open, their fields too: they do not stay over the
// form, and what was typed into them is kept.
TEST_F(LoginForm, BackOnTheLoginScreenTheMapDialogsCloseKeepingTheirTexts) {
    SearchBoxVisible = true;
    MousePos = {40, 75};  // in the search field's frame
    SearchBoxMouseDown();
    offscreen::TypeIntoEdit(SearchBoxState.Edit, "sol");
    ProbeDialogVisible = true;
    MousePos = {40, 180};  // in the probe dialog's own planet frame
    ProbeDialogMouseDown();
    offscreen::TypeIntoEdit(ProbeDialogState.OwnPlanetEdit, "12:3");
    ASSERT_EQ(offscreen::OpenEdits().size(), 2u);

    Frame();
    EXPECT_FALSE(SearchBoxVisible);
    EXPECT_FALSE(ProbeDialogVisible);
    EXPECT_EQ(SearchBoxState.Edit, 0);
    EXPECT_EQ(ProbeDialogState.OwnPlanetEdit, 0);
    EXPECT_EQ(SearchBoxState.Text, "sol");
    EXPECT_EQ(ProbeDialogState.OwnPlanetText, "12:3");
    const auto edits = offscreen::OpenEdits();
    ASSERT_EQ(edits.size(), 2u) << "only the login form's fields are open";
    EXPECT_EQ(EditAt(Y + 260).handle, LoginFormState.LoginEdit);
    EXPECT_EQ(EditActive, -1);
    SearchBoxState.Text.clear();
    ProbeDialogState.OwnPlanetText.clear();
}

}  // namespace login_form_test
