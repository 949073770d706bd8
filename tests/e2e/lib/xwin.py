#!/usr/bin/env python3
"""The two X programs of the end-to-end helpers in lib.sh, through libX11 and ctypes.

xwin.py close WINDOW    sends WINDOW the close request a window manager sends (WM_DELETE_WINDOW)
xwin.py watch-iconify   prints "ready", then "iconify ID" for each window that asks the window
                        manager to be minimized, and unmaps it as a window manager would
xwin.py restore WINDOW  maps WINDOW again in the normal state, as a taskbar click would
xwin.py sync WINDOW     returns once the program of WINDOW has taken the input sent before it
xwin.py shot FILE [WxH+X+Y]
                        writes the screen (or that part of it) as a PNG picture, as the screen
                        shows it: boxes over the window included

Xvfb runs no window manager, and xdotool can neither send WM_DELETE_WINDOW nor see the request to
minimize, so these speak to the X server directly. The screenshot is here too: ImageMagick's import
took seven times the processor for the same picture, and the scenarios take hundreds.
"""
import ctypes
import os
import re
import select
import struct
import sys
import time
import zlib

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
x.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XDefaultScreen.argtypes = [ctypes.c_void_p]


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


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
LSB_FIRST = 0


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


def boxes_of(display, shown, window):
    """Of the windows SHOWN, those that WINDOW owns (its boxes)."""
    owner = ctypes.c_ulong()
    return {w for w in shown
            if w != window and x.XGetTransientForHint(display, w, ctypes.byref(owner)) and owner.value == window}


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
# window's events until it closes) has taken the input too: the new window has it. So has one
# whose box over WINDOW was up already when the sync began (it may have come a moment after a
# click, before this looked), since the box is where the input goes.
def send_ping(display, window, protocols, ping, value):
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = protocols
    event.xclient.format = 32
    event.xclient.data[0] = ping
    event.xclient.data[1] = value
    event.xclient.data[2] = window
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)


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
        # A ping unanswered for a second goes again (Wine has been seen to let one pass while a
        # box of another thread opened over the window); an answer to any of them ends the round.
        sent = [stamp + n]
        send_ping(display, window, protocols, ping, sent[0])
        resend_at = time.monotonic() + 1.0
        answered = False
        while not answered:
            while x.XPending(display):
                x.XNextEvent(display, ctypes.byref(event))
                if (event.type == CLIENT_MESSAGE and event.xclient.message_type == protocols
                        and event.xclient.data[0] == ping and event.xclient.data[1] in sent):
                    answered = True
                    break
            if answered:
                break
            now = time.monotonic()
            shown = viewable_top_levels(display, root)
            boxes = boxes_of(display, shown, window)
            if shown - before or boxes:
                x.XCloseDisplay(display)
                return
            if now >= deadline:
                listed = ", ".join(str(w) for w in sorted(shown))  # none of them a box over WINDOW
                sys.exit("the program of window %d did not answer ping %d of %d (sent %d times) in %d s; on the screen: %s"
                         % (window, n + 1, rounds, len(sent), seconds, listed or "no window"))
            if now >= resend_at and len(sent) < 60:
                sent.append(stamp + n + 4 * len(sent))
                send_ping(display, window, protocols, ping, sent[-1])
                resend_at = now + 1.0
            select.select([x.XConnectionNumber(display)], [], [], min(deadline - now, 0.1))
    x.XCloseDisplay(display)


def png(width, height, rgb):
    """An 8-bit RGB PNG of the rows in RGB, each with filter type 0; the fastest zlib level, since
    the pictures are read once or twice and kept only for a failure."""
    stride = width * 3
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def shot(path, area=None):
    display = open_display()
    root = x.XDefaultRootWindow(display)
    screen = x.XDefaultScreen(display)
    left, top = 0, 0
    width, height = x.XDisplayWidth(display, screen), x.XDisplayHeight(display, screen)
    if area:
        m = re.fullmatch(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", area)
        if not m:
            sys.exit("not an area WxH+X+Y: " + area)
        w, h, left, top = map(int, m.groups())
        # What lies off the screen is cut away, as import crops.
        right, bottom = min(left + w, width), min(top + h, height)
        left, top = max(left, 0), max(top, 0)
        width, height = right - left, bottom - top
        if width <= 0 or height <= 0:
            sys.exit("the area %s lies off the screen" % area)
    pointer = x.XGetImage(display, root, left, top, width, height, ALL_PLANES, Z_PIXMAP)
    if not pointer:
        sys.exit("the X server gave no picture of %dx%d+%d+%d" % (width, height, left, top))
    image = XImage.from_address(pointer)
    if (image.bits_per_pixel != 32 or image.byte_order != LSB_FIRST or image.red_mask != 0xFF0000
            or image.green_mask != 0xFF00 or image.blue_mask != 0xFF):
        sys.exit("a screen of %d bits a pixel, byte order %d, masks %x %x %x: only 24-bit BGRX is read"
                 % (image.bits_per_pixel, image.byte_order, image.red_mask, image.green_mask, image.blue_mask))
    pixels = ctypes.string_at(image.data, image.bytes_per_line * height)
    x.XCloseDisplay(display)
    if image.bytes_per_line != width * 4:
        pixels = b"".join(pixels[y * image.bytes_per_line:y * image.bytes_per_line + width * 4] for y in range(height))
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
    part = "%s.%d.part" % (path, os.getpid())
    with open(part, "wb") as f:
        f.write(png(width, height, bytes(rgb)))
    os.replace(part, path)


def main(argv):
    if len(argv) == 3 and argv[1] == "close":
        close(int(argv[2], 0))
    elif len(argv) == 3 and argv[1] == "restore":
        restore(int(argv[2], 0))
    elif len(argv) == 3 and argv[1] == "sync":
        sync(int(argv[2], 0))
    elif len(argv) == 2 and argv[1] == "watch-iconify":
        watch_iconify()
    elif len(argv) in (3, 4) and argv[1] == "shot":
        shot(argv[2], argv[3] if len(argv) == 4 else None)
    else:
        sys.exit("usage: xwin.py close WINDOW | xwin.py restore WINDOW | xwin.py sync WINDOW | xwin.py watch-iconify"
                 " | xwin.py shot FILE [WxH+X+Y]")


if __name__ == "__main__":
    main(sys.argv)
