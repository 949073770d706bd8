// Shared state of the SDL backend (one struct) and the calls its files make into each other.
// Pairs with sdl_window.cpp, sdl_timers.cpp, sdl_edit.cpp, sdl_msgbox.cpp and sdl_xerrors.cpp.
#pragma once

#include <SDL.h>  // Required for: SDL_Window, SDL_GLContext, SDL_Event

#include <atomic>              // Required for: std::atomic
#include <condition_variable>  // Required for: std::condition_variable
#include <cstdint>             // Required for: uintptr_t
#include <deque>               // Required for: std::deque
#include <map>                 // Required for: std::map
#include <memory>              // Required for: std::shared_ptr
#include <mutex>               // Required for: std::mutex, std::recursive_mutex
#include <string>              // Required for: std::string
#include <vector>              // Required for: std::vector

#include "platform/editfield/editfield.h"
#include "platform/platform.h"

namespace sdl {

// The user-event codes this backend pushes to its own queue (event.user.code).
enum class UserCode : Sint32 { Paint, Destroy, Minimize, ShowBox, Wake };

using EditField = editfield::Field;

// One message box asked for by some thread; answered on the main thread.
struct BoxRequest {
    std::string text, caption;  // Windows-1251
    plat::MsgButtons buttons = plat::MsgButtons::Ok;
    plat::MsgResult result = plat::MsgResult::Ok;
    bool done = false;  // under State::boxMutex
};

struct BoxButton {
    SDL_Rect rect{};
    const char* label = "";
    plat::MsgResult result = plat::MsgResult::Ok;
};

struct OpenBox {
    std::shared_ptr<BoxRequest> request;
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    std::vector<std::string> lines;
    std::vector<BoxButton> buttons;
    int pressed = -1;  // button under a held left press
};

struct TimerSlot {
    std::recursive_mutex mutex;  // held while the callback runs; recursive so a callback may kill its own timer
    bool alive = false;
    plat::TimerCallback callback = nullptr;
    Uint32 periodMs = 0;
    SDL_TimerID sdlId = 0;
};

struct State {
    bool videoReady = false;
    Uint32 userEvent = 0;  // from SDL_RegisterEvents
    plat::WindowEvents events;

    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    SDL_GLContext gl = nullptr;
    bool shown = false;
    std::atomic<bool> paintPending{false};
    bool destroyed = false;            // OnDestroy has run (it runs once)
    int modalDepth = 0;                // message-box loops running on the main thread
    bool destroyDeferred = false;      // a close arrived inside such a loop
    std::atomic<bool> closing{false};  // from OnDestroy on: boxes are answered at once, posts are dropped
    bool quitPosted = false;
    int quitCode = 0;

    std::vector<EditField> edits;
    plat::EditHandle focusedEdit = 0;
    plat::EditHandle nextEdit = 1;
    bool editHoldsMouse = false;  // a press began in a field: its moves and release belong to the field

    SDL_threadID mainThread = 0;  // the thread that initialised video, runs the loop and owns every window
    std::mutex boxMutex;
    std::condition_variable boxDone;
    std::map<uintptr_t, std::shared_ptr<BoxRequest>> waiting;  // under boxMutex: asked and not yet answered
    uintptr_t nextBox = 1;                                     // under boxMutex
    std::vector<OpenBox> boxes;                                // main thread only: the box windows

    std::mutex timerMutex;
    std::deque<TimerSlot> timers;  // never shrinks: SDL may still be entering a removed timer's callback
};

extern State state;

// sdl_window.cpp
bool EnsureVideo();
bool PushUser(UserCode code, void* data = nullptr);  // false when the queue refused it
void Dispatch(const SDL_Event& event);               // one event of the main loop or of a modal box loop
void Paint();                                        // OnPaint now, if the window is shown and not destroyed

// sdl_xerrors.cpp
// The exit code of a client whose display went away (and of one that a stop signal could not stop).
constexpr int kDisplayLostExitCode = 1;
void InstallXErrorHandler();    // before SDL_Init, so that SDL's own handler passes errors on to it
void InstallXIOErrorHandler();  // after SDL_Init as well: the loss of the display must end in _Exit

// sdl_signals.cpp
// After SDL_Init (SDL turns SIGTERM and SIGINT into SDL_QUIT): a watch that ends the process with
// _Exit when the stop a signal asked for has not ended it within kStopSignalGraceMs, or at a second signal.
constexpr int kStopSignalGraceMs = 5000;
void InstallStopSignalWatch();
// The stop of a signal waits (up to a second) for the watch's line, so the log has it before the
// lines of the stop and the process does not end without it.
void AwaitStopSignalReport();

// sdl_edit.cpp
bool EditMouse(const SDL_Event& event);  // true when a mouse event belongs to an edit field
bool EditKey(const SDL_Event& event);    // true when a key or text event went to the focused field
void DrawEditFields();                   // over the finished frame, before the swap

// sdl_msgbox.cpp
void OpenBoxWindow(uintptr_t id);  // the request of that id, unless it was answered meanwhile
// The window an event belongs to, 0 for events of no window.
Uint32 WindowOfEvent(const SDL_Event& event);
bool BoxEvent(const SDL_Event& event);  // true when the event belonged to a box window
void AnswerAllBoxes();                  // the program is ending: every waiting caller gets its default

}  // namespace sdl
