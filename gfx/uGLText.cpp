// Text of uGLDrive: every glyph of the font in one alpha texture, a line drawn as textured quads
// in one call where the glyph lists would have drawn it. One list per glyph made the software GL
// build and free a bitmap texture for every glyph of every frame; one texture holds them all.
// The lists stay for comparison (TextDrawing), built only when asked for. Pairs with uGLDrive.h.
#include <algorithm>  // Required for: std::max
#include <array>      // Required for: std::array
#include <cmath>      // Required for: std::floor
#include <cstdint>    // Required for: uint8_t
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "gfx/uGLDrive.h"
#include "platform/gl.h"
#include "platform/platform.h"

eTextDrawing TextDrawing = eTextDrawing::GlyphTexture;

namespace {

constexpr int kFirstCode = 32;
constexpr int kCodeCount = 224;  // codes 32..255
constexpr int kAtlasWidth = 256;

struct GlyphCell {
    int x = 0, y = 0;  // the texel of the bitmap's lower-left corner
    int width = 0, height = 0;
    int xorig = 0, yorig = 0;
    int advance = 0;
};

struct GlyphTexture {
    unsigned name = 0;
    unsigned context = 0;  // plat::GLContextSerial it was made in
    int height = 0;
    std::array<GlyphCell, kCodeCount> cells{};
};

struct GlyphLists {
    unsigned base = 0;
    unsigned context = 0;
};

GlyphTexture glyphTexture;  // main thread only, like every GL call
GlyphLists glyphLists;

// Glyphs side by side in rows of the atlas, one clear texel between neighbours so nearest
// sampling at a quad's edge never reaches the next glyph.
void LayOut(const std::vector<plat::FontGlyph>& glyphs, GlyphTexture& texture) {
    int x = 0, y = 0, rowHeight = 0;
    for (size_t k = 0; k < glyphs.size() && k < size_t(kCodeCount); ++k) {
        const plat::FontGlyph& g = glyphs[k];
        GlyphCell& cell = texture.cells[k];
        cell.width = std::min(g.width, kAtlasWidth);
        cell.height = g.height;
        cell.xorig = g.xorig;
        cell.yorig = g.yorig;
        cell.advance = g.advance;
        if (cell.width == 0 || cell.height == 0) continue;
        if (x + cell.width > kAtlasWidth) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        cell.x = x;
        cell.y = y;
        x += cell.width + 1;
        rowHeight = std::max(rowHeight, cell.height);
    }
    int height = 1;
    while (height < y + rowHeight) height *= 2;  // OpenGL 1.1 wants a power of two
    texture.height = height;
}

// White texels, opaque where a glyph's bit is set and clear elsewhere: the format and blending of
// the pictures, so the software GL draws text with the code it already built for them.
std::vector<uint8_t> GlyphTexels(const std::vector<plat::FontGlyph>& glyphs, const GlyphTexture& texture) {
    std::vector<uint8_t> texels(size_t(kAtlasWidth) * size_t(texture.height) * 4, 0);
    for (size_t k = 0; k < glyphs.size() && k < size_t(kCodeCount); ++k) {
        const plat::FontGlyph& g = glyphs[k];
        const GlyphCell& cell = texture.cells[k];
        const size_t stride = (size_t(g.width) + 7) / 8;
        if (cell.width == 0 || cell.height == 0 || g.rows.size() < stride * size_t(g.height)) continue;
        for (int row = 0; row < cell.height; ++row) {  // both bottom row first
            const uint8_t* bits = g.rows.data() + stride * size_t(row);
            uint8_t* out = texels.data() + (size_t(cell.y + row) * kAtlasWidth + size_t(cell.x)) * 4;
            for (int col = 0; col < cell.width; ++col) {
                if ((bits[col >> 3] >> (7 - (col & 7))) & 1) std::fill_n(out + size_t(col) * 4, 4, uint8_t{255});
            }
        }
    }
    return texels;
}

const GlyphTexture& GlyphTextureOfContext() {
    const unsigned context = plat::GLContextSerial();
    if (glyphTexture.name != 0 && glyphTexture.context == context) return glyphTexture;
    // A name from an earlier context went with it; this context gets its own.
    glyphTexture = GlyphTexture{};
    const std::vector<plat::FontGlyph> glyphs = plat::FontGlyphs();
    LayOut(glyphs, glyphTexture);
    const std::vector<uint8_t> texels = GlyphTexels(glyphs, glyphTexture);
    // The binding is put back by hand: a pushed attribute group costs the software GL a whole
    // saved state for each depth of the stack, kept as long as the context.
    GLuint name = 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &name);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The pictures' default wrap as well: every glyph's texels lie inside its cell, so wrapping
    // never shows, and the software GL keeps one program for both rather than one each.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kAtlasWidth, glyphTexture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glyphTexture.name = name;
    glyphTexture.context = context;
    return glyphTexture;
}

unsigned GlyphListsOfContext() {
    const unsigned context = plat::GLContextSerial();
    if (glyphLists.base == 0 || glyphLists.context != context) glyphLists = {plat::GLBuildFontLists(), context};
    return glyphLists.base;
}

void PrintWithLists(const std::string& glyphs) {
    glPushAttrib(GL_LIST_BIT);
    glListBase(GlyphListsOfContext() - kFirstCode);
    glCallLists(static_cast<GLsizei>(glyphs.size()), GL_UNSIGNED_BYTE, glyphs.data());
    glPopAttrib();
}

// Where a glBitmap of the glyph lists would land: the lower-left corner at the raster position
// less the origin, truncated as the software GL truncates it (with its small epsilon), the raster
// position moving on by each advance in turn.
struct LineQuads {
    std::vector<GLfloat> corners, texCoords;
    float advance = 0;
};

void BuildQuads(const GlyphTexture& texture, const std::string& glyphs, float rasterX, float rasterY,
                LineQuads& quads) {
    constexpr float kEpsilon = 0.0001f;
    quads.corners.clear();
    quads.texCoords.clear();
    const float du = 1.0f / kAtlasWidth, dv = 1.0f / float(texture.height);
    float x = rasterX;
    for (const char c : glyphs) {
        const GlyphCell& cell = texture.cells[static_cast<uint8_t>(c) - kFirstCode];
        if (cell.width > 0 && cell.height > 0) {
            const GLfloat left = std::floor(x + kEpsilon - float(cell.xorig));
            const GLfloat bottom = std::floor(rasterY + kEpsilon - float(cell.yorig));
            const GLfloat right = left + GLfloat(cell.width), top = bottom + GLfloat(cell.height);
            const GLfloat u0 = GLfloat(cell.x) * du, u1 = GLfloat(cell.x + cell.width) * du;
            const GLfloat v0 = GLfloat(cell.y) * dv, v1 = GLfloat(cell.y + cell.height) * dv;
            quads.corners.insert(quads.corners.end(), {left, bottom, right, bottom, right, top, left, top});
            quads.texCoords.insert(quads.texCoords.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
        }
        x += float(cell.advance);
    }
    quads.advance = x - rasterX;
}

void PrintWithTexture(const std::string& glyphs) {
    // An invalid raster position draws nothing and does not move, as with glBitmap.
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) return;
    const GlyphTexture& texture = GlyphTextureOfContext();
    GLfloat raster[4], colour[4];
    GLint viewport[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);  // a bitmap takes the colour of its glRasterPos
    glGetIntegerv(GL_VIEWPORT, viewport);
    static LineQuads quads;
    BuildQuads(texture, glyphs, raster[0], raster[1], quads);

    if (!quads.corners.empty()) {
        // What this changes is put back by hand: pushing whole attribute groups cost more than
        // the line's drawing.
        const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
        const GLboolean blended = glIsEnabled(GL_BLEND);
        GLint bound = 0, envMode = GL_MODULATE, matrixMode = GL_MODELVIEW;
        GLfloat current[4];
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
        glGetFloatv(GL_CURRENT_COLOR, current);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        // Window coordinates, y up, as the raster position is given.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        if (!textured) glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        if (envMode != GL_MODULATE) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Blended, a clear texel leaves the pixel as it was, as a bitmap's clear bit makes no
        // fragment; unblended, the alpha test drops it.
        GLboolean alphaTested = GL_FALSE;
        GLint alphaFunc = GL_ALWAYS;
        GLfloat alphaRef = 0;
        if (!blended) {
            alphaTested = glIsEnabled(GL_ALPHA_TEST);
            glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
            glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0);
        }
        glColor4fv(colour);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quads.corners.data());
        glTexCoordPointer(2, GL_FLOAT, 0, quads.texCoords.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.corners.size() / 2));
        if (!blended) {
            glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
            if (!alphaTested) glDisable(GL_ALPHA_TEST);
        }
        glColor4fv(current);
        if (envMode != GL_MODULATE) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        if (!textured) glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(matrixMode));
        glPopClientAttrib();
    }
    // The raster position moves on as the lists would have moved it, for the text printed next.
    glBitmap(0, 0, 0, 0, quads.advance, 0, nullptr);
}

}  // namespace

void PrintGlyphs(const std::string& glyphs) {
    if (glyphs.empty()) return;
    if (TextDrawing == eTextDrawing::BitmapLists) {
        PrintWithLists(glyphs);
    } else {
        PrintWithTexture(glyphs);
    }
}

void PrepareText() {
    if (TextDrawing == eTextDrawing::BitmapLists) {
        GlyphListsOfContext();
    } else {
        GlyphTextureOfContext();
    }
}

void ReleaseText() {
    const unsigned context = plat::GLContextSerial();
    if (glyphTexture.name != 0 && glyphTexture.context == context) {
        const GLuint name = glyphTexture.name;
        glDeleteTextures(1, &name);
    }
    if (glyphLists.base != 0 && glyphLists.context == context) glDeleteLists(glyphLists.base, kCodeCount);
    glyphTexture = GlyphTexture{};
    glyphLists = GlyphLists{};
}
