#!/usr/bin/env python3
"""Drag probes on the map, for bench/client_attacks.sh (through libX11, libXtst and ctypes).

probe_drags.py LEFT TOP SECONDS   the client's window at LEFT, TOP (root pixels), on the map

Holds the left button on the map and moves the pointer 60 px right and back again and again for
SECONDS; after each move it samples the map until the picture changes, so each probe times a move
to the first frame that shows it.
Prints "probes N longest_ms L median_ms M unanswered U" (a probe unanswered within 5 s counts 5 s).
"""
import ctypes
import statistics
import sys
import time

from xlib_screen import root_image, x, xtst

AREA = (200, 110, 800, 580)  # the map below the toolbar, right of the status box, window pixels
PRESS = (420, 420)
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


def area_bytes(display, origin):
    left, top, width, height = AREA
    image = root_image(display, origin[0] + left, origin[1] + top, width, height)
    if not image:
        sys.exit("probe_drags: cannot read the window's pixels")
    head = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    pixels = ctypes.string_at(head.data, head.bytes_per_line * head.height)
    x.XDestroyImage(image)
    return pixels


def main():
    origin = (int(sys.argv[1]), int(sys.argv[2]))
    seconds = float(sys.argv[3])
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("probe_drags: cannot open the display")
    px, py = origin[0] + PRESS[0], origin[1] + PRESS[1]
    xtst.XTestFakeMotionEvent(display, -1, px, py, 0)
    x.XFlush(display)
    time.sleep(0.2)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    x.XFlush(display)
    times, unanswered, right = [], 0, True
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        before = area_bytes(display, origin)
        xtst.XTestFakeMotionEvent(display, -1, px + (60 if right else 0), py, 0)
        x.XFlush(display)
        moved = time.monotonic()
        right = not right
        while area_bytes(display, origin) == before:
            if time.monotonic() - moved > 5:
                unanswered += 1
                break
        times.append(time.monotonic() - moved)
        time.sleep(0.05)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x.XFlush(display)
    print("probes %d longest_ms %.1f median_ms %.1f unanswered %d"
          % (len(times), max(times) * 1000, statistics.median(times) * 1000, unanswered))


main()
