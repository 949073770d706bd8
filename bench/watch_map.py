#!/usr/bin/env python3
"""Times the connect click to the map on screen, for scripts/bench.sh (through libX11 and ctypes).

watch_map.py LEFT TOP FOLDER [SECONDS]   with the pointer already on the connect button: clicks, then
                                         samples the screen at the window (client area at LEFT, TOP)
                                         until the map is on screen

The client draws the red-outlined waiting box in every frame while it logs in, downloads and
parses; it writes FOLDER/usermap.bin at the end of the parse and only then lets the box go, so the
first frame without the box after the file exists is the first frame with the new map. The file is
looked at before each sample, so a sample without the box cannot come from a frame drawn before the
map was parsed. Prints "click T", "box T", "usermap T", "map T" (seconds, one monotonic clock).
"""
import os
import sys
import time

from xlib_screen import root_image, x, xtst

BOX = (312, 324, 400, 3)  # the waiting box's top outline, window pixels (login_steps.sh, overlay_shown)


def box_shown(display, origin):
    left, top, width, height = BOX
    image = root_image(display, origin[0] + left, origin[1] + top, width, height)
    if not image:
        sys.exit("watch_map: cannot read the window's pixels")
    red = 0
    for py in range(height):
        for px in range(width):
            p = x.XGetPixel(image, px, py)  # 24-bit TrueColor: 0xRRGGBB
            r, g, b = (p >> 16) & 255, (p >> 8) & 255, p & 255
            if r > 153 and g < 64 and b < 64:
                red += 1
    x.XDestroyImage(image)
    if os.environ.get("WATCH_DEBUG"):
        print("sample %.4f red %d" % (time.monotonic(), red), file=sys.stderr)
    return red > 300


def main():
    origin, folder = (int(sys.argv[1]), int(sys.argv[2])), sys.argv[3]
    limit = float(sys.argv[4]) if len(sys.argv) > 4 else 120
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("watch_map: cannot open the display")
    usermap = os.path.join(folder, "usermap.bin")
    if os.path.exists(usermap):
        sys.exit("watch_map: usermap.bin exists before the click")
    if box_shown(display, origin):
        sys.exit("watch_map: the waiting box shows before the click")
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x.XFlush(display)
    click = time.monotonic()
    print("click %.4f" % click)
    box = saved = None
    samples = 0
    while time.monotonic() - click < limit:
        exists = os.path.exists(usermap)
        now = time.monotonic()
        if exists and saved is None:
            saved = now
            print("usermap %.4f" % saved)
        shown = box_shown(display, origin)
        samples += 1
        if shown and box is None:
            box = time.monotonic()
            print("box %.4f" % box)
        if exists and not shown:
            if box is None:
                sys.exit("watch_map: the map came but the waiting box was never seen, so its end cannot be timed")
            end = time.monotonic()
            print("map %.4f" % end)
            print("samples %d, one every %.1f ms" % (samples, (end - click) * 1000 / samples))
            return
    sys.exit("watch_map: no map on screen within %g s" % limit)


main()
