// Shared state of the SDL backend (one struct) and the calls its files make into each other.
// Pairs with sdl_window.cpp, sdl_timers.cpp, sdl_gl.cpp, sdl_edit.cpp, sdl_msgbox.cpp.
#pragma once
