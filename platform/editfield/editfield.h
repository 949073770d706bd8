// The edit field of the backends that draw their own (SDL, offscreen): its record, its geometry,
// shaped like a Windows Edit control with WS_BORDER and WS_EX_CLIENTEDGE, and its typing rule.
// Pairs with editfield.cpp; measures text with platform/glyphs.
#pragma once

#include <cstddef>  // Required for: size_t
#include <string>   // Required for: std::string

#include "platform/platform.h"

namespace editfield {

constexpr int kBorder = 3;  // 1 px frame + 2 px sunken edge on each side
constexpr int kMargin = 1;  // between the edge and the first character

struct Field {
    plat::EditHandle handle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool password = false;
    std::string text;  // Windows-1251
    size_t caret = 0;  // byte index into text
};

// Without auto-scroll a field accepts a character only while the shown text still fits its width
// (one pixel kept for the caret after the last character).
bool TextFits(const std::string& shown, int fieldWidth);

// The text as the field shows it: every character masked with '*' for a password field.
inline std::string Shown(const std::string& text, bool password) {
    return password ? std::string(text.size(), '*') : text;
}

// Typing: inserts at the caret while each character still fits; control bytes are skipped and the
// rest is refused once one does not fit, as the control refuses it.
void Insert(Field& field, const std::string& cp1251Text);

}  // namespace editfield
