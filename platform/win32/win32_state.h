// Win32 backend: the one state struct shared by its files, and its Windows-1251 text edge.
// Pairs with window.cpp, timers.cpp, opengl.cpp, controls.cpp and sockets.cpp in this folder.
#pragma once

#include <windows.h>  // Required for: HINSTANCE, HWND, HDC, HGLRC, HFONT

#include <atomic>  // Required for: std::atomic
#include <string>  // Required for: std::string, std::wstring

#include "platform/platform.h"

namespace plat::win32 {

struct State {
    HINSTANCE instance = nullptr;
    int showCommand = SW_SHOWNORMAL;  // as the process was started
    plat::WindowEvents events;
    std::string className;
    HWND window = nullptr;
    HWND glAnchor = nullptr;  // hidden child made before the pixel format (see opengl.cpp)
    HDC dc = nullptr;
    HGLRC context = nullptr;
    HFONT glyphFont = nullptr;  // selected into dc for the life of the program
    HFONT editFont = nullptr;   // lives until the process ends
    int fieldRepaints = 0;      // frames still to draw after an edit field appeared
    // From WM_DESTROY on no message box is shown; read by the socket thread too.
    std::atomic<bool> closing{false};
};
constexpr UINT_PTR kFieldRepaintTimer = 1;
extern State Win32;

// Windows-1251 bytes <-> UTF-16, independent of the system's ANSI code page.
wchar_t UnicodeOf1251(unsigned char c);
std::wstring Widen1251(const std::string& text);
std::string Narrow1251(const std::wstring& text);  // characters without a 1251 code become '?'

}  // namespace plat::win32
