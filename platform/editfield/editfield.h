// The edit field of the backends that draw their own (SDL, offscreen): its record, its geometry,
// shaped like a Windows Edit control with WS_BORDER and WS_EX_CLIENTEDGE, and its editing rules
// (typing, selection by keys and mouse, the clipboard keys), as that control edits one line.
// Pairs with editfield.cpp; measures text with platform/glyphs.
#pragma once

#include <cstddef>     // Required for: size_t
#include <functional>  // Required for: std::function
#include <string>      // Required for: std::string

#include "platform/platform.h"

namespace editfield {

constexpr int kBorder = 3;  // 1 px frame + 2 px sunken edge on each side
constexpr int kMargin = 1;  // between the edge and the first character

struct Field {
    plat::EditHandle handle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool password = false;
    std::string text;   // Windows-1251
    size_t caret = 0;   // byte index into text: the moving end of the selection
    size_t anchor = 0;  // the selection's other end; equal to caret when nothing is selected
};

inline size_t SelectionStart(const Field& f) { return f.anchor < f.caret ? f.anchor : f.caret; }
inline size_t SelectionEnd(const Field& f) { return f.anchor < f.caret ? f.caret : f.anchor; }
inline bool HasSelection(const Field& f) { return f.anchor != f.caret; }
std::string SelectedText(const Field& f);

// Without auto-scroll a field accepts a character only while the shown text still fits its width
// (one pixel kept for the caret after the last character).
bool TextFits(const std::string& shown, int fieldWidth);

// The text as the field shows it: every character masked with '*' for a password field.
inline std::string Shown(const std::string& text, bool password) {
    return password ? std::string(text.size(), '*') : text;
}

// Typing: replaces the selection, then inserts at the caret while each character still fits;
// control bytes are skipped and the rest is refused once one does not fit, as the control refuses it.
void Insert(Field& field, const std::string& cp1251Text);
// A paste: only the first line of the clipboard's text, then the typing rule.
void Paste(Field& field, const std::string& cp1251Text);

// The clipboard as a field sees it, in Windows-1251; the backend converts at its edge.
struct Clipboard {
    std::function<std::string()> Get;
    std::function<void(const std::string&)> Set;
};

// The keys the control acts on; anything else is Other.
enum class Key { Left, Right, Home, End, Backspace, Delete, Insert, A, C, V, X, Other };
// One key press with its modifiers; true when the text, the caret or the selection changed or
// the clipboard was written. A password field copies and cuts nothing.
bool KeyDown(Field& field, Key key, bool shift, bool ctrl, const Clipboard& clipboard);

// Mouse, in window pixels: the nearest gap between characters to x; a press places the caret
// (Shift extends the selection to it), a drag with the button held extends it, a double click
// selects the word under the pointer with the blanks after it.
size_t CaretFromX(const Field& field, int x);
void PressAt(Field& field, int x, bool shift);
void DragTo(Field& field, int x);
void SelectWordAt(Field& field, int x);
int TextLeft(const Field& field);  // window x of the first character's left edge

}  // namespace editfield
