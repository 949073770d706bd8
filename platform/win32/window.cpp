// Win32 backend: the window class, the main window, its procedure and message loop.
// Pairs with win32_state.h and main/winmain.cpp; the program side is app/sKestrava.cpp.
//
// Supports: class "Kestrava" (MAINICON, IDC_ARROW, COLOR_BTNFACE + 1, CS_HREDRAW | CS_VREDRAW);
// one WS_POPUP window (plus WS_CLIPCHILDREN so that the GL drawing does not paint over the edit
// fields); the message table of WindowEvents with the mouse coordinates as unsigned 16-bit halves
// of lParam, keys down (WM_KEYDOWN, WM_SYSKEYDOWN, with lParam's repeat bit) and up; a Unicode
// message loop; invalidation, destroy, minimize and quit requests from any thread; the
// virtual-desktop size.
// Does not support: more than one window, double clicks (no CS_DBLCLKS), resizing.
#include <windows.h>  // Required for: the window class, window and message calls

#include <cstdint>  // Required for: uint8_t, uint16_t, int32_t

#include "platform/platform.h"
#include "platform/win32/message_words.h"
#include "platform/win32/win32_state.h"

namespace plat::win32 {
State Win32;
}  // namespace plat::win32

using plat::win32::Win32;

namespace {

uint16_t LowX(LPARAM lParam) { return plat::win32::MouseX(static_cast<uint32_t>(lParam)); }
uint16_t HighY(LPARAM lParam) { return plat::win32::MouseY(static_cast<uint32_t>(lParam)); }

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const plat::WindowEvents& on = Win32.events;
    switch (message) {
    case WM_CREATE:
        // The GL context is made on this handle before CreateWindowExA has returned it, and the
        // timers started here read it from their own thread: this is its one write.
        Win32.window = window;
        if (on.OnCreate) on.OnCreate();
        break;
    case WM_DESTROY:
        Win32.closing = true;
        if (on.OnDestroy) on.OnDestroy();
        return 0;
    case WM_PAINT:
        if (on.OnPaint) on.OnPaint();
        break;  // DefWindowProcA validates the update region
    case WM_TIMER:
        if (wParam == plat::win32::kFieldRepaintTimer) {
            if (--Win32.fieldRepaints <= 0) KillTimer(window, wParam);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (on.OnKey) {
            on.OnKey(plat::win32::VirtualKeyOf(static_cast<uint32_t>(wParam)), true,
                     plat::win32::KeyRepeats(static_cast<uint32_t>(lParam)));
        }
        break;  // DefWindowProcA still sees the system keys (Alt+F4)
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (on.OnKey) on.OnKey(plat::win32::VirtualKeyOf(static_cast<uint32_t>(wParam)), false, false);
        break;
    case WM_CHAR:
        if (on.OnChar) on.OnChar(static_cast<uint8_t>(wParam & 0xFF));
        break;
    case WM_MOUSEMOVE:
        if (on.OnMouseMove) {
            on.OnMouseMove(LowX(lParam), HighY(lParam), plat::win32::LeftButtonHeld(static_cast<uint32_t>(wParam)));
        }
        break;
    case WM_LBUTTONDOWN:
        if (on.OnLeftButtonDown) on.OnLeftButtonDown(LowX(lParam), HighY(lParam));
        break;
    case WM_LBUTTONUP:
        if (on.OnLeftButtonUp) on.OnLeftButtonUp(LowX(lParam), HighY(lParam));
        break;
    case WM_RBUTTONDOWN:
        if (on.OnRightButtonDown) on.OnRightButtonDown(LowX(lParam), HighY(lParam));
        break;
    case WM_RBUTTONUP:
        if (on.OnRightButtonUp) on.OnRightButtonUp(LowX(lParam), HighY(lParam));
        break;
    case WM_MOUSEWHEEL: {
        const int32_t forward = plat::win32::WheelForward(static_cast<uint32_t>(wParam));
        if (on.OnMouseWheel) on.OnMouseWheel(LowX(lParam), HighY(lParam), forward);
        break;
    }
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

namespace plat {

bool RegisterWindowClass(const char* className, const WindowEvents& events) {
    Win32.events = events;
    Win32.className = className;
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = Win32.instance;
    windowClass.hIcon = LoadIconA(Win32.instance, "MAINICON");
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = className;
    return RegisterClassA(&windowClass) != 0;
}

void CreateMainWindow(const char* title, int x, int y, int width, int height) {
    // A WS_POPUP window has no frame, so its window size is its client size. The handle is not
    // stored from the result: WM_CREATE has stored it already, and the timer thread reads it.
    CreateWindowExA(0, Win32.className.c_str(), title, WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                    nullptr, Win32.instance, nullptr);
}

void ShowMainWindow() {
    ShowWindow(Win32.window, Win32.showCommand);
    UpdateWindow(Win32.window);
}

// The Unicode forms: the edit fields are Unicode windows, and an ANSI loop would pass the typed
// characters through the system's ANSI code page, losing Cyrillic on a Western system. The main
// window's procedure stays ANSI; the system converts its messages.
int RunMessageLoop() {
    MSG message = {};
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return plat::win32::LoopExitCode(got, static_cast<uint32_t>(message.wParam));
}

void InvalidateMainWindow() { InvalidateRect(Win32.window, nullptr, FALSE); }

// The window object itself stays: only the shutdown of WM_DESTROY runs.
void PostDestroy() { PostMessageA(Win32.window, WM_DESTROY, 0, 0); }

void PostMinimize() { PostMessageA(Win32.window, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void PostQuit(int exitCode) { PostQuitMessage(exitCode); }

int VirtualScreenWidth() { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }
int VirtualScreenHeight() { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }
// A windowed program has no console: its log is the file alone.
bool StderrIsTerminal() { return false; }

}  // namespace plat
