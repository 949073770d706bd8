// The OpenGL context of the SDL backend: a GL 2.1 compatibility context on the main window, and the swap.
// Pairs with sdl_window.cpp (the window) and sdl_edit.cpp (fields drawn just before each swap); the glyph
// lists come from platform/glyphs/glyphs.cpp.
// Supports: one double-buffered context, current on the main thread; swaps without waiting for vsync,
// as the frame rhythm comes from the 30 ms timer; a context that cannot be made is reported
// (platform/common/report.h). Does not support: more contexts, multisampling.
#include "platform/common/report.h"
#include "platform/sdl/sdl_state.h"

namespace plat {

using sdl::state;

namespace {
unsigned contextsMade = 0;
unsigned contextSerial = 0;
}  // namespace

void GLCreateContext() {
    if (!state.window || state.gl) return;
    state.gl = SDL_GL_CreateContext(state.window);
    if (!state.gl) {
        plat::common::Report("SDL_GL_CreateContext failed: %s", SDL_GetError());
        return;
    }
    if (SDL_GL_MakeCurrent(state.window, state.gl) != 0)
        plat::common::Report("SDL_GL_MakeCurrent failed: %s", SDL_GetError());
    SDL_GL_SetSwapInterval(0);
    contextSerial = ++contextsMade;
}

unsigned GLContextSerial() { return contextSerial; }

void GLDestroyContext() {
    if (!state.gl) return;
    SDL_GL_MakeCurrent(state.window, nullptr);
    SDL_GL_DeleteContext(state.gl);
    state.gl = nullptr;
    contextSerial = 0;
}

void GLSwapBuffers() {
    if (!state.gl) return;
    sdl::DrawEditFields();
    SDL_GL_SwapWindow(state.window);
}

}  // namespace plat
