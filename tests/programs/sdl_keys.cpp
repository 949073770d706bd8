// An edit field of the SDL backend and the key presses a player makes in it, for
// tests/platform/sdl_stop_test.cpp under its private Xvfb. Each case puts "abc" in the field, runs
// its key presses through the backend's own dispatch, as the main loop does with what the X
// server sends, and prints "NAME: TEXT" with what the field then holds.
#include <SDL.h>

#include <cstdio>   // Required for: std::printf, std::fflush
#include <cstdlib>  // Required for: std::_Exit
#include <initializer_list>

#include "platform/platform.h"
#include "platform/sdl/sdl_state.h"

namespace {

void Press(SDL_Keycode key, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = sdl::state.windowId;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    sdl::Dispatch(event);
}

}  // namespace

int main() {
    plat::WindowEvents events;
    events.OnDestroy = [] { plat::PostQuit(0); };
    if (!plat::RegisterWindowClass("sdl_keys", events)) return 2;
    plat::CreateMainWindow("sdl_keys", 0, 0, 200, 100);
    plat::ShowMainWindow();
    plat::CreateEditFont();
    const plat::EditHandle edit = plat::CreateEdit(10, 10, 125, 21, false);
    plat::FocusEdit(edit);
    struct Case {
        const char* name;
        Uint16 mod;  // with Ctrl+A, then Delete; with Ctrl+X after Shift+Home
    };
    // AltGr comes as Mode where the layout makes it Level3 Shift, as right Alt elsewhere.
    for (const Case c : {Case{"ctrl", KMOD_LCTRL}, Case{"ctrl+altgr-mode", KMOD_LCTRL | KMOD_MODE},
                         Case{"ctrl+right-alt", KMOD_LCTRL | KMOD_RALT}}) {
        plat::SetEditText(edit, "abc");
        Press(SDLK_END, KMOD_NONE);
        Press(SDLK_a, c.mod);
        Press(SDLK_DELETE, KMOD_NONE);
        std::printf("select all %s: [%s]\n", c.name, plat::GetEditText(edit).c_str());
        plat::SetEditText(edit, "abc");
        Press(SDLK_END, KMOD_NONE);
        Press(SDLK_HOME, KMOD_LSHIFT);
        Press(SDLK_x, c.mod);
        std::printf("cut %s: [%s]\n", c.name, plat::GetEditText(edit).c_str());
    }
    std::printf("done\n");
    std::fflush(stdout);
    std::_Exit(0);
}
