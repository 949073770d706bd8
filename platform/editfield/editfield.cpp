// The typing, selection and clipboard rules and the width test of the drawn edit fields. Pairs
// with editfield.h.
#include "platform/editfield/editfield.h"

#include <cstdint>  // Required for: uint8_t
#include <cstdlib>  // Required for: std::abs
#include <utility>  // Required for: std::move

#include "platform/editfield/control_text.h"

namespace editfield {

namespace {

// Collapses caret and anchor to the start of the removed range, so neither points past the
// shortened text. Without a selection it erases nothing.
void EraseSelection(Field& f) {
    const size_t start = SelectionStart(f);
    f.text.erase(start, SelectionEnd(f) - start);
    f.caret = f.anchor = start;
}

// The caret moves to `to`; with Shift the anchor stays and the selection grows or shrinks.
void MoveCaret(Field& f, size_t to, bool extend) {
    // Does no range check: callers pass a position from 0 to the text's length.
    f.caret = to;
    if (!extend) f.anchor = to;
}

bool Blank(char c) { return c == ' '; }

bool Letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// A word begins at k: the line's start, or a character after blanks, or a letter after a hyphen
// or a slash.
bool WordStartsAt(const std::string& s, size_t k) {
    if (k == 0) return true;
    if (k >= s.size() || Blank(s[k])) return false;
    const char before = s[k - 1];
    return Blank(before) || ((before == '-' || before == '/') && Letter(static_cast<uint8_t>(s[k])));
}

int FieldAdvance(char c) { return controltext::Advance(controltext::Face::Field, static_cast<uint8_t>(c)); }

}  // namespace

std::string SelectedText(const Field& f) {
    return f.text.substr(SelectionStart(f), SelectionEnd(f) - SelectionStart(f));
}

bool TextFits(const std::string& shown, int fieldWidth) {
    return controltext::TextWidth(controltext::Face::Field, shown) <= fieldWidth - 2 * kTextInset;
}

size_t WordStartBefore(const std::string& shown, size_t caret) {
    size_t k = caret < shown.size() ? caret : shown.size();
    while (k > 0 && !WordStartsAt(shown, --k)) {}
    return k;
}

size_t WordStartAfter(const std::string& shown, size_t caret) {
    size_t k = caret;
    while (k < shown.size() && !WordStartsAt(shown, ++k)) {}
    return k < shown.size() ? k : shown.size();
}

void Insert(Field& field, const std::string& cp1251Text) {
    // Done before any width test, so the room the selection took is available to the new text. The
    // selection is gone even if nothing is then inserted.
    if (HasSelection(field)) EraseSelection(field);
    for (char c : cp1251Text) {
        // The cast matters where char is signed: Cyrillic bytes would be negative and be skipped
        // as control bytes.
        if (static_cast<uint8_t>(c) < 32) continue;
        std::string candidate = field.text;
        candidate.insert(field.caret, 1, c);
        // Tested on a copy, so a refused character leaves the text as it was. A password field is
        // measured by its asterisks, not by the characters typed.
        if (!TextFits(Shown(candidate, field.password), field.width)) break;
        field.text = std::move(candidate);
        ++field.caret;
    }
    field.anchor = field.caret;
}

void Paste(Field& field, const std::string& cp1251Text) {
    // With no line break find_first_of returns npos and the whole text is taken. Text that starts
    // with a break inserts nothing but still removes the selection.
    Insert(field, cp1251Text.substr(0, cp1251Text.find_first_of("\r\n")));
}

bool KeyDown(Field& f, Key key, bool shift, bool ctrl, const Clipboard& clipboard) {
    const size_t length = f.text.size();
    auto copy = [&] {
        if (f.password || !HasSelection(f) || !clipboard.Set) return false;
        clipboard.Set(SelectedText(f));
        return true;
    };
    auto paste = [&] {
        if (clipboard.Get) Paste(f, clipboard.Get());
        return true;
    };
    auto cut = [&] {
        if (!copy()) return false;
        EraseSelection(f);
        return true;
    };
    switch (key) {
    case Key::Left:
        if (ctrl) {
            MoveCaret(f, WordStartBefore(Shown(f.text, f.password), f.caret), shift);
        } else {
            MoveCaret(f, f.caret > 0 ? f.caret - 1 : 0, shift);
        }
        return true;
    case Key::Right:
        if (ctrl) {
            MoveCaret(f, WordStartAfter(Shown(f.text, f.password), f.caret), shift);
        } else {
            MoveCaret(f, f.caret < length ? f.caret + 1 : length, shift);
        }
        return true;
    case Key::Home: MoveCaret(f, 0, shift); return true;
    case Key::End: MoveCaret(f, length, shift); return true;
    case Key::Backspace:
        if (HasSelection(f)) {
            EraseSelection(f);
        } else {
            if (f.caret == 0) return false;
            f.text.erase(--f.caret, 1);
            f.anchor = f.caret;
        }
        return true;
    case Key::Delete:
        if (HasSelection(f)) {
            if (shift) return cut();
            EraseSelection(f);
            return true;
        }
        // Without a selection Shift+Delete takes the character before the caret and Ctrl+Delete
        // the rest of the line, as the control does.
        if (shift) return KeyDown(f, Key::Backspace, false, false, clipboard);
        if (f.caret >= length) return false;
        f.text.erase(f.caret, ctrl ? std::string::npos : 1);
        return true;
    case Key::Insert:
        if (shift) return paste();
        return ctrl && copy();
    case Key::A:
        if (!ctrl) return false;
        f.anchor = 0;
        f.caret = length;
        return true;
    case Key::C: return ctrl && copy();
    case Key::X: return ctrl && cut();
    case Key::V: return ctrl && paste();
    case Key::Other: return false;
    }
    return false;
}

int TextLeft(const Field& f) { return f.x + kTextInset; }

int TextTop(const Field& f) { return f.y + kBorder + kInset; }

int CaretX(const Field& f) {
    return TextLeft(f) + controltext::TextWidth(controltext::Face::Field, Shown(f.text, f.password).substr(0, f.caret));
}

size_t CaretFromX(const Field& f, int x) {
    const std::string shown = Shown(f.text, f.password);
    size_t best = 0;
    int edge = TextLeft(f);
    int bestDistance = std::abs(x - edge);
    for (size_t k = 0; k < shown.size(); ++k) {
        edge += FieldAdvance(shown[k]);
        const int distance = std::abs(x - edge);
        // Exactly halfway across a character the caret goes after it, as the control puts it.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = k + 1;
        }
    }
    return best;
}

void PressAt(Field& f, int x, bool shift) { MoveCaret(f, CaretFromX(f, x), shift); }

// The anchor is left where the press put it, so the selection spans from there to the pointer.
void DragTo(Field& f, int x) { f.caret = CaretFromX(f, x); }

void SelectWordAt(Field& f, int x) {
    const std::string shown = Shown(f.text, f.password);
    if (shown.empty()) return;
    // The character whose cell holds x; past the end, the last one.
    size_t at = 0;
    for (int edge = TextLeft(f); at + 1 < shown.size(); ++at) {
        edge += FieldAdvance(shown[at]);
        if (x < edge) break;
    }
    size_t start = at, end = at;
    if (Blank(shown[at])) {
        while (start > 0 && Blank(shown[start - 1])) --start;
        while (end < shown.size() && Blank(shown[end])) ++end;
    } else {
        while (start > 0 && !Blank(shown[start - 1])) --start;
        while (end < shown.size() && !Blank(shown[end])) ++end;
        while (end < shown.size() && Blank(shown[end])) ++end;
    }
    f.anchor = start;
    f.caret = end;
}

}  // namespace editfield
