// Edit fields of the SDL backend, drawn with GL over the finished frame just before the swap.
// Pairs with platform/platform.h (CreateEdit and the other edit calls), sdl_window.cpp (which offers them
// every mouse and key event first) and platform/editfield/editfield.h (the record, geometry and editing
// rules shared with the offscreen backend).
// Supports, like a Windows Edit control without auto-scroll: white field, the control's frame and
// sunken edge, its text margins, steady caret, the smoothed bold 11 px field face of control_text.h,
// typed text (UTF-8 from SDL converted to Windows-1251), Backspace, Delete, Left, Right, Home, End,
// Ctrl+Left and Ctrl+Right by word, selection with Shift and those keys, with a mouse drag, with
// Shift+click and with a double click (a word), Ctrl+A (not with Alt: AltGr+A), the clipboard through SDL (Ctrl+C,
// Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Insert, Shift+Delete), typing and pasting over the selection, password masking
// with '*', typing that stops when the text fills the field, clicks that never reach the program, keys only to the
// focused field, and a repaint at once after every change (the frames come once a second while a field is open). Does
// not support: undo, a blinking caret, horizontal scrolling, multiple lines.
#include <algorithm>  // Required for: std::find_if
#include <array>      // Required for: std::array
#include <vector>     // Required for: std::vector

#include "platform/gl.h"
#include "platform/common/cp1251.h"
#include "platform/common/report.h"
#include "platform/editfield/control_text.h"
#include "platform/editfield/editfield.h"
#include "platform/sdl/sdl_state.h"

namespace sdl {

namespace {

EditField* Find(plat::EditHandle handle) {
    auto it = std::find_if(state.edits.begin(), state.edits.end(),
                           [handle](const EditField& e) { return e.handle == handle; });
    return it == state.edits.end() ? nullptr : &*it;
}

EditField* FieldAt(int x, int y) {
    for (auto& e : state.edits) {
        if (x >= e.x && x < e.x + e.width && y >= e.y && y < e.y + e.height) return &e;
    }
    return nullptr;
}

editfield::Key KeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT:
    case SDLK_KP_4: return editfield::Key::Left;
    case SDLK_RIGHT:
    case SDLK_KP_6: return editfield::Key::Right;
    case SDLK_HOME:
    case SDLK_KP_7: return editfield::Key::Home;
    case SDLK_END:
    case SDLK_KP_1: return editfield::Key::End;
    case SDLK_BACKSPACE: return editfield::Key::Backspace;
    case SDLK_DELETE:
    case SDLK_KP_PERIOD: return editfield::Key::Delete;
    case SDLK_INSERT:
    case SDLK_KP_0: return editfield::Key::Insert;
    case SDLK_a: return editfield::Key::A;
    case SDLK_c: return editfield::Key::C;
    case SDLK_v: return editfield::Key::V;
    case SDLK_x: return editfield::Key::X;
    default: return editfield::Key::Other;
    }
}

// The keypad's digits are keys only with Num Lock off; with it on they come as text.
bool KeypadDigitAsText(const SDL_Keysym& key) {
    return (key.mod & KMOD_NUM) != 0 && key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_PERIOD;
}

// The system clipboard holds UTF-8; the field sees Windows-1251, characters it lacks as '?', like
// the text the player types.
const editfield::Clipboard kClipboard{[] {
                                          std::string text;
                                          if (char* clip = SDL_GetClipboardText()) {
                                              text = cp1251::FromUtf8(clip);
                                              SDL_free(clip);
                                          }
                                          return text;
                                      },
                                      [](const std::string& text) {
                                          if (SDL_SetClipboardText(cp1251::ToUtf8(text).c_str()) != 0) {
                                              plat::common::Report("SDL_SetClipboardText failed: %s", SDL_GetError());
                                          }
                                      }};

bool EditingKey(EditField& e, const SDL_Keysym& key) {
    if (KeypadDigitAsText(key)) return false;
    const bool shift = (key.mod & KMOD_SHIFT) != 0, ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & (KMOD_ALT | KMOD_MODE)) != 0;
    const editfield::Key k = KeyOf(key.sym);
    return editfield::KeyDown(e, k, shift, editfield::CtrlShortcut(k, ctrl, alt), kClipboard);
}

// Opaque colour blended as the frame's own quads are blended: the same pixels, and the software
// GL reuses the program it built for them instead of building one more.
void Fill(int left, int top, int right, int bottom, GLubyte r, GLubyte g, GLubyte b) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(r, g, b, 255);
    glRecti(left, top, right, bottom);
    glDisable(GL_BLEND);
}

// A text in the field face, smoothed over what is under it; the baseline-left point at (x, baseline).
// The glyphs are put into one image first: one texture and one quad per text, not one per glyph.
void DrawText(int x, int baseline, const std::string& shown, GLubyte r, GLubyte g, GLubyte b) {
    using controltext::Face;
    const std::vector<int> pens = controltext::Pens(Face::Field, shown);
    int left = 0, right = 0, top = 0, bottom = 0;  // the image, relative to (x, baseline)
    bool any = false;
    for (size_t k = 0; k < shown.size(); ++k) {
        const controltext::Glyph& glyph = controltext::GlyphOf(Face::Field, static_cast<uint8_t>(shown[k]));
        if (glyph.coverage.empty()) continue;
        const int l = pens[k] + glyph.left, t = -glyph.top;
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, l + glyph.width) : l + glyph.width;
        top = any ? std::min(top, t) : t;
        bottom = any ? std::max(bottom, t + glyph.height) : t + glyph.height;
        any = true;
    }
    if (!any) return;
    const int width = right - left, height = bottom - top;
    // The image sits in the corner of a texture of power-of-two sides, as the frame's own are:
    // the software GL builds its drawing code for each kind of texture, so every text reuses one.
    int texWidth = 1, texHeight = 1;
    while (texWidth < width) texWidth *= 2;
    while (texHeight < height) texHeight *= 2;
    std::vector<GLubyte> rgba(static_cast<size_t>(texWidth) * texHeight * 4, 0);
    for (size_t p = 0; p < rgba.size(); p += 4) {
        rgba[p] = r;
        rgba[p + 1] = g;
        rgba[p + 2] = b;
    }
    for (size_t k = 0; k < shown.size(); ++k) {
        const controltext::Glyph& glyph = controltext::GlyphOf(Face::Field, static_cast<uint8_t>(shown[k]));
        const int l = pens[k] + glyph.left - left, t = -glyph.top - top;
        for (int row = 0; row < glyph.height; ++row) {
            for (int col = 0; col < glyph.width; ++col) {
                GLubyte& alpha = rgba[(static_cast<size_t>(t + row) * texWidth + l + col) * 4 + 3];
                alpha = std::max(alpha, glyph.coverage[static_cast<size_t>(row) * glyph.width + col]);
            }
        }
    }
    // A textured quad rather than glDrawPixels: the software GL builds and keeps a pipeline of its
    // own for pixel transfers (about 1 MB for the program's life), where the quad shares the one
    // the pictures and the text of the frame already use. Nearest texels at whole pixels give the
    // same pixels.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopClientAttrib();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(255, 255, 255, 255);
    // Rows are stored top first, as the window's rows go down.
    const int x0 = x + left, y0 = baseline + top, x1 = x0 + width, y1 = y0 + height;
    const float s1 = float(width) / float(texWidth), t1 = float(height) / float(texHeight);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(x0, y0);
    glTexCoord2f(0, t1);
    glVertex2i(x0, y1);
    glTexCoord2f(s1, t1);
    glVertex2i(x1, y1);
    glTexCoord2f(s1, 0);
    glVertex2i(x1, y0);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &name);
}

// What the fields' drawing changes of the frame's state, put back as it was when it ends.
class SavedDrawState {
public:
    SavedDrawState() {
        for (size_t k = 0; k < kCaps.size(); ++k) enabled_[k] = glIsEnabled(kCaps[k]);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_SCISSOR_BOX, scissor_);
        glGetIntegerv(GL_BLEND_SRC, &blendSrc_);
        glGetIntegerv(GL_BLEND_DST, &blendDst_);
        glGetFloatv(GL_CURRENT_COLOR, color_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode_);
    }
    ~SavedDrawState() {
        for (size_t k = 0; k < kCaps.size(); ++k) {
            if (enabled_[k]) {
                glEnable(kCaps[k]);
            } else {
                glDisable(kCaps[k]);
            }
        }
        glMatrixMode(static_cast<GLenum>(matrixMode_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
        glBlendFunc(static_cast<GLenum>(blendSrc_), static_cast<GLenum>(blendDst_));
        glColor4fv(color_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode_);
    }
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

private:
    static constexpr std::array<GLenum, 6> kCaps = {GL_TEXTURE_2D, GL_BLEND,      GL_DEPTH_TEST,
                                                    GL_LIGHTING,   GL_ALPHA_TEST, GL_SCISSOR_TEST};
    std::array<GLboolean, kCaps.size()> enabled_{};
    GLint matrixMode_ = GL_MODELVIEW, viewport_[4] = {}, scissor_[4] = {}, blendSrc_ = GL_ONE, blendDst_ = GL_ZERO;
    GLint texture_ = 0, envMode_ = GL_MODULATE;
    GLfloat color_[4] = {};
};

void DrawField(const EditField& e, bool focused, int windowHeight) {
    using controltext::Face;
    const int x0 = e.x, y0 = e.y, x1 = e.x + e.width, y1 = e.y + e.height;
    // As the control draws WS_BORDER with WS_EX_CLIENTEDGE: a grey frame, a white ring, then the
    // sunken ring (shadow top-left, light bottom-right).
    Fill(x0, y0, x1, y1, 174, 174, 174);
    Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 255, 255, 255);
    Fill(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 227, 227, 227);
    Fill(x0 + 2, y0 + 2, x1 - 3, y1 - 3, 106, 106, 106);
    const int b = editfield::kBorder;
    const int left = x0 + b, top = y0 + b, right = x1 - b, bottom = y1 - b;
    if (right <= left || bottom <= top) return;
    Fill(left, top, right, bottom, 255, 255, 255);

    const int lineTop = editfield::TextTop(e), lineBottom = lineTop + controltext::LineHeight(Face::Field);
    const int baseline = lineTop + controltext::Ascent(Face::Field);
    const std::string shown = editfield::Shown(e.text, e.password);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, windowHeight - bottom, right - left, bottom - top);
    const int textLeft = editfield::TextLeft(e);
    DrawText(textLeft, baseline, shown, 0, 0, 0);
    // The selection shows only in the focused field, as the control hides it otherwise: white
    // glyphs on the highlight, the caret at its moving end.
    const size_t from = editfield::SelectionStart(e), to = editfield::SelectionEnd(e);
    if (focused && from < to) {
        const std::vector<int> pens = controltext::Pens(Face::Field, shown);
        const int s0 = textLeft + pens[from], s1 = textLeft + pens[to];
        Fill(s0, lineTop, s1, lineBottom, 0, 120, 215);
        glScissor(s0, windowHeight - bottom, s1 - s0, bottom - top);
        DrawText(textLeft, baseline, shown, 255, 255, 255);
        glScissor(left, windowHeight - bottom, right - left, bottom - top);
    }
    if (focused) {
        const int caretX = editfield::CaretX(e);
        Fill(caretX, lineTop, caretX + 1, lineBottom, 0, 0, 0);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

bool EditMouse(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
        EditField* e = FieldAt(event.button.x, event.button.y);
        if (!e) return false;
        if (event.button.button == SDL_BUTTON_LEFT) {
            state.focusedEdit = e->handle;
            if (event.button.clicks >= 2) {
                editfield::SelectWordAt(*e, event.button.x);
            } else {
                editfield::PressAt(*e, event.button.x, (SDL_GetModState() & KMOD_SHIFT) != 0);
            }
            state.editHoldsMouse = true;
            SDL_CaptureMouse(SDL_TRUE);  // the release ends the hold wherever it happens
            plat::InvalidateMainWindow();
        }
        return true;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && state.editHoldsMouse) {
            state.editHoldsMouse = false;
            SDL_CaptureMouse(SDL_FALSE);
            return true;
        }
        return FieldAt(event.button.x, event.button.y) != nullptr;
    case SDL_MOUSEMOTION:
        if (state.editHoldsMouse) {
            // The held button drags the selection's moving end, also past the field's ends.
            if (EditField* e = Find(state.focusedEdit)) {
                const size_t before = e->caret;
                editfield::DragTo(*e, event.motion.x);
                if (e->caret != before) plat::InvalidateMainWindow();
            }
            return true;
        }
        return FieldAt(event.motion.x, event.motion.y) != nullptr;
    default: return false;
    }
}

bool EditKey(const SDL_Event& event) {
    EditField* e = Find(state.focusedEdit);
    if (!e) return false;
    switch (event.type) {
    case SDL_KEYDOWN:
        if (EditingKey(*e, event.key.keysym)) plat::InvalidateMainWindow();
        return true;
    case SDL_KEYUP: return true;
    case SDL_TEXTINPUT:
        editfield::Insert(*e, cp1251::FromUtf8(event.text.text));
        plat::InvalidateMainWindow();
        return true;
    default: return false;
    }
}

void DrawEditFields() {
    if (state.edits.empty() || !state.window) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    // Saved and put back by hand: a pushed attribute group costs the software GL a whole saved
    // state (2.6 MB with every group) for as long as the context lives.
    const SavedDrawState saved;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    for (const EditField& e : state.edits) DrawField(e, e.handle == state.focusedEdit, height);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

}  // namespace sdl

namespace plat {

using sdl::state;

void CreateEditFont() {
    controltext::Ascent(controltext::Face::Field);  // loads the face now rather than on the first keystroke
}

EditHandle CreateEdit(int x, int y, int width, int height, bool password) {
    sdl::EditField e;
    e.handle = state.nextEdit++;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.password = password;
    state.edits.push_back(e);
    InvalidateMainWindow();
    return e.handle;
}

void SetEditText(EditHandle edit, const std::string& text) {
    if (sdl::EditField* e = sdl::Find(edit)) {
        e->text = text;
        e->caret = e->anchor = 0;  // where SetWindowText leaves an Edit control's caret
        InvalidateMainWindow();
    }
}

std::string GetEditText(EditHandle edit) {
    const sdl::EditField* e = sdl::Find(edit);
    return e ? e->text : std::string();
}

void FocusEdit(EditHandle edit) {
    sdl::EditField* e = sdl::Find(edit);
    if (!e) return;
    state.focusedEdit = edit;  // the caret stays where it was, as SetFocus leaves it
    InvalidateMainWindow();
}

void DestroyEdit(EditHandle edit) {
    std::erase_if(state.edits, [edit](const sdl::EditField& e) { return e.handle == edit; });
    if (state.focusedEdit == edit) state.focusedEdit = 0;  // the keys go back to the main window
    if (state.edits.empty()) state.editHoldsMouse = false;
    InvalidateMainWindow();
}

}  // namespace plat
