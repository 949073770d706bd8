// Dialog pictures: the login form, the search and send buttons, the check box in its two states.
#include <cmath>  // Required for: std::floor, std::fabs, std::sin, std::sqrt

#include "art.h"

namespace art {

namespace {

// The amber push button shared by the login form and the two dialogs. Edges, not pixel indices.
void AmberButton(Canvas& c, const Font& font, float x0, float y0, float x1, float y1, const std::string& label) {
    const Sdf body = RoundBox(x0, y0, x1, y1, 3);
    c.Fill(body,
           [&](float, float y) { return Mix(Bytes(246, 184, 76), Bytes(164, 96, 18), Clamp01((y - y0) / (y1 - y0))); });
    // Borders lie inside their shape: a keyed edge has no half-covered pixels to fade.
    c.Fill(Stroke(RoundBox(x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, 2.5f), 1),
           [&](float, float y) { return y < (y0 + y1) / 2 ? Bytes(255, 222, 150) : Bytes(104, 58, 8); });
    const float baseline = std::floor((y0 + y1) / 2 + 4.5f);
    font.DrawCentred(c, (x0 + x1) / 2, baseline, label, 11, Bytes(28, 16, 4));
}

// A recessed frame around a place the program fills: an edit field or the check box.
void Recess(Canvas& c, float x0, float y0, float x1, float y1) {
    c.Fill(Box(x0 - 2, y0 - 2, x1 + 2, y1 + 2), Bytes(5, 5, 12));
    c.Fill(Stroke(Box(x0 - 1.5f, y0 - 1.5f, x1 + 1.5f, y1 + 1.5f), 1),
           [&](float, float y) { return y < (y0 + y1) / 2 ? Bytes(40, 42, 70) : Bytes(96, 100, 150); });
}

}  // namespace

// The form is drawn with its top-left corner at window (260, 170). Fixed places, in form pixels:
// login field (71, 260) and password field (71, 288), 122 x 21 each; check box (70, 315) to
// (86, 331) with the program's "Save password" label at (90, 327); connect area x 212 to 270,
// y 349 to 367 inclusive.
Canvas LoginForm(const Font& font) {
    Canvas c(512, 512);
    const float left = 10, top = 186, right = 502, bottom = 394;

    // A translucent glass rim around the opaque body.
    c.MarkPanel(RoundBox(left - 7, top - 7, right + 7, bottom + 7, 12));
    const Sdf body = RoundBox(left, top, right, bottom, 7);
    c.Fill(body, [&](float, float y) { return Mix(Bytes(20, 20, 40), Bytes(10, 10, 21), (y - top) / (bottom - top)); });
    c.Fill(Intersect(body, Box(left, top, right, 228)),
           [&](float, float y) { return Mix(Bytes(30, 31, 60), Bytes(19, 19, 39), (y - top) / 42); });
    c.Fill(Segment(left + 1, 228.5f, right - 1, 228.5f, 0.5f),
           [&](float x, float) { return Mix(AmberText(), Bytes(19, 19, 39), SmoothStep(120, right, x)); });
    c.Fill(Stroke(body, 1), Bytes(92, 96, 150));

    font.Draw(c, 22, 214, "Pilot login", 16, AmberBright());
    const std::string hint = "Enter your login and password";
    font.Draw(c, right - 14 - font.Measure(hint, 11), 213, hint, 11, Scale(GreyText(), 0.75f));

    Recess(c, 71, 260, 193, 281);
    Recess(c, 71, 288, 193, 309);
    // The check box bitmap brings its own frame: its place only gets a dark plate.
    c.Fill(Box(69, 314, 87, 332), Bytes(5, 5, 12));
    font.Draw(c, 64 - font.Measure("Login", 11), 275, "Login", 11, GreyText());
    font.Draw(c, 64 - font.Measure("Password", 11), 303, "Password", 11, GreyText());

    AmberButton(c, font, 212, 349, 271, 368, "Connect");

    // Right half: a ringed world over a few stars, behind a thin divider.
    c.Fill(Segment(286.5f, 244, 286.5f, 380, 0.5f),
           [&](float, float y) { return Scale(Bytes(92, 96, 150), 1 - std::fabs(y - 312) / 80); });
    Rng rng(0x466F726D);
    for (int i = 0; i < 46; ++i) {
        const int x = 296 + int(rng.Uniform() * 196), y = 236 + int(rng.Uniform() * 150);
        c.Blend(x, y, Bytes(200, 204, 230), 0.25f + 0.6f * rng.Uniform());
    }
    const float px = 396, py = 312, pr = 44;
    const Sdf ring = Stroke(Ellipse(px, py, 76, 17), 5);
    const Sdf ringFar = Intersect(ring, Box(0, 0, 512, py));
    const Sdf ringNear = Intersect(ring, Box(0, py, 512, 512));
    c.Fill(ringFar, [&](float x, float) { return Mix(Bytes(120, 84, 36), Bytes(70, 50, 30), std::fabs(x - px) / 80); });
    c.Fill(Circle(px, py, pr), [&](float x, float y) {
        const float nx = (x - px) / pr, ny = (y - py) / pr;
        const float light =
            Clamp01(0.15f + 0.85f * (-0.55f * nx - 0.6f * ny + 0.58f * std::sqrt(Clamp01(1 - nx * nx - ny * ny))));
        const float bands = 0.85f + 0.15f * std::sin(ny * 11 + 2 * Fbm(x / 9, y / 9, 3, 3));
        return Mix(Bytes(16, 18, 40), Bytes(128, 150, 210), light * bands);
    });
    c.Fill(ringNear,
           [&](float x, float) { return Mix(Bytes(236, 170, 70), Bytes(130, 86, 30), std::fabs(x - px) / 80); });
    return c;
}

// 128 x 32, drawn at full size; only the top-left 97 x 21 pixels take presses.
Canvas DialogButton(const Font& font, const std::string& label) {
    Canvas c(128, 32);
    AmberButton(c, font, 0, 0, 97, 21, label);
    return c;
}

// Also the option buttons of the search box and the probe dialog.
Canvas CheckBox(bool on) {
    Canvas c(16, 16);
    const Sdf body = RoundBox(0.5f, 0.5f, 15.5f, 15.5f, 2.5f);
    c.Fill(body, [](float, float y) { return Mix(Bytes(6, 6, 14), Bytes(22, 22, 42), y / 16); });
    c.Fill(Stroke(RoundBox(1.1f, 1.1f, 14.9f, 14.9f, 2), 1.2f), Bytes(150, 152, 186));
    if (on) {
        c.Fill(Union(Segment(4.0f, 8.2f, 6.9f, 11.3f, 1.35f), Segment(6.9f, 11.3f, 12.0f, 4.4f, 1.35f)), AmberBright());
    }
    return c;
}

}  // namespace art
