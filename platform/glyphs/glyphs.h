// The bold 11 px glyph set of the Linux backends: metrics, the GL lists of the drawn scene, and the
// glyphs as data for the client's glyph texture.
// Pairs with glyphs.cpp (which also defines plat::GLBuildFontLists and plat::FontGlyphs).
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

namespace glyphs {

struct Glyph {
    int width = 0, height = 0;  // bitmap size in pixels
    int left = 0, top = 0;      // bitmap origin relative to the baseline-left point (top: rows above it)
    int advance = 0;
    std::vector<uint8_t> rows;  // bottom row first, (width + 7) / 8 bytes a row, MSB leftmost: glBitmap's order
};

const Glyph& Bitmap(uint8_t code);         // an empty glyph for codes below 32
int Advance(uint8_t code);                 // pixels the raster position moves for a Windows-1251 code
int TextWidth(const std::string& cp1251);  // sum of the advances; bytes below 32 count 0
int Ascent();                              // the face's ascender at this size, in pixels
int Descent();                             // the face's descender, in pixels (positive)
unsigned LastListBase();                   // base of the last GLBuildFontLists, 0 before it

}  // namespace glyphs
