// The bold 11 px glyph set of the Linux backends: metrics for the edit fields, and the GL lists.
// Pairs with glyphs.cpp (which also defines plat::GLBuildFontLists).
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string

namespace glyphs {

int Advance(uint8_t code);                   // pixels the raster position moves for a Windows-1251 code
int TextWidth(const std::string& cp1251);    // sum of the advances; bytes below 32 count 0
int Ascent();                                // pixels above the baseline of the tallest glyph
int Descent();                               // pixels below the baseline (positive)
unsigned LastListBase();                     // base of the last GLBuildFontLists, 0 before it

}  // namespace glyphs
