// Map and panel sprites: planet, asteroid field, hypergate, badge, fleets, the search marker,
// the seven star sprites and the program icon.
#include <cmath>  // Required for: std::sqrt, std::atan2, std::cos, std::sin

#include "art.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

// Lambert light from the upper left, for a sphere of radius r at (cx, cy); 0..1.
float SphereLight(float x, float y, float cx, float cy, float r) {
    const float nx = (x - cx) / r, ny = (y - cy) / r;
    const float nz = std::sqrt(Clamp01(1 - nx * nx - ny * ny));
    return Clamp01(-0.52f * nx - 0.56f * ny + 0.64f * nz);
}

// A lumpy rock outline; the radius wobbles with the angle.
Sdf Rock(float cx, float cy, float r, uint32_t seed) {
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        const float wobble = ValueNoise(std::cos(a) * 1.7f + 10, std::sin(a) * 1.7f + 10, seed);
        return (d - r * (0.72f + 0.36f * wobble)) * 0.85f;
    };
}

void DrawRock(Canvas& c, float cx, float cy, float r, uint32_t seed) {
    c.Fill(Rock(cx, cy, r, seed), [=](float x, float y) {
        const float light = 0.25f + 0.75f * SphereLight(x, y, cx, cy, r * 1.05f);
        const float grain = 0.75f + 0.25f * Fbm(x / 3.5f, y / 3.5f, seed + 5, 3);
        return Scale(Bytes(176, 150, 124), light * grain);
    });
}

Sdf Ship(float cx, float cy, float s) {
    return Polygon({cx, cy - 6 * s, cx + 4.6f * s, cy + 5 * s, cx, cy + 2.4f * s, cx - 4.6f * s, cy + 5 * s});
}

}  // namespace

// Light grey with shading: the panel multiplies it by the atmosphere's colour. The star panel prints
// its text from column 105 of a block picture's square on, so the planet, the asteroid field and the
// gate all end a few columns before it.
Canvas Planet() {
    Canvas c(128, 128);
    const float cx = 51, cy = 64, r = 49;
    c.Fill(Circle(cx, cy, r), [&](float x, float y) {
        const float light = 0.18f + 0.82f * SphereLight(x, y, cx, cy, r);
        const float ny = (y - cy) / r;
        const float bands = 0.84f + 0.16f * std::sin(ny * 9 + 3 * Fbm(x / 14, y / 14, 41, 4));
        const float spots = 0.9f + 0.1f * Fbm(x / 5, y / 5, 43, 3);
        const float rim = SmoothStep(r - 6, r, std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)));
        const float shade = Clamp01(light * bands * spots + rim * 0.12f);
        return Mix(Bytes(52, 52, 56), Bytes(240, 240, 244), shade);
    });
    return c;
}

Canvas AsteroidField() {
    Canvas c(128, 128);
    struct R {
        float x, y, r;
    };
    const R rocks[] = {{56, 62, 25}, {24, 30, 11}, {97, 34, 14}, {99, 90, 17}, {32, 97, 12},  {70, 108, 7},
                       {110, 60, 6}, {16, 64, 6},  {82, 16, 5},  {48, 20, 4},  {118, 112, 4}, {12, 114, 3.5f}};
    uint32_t seed = 61;
    // Drawn across a narrower strip than the square, so that the field ends before the text column.
    for (const R& rock : rocks) DrawRock(c, 4 + 0.75f * rock.x, rock.y, 0.9f * rock.r, seed++);
    return c;
}

Canvas Hypergate() {
    Canvas c(128, 128);
    const float cx = 50, cy = 64, ring = 41;
    // The field inside the ring: a slow blue swirl, brightest at the centre.
    c.Fill(Circle(cx, cy, ring - 4), [&](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float swirl = 0.5f + 0.5f * std::sin(std::atan2(dy, dx) * 3 + r / 4.5f + 2 * Fbm(x / 10, y / 10, 71, 3));
        const float core = std::exp(-r / 13);
        return Mix(Mix(Bytes(10, 20, 60), Bytes(50, 110, 200), swirl * (1 - r / ring)), Bytes(200, 236, 255), core);
    });
    c.Fill(Ring(cx, cy, ring, 5), [&](float x, float y) {
        const float light = 0.3f + 0.7f * Clamp01(0.5f - 0.5f * ((x - cx) + (y - cy)) / 58);
        return Mix(Bytes(40, 42, 60), Bytes(190, 194, 214), light);
    });
    c.Fill(Stroke(Circle(cx, cy, ring), 1), Bytes(24, 24, 36));
    for (int i = 0; i < 8; ++i) {
        const float a = (22.5f + 45 * i) * kPi / 180;
        const float nx = cx + ring * std::cos(a), ny = cy + ring * std::sin(a);
        c.Fill(Circle(nx, ny, 5.5f), Bytes(70, 72, 96));
        c.Fill(Stroke(Circle(nx, ny, 5.5f), 1), Bytes(24, 24, 36));
        c.Fill(Circle(nx, ny, 2.2f), AmberBright());
    }
    return c;
}

// Shown beside a planet with a red count to its right. The block's title starts 25 pixels into the
// badge's square, level with its lower half: the shield stays left of that.
Canvas Badge() {
    Canvas c(32, 32);
    const Sdf shield = Polygon({12, 2, 22, 6, 21, 17, 12, 30, 3, 17, 2, 6});
    c.Fill(shield, [](float, float y) { return Mix(Bytes(252, 200, 96), Bytes(170, 98, 18), y / 30); });
    c.Fill(Stroke(shield, 1.4f), Bytes(70, 38, 6));
    std::vector<float> star;
    for (int i = 0; i < 10; ++i) {
        const float a = (-90 + 36 * i) * kPi / 180, r = i % 2 == 0 ? 7.0f : 3.0f;
        star.push_back(12 + r * std::cos(a));
        star.push_back(15 + r * std::sin(a));
    }
    c.Fill(Polygon(star), Bytes(110, 52, 8));
    return c;
}

// Three small ships in formation, centred on the fleet's point; a dark rim keeps them apart from
// the stars behind.
Canvas FleetSprite(FleetKind kind) {
    Canvas c(32, 32);
    const Rgb colour = kind == FleetKind::Own     ? Bytes(96, 236, 150)
                       : kind == FleetKind::Other ? Bytes(246, 96, 72)
                                                  : Bytes(226, 206, 120);
    if (kind == FleetKind::Standing) {
        c.Fill(Arc(16, 16, 13, 0.8f, 200, 340), Scale(colour, 0.8f));
        c.Fill(Arc(16, 16, 13, 0.8f, 20, 160), Scale(colour, 0.8f));
    }
    const Sdf ships = Union(Union(Ship(16, 12, 1.0f), Ship(9.5f, 20, 0.8f)), Ship(22.5f, 20, 0.8f));
    c.Fill(Stroke(ships, 2.4f), Halo());
    c.Fill(ships, [&](float, float y) { return Mix(Scale(colour, 1.1f), Scale(colour, 0.7f), Clamp01((y - 6) / 20)); });
    return c;
}

// The found star lies 30 pixels right of and 32 pixels below the top-left corner: a lens whose
// handle points at it.
Canvas SearchMarker() {
    Canvas c(32, 32);
    const Sdf lens = Ring(9.5f, 9.5f, 6.2f, 1.7f);
    const Sdf handle = Segment(14.5f, 14.5f, 26.0f, 26.5f, 1.4f);
    const Sdf tip = Polygon({30.0f, 32.0f, 22.5f, 28.6f, 26.8f, 24.3f});
    const Sdf marker = Union(Union(lens, handle), tip);
    c.Fill(Stroke(marker, 2.0f), Halo());
    c.Fill(marker, AmberBright());
    c.Fill(Circle(9.5f, 9.5f, 4.3f), Bytes(40, 52, 96));
    return c;
}

// str0 unknown, str1 the player's own, str2 known, str3 unknown Rad, str4 known Rad,
// str5 unknown Targon', str6 known Targon'. Drawn from 5 to 16 pixels with nearest sampling, so
// the core and its halo carry the kind; the spikes and the ring add detail at 16 pixels.
Canvas StarSprite(int k) {
    struct Look {
        Rgb core, halo;
        bool known, own;
    };
    const Look looks[7] = {
        {Bytes(168, 164, 150), Bytes(86, 82, 72), false, false},
        {Bytes(150, 255, 170), Bytes(40, 156, 76), true, true},
        {Bytes(255, 246, 214), Bytes(214, 172, 92), true, false},
        {Bytes(176, 86, 64), Bytes(100, 42, 30), false, false},
        {Bytes(255, 138, 84), Bytes(204, 62, 40), true, false},
        {Bytes(90, 130, 180), Bytes(40, 62, 112), false, false},
        {Bytes(140, 214, 255), Bytes(52, 112, 226), true, false},
    };
    const Look& look = looks[k];
    Canvas c(16, 16);
    const float cx = 8, cy = 8;
    if (look.own) c.Fill(Ring(cx, cy, 6.8f, 0.75f), look.halo);
    c.Fill(Circle(cx, cy, look.own ? 4.6f : 5.6f), look.halo);
    if (look.known && !look.own) {
        c.Fill(Union(Segment(0.5f, cy, 15.5f, cy, 0.5f), Segment(cx, 0.5f, cx, 15.5f, 0.5f)), look.halo);
    }
    c.Fill(Circle(cx, cy, 3.5f), look.core);
    if (look.known) c.Fill(Circle(cx, cy, 1.5f), Mix(look.core, Bytes(255, 255, 255), 0.7f));
    return c;
}

// The program's icon: the ringed world of the logo on a dark disc.
Canvas ProgramIcon(int size) {
    Canvas c(size, size);
    const float s = size / 32.0f, m = size / 2.0f;
    c.Fill(Circle(m, m, 15.5f * s), [&](float, float y) { return Mix(Bytes(30, 32, 64), Bytes(8, 8, 18), y / size); });
    c.Fill(Stroke(Circle(m, m, 15.5f * s), std::fmax(1.0f, 1.2f * s)), Bytes(96, 100, 150));
    const Sdf ring = Stroke(Ellipse(m, m, 12.5f * s, 4.2f * s), std::fmax(1.2f, 2.0f * s));
    const Paint planet = [&](float x, float y) {
        return Mix(Bytes(40, 50, 110), Bytes(160, 182, 250), SphereLight(x, y, m, m, 7.5f * s));
    };
    c.Fill(Intersect(ring, Box(0, 0, float(size), m)), Scale(AmberBright(), 0.6f));
    c.Fill(Circle(m, m, 7.5f * s), planet);
    c.Fill(Intersect(ring, Box(0, m, float(size), float(size))), AmberBright());
    return c;
}

}  // namespace art
