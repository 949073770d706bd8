// Win32 backend: the arithmetic on message words (mouse position and button, wheel direction, a key
// and its repeat, the loop's exit code), kept free of windows.h so the unit tests can reach it. Used by window.cpp.
#pragma once

#include <cstdint>  // Required for: uint8_t, uint16_t, uint32_t, int32_t

namespace plat::win32 {

// The mouse messages carry x in the low 16 bits of lParam and y in the high 16 bits, both
// unsigned: a pointer left or above the window (a drag) reads as a large number, not a negative.
constexpr uint16_t MouseX(uint32_t lParam) { return static_cast<uint16_t>(lParam & 0xFFFF); }
constexpr uint16_t MouseY(uint32_t lParam) { return static_cast<uint16_t>(lParam >> 16); }

// WM_MOUSEMOVE's wParam: MK_LBUTTON (0x0001) while the left button is down.
constexpr bool LeftButtonHeld(uint32_t wParam) { return (wParam & 0x0001) != 0; }

// WM_MOUSEWHEEL: -1 (forward, away from the user) when wParam read as signed 32 bits is
// positive, which is when the wheel delta in its high word is; 0 otherwise.
constexpr int32_t WheelForward(uint32_t wParam) { return static_cast<int32_t>(wParam) > 0 ? -1 : 0; }

// WM_KEYDOWN and WM_SYSKEYDOWN: bit 30 of lParam is the key's state before the message, set when
// the key was already down, which makes the press the system's auto-repeat. The key is wParam's
// low byte, the virtual-key code.
constexpr bool KeyRepeats(uint32_t lParam) { return (lParam & (1u << 30)) != 0; }
constexpr uint8_t VirtualKeyOf(uint32_t wParam) { return static_cast<uint8_t>(wParam & 0xFF); }

// The process exit code once the message loop has ended: the quit message's code when the loop
// ended on WM_QUIT (GetMessage returned 0), 1 when GetMessage failed (it returned -1 and left the
// message unset).
constexpr int LoopExitCode(int lastGetMessage, uint32_t quitWParam) {
    return lastGetMessage == 0 ? static_cast<int>(quitWParam) : 1;
}

}  // namespace plat::win32
