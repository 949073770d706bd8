// Drawing and edit-field pieces shared by the map search box and the probe dispatch dialog.
// Pairs with uDialogKit.h.
#include "dialogs/uDialogKit.h"

#include "gfx/sPictures.h"  // Required for: WindowImages, DrawPicture
#include "gfx/uGLDrive.h"   // Required for: GLPrint
#include "gfx/uGLRect.h"    // Required for: FillRect
#include "platform/gl.h"

namespace dialogkit {

namespace {

constexpr int32_t kEditHeight = 21;

}  // namespace

void SetFrameColour() { glColor4f(0.265625f, 0.25390625f, 0.2890625f, 0.9f); }
void SetTextGrey() { glColor4f(kTextGrey, kTextGrey, kTextGrey, 0.9f); }

void DrawBacking(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    glColor4f(0, 0, 0, 1);
    FillRect(left, top, right, bottom);
}

void DrawPanel(int32_t left, int32_t top, int32_t width, int32_t height) {
    glDisable(GL_TEXTURE_2D);
    DrawBacking(left, top, left + width, top + height);
    glColor4f(0.03515625f, 0.03515625f, 0.06640625f, 0.9f);
    glBegin(GL_QUADS);
    glVertex2i(left, top);
    glVertex2i(left, top + height);
    glVertex2i(left + width, top + height);
    glVertex2i(left + width, top);
    glEnd();
    SetFrameColour();
    glLineWidth(2);
    DrawFrame(left, top, left + width, top + height);
    glLineWidth(1);
}

// A line strip does not close itself, hence the fifth vertex repeating the first.
void DrawFrame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    glBegin(GL_LINE_STRIP);
    glVertex2i(left, top);
    glVertex2i(left, bottom);
    glVertex2i(right, bottom);
    glVertex2i(right, top);
    glVertex2i(left, top);
    glEnd();
}

void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    glBegin(GL_LINES);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glEnd();
}

void DrawOption(int32_t left, int32_t top, bool lit) {
    glEnable(GL_TEXTURE_2D);
    DrawPicture(WindowImages[lit ? picture::OptionOn : picture::OptionOff], left, top, 16, 16);
}

void PrintAt(int32_t x, int32_t y, const std::string& text) {
    // The raster position captures the current colour, so the text colour must be set before
    // PrintAt is called.
    glRasterPos2i(x, y);
    GLPrint(text);
}

void OpenField(plat::EditHandle& edit, int32_t left, int32_t top, int32_t width, const std::string& text) {
    // Creating a second field here would overwrite the only handle to the first, along with what
    // was typed in it.
    if (edit != 0) return;
    edit = plat::CreateEdit(left, top, width, kEditHeight, false);
    plat::SetEditText(edit, text);
    plat::FocusEdit(edit);
}

void CloseField(plat::EditHandle& edit, std::string& text) {
    if (edit == 0) return;
    // The text has to be read while the field still exists. Zeroing the handle afterwards makes a
    // repeated close harmless and lets OpenField create a new one.
    text = plat::GetEditText(edit);
    plat::DestroyEdit(edit);
    edit = 0;
}

}  // namespace dialogkit
