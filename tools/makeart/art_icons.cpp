// The six toolbar icons of the star panel. They are drawn 30 pixels apart at 32 x 32, so each
// keeps its outer two columns free; the panel tints them white or dims them to grey.
#include <cmath>    // Required for: std::cos, std::sin
#include <utility>  // Required for: std::pair

#include "art.h"

namespace art {

namespace {

// Angles here are given in degrees; this turns them into the radians that std::cos and std::sin
// take.
constexpr float kPi = 3.14159265358979f;

Rgb Glyph() { return Bytes(224, 226, 238); }

// A ring arc with an arrowhead at its clockwise end.
Sdf CircularArrow(float cx, float cy, float r, float halfWidth, float fromDeg, float toDeg, float head) {
    const float a = toDeg * kPi / 180;
    const float ex = cx + r * std::cos(a), ey = cy + r * std::sin(a);
    const float tx = -std::sin(a), ty = std::cos(a), nx = std::cos(a), ny = std::sin(a);
    const Sdf tip = Polygon(
        {ex + tx * head * 1.1f, ey + ty * head * 1.1f, ex + nx * head, ey + ny * head, ex - nx * head, ey - ny * head});
    return Union(Arc(cx, cy, r, halfWidth, fromDeg, toDeg), tip);
}

// Ten corners 36 degrees apart alternate between the two radii, which gives five points; starting
// at -90 puts the first one straight up.
Sdf StarShape(float cx, float cy, float outer, float inner) {
    std::vector<float> points;
    for (int i = 0; i < 10; ++i) {
        const float a = (-90 + 36 * i) * kPi / 180;
        const float r = i % 2 == 0 ? outer : inner;
        points.push_back(cx + r * std::cos(a));
        points.push_back(cy + r * std::sin(a));
    }
    return Polygon(points);
}

// The third corner, at 2.5 * s, sits above the two tail corners at 5 * s and so cuts the notch in
// the stern.
Sdf ShipShape(float cx, float cy, float s) {
    return Polygon({cx, cy - 6 * s, cx + 5 * s, cy + 5 * s, cx, cy + 2.5f * s, cx - 5 * s, cy + 5 * s});
}

Canvas IconBase() {
    Canvas c(32, 32);
    const Sdf body = RoundBox(2, 2, 30, 30, 4);
    c.Fill(body, [](float, float y) { return Mix(Bytes(38, 40, 68), Bytes(17, 18, 34), (y - 2) / 28); });
    // Inset by half the line's width, so the border stays within the body's 2 to 30 and the outer
    // columns stay free.
    c.Fill(Stroke(RoundBox(2.5f, 2.5f, 29.5f, 29.5f, 3.5f), 1), Bytes(96, 100, 148));
    return c;
}

}  // namespace

Canvas ToolbarIcon(Tool tool) {
    Canvas c = IconBase();
    // Later fills cover earlier ones, so the order within each case is the layering.
    switch (tool) {
    case Tool::ReloadMap: {
        c.Fill(CircularArrow(16, 16, 8.5f, 1.3f, -30, 245, 3.4f), Glyph());
        c.Fill(Union(Segment(12.5f, 18, 16, 13, 0.5f), Segment(16, 13, 19.5f, 18.5f, 0.5f)), AmberText());
        c.Fill(Union(Union(Circle(12.5f, 18, 1.6f), Circle(16, 13, 1.6f)), Circle(19.5f, 18.5f, 1.6f)), AmberBright());
        break;
    }
    case Tool::RefreshStar:
        c.Fill(StarShape(13.5f, 17.5f, 8.5f, 3.6f), AmberBright());
        c.Fill(CircularArrow(22.5f, 9.5f, 4.2f, 1.0f, 150, 440, 2.7f), Glyph());
        break;
    case Tool::RefreshFleets:
        c.Fill(ShipShape(13, 18, 1.25f), Glyph());
        // The same outline scaled about the same centre, so the amber core stays inside the hull.
        c.Fill(ShipShape(13, 18, 0.55f), AmberBright());
        c.Fill(CircularArrow(22.5f, 9.5f, 4.2f, 1.0f, 150, 440, 2.7f), Glyph());
        break;
    case Tool::Search:
        c.Fill(Ring(13.5f, 13.5f, 6, 1.5f), Glyph());
        c.Fill(Circle(13.5f, 13.5f, 4.5f), Bytes(52, 62, 110));
        // Starts about 7.1 from the lens centre, on its diagonal, to meet the ring of radius 6.
        c.Fill(Segment(18.5f, 18.5f, 24, 24, 2.1f), AmberBright());
        break;
    case Tool::Probe:
        c.Fill(Union(Box(7, 11.5f, 13, 16.5f), Box(23, 11.5f, 29, 16.5f)), Bytes(110, 130, 200));
        c.Fill(Segment(12, 14, 24, 14, 0.6f), Glyph());
        // Painted over the boom, whose middle it hides.
        c.Fill(Circle(18, 14, 3.8f), Glyph());
        c.Fill(Segment(18, 10, 18, 6, 0.6f), Glyph());
        c.Fill(Circle(18, 5.8f, 1.3f), AmberBright());
        c.Fill(Union(Union(Circle(14.5f, 20.5f, 1.1f), Circle(11, 24, 1.0f)), Circle(7.5f, 27, 0.9f)), AmberBright());
        break;
    case Tool::Minimap:
        c.Fill(Box(6.5f, 7.5f, 25.5f, 24.5f), Bytes(8, 8, 18));
        c.Fill(Stroke(Box(6.5f, 7.5f, 25.5f, 24.5f), 1.2f), Glyph());
        // Only the first element names std::pair: the list's type is deduced from it, and the bare
        // braces convert to that.
        for (const auto& d : {std::pair{9.5f, 11.0f},
                              {12.0f, 20.5f},
                              {17.5f, 10.0f},
                              {22.5f, 13.5f},
                              {21.0f, 21.5f},
                              {10.5f, 15.5f},
                              {16.0f, 18.0f}}) {
            c.Fill(Circle(d.first, d.second, 0.9f), Glyph());
        }
        // Comes after the dots, so its lower edge at 18.5 crosses the one at (16, 18).
        c.Fill(Stroke(Box(13.5f, 12.5f, 20.5f, 18.5f), 1.1f), AmberBright());
        break;
    }
    return c;
}

}  // namespace art
