// The two smoothed faces of the drawn controls, rendered once by FreeType, their layout and the
// box's line wrapping. Pairs with control_text.h.
// Supports: codes 32..255 of Windows-1251, grey-level glyphs with light hinting, advances from the
// design widths. Does not support: kerning, other sizes.
#include "platform/editfield/control_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H  // Required for: FT_Library, FT_Face, FT_Load_Glyph

#include <algorithm>   // Required for: std::max
#include <array>       // Required for: std::array
#include <cmath>       // Required for: std::pow, std::lround
#include <cstdio>      // Required for: std::fprintf
#include <functional>  // Required for: std::ref
#include <mutex>       // Required for: std::once_flag

#include "platform/common/cp1251.h"

namespace controltext {

namespace {

constexpr int kFirstCode = 32;
constexpr int kCodeCount = 224;
constexpr int kPixelHeight = 11;  // character (em) height, like a GDI font of height -11

struct FaceState {
    const char* file;
    double gamma;  // the coverage curve that gives the system's ink for this face
    std::once_flag loaded;
    std::array<Glyph, kCodeCount> glyphs{};
    int ascent = 0, descent = 0;
};

// The system smooths the edit font lighter than FreeType's coverage blended straight: its partly
// covered pixels keep more paper (a gamma of 2 gives the ink its field shows). Its message font's
// thin strokes show as FreeType gives them.
FaceState fieldFace{KESTRAVA_FONT_FILE, 2.0, {}, {}, 0, 0};
FaceState boxFace{KESTRAVA_BOX_FONT_FILE, 1.0, {}, {}, 0, 0};

// Nearest integer of a font-unit value at this size, as the system rounds a face's metrics.
int Scaled(long units, int unitsPerEm) {
    return static_cast<int>((units * kPixelHeight + unitsPerEm / 2) / unitsPerEm);
}

void Render(FT_Face face, int code, const std::array<uint8_t, 256>& curve, Glyph& glyph) {
    const FT_UInt index = FT_Get_Char_Index(face, cp1251::ToUnicode(static_cast<uint8_t>(code)));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The design width, not the hinted one: the Edit control measures the font that way.
    glyph.advance = static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16);
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row) {
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            const uint8_t value = mono ? (((source[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0) : source[x];
            glyph.coverage[static_cast<size_t>(row) * glyph.width + x] = curve[value];
        }
    }
}

void Load(FaceState& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, state.file, 0, &face) != 0) {
        // The controls then show no text, but they still edit and answer.
        std::fprintf(stderr, "kestrava: cannot load font %s\n", state.file);
        if (library) FT_Done_FreeType(library);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelHeight);
    std::array<uint8_t, 256> curve{};
    for (int k = 0; k < 256; ++k)
        curve[k] = static_cast<uint8_t>(std::lround(255.0 * std::pow(k / 255.0, state.gamma)));
    for (int k = 0; k < kCodeCount; ++k) Render(face, kFirstCode + k, curve, state.glyphs[k]);
    state.ascent = Scaled(face->ascender, face->units_per_EM);
    state.descent = Scaled(-face->descender, face->units_per_EM);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

FaceState& Loaded(Face face) {
    FaceState& state = face == Face::Field ? fieldFace : boxFace;
    std::call_once(state.loaded, Load, std::ref(state));
    return state;
}

bool Blank(char c) { return c == ' '; }

}  // namespace

const Glyph& GlyphOf(Face face, uint8_t code) {
    static const Glyph none;
    return code < kFirstCode ? none : Loaded(face).glyphs[code - kFirstCode];
}

int Advance(Face face, uint8_t code) { return GlyphOf(face, code).advance; }

int Ascent(Face face) { return Loaded(face).ascent; }

int Descent(Face face) { return Loaded(face).descent; }

InkSpan InkOf(const Glyph& glyph, int pen) {
    int first = glyph.width, last = -1;
    for (int row = 0; row < glyph.height; ++row) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.coverage[static_cast<size_t>(row) * glyph.width + x] < kInk) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    if (last < 0) return {pen, pen};
    return {pen + glyph.left + first, pen + glyph.left + last + 1};
}

std::vector<int> Pens(Face face, const std::string& cp1251Text) {
    std::vector<int> pens;
    pens.reserve(cp1251Text.size() + 1);
    int pen = 0;
    int inkEnd = -1000000;  // right end of the ink laid so far
    for (char c : cp1251Text) {
        const Glyph& glyph = GlyphOf(face, static_cast<uint8_t>(c));
        if (face == Face::Box) {
            const InkSpan ink = InkOf(glyph, pen);
            // A column of paper between two glyphs, so that none runs into the next.
            if (ink.right > ink.left && ink.left <= inkEnd) pen += inkEnd + 1 - ink.left;
            if (ink.right > ink.left) inkEnd = std::max(inkEnd, InkOf(glyph, pen).right);
        }
        pens.push_back(pen);
        pen += glyph.advance;
    }
    pens.push_back(std::max(pen, face == Face::Box ? inkEnd : pen));
    return pens;
}

std::vector<std::string> WrapLines(Face face, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    auto fits = [&](const std::string& line) { return TextWidth(face, line) <= maxWidth; };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t k = 0;
        while (k < paragraph.size()) {
            size_t space = paragraph.find(' ', k);
            if (space == std::string::npos) space = paragraph.size();
            std::string word = paragraph.substr(k, space - k);
            k = space + 1;
            std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = std::move(joined);
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            // A word alone too wide is cut where it reaches the width, so it still fits.
            while (!fits(word)) {
                size_t cut = 1;
                while (cut < word.size() && fits(word.substr(0, cut + 1))) ++cut;
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = std::move(word);
        }
        while (!line.empty() && Blank(line.back())) line.pop_back();
        lines.push_back(line);
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

}  // namespace controltext
