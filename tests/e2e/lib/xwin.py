#!/usr/bin/env python3
"""The two X programs of the end-to-end helpers in lib.sh, through libX11 and ctypes.

xwin.py close WINDOW    sends WINDOW the close request a window manager sends (WM_DELETE_WINDOW)
xwin.py watch-iconify   prints "ready", then "iconify ID" for each window that asks the window
                        manager to be minimized, and unmaps it as a window manager would
xwin.py restore WINDOW  maps WINDOW again in the normal state, as a taskbar click would

Xvfb runs no window manager, and xdotool can neither send WM_DELETE_WINDOW nor see the request to
minimize, so these speak to the X server directly.
"""
import ctypes
import sys

CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19  # on the root window: receives what is sent to the WM
ICONIC_STATE = 3
NORMAL_STATE = 1
PROP_MODE_REPLACE = 0

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def open_display():
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    return display


def close(window):
    display = open_display()
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


# WM_STATE, as a window manager keeps it on each window it manages: the state and no icon window.
def set_wm_state(display, window, state):
    atom = x.XInternAtom(display, b"WM_STATE", 0)
    value = (ctypes.c_long * 2)(state, 0)
    x.XChangeProperty(display, window, atom, atom, 32, PROP_MODE_REPLACE, value, 2)


def restore(window):
    display = open_display()
    set_wm_state(display, window, NORMAL_STATE)
    x.XMapRaised(display, window)
    x.XFlush(display)
    x.XCloseDisplay(display)


def watch_iconify():
    display = open_display()
    root = x.XDefaultRootWindow(display)
    change_state = x.XInternAtom(display, b"WM_CHANGE_STATE", 0)
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    x.XFlush(display)
    print("ready", flush=True)
    event = XEvent()
    while True:
        x.XNextEvent(display, ctypes.byref(event))
        if (event.type == CLIENT_MESSAGE and event.xclient.message_type == change_state
                and event.xclient.data[0] == ICONIC_STATE):
            print("iconify %d" % event.xclient.window, flush=True)
            set_wm_state(display, event.xclient.window, ICONIC_STATE)
            x.XUnmapWindow(display, event.xclient.window)
            x.XFlush(display)


def main(argv):
    if len(argv) == 3 and argv[1] == "close":
        close(int(argv[2], 0))
    elif len(argv) == 3 and argv[1] == "restore":
        restore(int(argv[2], 0))
    elif len(argv) == 2 and argv[1] == "watch-iconify":
        watch_iconify()
    else:
        sys.exit("usage: xwin.py close WINDOW | xwin.py restore WINDOW | xwin.py watch-iconify")


if __name__ == "__main__":
    main(sys.argv)
