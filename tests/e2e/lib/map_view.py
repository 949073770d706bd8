#!/usr/bin/env python3
# Where the client must draw the stars of a usermap.bin, and whether a screenshot shows them there.
# Used by the map, panels and dialogs scenarios; the conversion is the client's own (Python's
# round() rounds half to even, as the client does), so the checks follow the camera exactly.
#
#   map_view.py centre USERMAP                        -> "X Y": the view after the login recentres
#   map_view.py stars SHOT USERMAP CX CY ZOOM MIN     -> checks MIN or more isolated stars
#   map_view.py side SHOT X Y                         -> the lit extent around (X, Y), in pixels
#   map_view.py lit SHOT X0 Y0 X1 Y1                  -> how many lit pixels the box holds
#   map_view.py pixel SHOT X Y                        -> "R G B"
#   map_view.py minimap USERMAP                       -> "X Y": the minimap point of a star near the middle
#   map_view.py list USERMAP                          -> one line "index number own x y name" a star
#   map_view.py onscreen USERMAP CX CY ZOOM           -> how many stars the whole window shows
#   map_view.py dots SHOT                             -> how many star-like dots the map area shows
#   map_view.py moved SHOT_A SHOT_B                   -> "DOTS STAYED": the dots of A, and those B
#                                                        still shows in the same place
import struct
import subprocess
import sys

RECORD = 220
W, H = 1024, 700
VIEW_W, VIEW_H = W + 40, H - 20
LEFT, TOP = -20, 28
# Where nothing but the map is drawn: right of the status box and the minimap, left of the star
# panel's column, below the toolbar.
SAFE = (230, 115, 760, 690)


def read_stars(path):
    data = open(path, "rb").read()
    stars = []
    for i in range(len(data) // RECORD):
        r = data[i * RECORD:(i + 1) * RECORD]
        known, flagged = struct.unpack_from("<ii", r, 0)
        kind, tag, number = struct.unpack_from("<BBH", r, 8)
        x, y = struct.unpack_from("<HH", r, 24)
        own = struct.unpack_from("<i", r, 32)[0]
        name = r[13:13 + min(r[12], 10)].decode("cp1251", errors="replace")
        stars.append(dict(index=i + 1, number=number, x=x, y=y, own=own != 0, kind=kind, known=known != 0,
                          name=name))
    return stars


def half_side(zoom):
    # Single precision, as the client computes it.
    s = struct.unpack("f", struct.pack("f", struct.unpack("f", struct.pack("f", 16.0 / zoom))[0] * 500))[0]
    s = min(max(s, 5.0), 16.0)
    return round(s / 2)


def window_pos(star, cx, cy, zoom):
    k = VIEW_W / zoom
    ox = round(k * (star["x"] - cx)) + VIEW_W // 2
    oy = round(k * (star["y"] - cy)) + VIEW_H // 2
    passes = LEFT <= ox <= LEFT + VIEW_W and TOP <= oy <= TOP + VIEW_H
    return LEFT + ox, TOP + oy, passes


def load_shot(path):
    raw = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    if len(raw) != W * H * 3:
        sys.exit("%s is not a %dx%d screenshot" % (path, W, H))
    return raw


def rgb(shot, x, y):
    i = (y * W + x) * 3
    return shot[i], shot[i + 1], shot[i + 2]


# Brighter than the backdrop's nebulae, which hold no point of light.
def lit(shot, x, y):
    return 0 <= x < W and 0 <= y < H and max(rgb(shot, x, y)) > 90


def lit_in(shot, x0, y0, x1, y1):
    return sum(lit(shot, x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1))


# A star-like dot, by the rule of tests/map/stars_over_backdrop_test.cpp: the brightest pixel
# (by its brightest channel) of its 5 x 5 square, the first of equals, and at least 32 levels
# brighter than the mean of the square ring 6 pixels round it. The map area is SAFE.
def brightness(shot):
    return [max(shot[i], shot[i + 1], shot[i + 2]) for i in range(0, len(shot), 3)]


def star_like_dots(v, box=SAFE):
    x0, y0, x1, y1 = box[0] + 6, box[1] + 6, box[2] - 6, box[3] - 6
    dots = []
    for y in range(y0, y1 + 1):
        row = y * W
        for x in range(x0, x1 + 1):
            p = v[row + x]
            if p < 32:
                continue
            # Quick refusal: a dot stands 32 above the mean of its ring, so above its darkest point.
            if p - min(v[row + x - 6], v[row + x + 6], v[row - 6 * W + x], v[row + 6 * W + x]) < 32:
                continue
            peak = True
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    q = v[row + dy * W + x + dx]
                    if q > p or (q == p and (dy < 0 or (dy == 0 and dx < 0))):
                        peak = False
            if not peak:
                continue
            ring = [v[(y + d) * W + x + e] for d in range(-6, 7) for e in range(-6, 7) if max(abs(d), abs(e)) == 6]
            if p * len(ring) - sum(ring) >= 32 * len(ring):
                dots.append((x, y))
    return dots


def moved(path_a, path_b):
    a = star_like_dots(brightness(load_shot(path_a)))
    later = set(star_like_dots(brightness(load_shot(path_b)), (SAFE[0] - 1, SAFE[1] - 1, SAFE[2] + 1, SAFE[3] + 1)))
    stayed = sum(any((x + dx, y + dy) in later for dx in (-1, 0, 1) for dy in (-1, 0, 1)) for x, y in a)
    return len(a), stayed


def on_screen(usermap, cx, cy, zoom):
    n = 0
    for s in read_stars(usermap):
        x, y, _ = window_pos(s, cx, cy, zoom)
        n += 0 <= x < W and 48 <= y < H
    return n


def centre(usermap):
    cx, cy = 33000, 32300
    for star in read_stars(usermap):
        if star["own"]:
            cx, cy = star["x"], star["y"]  # the last own star wins
    return cx, cy


def check_stars(shot_path, usermap, cx, cy, zoom, minimum):
    shot = load_shot(shot_path)
    stars = read_stars(usermap)
    h = half_side(zoom)
    placed = [(s, *window_pos(s, cx, cy, zoom)) for s in stars]
    drawn = [(x, y) for s, x, y, ok in placed if ok and (s["own"] or s["kind"] <= 2)]
    checked = 0
    for s, x, y, ok in placed:
        if not ok or not (SAFE[0] <= x - 20 and x + 20 <= SAFE[2] and SAFE[1] <= y - 20 and y + 20 <= SAFE[3]):
            continue
        # Isolated: no other sprite, marker or selection within 20 pixels, so each box holds one star.
        if any((ox, oy) != (x, y) and abs(ox - x) < 20 and abs(oy - y) < 20 for ox, oy in drawn):
            continue
        on = lit_in(shot, x - h, y - h, x + h - 1, y + h - 1)
        off = lit_in(shot, x + h + 4, y - h, x + 3 * h + 3, y + h - 1)  # one sprite width off, 4 pixels apart
        print("star %d (number %d) at map (%d, %d): window (%d, %d), %d lit pixels on it, %d beside it"
              % (s["index"], s["number"], s["x"], s["y"], x, y, on, off))
        if on < 3:
            sys.exit("star %d is not drawn at (%d, %d)" % (s["index"], x, y))
        if off > 0:
            continue  # something else is drawn beside it (a fleet's line): it proves nothing here
        checked += 1
        if checked >= 8:
            break
    if checked < minimum:  # too few to tell a drawn map from a lit screen
        sys.exit("only %d isolated stars in view to check, wanted %d" % (checked, minimum))


# The fleet overlay draws its lines in pure red and pure green, and the player's fleets start at
# the player's star; a star's sprite mixes all three channels, so a line crossing it is not counted.
def star_lit(shot, x, y):
    return lit(shot, x, y) and min(rgb(shot, x, y)) >= 0x20


def side(shot_path, x, y):
    shot = load_shot(shot_path)
    xs = [px for px in range(x - 12, x + 13) for py in range(y - 12, y + 13) if star_lit(shot, px, py)]
    return max(xs) - min(xs) + 1 if xs else 0


def minimap_point(usermap):
    stars = read_stars(usermap)
    s = min(stars, key=lambda s: (s["x"] - 32768) ** 2 + (s["y"] - 32768) ** 2)
    return 15 + round(s["x"] / 340), 495 + round(s["y"] / 340)


def main(argv):
    cmd = argv[1]
    if cmd == "centre":
        print("%d %d" % centre(argv[2]))
    elif cmd == "stars":
        check_stars(argv[2], argv[3], int(argv[4]), int(argv[5]), int(argv[6]), int(argv[7]))
    elif cmd == "side":
        print(side(argv[2], int(argv[3]), int(argv[4])))
    elif cmd == "lit":
        print(lit_in(load_shot(argv[2]), *map(int, argv[3:7])))
    elif cmd == "pixel":
        print("%d %d %d" % rgb(load_shot(argv[2]), int(argv[3]), int(argv[4])))
    elif cmd == "minimap":
        print("%d %d" % minimap_point(argv[2]))
    elif cmd == "onscreen":
        print(on_screen(argv[2], int(argv[3]), int(argv[4]), int(argv[5])))
    elif cmd == "dots":
        print(len(star_like_dots(brightness(load_shot(argv[2])))))
    elif cmd == "moved":
        print("%d %d" % moved(argv[2], argv[3]))
    elif cmd == "list":
        for s in read_stars(argv[2]):
            print(s["index"], s["number"], 1 if s["own"] else 0, s["x"], s["y"], s["name"].replace(" ", "_"))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
