// The text of the controls the Linux backends draw themselves: the edit field's font, shaped and
// spaced as the Windows Edit control shows its bold 11 px font with grey-level smoothing, and the
// message box's regular 11 px font, laid out so that no two glyphs share a pixel column.
// Pairs with control_text.cpp; the GL lists of the drawn scene stay in platform/glyphs.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

namespace controltext {

enum class Face {
    Field,  // the edit font: bold, smoothed, advances as the font's design widths rounded (not hinted)
    Box,    // the message font: regular, smoothed
};

struct Glyph {
    int width = 0, height = 0;      // coverage bitmap size in pixels
    int left = 0, top = 0;          // bitmap origin relative to the baseline-left point (top: rows above it)
    int advance = 0;                // pixels the pen moves
    std::vector<uint8_t> coverage;  // top row first, width bytes a row, 0 (paper) to 255 (ink)
};

const Glyph& GlyphOf(Face face, uint8_t code);  // an empty glyph for codes below 32
int Advance(Face face, uint8_t code);
int Ascent(Face face);   // rows above the baseline, as the system rounds the face's own ascent
int Descent(Face face);  // rows below it
inline int LineHeight(Face face) { return Ascent(face) + Descent(face); }

// Where each glyph of a Windows-1251 text is put: pen x of every byte from 0, and the end as the
// last entry (size + 1 values). The field uses the plain advances, as the control measures; the
// box moves a glyph right where its ink would otherwise touch or cross the previous glyph's ink.
std::vector<int> Pens(Face face, const std::string& cp1251Text);
inline int TextWidth(Face face, const std::string& cp1251Text) { return Pens(face, cp1251Text).back(); }

// Left and right end (exclusive) of a glyph's ink put at pen x: columns holding coverage of at
// least kInk. A glyph without ink gives an empty span at x.
constexpr uint8_t kInk = 96;
struct InkSpan {
    int left = 0, right = 0;
};
InkSpan InkOf(const Glyph& glyph, int pen);

// The box's text cut into lines no wider than maxWidth at blanks (CR LF, LF or a lone CR end a
// line too); a word wider than maxWidth is cut where it reaches it, so every line fits.
std::vector<std::string> WrapLines(Face face, const std::string& cp1251Text, int maxWidth);

}  // namespace controltext
