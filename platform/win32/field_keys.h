// Win32 backend: which key presses the edit fields' own procedure takes before the Edit control,
// kept free of windows.h so the unit tests can reach it. Used by controls.cpp.
#pragma once

#include <cstdint>  // Required for: uint32_t

namespace plat::win32 {

// Ctrl+A selects the whole text (WM_KEYDOWN's wParam is the virtual key, 'A' for the letter).
// AltGr reaches the program as Ctrl and Alt held together, and AltGr+A is a letter on several
// layouts (Polish, Romanian, ...): with Alt down the key goes on to the control, which gets the
// letter's WM_CHAR.
constexpr bool SelectsAll(uint32_t virtualKey, bool ctrlDown, bool altDown) {
    return virtualKey == 'A' && ctrlDown && !altDown;
}

// Ctrl+A's character, which the control would only answer with a beep.
constexpr bool SwallowedChar(uint32_t character) { return character == 0x01; }

}  // namespace plat::win32
