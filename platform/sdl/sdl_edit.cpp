// Edit fields of the SDL backend, drawn with GL over the finished frame just before the swap.
// Pairs with platform/platform.h (CreateEdit and the other edit calls), sdl_window.cpp (which offers them
// every mouse and key event first) and platform/editfield/editfield.h (the record, geometry and typing
// rule shared with the offscreen backend).
// Supports, like a Windows Edit control without auto-scroll: white field, sunken border, steady caret,
// the bold 11 px glyphs, typed text (UTF-8 from SDL converted to Windows-1251), Backspace, Delete, Left,
// Right, Home, End, Ctrl+V paste, password masking with '*', typing that stops when the text fills the
// field, clicks that place the caret and never reach the program, keys only to the focused field.
// Does not support: selection, copy and cut, undo, a blinking caret, horizontal scrolling, multiple lines.
#include <algorithm>  // Required for: std::find_if
#include <cstdlib>    // Required for: std::abs

#include "platform/gl.h"
#include "platform/common/cp1251.h"
#include "platform/editfield/editfield.h"
#include "platform/glyphs/glyphs.h"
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

int TextLeft(const EditField& e) { return e.x + editfield::kBorder + editfield::kMargin; }

size_t CaretFromX(const EditField& e, int x) {
    const std::string shown = editfield::Shown(e.text, e.password);
    size_t best = 0;
    int bestDistance = std::abs(x - TextLeft(e));
    int edge = TextLeft(e);
    for (size_t k = 0; k < shown.size(); ++k) {
        edge += glyphs::Advance(static_cast<uint8_t>(shown[k]));
        const int distance = std::abs(x - edge);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k + 1;
        }
    }
    return best;
}

bool EditingKey(EditField& e, const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_BACKSPACE:
        if (e.caret == 0) return false;
        e.text.erase(--e.caret, 1);
        return true;
    case SDLK_DELETE:
        if (e.caret >= e.text.size()) return false;
        e.text.erase(e.caret, 1);
        return true;
    case SDLK_LEFT:
        if (e.caret > 0) --e.caret;
        return true;
    case SDLK_RIGHT:
        if (e.caret < e.text.size()) ++e.caret;
        return true;
    case SDLK_HOME: e.caret = 0; return true;
    case SDLK_END: e.caret = e.text.size(); return true;
    case SDLK_v:
        if ((key.mod & KMOD_CTRL) == 0) return false;
        if (char* clip = SDL_GetClipboardText()) {
            editfield::Insert(e, cp1251::FromUtf8(clip));
            SDL_free(clip);
        }
        return true;
    default: return false;
    }
}

void Fill(int left, int top, int right, int bottom, GLubyte r, GLubyte g, GLubyte b) {
    glColor3ub(r, g, b);
    glRecti(left, top, right, bottom);
}

void DrawField(const EditField& e, bool focused, unsigned listBase, int windowHeight) {
    const int x0 = e.x, y0 = e.y, x1 = e.x + e.width, y1 = e.y + e.height;
    // WS_BORDER frame, then the two rings of the sunken client edge (shadow top-left, light bottom-right).
    Fill(x0, y0, x1, y1, 0, 0, 0);
    Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 255, 255, 255);
    Fill(x0 + 1, y0 + 1, x1 - 2, y1 - 2, 160, 160, 160);
    Fill(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 227, 227, 227);
    Fill(x0 + 2, y0 + 2, x1 - 3, y1 - 3, 105, 105, 105);
    const int b = editfield::kBorder;
    const int left = x0 + b, top = y0 + b, right = x1 - b, bottom = y1 - b;
    if (right <= left || bottom <= top) return;
    Fill(left, top, right, bottom, 255, 255, 255);

    const int lineHeight = glyphs::Ascent() + glyphs::Descent();
    const int baseline = top + std::max(0, (bottom - top - lineHeight) / 2) + glyphs::Ascent();
    const std::string shown = editfield::Shown(e.text, e.password);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, windowHeight - bottom, right - left, bottom - top);
    if (listBase != 0 && !shown.empty()) {
        glColor3ub(0, 0, 0);
        glRasterPos2i(TextLeft(e), baseline);
        glListBase(listBase - 32);
        glCallLists(static_cast<GLsizei>(shown.size()), GL_UNSIGNED_BYTE, shown.data());
    }
    if (focused) {
        const int caretX = TextLeft(e) + glyphs::TextWidth(shown.substr(0, e.caret));
        Fill(caretX, baseline - glyphs::Ascent(), caretX + 1, baseline + glyphs::Descent(), 0, 0, 0);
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
            e->caret = CaretFromX(*e, event.button.x);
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
    case SDL_MOUSEMOTION: return state.editHoldsMouse || FieldAt(event.motion.x, event.motion.y) != nullptr;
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
    glPushAttrib(GL_ALL_ATTRIB_BITS);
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
    const unsigned base = glyphs::LastListBase();
    for (const EditField& e : state.edits) DrawField(e, e.handle == state.focusedEdit, base, height);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace sdl

namespace plat {

using sdl::state;

void CreateEditFont() {
    glyphs::Ascent();  // loads the face now rather than on the first keystroke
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
        e->caret = 0;  // where SetWindowText leaves an Edit control's caret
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
