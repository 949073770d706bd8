// X protocol errors of the SDL backend: reported on stderr, never fatal; and the loss of the display,
// which ends the process at once.
// Pairs with sdl_window.cpp, whose EnsureVideo installs the handlers around SDL's opening of the display.
// Xlib's default handler ends the process on any error. SDL itself causes some that are harmless: it
// sends its cross-thread wake-ups (XSendEvent on a second connection) to its newest window, and a
// message box window destroyed at that moment turns the wake-up into a BadWindow. SDL installs its
// own handler over this one and passes every error on to it.
// A lost connection to the X server (the server stopped, the session ended) comes to the I/O error
// handler, on whichever thread made the X call: the main loop, or a thread whose SDL_PushEvent sends
// SDL's wake-up. Xlib's own handler calls exit, whose static destructors would wait on the
// condition variable that a thread inside ShowMessageBox holds, for ever; this one says so in one
// line and ends the process with _Exit. The files stay as their last save left them.
#include <X11/Xlib.h>  // Required for: XSetErrorHandler, XSetIOErrorHandler, XGetErrorText
#include <unistd.h>    // Required for: pause

#include <atomic>   // Required for: std::atomic
#include <cstdio>   // Required for: std::fprintf, std::fflush
#include <cstdlib>  // Required for: std::_Exit

#include "platform/common/report.h"
#include "platform/sdl/sdl_state.h"

namespace sdl {

namespace {

int ReportXError(Display* display, XErrorEvent* error) {
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "kestrava: X error ignored: %s (request %u.%u, resource 0x%lx)\n", text,
                 static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
                 error->resourceid);
    return 0;
}

std::atomic<bool> displayLost{false};

int EndOnLostDisplay(Display* display) {
    // A second thread that meets the dead connection waits for the first one's _Exit.
    if (displayLost.exchange(true)) {
        for (;;) ::pause();
    }
    const char* name = display != nullptr ? DisplayString(display) : "";
    std::fprintf(stderr, "kestrava: the connection to the display %s is lost: the client ends\n", name);
    plat::common::Report("the connection to the display %s is lost: the client ends now, exit code %d", name,
                         kDisplayLostExitCode);
    std::fflush(nullptr);
    std::_Exit(kDisplayLostExitCode);
}

}  // namespace

void InstallXErrorHandler() {
    XSetErrorHandler(ReportXError);
    XSetIOErrorHandler(EndOnLostDisplay);
}

void InstallXIOErrorHandler() { XSetIOErrorHandler(EndOnLostDisplay); }

}  // namespace sdl
