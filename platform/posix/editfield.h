// Geometry of an edit field as the Linux backends draw and fill it, shaped like a Windows Edit control
// with WS_BORDER and WS_EX_CLIENTEDGE. Pairs with glyphs.h; used by the SDL and offscreen backends.
#pragma once

#include <string>  // Required for: std::string

#include "platform/posix/glyphs.h"

namespace editfield {

constexpr int kBorder = 3;  // 1 px frame + 2 px sunken edge on each side
constexpr int kMargin = 1;  // between the edge and the first character

// Without auto-scroll a field accepts a character only while the shown text still fits its width
// (one pixel kept for the caret after the last character).
inline bool TextFits(const std::string& shown, int fieldWidth) {
    return glyphs::TextWidth(shown) + 1 <= fieldWidth - 2 * (kBorder + kMargin);
}

// The text as the field shows it: every character masked with '*' for a password field.
inline std::string Shown(const std::string& text, bool password) {
    return password ? std::string(text.size(), '*') : text;
}

}  // namespace editfield
