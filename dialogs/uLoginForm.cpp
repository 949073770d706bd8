// The login form: picture, two native edit fields, the "Save password" check box and the
// connect area. Pairs with uMsgBoxs (the overlay that replaces it while connecting).
#include "dialogs/uLoginForm.h"

#include "dialogs/uDialogKit.h"     // Required for: Inside, SetTextGrey, PrintAt, CloseField
#include "dialogs/uMapSearchBox.h"  // Required for: CloseSearchBox
#include "dialogs/uSendZonde.h"     // Required for: CloseProbeDialog
#include "game/sProgramState.h"     // Required for: EditActive, ScreenMode, BusyState
#include "game/sWorldModel.h"       // Required for: PlayerLogin, PlayerPassword, ClientSettings, StatusText
#include "gfx/sPictures.h"          // Required for: WindowImages, DrawPicture
#include "gfx/uGLDrive.h"           // Required for: MousePos
#include "net/sNetTread.h"          // Required for: StartSocketThread
#include "platform/gl.h"

sLoginFormState LoginFormState;

namespace {

constexpr int32_t X = kLoginFormX;
constexpr int32_t Y = kLoginFormY;

ConnectStarter connectStarter = nullptr;

void CreateLoginEdits() {
    LoginFormState.LoginEdit = plat::CreateEdit(X + 71, Y + 260, 122, 21, false);
    LoginFormState.PasswordEdit = plat::CreateEdit(X + 71, Y + 288, 122, 21, true);
    plat::SetEditText(LoginFormState.LoginEdit, PlayerLogin);
    plat::SetEditText(LoginFormState.PasswordEdit, PlayerPassword);
    plat::FocusEdit(LoginFormState.LoginEdit);
    // While a native field is open the scene repaints only once a second.
    EditActive = -1;
}

bool InSavePasswordBox(int32_t x, int32_t y) { return dialogkit::Inside(x, y, X + 70, Y + 315, X + 86, Y + 331); }

bool InConnectArea(int32_t x, int32_t y) { return dialogkit::Inside(x, y, X + 212, Y + 349, X + 270, Y + 367); }

}  // namespace

void SetConnectStarterForTest(ConnectStarter starter) { connectStarter = starter; }

void DrawLoginForm() {
    // The fields are made on the first frame of every stay on the login screen, so after a failed
    // connection they come back holding the texts last typed. The map's dialogs have nothing to do
    // there: they close first, with their fields, keeping what was typed in them.
    if (LoginFormState.LoginEdit == 0) {
        CloseSearchBox();
        CloseProbeDialog();
        CreateLoginEdits();
    }

    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    DrawPicture(WindowImages[picture::LoginForm], X, Y, 512, 512);
    const sPicture& box =
        ClientSettings.SavePassword != 0 ? WindowImages[picture::OptionOn] : WindowImages[picture::OptionOff];
    DrawPicture(box, X + 70, Y + 315, 16, 16);
    glDisable(GL_TEXTURE_2D);

    dialogkit::SetTextGrey();
    dialogkit::PrintAt(X + 90, Y + 327, "Save password");
    glColor4f(1, 1, 1, 1);
}

void LoginFormClick(int32_t x, int32_t y) {
    if (InSavePasswordBox(MousePos.x, MousePos.y)) {
        ClientSettings.SavePassword = ClientSettings.SavePassword != 0 ? 0 : -1;
        // The open edit fields slow repainting to once a second; show the new state now.
        plat::InvalidateMainWindow();
    }
    if (!InConnectArea(x, y)) return;

    // Back on the login screen the fields come with the next frame; a release before it finds
    // none, and the texts they would show are already in PlayerLogin and PlayerPassword.
    dialogkit::CloseField(LoginFormState.LoginEdit, PlayerLogin);
    dialogkit::CloseField(LoginFormState.PasswordEdit, PlayerPassword);
    EditActive = 0;
    BusyState = eBusyState::LoggingIn;
    ScreenMode = eScreenMode::Connecting;
    StatusText.Set("Connecting.. Please wait.");
    (connectStarter != nullptr ? connectStarter : StartSocketThread)();
}
