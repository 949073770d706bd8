// SDL2 main window, message loop and input translation of the Linux client.
// Pairs with platform/platform.h and sdl_state.h; sdl_gl.cpp, sdl_timers.cpp, sdl_edit.cpp, sdl_msgbox.cpp and
// sdl_xerrors.cpp hold the other concerns of the same backend.
// Supports: one borderless window at the position the program computes, the window-procedure table of
// plat::WindowEvents (moves, left/right presses and releases, wheel, key down and up as a Windows virtual-key
// code with SDL's repeat flag, characters as Windows-1251 bytes), merged repaints from any thread, posted destroy
// and minimize, a system close (SDL_QUIT, window close, SIGINT/SIGTERM through SDL) running OnDestroy like WM_CLOSE,
// SIGTERM and SIGINT answering any open box first (and ending the process if the stop stalls, sdl_signals.cpp),
// input and the window's own close withheld while a message box is open (as an owned modal box disables
// its owner), no mouse capture (moves and releases outside the window are dropped) except for an edit
// field's drag.
// Does not support: resizing, double-click messages (never asked for), middle button, horizontal wheel,
// key-up messages, dead keys beyond what SDL's text input composes. OnDestroy runs at most once.
#include <unistd.h>  // Required for: isatty

#include <algorithm>  // Required for: std::clamp

#include "platform/common/cp1251.h"
#include "platform/sdl/sdl_state.h"

namespace sdl {

State state;

namespace {

uint16_t ClampCoordinate(Sint32 v) { return static_cast<uint16_t>(std::clamp<Sint32>(v, 0, 0xFFFF)); }

// The program has no mouse capture: on Windows a move or a release over another window goes to
// that window. X still sends them here while a button is held (its implicit grab), so they stop
// here; a release outside would otherwise land, clamped, on the close or minimize area.
bool OutsideWindow(Sint32 x, Sint32 y) {
    int width = 0, height = 0;
    if (state.window) SDL_GetWindowSize(state.window, &width, &height);
    return x < 0 || y < 0 || x >= width || y >= height;
}

// SDL moves the coordinates of a move outside an uncaptured window onto its edge, while Windows
// sends no move there at all: a move on the edge is checked against where the pointer really is.
bool MoveOutsideWindow(const SDL_MouseMotionEvent& motion) {
    if (OutsideWindow(motion.x, motion.y)) return true;
    int width = 0, height = 0, left = 0, top = 0, x = 0, y = 0;
    SDL_GetWindowSize(state.window, &width, &height);
    if (motion.x > 0 && motion.y > 0 && motion.x < width - 1 && motion.y < height - 1) return false;
    SDL_GetWindowPosition(state.window, &left, &top);
    SDL_GetGlobalMouseState(&x, &y);
    return OutsideWindow(x - left, y - top);
}

// The Windows virtual-key code of a key, 0 for keys the program could not have seen either.
uint8_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint8_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint8_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint8_t>(0x70 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint8_t>(0x61 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

// Keys whose WM_CHAR TranslateMessage makes although SDL gives them no text event.
int ControlCharacter(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    default: return -1;
    }
}

void RunDestroy() {
    if (state.destroyed) return;
    if (state.modalDepth > 0) {
        // A box's own loop is running on this thread: the shutdown waits until it returns.
        state.destroyDeferred = true;
        return;
    }
    state.destroyed = true;
    state.closing = true;
    AnswerAllBoxes();
    if (state.events.OnDestroy) state.events.OnDestroy();
}

void DeliverInput(const SDL_Event& event) {
    const plat::WindowEvents& on = state.events;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (!state.window || MoveOutsideWindow(event.motion)) break;
        if (on.OnMouseMove) {
            on.OnMouseMove(ClampCoordinate(event.motion.x), ClampCoordinate(event.motion.y),
                           (event.motion.state & SDL_BUTTON_LMASK) != 0);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (OutsideWindow(event.button.x, event.button.y)) break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const uint16_t x = ClampCoordinate(event.button.x), y = ClampCoordinate(event.button.y);
        void (*handler)(uint16_t, uint16_t) = nullptr;
        if (event.button.button == SDL_BUTTON_LEFT) handler = down ? on.OnLeftButtonDown : on.OnLeftButtonUp;
        if (event.button.button == SDL_BUTTON_RIGHT) handler = down ? on.OnRightButtonDown : on.OnRightButtonUp;
        if (handler) handler(x, y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        Sint32 turn = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
        if (turn == 0 || !on.OnMouseWheel) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        on.OnMouseWheel(ClampCoordinate(mx), ClampCoordinate(my), turn > 0 ? -1 : 0);
        break;
    }
    case SDL_KEYDOWN: {
        const uint8_t vk = VirtualKey(event.key.keysym.sym);
        if (vk != 0 && on.OnKey) on.OnKey(vk, true, event.key.repeat != 0);
        const int ch = ControlCharacter(event.key.keysym.sym);
        if (ch >= 0 && on.OnChar) on.OnChar(static_cast<uint8_t>(ch));
        break;
    }
    case SDL_KEYUP: {
        const uint8_t vk = VirtualKey(event.key.keysym.sym);
        if (vk != 0 && on.OnKey) on.OnKey(vk, false, false);
        break;
    }
    case SDL_TEXTINPUT:
        if (on.OnChar) {
            for (char c : cp1251::FromUtf8(event.text.text)) on.OnChar(static_cast<uint8_t>(c));
        }
        break;
    default: break;
    }
}

}  // namespace

Uint32 WindowOfEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    default: return 0;
    }
}

void Paint() {
    if (state.shown && !state.destroyed && state.events.OnPaint) state.events.OnPaint();
}

bool EnsureVideo() {
    if (state.videoReady) return true;
    // A click that activates the window is also a click for the program, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // No capture while a button is held, as the Windows build has none; only an edit field's own
    // selection drag captures the mouse (sdl_edit.cpp).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Message boxes draw into plain window surfaces; a GL-backed surface would take the current context away.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    InstallXErrorHandler();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        SDL_Log("kestrava: no display: %s", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing: a client nobody can see or close.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_Log("kestrava: no display (SDL chose its '%s' driver)", driver);
        SDL_Quit();
        return false;
    }
    InstallXIOErrorHandler();
    InstallStopSignalWatch();
    state.mainThread = SDL_ThreadID();
    state.userEvent = SDL_RegisterEvents(1);
    if (state.userEvent == static_cast<Uint32>(-1)) return false;
    state.videoReady = true;
    return true;
}

bool PushUser(UserCode code, void* data) {
    if (!state.videoReady) return false;
    SDL_Event event{};
    event.type = state.userEvent;
    event.user.code = static_cast<Sint32>(code);
    event.user.data1 = data;
    return SDL_PushEvent(&event) == 1;
}

void Dispatch(const SDL_Event& event) {
    if (event.type == state.userEvent) {
        switch (static_cast<UserCode>(event.user.code)) {
        case UserCode::Paint:
            state.paintPending = false;
            Paint();
            break;
        case UserCode::Destroy: RunDestroy(); break;
        case UserCode::Minimize:
            if (state.window) SDL_MinimizeWindow(state.window);
            break;
        case UserCode::ShowBox: OpenBoxWindow(reinterpret_cast<uintptr_t>(event.user.data1)); break;
        case UserCode::Wake: break;
        }
        return;
    }
    if (BoxEvent(event)) return;
    if (event.type == SDL_QUIT) {
        // The system asks the process to end (SIGTERM, SIGINT): unlike the window's close, an open
        // box does not hold it back. Every box gets its default answer, the one that changes
        // nothing, and a box loop of the main thread returns, then runs the deferred destroy.
        state.closing = true;
        AwaitStopSignalReport();
        AnswerAllBoxes();
        RunDestroy();
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.windowID != state.windowId) return;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Paint();
        // A box owned by the window disables it on Windows, and a disabled window ignores the
        // window manager's close; the box stays and the program runs on.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE && state.boxes.empty()) RunDestroy();
        return;
    }
    const Uint32 window = WindowOfEvent(event);
    if (window == 0 || window != state.windowId || state.destroyed) return;
    if (!state.boxes.empty()) return;  // an open box is modal to the main window
    if (EditMouse(event) || EditKey(event)) return;
    DeliverInput(event);
}

}  // namespace sdl

namespace plat {

using sdl::state;

bool RegisterWindowClass(const char*, const WindowEvents& events) {
    if (!sdl::EnsureVideo()) return false;
    state.events = events;
    return true;
}

void CreateMainWindow(const char* title, int x, int y, int width, int height) {
    if (!sdl::EnsureVideo()) return;
    // Legacy GL 1.x calls need a compatibility context; no depth or stencil was ever asked of the pixel format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    state.window = SDL_CreateWindow(cp1251::ToUtf8(title ? title : "").c_str(), x, y, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!state.window) {
        SDL_Log("kestrava: cannot create the window: %s", SDL_GetError());
        return;
    }
    state.windowId = SDL_GetWindowID(state.window);
    SDL_StartTextInput();
    if (state.events.OnCreate) state.events.OnCreate();
}

void ShowMainWindow() {
    if (!state.window) return;
    SDL_ShowWindow(state.window);
    SDL_RaiseWindow(state.window);
    // As a shown Windows window is activated: without a window manager nobody else gives it the keyboard.
    SDL_SetWindowInputFocus(state.window);
    state.shown = true;
    sdl::Paint();
}

int RunMessageLoop() {
    while (!state.quitPosted) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) break;
        sdl::Dispatch(event);
    }
    state.closing = true;
    sdl::AnswerAllBoxes();
    if (state.window) {
        SDL_DestroyWindow(state.window);  // gone at once, as DestroyWindow would
        state.window = nullptr;
    }
    return state.quitCode;
}

void InvalidateMainWindow() {
    if (state.closing) return;
    if (!state.paintPending.exchange(true)) sdl::PushUser(sdl::UserCode::Paint);
}

void PostDestroy() {
    if (!state.closing) sdl::PushUser(sdl::UserCode::Destroy);
}

void PostMinimize() {
    if (!state.closing) sdl::PushUser(sdl::UserCode::Minimize);
}

void PostQuit(int exitCode) {
    state.quitCode = exitCode;
    state.quitPosted = true;
    sdl::PushUser(sdl::UserCode::Wake);
}

namespace {

SDL_Rect VirtualScreen() {
    SDL_Rect all{0, 0, 0, 0};
    if (!sdl::EnsureVideo()) return all;
    const int count = SDL_GetNumVideoDisplays();
    for (int k = 0; k < count; ++k) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(k, &bounds) != 0) continue;
        if (all.w == 0) {
            all = bounds;
        } else {
            SDL_UnionRect(&all, &bounds, &all);
        }
    }
    return all;
}

}  // namespace

int VirtualScreenWidth() { return VirtualScreen().w; }
int VirtualScreenHeight() { return VirtualScreen().h; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace plat
