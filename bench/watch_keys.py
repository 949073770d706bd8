#!/usr/bin/env python3
"""Times a key to its glyph in an open edit field, for bench/client_figures.sh (libX11, libXtst, ctypes).

watch_keys.py LEFT TOP FIELD_X FIELD_Y   with the login form up and the focus in its empty login field
                                        (client area at LEFT, TOP; the field's text box at FIELD_X,
                                        FIELD_Y in the window): measures, with the field open,
                                        the frame period (from the turning backdrop's changes),
                                        then for each of six typed keys and for one Ctrl+V paste the
                                        time from the key's press to the first screen sample whose
                                        field differs.

Prints "frame_period_ms V", "key_ms V" a key, "paste_ms V". Keys go through XTest in this process:
starting xdotool takes longer than what is timed.
"""
import statistics
import sys
import time

from xlib_screen import root_image, x, xtst

FIELD = (114, 13)
BACKDROP = (100, 300, 60, 60)  # window pixels left of the form, where the backdrop turns


def pixels(display, left, top, width, height):
    image = root_image(display, left, top, width, height)
    if not image:
        sys.exit("watch_keys: cannot read the window's pixels")
    values = tuple(x.XGetPixel(image, px, py) for py in range(height) for px in range(width))
    x.XDestroyImage(image)
    return values


def key(display, name, down):
    code = x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode()))
    if code == 0:
        sys.exit("watch_keys: no key for " + name)
    xtst.XTestFakeKeyEvent(display, code, 1 if down else 0, 0)
    x.XFlush(display)


def press(display, *names):
    for name in names:
        key(display, name, True)
    for name in reversed(names):
        key(display, name, False)


# Time from the press to the first sample that differs from the field before it; None after 3 s.
def timed(display, field, *names):
    before = pixels(display, *field)
    start = time.monotonic()
    press(display, *names)
    while time.monotonic() - start < 3:
        if pixels(display, *field) != before:
            return (time.monotonic() - start) * 1000
    return None


def main():
    left, top, fx, fy = (int(v) for v in sys.argv[1:5])
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("watch_keys: cannot open the display")
    field = (left + fx, top + fy) + FIELD
    backdrop = (left + BACKDROP[0], top + BACKDROP[1], BACKDROP[2], BACKDROP[3])

    # Four changes of the backdrop, three whole periods between them.
    changes, last = [], pixels(display, *backdrop)
    start = time.monotonic()
    while len(changes) < 4 and time.monotonic() - start < 10:
        now = pixels(display, *backdrop)
        if now != last:
            changes.append(time.monotonic())
            last = now
    if len(changes) < 4:
        sys.exit("watch_keys: the backdrop did not turn (no frames with the field open)")
    print("frame_period_ms %.1f" % ((changes[-1] - changes[0]) * 1000 / 3))

    keys = []
    for name in "abcdef":
        ms = timed(display, field, name)
        if ms is None:
            sys.exit("watch_keys: '%s' never showed" % name)
        keys.append(ms)
        print("key_ms %.1f" % ms)
        time.sleep(0.2)
    press(display, "Control_L", "a")
    press(display, "Control_L", "c")
    press(display, "End")
    time.sleep(0.5)
    ms = timed(display, field, "Control_L", "v")
    if ms is None:
        sys.exit("watch_keys: the paste never showed")
    print("paste_ms %.1f" % ms)
    print("keys: median %.1f ms, max %.1f ms" % (statistics.median(keys), max(keys)), file=sys.stderr)


main()
