// X protocol errors of the SDL backend: reported on stderr, never fatal.
// Pairs with sdl_window.cpp, whose EnsureVideo installs the handler before SDL opens the display.
// Xlib's default handler ends the process on any error. SDL itself causes some that are harmless: it
// sends its cross-thread wake-ups (XSendEvent on a second connection) to its newest window, and a
// message box window destroyed at that moment turns the wake-up into a BadWindow. SDL installs its
// own handler over this one and passes every error on to it.
// Does not cover: a lost connection to the X server (Xlib's I/O error handler still ends the program).
#include <X11/Xlib.h>  // Required for: XSetErrorHandler, XGetErrorText

#include <cstdio>  // Required for: std::fprintf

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

}  // namespace

void InstallXErrorHandler() { XSetErrorHandler(ReportXError); }

}  // namespace sdl
