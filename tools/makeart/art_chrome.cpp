// The window chrome's pictures: title bar (left part and the button block in its four lit
// states), logo, backdrop, the turning glow, the panel header glow and the installer's side picture.
#include <cmath>  // Required for: std::exp, std::atan2, std::log, std::sqrt, std::fmod

#include "art.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

// One column of the title bar; every column is the same, so the left part can be stretched.
// The buttons live in rows 0 to 19; the logo strip darkens rows 20 to 31 when drawn.
Rgb TitleBarRow(float y) {
    if (y < 1) return Bytes(78, 82, 122);
    if (y < 19) return Mix(Bytes(40, 43, 70), Bytes(21, 22, 40), (y - 1) / 18);
    if (y < 20) return Bytes(92, 70, 34);  // a thin amber seam under the buttons
    return Mix(Bytes(17, 17, 32), Bytes(11, 11, 22), (y - 20) / 12);
}

void PaintTitleBar(Canvas& c) {
    c.FillAll([](float, float y) { return TitleBarRow(y); });
}

struct ButtonLook {
    Rgb top, bottom, border, glyph;
};

ButtonLook LookOf(bool lit, bool close) {
    if (lit && close) return {Bytes(200, 78, 44), Bytes(122, 36, 20), Bytes(246, 150, 96), Bytes(255, 244, 232)};
    if (lit) return {Bytes(74, 88, 156), Bytes(40, 48, 98), Bytes(156, 166, 236), AmberBright()};
    return {Bytes(46, 49, 80), Bytes(26, 28, 50), Bytes(84, 88, 128), Bytes(176, 178, 196)};
}

void ButtonBody(Canvas& c, float x0, float x1, const ButtonLook& look) {
    const float y0 = 2.5f, y1 = 17.5f;
    const Sdf body = RoundBox(x0, y0, x1, y1, 3);
    c.Fill(body, [&](float, float y) { return Mix(look.top, look.bottom, (y - y0) / (y1 - y0)); });
    c.Fill(Stroke(body, 1), look.border);
}

}  // namespace

Canvas TitleBarLeft() {
    Canvas c(16, 32);
    PaintTitleBar(c);
    return c;
}

// Button block columns, drawn from window x = W - 110: minimize 13 to 39, middle 40 to 64,
// close 65 to 109 (the hit areas); columns 110 to 127 lie beyond the window's right edge.
Canvas TitleBarButtons(LitButton lit) {
    Canvas c(128, 32);
    PaintTitleBar(c);

    const ButtonLook minimize = LookOf(lit == LitButton::Minimize, false);
    ButtonBody(c, 14.5f, 38.5f, minimize);
    c.Fill(Segment(21.5f, 13.5f, 31.5f, 13.5f, 1.1f), minimize.glyph);

    const ButtonLook middle = LookOf(lit == LitButton::Middle, false);
    ButtonBody(c, 41.5f, 63.5f, middle);
    c.Fill(Stroke(Box(47.5f, 6.0f, 57.5f, 14.0f), 1.6f), middle.glyph);
    c.Fill(Box(47.5f, 6.0f, 57.5f, 7.6f), middle.glyph);

    const ButtonLook close = LookOf(lit == LitButton::Close, true);
    ButtonBody(c, 66.5f, 108.5f, close);
    c.Fill(Union(Segment(83.0f, 5.8f, 92.0f, 14.2f, 1.15f), Segment(92.0f, 5.8f, 83.0f, 14.2f, 1.15f)), close.glyph);
    return c;
}

// The logo rests on the logo strip (window rows 22 to 45); the strip's blue line crosses row 25.
Canvas Logo(const Font& font) {
    Canvas c(256, 32);
    const std::string name = "Kestrava";
    const int size = 20;
    const float width = font.Measure(name, size);
    const float x = 248 - width, baseline = 19;

    // A fading amber trace leading to a small ringed planet, then the name.
    const float planetX = x - 17, planetY = 11.5f;
    c.Fill(Segment(40, 11.5f, planetX - 12, 11.5f, 0.6f),
           [&](float px, float) { return Mix(Bytes(10, 10, 40), AmberText(), SmoothStep(40, planetX - 12, px)); });
    const Sdf ring = Stroke(Ellipse(planetX, planetY, 9.5f, 3.0f), 1.3f);
    const Paint planet = [&](float px, float py) {
        const float light = Clamp01(0.55f + 0.5f * ((planetX - px) + (planetY - py)) / 6);
        return Mix(Bytes(50, 58, 110), Bytes(150, 170, 240), light);
    };
    c.Fill(Union(Circle(planetX, planetY, 7.0f), Ellipse(planetX, planetY, 11.5f, 5.0f)), Halo());
    c.Fill(Intersect(ring, Box(0, 0, 256, planetY)), Scale(AmberBright(), 0.55f));
    c.Fill(Circle(planetX, planetY, 5.5f), planet);
    c.Fill(Intersect(ring, Box(0, planetY, 256, 32)), AmberBright());

    const std::vector<float> letters = font.Mask(256, 32, x, baseline, name, size);
    c.DrawMask(Dilate(letters, 256, 32, 1.6f), Halo());
    for (int py = 0; py < 32; ++py) {
        const Rgb shade = Mix(Bytes(255, 206, 110), Bytes(186, 112, 22), Clamp01((py - 4) / 15.0f));
        for (int px = 0; px < 256; ++px) c.Blend(px, py, shade, letters[size_t(py) * 256 + px]);
    }
    return c;
}

// The installer's side picture on its last page (164 x 314, the size that page
// shows): the deep space of the map with a few stars, the program's ringed planet and the name.
Canvas InstallerSide(const Font& font) {
    Canvas c(164, 314);
    c.FillAll([&](float x, float y) {
        Rgb base = Mix(Bytes(8, 8, 20), Bytes(20, 14, 40), SmoothStep(40, 300, y));
        const float cloud = SmoothStep(0.48f, 0.85f, Fbm(x / 90 + 4, y / 90 + 2, 7, 4));
        const float wisp = SmoothStep(0.52f, 0.88f, Fbm(x / 60 + 9, y / 60 + 1, 19, 4));
        base = Mix(base, Bytes(46, 24, 70), cloud * 0.7f);
        return Mix(base, Bytes(18, 34, 72), wisp * 0.6f);
    });
    Rng rng(164314);
    for (int i = 0; i < 60; ++i) {
        const float x = rng.Uniform() * 164, y = rng.Uniform() * 314, r = 0.5f + rng.Uniform() * 0.9f;
        c.Fill(Circle(x, y, r), Mix(Bytes(150, 160, 210), Bytes(255, 240, 210), rng.Uniform()),
               0.5f + rng.Uniform() * 0.5f);
    }
    const Canvas icon = ProgramIcon(128);
    const int left = (164 - 128) / 2, top = 60;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float a = icon.AlphaAt(x, y);
            if (a <= 0) continue;
            const Rgb pre = icon.ColourAt(x, y);  // premultiplied: back to the colour itself
            c.Blend(left + x, top + y, Rgb{pre.r / a, pre.g / a, pre.b / a}, a);
        }
    const std::string name = "Kestrava";
    const int size = 26;
    const float baseline = 236;
    const std::vector<float> letters = font.Mask(164, 314, 82 - font.Measure(name, size) / 2, baseline, name, size);
    c.DrawMask(Dilate(letters, 164, 314, 1.6f), Halo());
    for (int py = 0; py < 314; ++py) {
        const Rgb shade = Mix(Bytes(255, 206, 110), Bytes(186, 112, 22), Clamp01((py - (baseline - 20)) / 22));
        for (int px = 0; px < 164; ++px) c.Blend(px, py, shade, letters[size_t(py) * 164 + px]);
    }
    return c;
}

// The backdrop is stretched over the whole 1024 x 700 window, so its texels are 2 x 1.37 pixels:
// shapes are worked out in window units to look round on screen. It holds only broad light:
// nebulae, dust and a few soft glows, nothing smaller than some twenty pixels across, so that
// every point of light on the map is a star of the galaxy (the map's stars move with a drag,
// the backdrop stays).
Canvas Backdrop() {
    Canvas c(512, 512);
    const float sx = 2.0f, sy = 700.0f / 512;
    struct Glow {
        float x, y, radius;
        Rgb colour;
    };
    const Glow glows[] = {
        {230, 520, 170, Bytes(10, 14, 34)}, {760, 180, 210, Bytes(18, 10, 30)}, {880, 560, 140, Bytes(6, 18, 28)},
        {120, 130, 120, Bytes(14, 12, 28)}, {520, 360, 260, Bytes(8, 8, 18)},
    };
    c.FillAll([&](float x, float y) {
        const float wx = x * sx, wy = y * sy;
        Rgb base =
            Mix(Bytes(6, 6, 13), Bytes(11, 11, 22), SmoothStep(0, 420, wy) * (1 - SmoothStep(420, 700, wy) * 0.5f));
        for (const Glow& g : glows) {
            const float d2 = ((wx - g.x) * (wx - g.x) + (wy - g.y) * (wy - g.y)) / (g.radius * g.radius);
            const float light = std::exp(-d2);
            base = Rgb{base.r + g.colour.r * light, base.g + g.colour.g * light, base.b + g.colour.b * light};
        }
        // Four octaves: the finest turns over some forty pixels, far broader than a star's sprite.
        const float cloud = SmoothStep(0.50f, 0.82f, Fbm(wx / 320, wy / 320, 7, 4));
        const float wisp = SmoothStep(0.52f, 0.86f, Fbm(wx / 190 + 13, wy / 190 + 5, 19, 4));
        const float dust = SmoothStep(0.45f, 0.75f, Fbm(wx / 260 + 3, wy / 260 + 11, 23, 3));
        base = Mix(base, Bytes(46, 24, 70), cloud * 0.7f);
        base = Mix(base, Bytes(18, 34, 72), wisp * 0.6f);
        base = Scale(base, 1 - 0.45f * dust);  // dark lanes across the light
        return base;
    });
    return c;
}

// A faint two-armed spiral that turns about the window point (312, 250). The picture covers
// 1024 x 800 window pixels at angle 0 and must fade out within 250 pixels of that point so that
// its corners never show while it turns.
Canvas TurningGlow() {
    Canvas c(512, 512);
    const float sx = 2.0f, sy = 800.0f / 512;
    c.FillAll([&](float x, float y) {
        const float dx = x * sx - 312, dy = y * sy - 250;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float theta = std::atan2(dy, dx);
        float arms = 0;
        for (int arm = 0; arm < 2; ++arm) {
            float phase = theta - 2.2f * std::log(r / 18 + 1) + arm * kPi;
            phase = std::fmod(phase, 2 * kPi);
            if (phase < 0) phase += 2 * kPi;
            const float off = std::fmin(phase, 2 * kPi - phase);
            arms += std::exp(-off * off / 0.42f);
        }
        // The arms wind ever tighter towards the middle; there the core's glow stands in for them.
        const float envelope = SmoothStep(245, 70, r) * SmoothStep(10, 45, r);
        // Broad dust and a rounded core: no point of the glow may look like a star.
        const float dust = 0.55f + 0.45f * Fbm(x / 22, y / 22, 31, 3);
        const float core = std::exp(-(r / 40) * (r / 40));
        const Rgb arm = Scale(Bytes(70, 72, 150), arms * envelope * dust * 0.8f);
        const Rgb centre = Scale(Bytes(150, 130, 185), core * 0.75f);
        return Rgb{arm.r + centre.r, arm.g + centre.g, arm.b + centre.b};
    });
    return c;
}

// Stretched over (W - 256, 48) to (W, 304); the panel starts 56 window pixels in, the toolbar
// sits in window rows 52 to 84 and the first header text line reaches up to row 89. A soft light
// behind the toolbar and a rule right under it (window rows 84 and 85), clear of the text.
Canvas PanelHeader() {
    constexpr float kRuleY = 37;  // window pixels below the header's top
    Canvas c(128, 128);
    c.FillAll([&](float x, float y) {
        const float wx = x * 2, wy = y * 2;
        const float side = SmoothStep(30, 76, wx);
        const float band = std::exp(-std::pow(std::fmax(wy - 18, 0.0f) / 26, 2.0f)) * (wy < kRuleY + 3 ? 1.0f : 0.45f);
        const float spot = std::exp(-(std::pow((wx - 160) / 110, 2.0f) + std::pow((wy - 20) / 30, 2.0f)));
        const float rule =
            std::exp(-std::pow((wy - kRuleY) / 1.6f, 2.0f)) * SmoothStep(56, 110, wx) * SmoothStep(256, 220, wx);
        const float fade = SmoothStep(220, 50, wy);
        Rgb glow = Scale(Bytes(26, 28, 62), band * side);
        glow = Mix(glow, Bytes(56, 56, 118), spot * side * 0.6f);
        glow = Mix(glow, Bytes(120, 124, 200), rule);
        glow = Mix(glow, Scale(Bytes(20, 20, 44), fade * side), wy > kRuleY + 3 ? 0.5f : 0.0f);
        return glow;
    });
    return c;
}

}  // namespace art
