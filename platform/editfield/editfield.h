// The edit field of the backends that draw their own (SDL, offscreen): its record, its geometry,
// shaped like a Windows Edit control with WS_BORDER and WS_EX_CLIENTEDGE, and its editing rules
// (typing, selection by keys and mouse, the clipboard keys), as that control edits one line.
// Pairs with editfield.cpp; measures text with the field face of control_text.h.
#pragma once

#include <cstddef>     // Required for: size_t
#include <functional>  // Required for: std::function
#include <string>      // Required for: std::string

#include "platform/platform.h"

namespace editfield {

constexpr int kBorder = 3;  // 1 px frame + 2 px sunken edge on each side
constexpr int kInset = 1;   // the control's text rectangle starts one pixel inside the sunken edge
constexpr int kMargin = 3;  // the left and right margins the control takes from its font
// From the field's left edge to its first character, and the same from its last pixel on the right.
constexpr int kTextInset = kBorder + kInset + kMargin;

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

// Without auto-scroll a field accepts a character only while the shown text still fits between its
// margins; a text exactly as wide fits, the caret after it standing in the right margin.
bool TextFits(const std::string& shown, int fieldWidth);

// The text as the field shows it: every character masked with '*' for a password field.
inline std::string Shown(const std::string& text, bool password) {
    return password ? std::string(text.size(), '*') : text;
}

// Typing: replaces the selection, then inserts at the caret while each character still fits;
// control bytes are skipped and the rest is refused once one does not fit, as the control refuses it.
void Insert(Field& field, const std::string& cp1251Text);
// A paste: only the first line of the clipboard's text (CR LF, LF or a lone CR ends it), then the
// typing rule.
void Paste(Field& field, const std::string& cp1251Text);

// The clipboard as a field sees it, in Windows-1251; the backend converts at its edge.
struct Clipboard {
    std::function<std::string()> Get;
    std::function<void(const std::string&)> Set;
};

// The keys the control acts on; anything else is Other.
enum class Key { Left, Right, Home, End, Backspace, Delete, Insert, A, C, V, X, Other };
// One key press with its modifiers; true when the text, the caret or the selection changed or
// the clipboard was written. A password field copies and cuts nothing. Ctrl with Left and Right
// moves by word (WordStartBefore, WordStartAfter).
bool KeyDown(Field& field, Key key, bool shift, bool ctrl, const Clipboard& clipboard);

// Whether Ctrl counts for a key: with Alt also down (AltGr) Ctrl+letter is no shortcut, since
// AltGr+A and its like type letters on several layouts; the arrows and Insert keep it.
inline bool CtrlShortcut(Key key, bool ctrl, bool alt) {
    const bool letter = key == Key::A || key == Key::C || key == Key::V || key == Key::X;
    return ctrl && !(letter && alt);
}

// Where a word begins, as the control breaks a line: after a run of blanks, and after a hyphen or
// a slash that a letter follows. Ctrl+Left goes to the nearest such place before the caret (else
// the start), Ctrl+Right to the nearest after it (else the end). A password field is one word.
size_t WordStartBefore(const std::string& shown, size_t caret);
size_t WordStartAfter(const std::string& shown, size_t caret);

// Mouse, in window pixels: the nearest gap between characters to x, the later one when x lies
// exactly halfway across a character; a press places the caret (Shift extends the selection to
// it), a drag with the button held extends it, a double click selects the word under the pointer
// with the blanks after it.
size_t CaretFromX(const Field& field, int x);
void PressAt(Field& field, int x, bool shift);
void DragTo(Field& field, int x);
void SelectWordAt(Field& field, int x);
int TextLeft(const Field& field);  // window x of the first character's left edge
int TextTop(const Field& field);   // window y of the line's top row (the caret's and the selection's)
int CaretX(const Field& field);    // window x of the caret's one-pixel column

}  // namespace editfield
