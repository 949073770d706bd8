// The OpenGL side of the main window (start, stop, one frame, text) and the input router.
#pragma once

#include <cstdint>     // Required for: uint16_t, int32_t
#include <functional>  // Required for: std::function (the print hook)
#include <string>      // Required for: std::string

// ---- Frame and text ----
void GLStart();      // on window creation: settings, GL state, font, pictures, star cache
void GLStop();       // on WM_DESTROY: star cache, GL objects, settings files, pictures, stars
void RenderFrame();  // one frame in the fixed layer order, then the swap
// The GL state every drawing relies on: window pixels with y downward, blending on, no depth
// test, nearest filtering of the one texture, unpack alignment 1.
void SetDrawingConventions();
// Windows-1251 bytes at the current raster position, in the colour of its glRasterPos, moving the
// raster position on by the text's width (as glyph lists drawn by glCallLists would).
void GLPrint(const std::string& text);
// How text reaches the screen: textured quads from one texture holding the font's glyphs (one
// draw a line), or the platform's glyph lists, one glBitmap a glyph. Both give the same pixels
// (the frame tests compare them); the benchmark measures both. Pairs with uGLText.cpp.
enum class eTextDrawing { GlyphTexture, BitmapLists };
extern eTextDrawing TextDrawing;
void PrepareText();                           // the current way's texture or lists, made now in this context
void PrintGlyphs(const std::string& glyphs);  // GLPrint's drawing, bytes 32..255 only
void ReleaseText();                           // deletes them in the current context (before it is destroyed)
std::string StatusLineText();                 // "Kestrava - ( N FPS M Bytes )"
void DrawStatusLine();                        // the frame's last layer, StatusLineText in white
// Test seam: sees every text GLPrint is given (with the GL state of that moment still current),
// so a test can read back what pixels cannot tell apart. Empty: none.
using PrintHook = std::function<void(const std::string& text)>;
void SetPrintHookForTest(PrintHook hook);

// Window position that centres the window on the virtual desktop (integer halves).
struct WindowPos {
    int x, y;
};
WindowPos CenteredWindowPos(int virtualWidth, int virtualHeight);

// ---- Input router ----
struct sMousePos {
    uint16_t x = 0, y = 0;
};
extern sMousePos MousePos;
constexpr int kMapTopLine = 43;  // the map begins at this window row

void OnMouseMove(uint16_t x, uint16_t y, bool leftHeld);  // leftHeld: the left button is down
void OnLeftButtonDown(uint16_t x, uint16_t y);
void OnLeftButtonUp(uint16_t x, uint16_t y);
void OnRightButtonDown(uint16_t x, uint16_t y);
void OnRightButtonUp(uint16_t x, uint16_t y);
void OnMouseWheel(uint16_t x, uint16_t y, int32_t forward);
void OnKey(uint8_t key, bool down, bool repeat);
void OnChar(uint8_t ch);
