// Glyphs rendered by FreeType from KESTRAVA_FONT_FILE at 11 px bold: as bitmap font lists like
// wglUseFontBitmaps, and as data for the client's glyph texture.
// Pairs with glyphs.h and plat::GLBuildFontLists of platform/platform.h; used by the SDL and offscreen backends.
// Supports: codes 32..255 of Windows-1251 mapped to Unicode, 1-bit hinted glyphs, baseline-left origin,
// integer advances. Does not support: kerning, anti-aliasing, other sizes or faces.
#include "platform/glyphs/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H  // Required for: FT_Library, FT_Face, FT_Load_Char

#include <array>   // Required for: std::array
#include <cstdio>  // Required for: std::fprintf
#include <mutex>   // Required for: std::once_flag
#include <vector>  // Required for: std::vector

#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/common/cp1251.h"

namespace glyphs {

namespace {

constexpr int kFirstCode = 32;
constexpr int kCodeCount = 224;
constexpr int kPixelHeight = 11;  // character (em) height, like a GDI font of height -11

struct FontState {
    std::once_flag loaded;
    std::array<Glyph, kCodeCount> glyphs{};
    int ascent = 0, descent = 0;
    unsigned listBase = 0;
} font;

void Render(FT_Face face, int code, Glyph& glyph) {
    const FT_UInt index = FT_Get_Char_Index(face, cp1251::ToUnicode(static_cast<uint8_t>(code)));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const int stride = (glyph.width + 7) / 8;
    glyph.rows.assign(static_cast<size_t>(stride) * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row) {
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        uint8_t* target = glyph.rows.data() + static_cast<size_t>(glyph.height - 1 - row) * stride;
        for (int x = 0; x < glyph.width; ++x) {
            bool on;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                on = (source[x >> 3] >> (7 - (x & 7))) & 1;
            } else {
                on = source[x] >= 128;  // a face that ignores the mono target still gives a usable shape
            }
            if (on) target[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
}

void Load() {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, KESTRAVA_FONT_FILE, 0, &face) != 0) {
        // Text then draws nothing, but list names and the program's flow stay the same.
        std::fprintf(stderr, "kestrava: cannot load font %s\n", KESTRAVA_FONT_FILE);
        if (library) FT_Done_FreeType(library);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelHeight);
    for (int k = 0; k < kCodeCount; ++k) {
        Glyph& glyph = font.glyphs[k];
        Render(face, kFirstCode + k, glyph);
    }
    font.ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    font.descent = static_cast<int>((-face->size->metrics.descender + 32) >> 6);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

const std::array<Glyph, kCodeCount>& Glyphs() {
    std::call_once(font.loaded, Load);
    return font.glyphs;
}

}  // namespace

const Glyph& Bitmap(uint8_t code) {
    static const Glyph none;
    return code < kFirstCode ? none : Glyphs()[code - kFirstCode];
}

int Advance(uint8_t code) {
    if (code < kFirstCode) return 0;
    return Glyphs()[code - kFirstCode].advance;
}

int TextWidth(const std::string& cp1251Text) {
    int width = 0;
    for (char c : cp1251Text) width += Advance(static_cast<uint8_t>(c));
    return width;
}

int Ascent() {
    Glyphs();
    return font.ascent;
}

int Descent() {
    Glyphs();
    return font.descent;
}

unsigned LastListBase() { return font.listBase; }

}  // namespace glyphs

namespace plat {

std::vector<FontGlyph> FontGlyphs() {
    const auto& set = glyphs::Glyphs();
    std::vector<FontGlyph> out(glyphs::kCodeCount);
    for (int k = 0; k < glyphs::kCodeCount; ++k) {
        const glyphs::Glyph& glyph = set[k];
        FontGlyph& g = out[k];
        // A glyph without ink (the space) comes with no pixels at all, as GDI gives it to the
        // Windows build: only its advance moves the text on.
        bool ink = false;
        for (const uint8_t row : glyph.rows) ink = ink || row != 0;
        g.width = ink ? glyph.width : 0;
        g.height = ink ? glyph.height : 0;
        g.xorig = -glyph.left;
        g.yorig = glyph.height - glyph.top;
        g.advance = glyph.advance;
        if (ink) g.rows = glyph.rows;
    }
    return out;
}

unsigned GLBuildFontLists() {
    using namespace glyphs;
    const auto& set = Glyphs();
    const GLuint base = glGenLists(kCodeCount);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    for (int k = 0; k < kCodeCount; ++k) {
        const Glyph& glyph = set[k];
        // glBitmap places the bitmap's lower-left corner at (raster - xorig, raster - yorig), y up:
        // the raster position is the baseline-left point, as with wglUseFontBitmaps.
        glNewList(base + k, GL_COMPILE);
        glBitmap(glyph.width, glyph.height, static_cast<GLfloat>(-glyph.left),
                 static_cast<GLfloat>(glyph.height - glyph.top), static_cast<GLfloat>(glyph.advance), 0.0f,
                 glyph.rows.empty() ? nullptr : glyph.rows.data());
        glEndList();
    }
    glPopClientAttrib();
    font.listBase = base;
    return base;
}

}  // namespace plat
