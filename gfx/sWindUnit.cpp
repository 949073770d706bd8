// The window chrome of the borderless main window: backdrop, the slowly turning glow, the title
// bar whose three buttons light up under the pointer, and the logo strip. Pairs with uGLDrive
// (frame order, MousePos) and sPictures (the bitmaps).
#include "gfx/sWindUnit.h"

#include "game/sProgramState.h"
#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

struct ChromeState {
    float backdropAngle = 0;
};
ChromeState chrome;

constexpr int kButtonRowLimit = 20;  // the buttons take the top 20 rows; the lower 12 take nothing

enum class TitleButton { None, Close, Middle, Minimize };

// The areas overlap on their shared columns; testing in this order gives W-45 to close and W-70 to
// the middle button.
TitleButton ButtonAt(int x, int y) {
    const int w = WindowWidth;
    if (y >= kButtonRowLimit) return TitleButton::None;
    if (x >= w - 45) return TitleButton::Close;
    if (x >= w - 70 && x <= w - 45) return TitleButton::Middle;
    if (x >= w - 97 && x <= w - 70) return TitleButton::Minimize;
    return TitleButton::None;
}

// The title-bar bitmap for a pointer at (x, y): 2 none lit, 3 close, 4 middle, 5 minimize.
int LitTitleBarBitmap(int x, int y) {
    switch (ButtonAt(x, y)) {
    case TitleButton::Close: return picture::TitleCloseLit;
    case TitleButton::Middle: return picture::TitleMiddleLit;
    case TitleButton::Minimize: return picture::TitleMinimizeLit;
    case TitleButton::None: break;
    }
    return picture::TitleButtons;
}

}  // namespace

float BackdropAngle() { return chrome.backdropAngle; }
void SetBackdropAngle(float degrees) { chrome.backdropAngle = degrees; }

void DrawWindowChrome() {
    const float w = float(WindowWidth), h = float(WindowHeight);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    // An opaque backdrop covers the clear whole: without blending it gives the same pixels for
    // less of the software rasteriser's work (the largest quad of the frame).
    const bool opaque = WindowImages[picture::Backdrop].Opaque;
    if (opaque) glDisable(GL_BLEND);
    DrawPicture(WindowImages[picture::Backdrop], 0, 0, w, h);
    if (opaque) glEnable(GL_BLEND);

    // The glow turns about (W/2 - 200, H/2 - 100); at angle 0 it covers (0, 0) to (W, H + 100).
    glPushMatrix();
    glTranslatef(w / 2 - 200, h / 2 - 100, 1);
    glRotatef(chrome.backdropAngle, 0, 0, 1);
    DrawPicture(WindowImages[picture::Glow], 200 - w / 2, 100 - h / 2, w, h + 100);
    glPopMatrix();

    // Per frame, not per second: the turn speed follows the frame rate.
    chrome.backdropAngle = chrome.backdropAngle + 0.05f;
    if (chrome.backdropAngle > 360) chrome.backdropAngle = 0;

    // The button block's last 18 columns lie beyond the right edge.
    DrawPicture(WindowImages[LitTitleBarBitmap(MousePos.x, MousePos.y)], w - 110, 0, 128, 32);
    DrawPicture(WindowImages[picture::TitleBar], 0, 0, w - 110, 32);

    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0.1f, 0.7f);
    glBegin(GL_QUADS);
    glVertex2f(0, 20);
    glVertex2f(0, 45);
    glVertex2f(w, 45);
    glVertex2f(w, 20);
    glEnd();

    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    DrawPicture(WindowImages[picture::Logo], w - 257, 22, 256, 32);

    glDisable(GL_TEXTURE_2D);
    glColor4f(0.55f, 0.55f, 1, 0.5f);
    glLineWidth(1);
    glBegin(GL_LINE_STRIP);
    glVertex2f(0, 47);
    glVertex2f(w, 47);
    glEnd();
    glColor4f(1, 1, 1, 1);
}

void ChromeClick() {
    switch (ButtonAt(MousePos.x, MousePos.y)) {
    case TitleButton::Close: plat::PostDestroy(); break;
    case TitleButton::Minimize: plat::PostMinimize(); break;
    case TitleButton::Middle:  // lights up, has no action
    case TitleButton::None: break;
    }
}
