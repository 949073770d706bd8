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
void GLPrint(const std::string& text);  // Windows-1251 bytes at the current raster position
extern unsigned FontListBase;           // first of the 224 glyph lists (codes 32..255)
std::string StatusLineText();           // "Kestrava - ( N FPS M Bytes )"
void DrawStatusLine();                  // the frame's last layer, StatusLineText in white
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
void OnKeyDown(uint8_t key);
void OnChar(uint8_t ch);
