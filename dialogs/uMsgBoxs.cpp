// The waiting box: a translucent red box in the middle of the window showing StatusText while
// the client connects, logs in or loads the map. Drawn by RenderFrame only while BusyState is not idle.
#include "dialogs/uMsgBoxs.h"

#include <string>  // Required for: std::string

#include "game/sProgramState.h"  // Required for: WindowWidth, WindowHeight
#include "game/sWorldModel.h"    // Required for: StatusText
#include "gfx/uGLDrive.h"        // Required for: GLPrint
#include "platform/gl.h"

namespace {

constexpr float kTextGrey = 0.6953125f;  // 178 / 256

void BoxCorners(int32_t cx, int32_t cy) {
    glVertex2i(cx - 200, cy - 25);
    glVertex2i(cx - 200, cy + 25);
    glVertex2i(cx + 200, cy + 25);
    glVertex2i(cx + 200, cy - 25);
}

}  // namespace

void DrawMessageOverlay() {
    constexpr int32_t CX = WindowWidth / 2;
    constexpr int32_t CY = WindowHeight / 2;
    // Copied out first: the text lock is never held while drawing.
    const std::string text = StatusText.Get();

    glDisable(GL_TEXTURE_2D);
    glColor4f(0.5f, 0, 0, 0.8f);
    glBegin(GL_QUADS);
    BoxCorners(CX, CY);
    glEnd();

    glColor4f(1, 0, 0, 0.8f);
    glLineWidth(2);
    glBegin(GL_LINE_STRIP);
    BoxCorners(CX, CY);
    glVertex2i(CX - 200, CY - 25);
    glEnd();
    glLineWidth(1);

    glColor4f(kTextGrey, kTextGrey, kTextGrey, 0.9f);
    glRasterPos2i(CX - 190, CY + 3);
    GLPrint(text);
    glColor4f(1, 1, 1, 1);
}
