#!/usr/bin/env python3
"""The two X programs of the end-to-end helpers in lib.sh, through libX11 and ctypes.

xwin.py close WINDOW    sends WINDOW the close request a window manager sends (WM_DELETE_WINDOW)
xwin.py watch-iconify   prints "ready", then "iconify ID" for each window that asks the window
                        manager to be minimized, and unmaps it as a window manager would
xwin.py restore WINDOW  maps WINDOW again in the normal state, as a taskbar click would
xwin.py sync WINDOW     returns once the program of WINDOW has taken the input sent before it

Xvfb runs no window manager, and xdotool can neither send WM_DELETE_WINDOW nor see the request to
minimize, so these speak to the X server directly.
"""
import ctypes
import os
import select
import sys
import time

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
x.XPending.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XFree.argtypes = [ctypes.c_void_p]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2


def viewable_top_levels(display, root):
    parent, root_out, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_out), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(count)):
        return set()
    found = set()
    attributes = XWindowAttributes()
    for i in range(count.value):
        if (x.XGetWindowAttributes(display, children[i], ctypes.byref(attributes))
                and attributes.map_state == IS_VIEWABLE and not attributes.override_redirect):
            found.add(children[i])
    if children:
        x.XFree(children)
    return found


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


# The window manager's ping (_NET_WM_PING), which SDL and Wine answer from the loop that reads the
# window's X events, in order with the pointer and keys. A program answers a ping sent after the
# answer to the one before only when it reads its X events again, so after the third answer it has
# read and handled what came before the first: the click that moves the focus, the typed keys.
# A program that opened a window of its own meanwhile (a box, whose loop may read only that
# window's events until it closes) has taken the input too: the new window has it.
def sync(window, rounds=3, seconds=30):
    display = open_display()
    root = x.XDefaultRootWindow(display)
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = x.XInternAtom(display, b"_NET_WM_PING", 0)
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    before = viewable_top_levels(display, root)
    deadline = time.monotonic() + seconds
    event = XEvent()
    stamp = (os.getpid() << 8) & 0x7FFFFF00
    for n in range(rounds):
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = ping
        event.xclient.data[1] = stamp + n
        event.xclient.data[2] = window
        x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x.XFlush(display)
        while True:
            while x.XPending(display):
                x.XNextEvent(display, ctypes.byref(event))
                if (event.type == CLIENT_MESSAGE and event.xclient.message_type == protocols
                        and event.xclient.data[0] == ping and event.xclient.data[1] == stamp + n):
                    break
            else:
                left = deadline - time.monotonic()
                if left <= 0:
                    sys.exit("the program of window %d did not answer ping %d of %d in %d s" % (window, n + 1, rounds, seconds))
                if viewable_top_levels(display, root) - before:
                    x.XCloseDisplay(display)
                    return
                select.select([x.XConnectionNumber(display)], [], [], min(left, 0.1))
                continue
            break
    x.XCloseDisplay(display)


def main(argv):
    if len(argv) == 3 and argv[1] == "close":
        close(int(argv[2], 0))
    elif len(argv) == 3 and argv[1] == "restore":
        restore(int(argv[2], 0))
    elif len(argv) == 3 and argv[1] == "sync":
        sync(int(argv[2], 0))
    elif len(argv) == 2 and argv[1] == "watch-iconify":
        watch_iconify()
    else:
        sys.exit("usage: xwin.py close WINDOW | xwin.py restore WINDOW | xwin.py sync WINDOW | xwin.py watch-iconify")


if __name__ == "__main__":
    main(sys.argv)
