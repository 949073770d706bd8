// Win32 backend: the WGL context on the main window, the buffer swap, the glyph lists and the
// glyphs as data for the client's glyph texture.
// Pairs with win32_state.h and the frame code of gfx/uGLDrive.cpp.
//
// Supports: one double-buffered RGBA context (the driver's choice of colour depth, no depth or
// stencil buffer asked for) on a window given a hidden child first, so that Wine draws the edit
// fields over the GL picture; 224 glyph lists for the Windows-1251 codes 32..255 from a bold
// 11-pixel Arial, built from the Unicode character of each code so that Cyrillic is right on any
// system locale (a glyph without pixels, the space, is a blank bitmap that only advances).
// Each failed WGL or GDI call of the context and the font is reported with its error code
// (platform/common/report.h); the calls after it still run, as they always have, so a machine
// without a usable format gets a window that draws nothing and a log that says why.
// Does not support: several contexts, context loss.
#include <windows.h>  // Required for: GetDC, ChoosePixelFormat, wgl*, CreateFontA

#include <algorithm>  // Required for: std::copy
#include <vector>     // Required for: a glyph's bits

#include "platform/common/report.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/win32/win32_state.h"

using plat::win32::Win32;

namespace plat {

namespace {
unsigned contextsMade = 0;
unsigned contextSerial = 0;
}  // namespace

void GLCreateContext() {
    // Wine builds a window's GL surface for "no child windows" when the pixel format is set, and
    // rebuilds it when the first edit field appears; that rebuild leaves the fields undrawn and
    // crashes Wine's X11 driver when the window is destroyed. A hidden child made first gives the
    // window its final GL surface at once. On Windows a hidden child changes nothing.
    Win32.glAnchor =
        CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 0, 0, Win32.window, nullptr, Win32.instance, nullptr);
    Win32.dc = GetDC(Win32.window);
    if (Win32.dc == nullptr) common::Report("GetDC of the main window failed (error %lu)", GetLastError());
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(PIXELFORMATDESCRIPTOR);  // 40
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.iLayerType = PFD_MAIN_PLANE;
    const int index = ChoosePixelFormat(Win32.dc, &format);
    if (index == 0)
        common::Report("ChoosePixelFormat found no RGBA double-buffered format (error %lu)", GetLastError());
    if (!SetPixelFormat(Win32.dc, index, &format))
        common::Report("SetPixelFormat %d failed (error %lu)", index, GetLastError());
    Win32.context = wglCreateContext(Win32.dc);
    if (Win32.context == nullptr) common::Report("wglCreateContext failed (error %lu)", GetLastError());
    if (!wglMakeCurrent(Win32.dc, Win32.context)) common::Report("wglMakeCurrent failed (error %lu)", GetLastError());
    contextSerial = ++contextsMade;
}

unsigned GLContextSerial() { return contextSerial; }

void GLDestroyContext() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(Win32.context);
    Win32.context = nullptr;
    contextSerial = 0;
    ReleaseDC(Win32.window, Win32.dc);
    Win32.dc = nullptr;
}

void GLSwapBuffers() {
    // Said once: a swap that fails fails on every frame.
    static bool reported = false;
    if (!SwapBuffers(Win32.dc) && !reported) {
        reported = true;
        common::Report("SwapBuffers failed (error %lu)", GetLastError());
    }
}

namespace {

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The bold 11-pixel Arial, made once and selected into the window's DC.
void SelectGlyphFont() {
    if (Win32.glyphFont == nullptr) {
        Win32.glyphFont = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "Arial");
        if (Win32.glyphFont == nullptr) common::Report("CreateFontA Arial failed (error %lu)", GetLastError());
    }
    SelectObject(Win32.dc, Win32.glyphFont);
}

// One glyph as wglUseFontBitmaps compiles it: GDI's 1-bit outline bitmap (rows top first, each
// padded to 4 bytes) turned bottom row first, its origin and cell advance as glBitmap's.
FontGlyph GlyphOf(wchar_t ch) {
    FontGlyph glyph;
    GLYPHMETRICS metrics = {};
    const DWORD size = GetGlyphOutlineW(Win32.dc, ch, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR) {
        INT advance = 0;
        GetCharWidth32W(Win32.dc, ch, ch, &advance);
        glyph.advance = advance;
        return glyph;
    }
    glyph.advance = metrics.gmCellIncX;
    if (size == 0) return glyph;  // no pixels (the space): it only advances
    std::vector<uint8_t> bits(size);
    if (GetGlyphOutlineW(Win32.dc, ch, GGO_BITMAP, &metrics, size, bits.data(), &kIdentity) == GDI_ERROR) {
        return glyph;
    }
    const int width = static_cast<int>(metrics.gmBlackBoxX), height = static_cast<int>(metrics.gmBlackBoxY);
    const size_t sourceStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    if (sourceStride * static_cast<size_t>(height) > bits.size()) return glyph;
    glyph.width = width;
    glyph.height = height;
    glyph.xorig = -metrics.gmptGlyphOrigin.x;
    glyph.yorig = height - metrics.gmptGlyphOrigin.y;
    glyph.rows.resize(stride * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        const uint8_t* source = bits.data() + sourceStride * static_cast<size_t>(row);
        std::copy(source, source + stride, glyph.rows.begin() + stride * static_cast<size_t>(height - 1 - row));
    }
    return glyph;
}

}  // namespace

std::vector<FontGlyph> FontGlyphs() {
    SelectGlyphFont();
    std::vector<FontGlyph> glyphs;
    glyphs.reserve(224);
    for (unsigned code = 32; code <= 255; ++code) {
        glyphs.push_back(GlyphOf(plat::win32::UnicodeOf1251(static_cast<unsigned char>(code))));
    }
    return glyphs;
}

unsigned GLBuildFontLists() {
    const GLuint base = glGenLists(224);
    if (base == 0) common::Report("glGenLists gave no names for the glyph lists (GL error %u)", glGetError());
    SelectGlyphFont();
    // wglUseFontBitmapsA would read the codes in the system's ANSI code page; one list per code
    // from its Unicode character gives the same names and advances with the Windows-1251 glyphs.
    for (unsigned code = 32; code <= 255; ++code) {
        const wchar_t ch = plat::win32::UnicodeOf1251(static_cast<unsigned char>(code));
        const GLuint list = base + code - 32;
        GLYPHMETRICS metrics = {};
        const DWORD size = GetGlyphOutlineW(Win32.dc, ch, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity);
        if (size != 0 && size != GDI_ERROR && wglUseFontBitmapsW(Win32.dc, ch, 1, list)) continue;
        // A glyph without pixels (the space), or one the font cannot give, gets a blank 1x1 bitmap
        // that only advances: Wine compiles an empty glyph as a null bitmap, which Mesa drops
        // together with its advance.
        INT advance = metrics.gmCellIncX;
        if (size == GDI_ERROR) GetCharWidth32W(Win32.dc, ch, ch, &advance);
        static const GLubyte kBlank[4] = {};
        glNewList(list, GL_COMPILE);
        glBitmap(1, 1, 0, 0, static_cast<GLfloat>(advance), 0, kBlank);
        glEndList();
    }
    return base;
}

}  // namespace plat
