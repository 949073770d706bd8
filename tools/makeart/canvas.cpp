// The raster canvas of the picture generator. Pairs with canvas.h.
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H  // Required for: the glyph rasteriser

#include <algorithm>  // Required for: std::min, std::max
#include <cmath>      // Required for: std::sqrt, std::atan2, std::floor, std::lround
#include <cstdio>     // Required for: std::fopen, std::fwrite
#include <stdexcept>  // Required for: std::runtime_error

namespace art {

// Shapes here are closures that return a signed distance, and Canvas::Fill samples them at pixel
// centres, turns the distance into coverage and hands it to Blend, which composites into a
// premultiplied float buffer. Lettering takes a parallel path: Font renders a coverage mask
// through FreeType and DrawMask blends it. Panel marks live in a buffer of their own and matter
// only to ToKeyed. Once drawing is done, ToKeyed or ToOpaque reduces the canvas to bytes for
// WriteBmp, while WriteIco reads canvases directly. The noise depends on nothing but its arguments
// or the generator's state, so pictures repeat exactly.
Rgb Bytes(int r, int g, int b) { return Rgb{r / 255.0f, g / 255.0f, b / 255.0f}; }
Rgb Mix(Rgb a, Rgb b, float t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb c, float k) { return Rgb{c.r * k, c.g * k, c.b * k}; }
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// The edges must differ, as their difference is the divisor. They may be given high to low for a
// falling ramp: SmoothStep(1, 0, 0.25) has t = 0.75 and returns about 0.84.
float SmoothStep(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

namespace {

float Length(float x, float y) { return std::sqrt(x * x + y * y); }
constexpr float kPi = 3.14159265358979f;

}  // namespace

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return Length(x - cx, y - cy) - r; };
}

// An approximation that is exactly zero on the edge but too small along the longer axis. With rx
// 10 and ry 5, a point 12 to the right of the centre has k = 1.2 and gets 1, not 2, so the
// antialiased rim is wider there. Neither radius may be zero.
Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float k = Length((x - cx) / rx, (y - cy) / ry);
        return (k - 1) * std::min(rx, ry);
    };
}

Sdf Box(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) {
        // Each of dx and dy is negative between its two edges. Outside, the positive parts give
        // the distance to the nearest side or corner; inside, the larger negative one gives the
        // nearest side. For Box(0, 0, 10, 10), point (13, 14) gives 5 and point (3, 5) gives -3.
        const float dx = std::max(x0 - x, x - x1), dy = std::max(y0 - y, y - y1);
        return Length(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
    };
}

Sdf RoundBox(float x0, float y0, float x1, float y1, float radius) {
    // Shrinking the box and then growing it by the same radius puts the straight sides back on the
    // given edges and rounds the corners. The radius must not exceed half the shorter side, or the
    // inner edges cross.
    Sdf inner = Box(x0 + radius, y0 + radius, x1 - radius, y1 - radius);
    return [=](float x, float y) { return inner(x, y) - radius; };
}

Sdf Segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // Clamping the projection to the segment gives it round ends. A segment of zero length
        // takes t = 0 and becomes a disc.
        const float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
        return Length(px - dx * t, py - dy * t) - halfWidth;
    };
}

Sdf Ring(float cx, float cy, float r, float halfWidth) {
    return [=](float x, float y) { return std::fabs(Length(x - cx, y - cy) - r) - halfWidth; };
}

Sdf Arc(float cx, float cy, float r, float halfWidth, float fromDeg, float toDeg) {
    const float a0 = fromDeg * kPi / 180, a1 = toDeg * kPi / 180;
    const float e0x = cx + r * std::cos(a0), e0y = cy + r * std::sin(a0);
    const float e1x = cx + r * std::cos(a1), e1y = cy + r * std::sin(a1);
    return [=](float x, float y) {
        // atan2 answers within -pi..pi, so the loops move the angle into the full turn that starts
        // at a0 before it is compared with a1. For an arc from 300 to 420 degrees, a point at 30
        // becomes 390 and lies on it. An arc across the right must therefore be written 350 to
        // 370; 350 to 10 leaves just the two end caps.
        float a = std::atan2(y - cy, x - cx);
        while (a < a0) a += 2 * kPi;
        while (a >= a0 + 2 * kPi) a -= 2 * kPi;
        if (a <= a1) return std::fabs(Length(x - cx, y - cy) - r) - halfWidth;
        // Beyond the angles the distance is taken to the nearer end point, which rounds the ends.
        return std::min(Length(x - e0x, y - e0y), Length(x - e1x, y - e1y)) - halfWidth;
    };
}

Sdf Polygon(std::vector<float> xy) {
    return [xy](float x, float y) {
        const size_t n = xy.size() / 2;
        float best = 1e9f;
        bool inside = false;
        // j trails i by one and starts at the last point, so the outline closes itself. With no
        // points the loop is skipped and the distance stays huge, which paints nothing.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
            const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
            const float len2 = ex * ex + ey * ey;
            const float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0;
            best = std::min(best, Length(wx - ex * t, wy - ey * t));
            // Even-odd test: each edge crossed by a ray from the point flips the state. The first
            // condition is false for horizontal edges, which keeps ey from being zero in the
            // division, and it counts a corner shared by two edges consistently.
            if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey) inside = !inside;
        }
        return inside ? -best : best;
    };
}

// The three combinations keep the sign right, but away from the edge the result can be smaller in
// size than the true distance. A wide Stroke around a combined shape can thus differ from an even
// outline near the joins.
Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Stroke(Sdf s, float width) {
    return [=](float x, float y) { return std::fabs(s(x, y)) - width / 2; };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), rgba_(size_t(width) * height * 4, 0.0f), panel_(size_t(width) * height, 0) {}

void Canvas::Blend(int x, int y, Rgb c, float alpha) {
    // Shapes and lettering may hang over the border: points off the canvas are dropped here,
    // before the index is formed.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    alpha = std::min(alpha, 1.0f);
    // The colour is weighted by alpha as it goes in, so the buffer stays premultiplied. White at
    // 0.5 over an empty pixel stores 0.5 in all four channels; a second coat makes them 0.75.
    float* p = &rgba_[(size_t(y) * width_ + x) * 4];
    p[0] = c.r * alpha + p[0] * (1 - alpha);
    p[1] = c.g * alpha + p[1] * (1 - alpha);
    p[2] = c.b * alpha + p[2] * (1 - alpha);
    p[3] = alpha + p[3] * (1 - alpha);
}

void Canvas::Fill(const Sdf& shape, Rgb c, float opacity) {
    Fill(
        shape, [c](float, float) { return c; }, opacity);
}

void Canvas::Fill(const Sdf& shape, const Paint& paint, float opacity) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The edge is one pixel wide, centred on distance zero: -0.5 gives full coverage, 0
            // gives half and 0.5 gives none. The paint is asked for a colour only where something
            // is covered.
            const float coverage = Clamp01(0.5f - shape(px, py));
            if (coverage > 0) Blend(x, y, paint(px, py), coverage * opacity);
        }
    }
}

void Canvas::FillAll(const Paint& paint) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) Blend(x, y, paint(x + 0.5f, y + 0.5f), 1);
    }
}

// Sets marks without touching colour or alpha, and nothing here clears them again. Drawing order
// does not matter, because ToKeyed looks at a mark only once it knows the pixel's final alpha.
void Canvas::MarkPanel(const Sdf& shape) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (shape(x + 0.5f, y + 0.5f) <= 0) panel_[size_t(y) * width_ + x] = 1;
        }
    }
}

// The mask is indexed with this canvas's width, so it must have been made for exactly the same
// size.
void Canvas::DrawMask(const std::vector<float>& mask, Rgb c, float opacity) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) Blend(x, y, c, mask[size_t(y) * width_ + x] * opacity);
    }
}

// x and y must lie on the canvas, as the index is used unchecked. To get the shape's own colour
// back, divide by AlphaAt where that is above zero.
Rgb Canvas::ColourAt(int x, int y) const {
    const float* p = &rgba_[(size_t(y) * width_ + x) * 4];
    return Rgb{p[0], p[1], p[2]};
}

float Canvas::AlphaAt(int x, int y) const { return rgba_[(size_t(y) * width_ + x) * 4 + 3]; }

std::vector<float> Dilate(const std::vector<float>& mask, int width, int height, float radius) {
    std::vector<float> out(mask.size(), 0.0f);
    // One pixel beyond the radius leaves room for the soft rim. For radius 2 the weight is 1 at
    // distance 1, 0.5 at distance 2 and 0 at distance 3.
    const int reach = int(std::ceil(radius)) + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float best = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                    const float falloff = Clamp01(radius + 0.5f - Length(float(dx), float(dy)));
                    // The strongest neighbour wins instead of a sum, so values never exceed those
                    // of the mask. Writing to a separate buffer keeps grown pixels from growing
                    // again.
                    best = std::max(best, mask[size_t(sy) * width + sx] * falloff);
                }
            }
            out[size_t(y) * width + x] = best;
        }
    }
    return out;
}

Font::Font(const std::string& path) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        // The destructor does not run for an object whose constructor throws, so the library has
        // to be released here.
        FT_Done_FreeType(library);
        throw std::runtime_error("cannot open the font " + path);
    }
    library_ = library;
    face_ = face;
}

Font::~Font() {
    // The face belongs to the library and must go first, since closing the library destroys its
    // faces too.
    FT_Done_Face(static_cast<FT_Face>(face_));
    FT_Done_FreeType(static_cast<FT_Library>(library_));
}

float Font::Measure(const std::string& text, int pixelSize) const {
    FT_Face face = static_cast<FT_Face>(face_);
    // The size is state of the shared face, so Measure and Mask each set it before loading glyphs.
    // Despite being const, they must not run on one Font from two threads at once.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    float width = 0;
    for (unsigned char ch : text) {
        // Advances come in 64ths of a pixel, so 640 becomes 10. Each byte is looked up as one
        // character code, and a glyph that fails to load adds no width, matching Mask.
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0) width += float(face->glyph->advance.x >> 6);
    }
    return width;
}

std::vector<float> Font::Mask(int width, int height, float x, float baseline, const std::string& text,
                              int pixelSize) const {
    std::vector<float> mask(size_t(width) * height, 0.0f);
    FT_Face face = static_cast<FT_Face>(face_);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    int pen = int(std::lround(x));
    const int base = int(std::lround(baseline));
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // bitmap_top counts upward from the baseline while y grows downward, hence the
                // subtraction: with the baseline at 20 and a top of 12, the first row lands on 8.
                const int px = pen + glyph->bitmap_left + int(col), py = base - glyph->bitmap_top + int(row);
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                float& cell = mask[size_t(py) * width + px];
                // Where neighbouring glyphs overlap the larger coverage stays, so a later glyph's
                // empty corner cannot erase an earlier one.
                cell = std::max(cell, bitmap.buffer[row * bitmap.pitch + col] / 255.0f);
            }
        }
        pen += int(glyph->advance.x >> 6);
    }
    return mask;
}

void Font::Draw(Canvas& canvas, float x, float baseline, const std::string& text, int pixelSize, Rgb c,
                float opacity) const {
    canvas.DrawMask(Mask(canvas.Width(), canvas.Height(), x, baseline, text, pixelSize), c, opacity);
}

void Font::DrawCentred(Canvas& canvas, float cx, float baseline, const std::string& text, int pixelSize, Rgb c,
                       float opacity) const {
    // Centring uses advance widths, not inked pixels. Width 25 around 50 starts at 37.5, which is
    // floored to 37.
    Draw(canvas, std::floor(cx - Measure(text, pixelSize) / 2), baseline, text, pixelSize, c, opacity);
}

uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and overflow give the same
    // result everywhere.
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float ValueNoise(float x, float y, uint32_t seed) {
    // floor, unlike a plain cast, keeps the fraction within 0..1 left of zero: -0.25 lies in cell
    // -1 at 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // 24 bits fit a float exactly, so the corner values span 0 to 1 with both ends possible.
    auto at = [&](int dx, int dy) { return (Hash(ix + dx, iy + dy, seed) & 0xFFFFFF) / float(0xFFFFFF); };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

float Fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, seed + uint32_t(i) * 101u) * amplitude;
        // Dividing by the summed amplitudes brings the result back to 0..1; three octaves add up
        // to 0.875. At least one octave is needed, or the division is 0 by 0.
        norm += amplitude;
        // Each octave turned a little, so the lattice of the value noise does not show.
        const float nx = (0.8f * x - 0.6f * y) * 2.03f, ny = (0.6f * x + 0.8f * y) * 2.03f;
        x = nx + 17.3f;
        y = ny + 5.1f;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

uint32_t Rng::Next() {
    // splitmix64: a fixed sequence for a fixed seed, unlike the standard distributions.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
}

// Only 24 bits are kept because a float holds them exactly. Rounding all 32 could produce 1, which
// the range excludes.
float Rng::Uniform() { return (Next() >> 8) / float(1u << 24); }

namespace {

uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255)); }

}  // namespace

Image ToKeyed(const Canvas& canvas) {
    Image image{canvas.Width(), canvas.Height(), {}};
    image.Rgb.resize(size_t(image.Width) * image.Height * 3);
    uint8_t* out = image.Rgb.data();
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x, out += 3) {
            const float a = canvas.AlphaAt(x, y);
            // A keyed file has no partial transparency, so alpha is cut at one half. This also
            // keeps the divisions below away from zero.
            if (a < 0.5f) {
                const bool panel = canvas.PanelAt(x, y);
                out[0] = panel ? 128 : 255, out[1] = 0, out[2] = panel ? 128 : 255;
                continue;
            }
            // Unpremultiplied: an edge pixel keeps its shape's own colour.
            const Rgb c = canvas.ColourAt(x, y);
            out[0] = ToByte(c.r / a), out[1] = ToByte(c.g / a), out[2] = ToByte(c.b / a);
            // A drawn colour that lands on a key would vanish, so its green is raised by one step:
            // (255, 0, 255) becomes (255, 1, 255).
            if (out[1] == 0 && out[0] == out[2] && (out[0] == 255 || out[0] == 128)) out[1] = 1;
        }
    }
    return image;
}

Image ToOpaque(const Canvas& canvas) {
    Image image{canvas.Width(), canvas.Height(), {}};
    image.Rgb.resize(size_t(image.Width) * image.Height * 3);
    uint8_t* out = image.Rgb.data();
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x, out += 3) {
            const Rgb c = canvas.ColourAt(x, y);
            // Without the division by alpha, faint pixels fade to black: red at alpha 0.75 gives
            // 191 here and 255 in ToKeyed.
            out[0] = ToByte(c.r), out[1] = ToByte(c.g), out[2] = ToByte(c.b);
            if (out[1] == 0 && out[0] == out[2] && (out[0] == 255 || out[0] == 128)) out[1] = 1;
        }
    }
    return image;
}

namespace {

// Both formats store the low byte first, whatever the machine's own order: 54 goes out as 36 00 00
// 00 in hex.
void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

void PutInfoHeader(std::vector<uint8_t>& b, int width, int height, int bits, uint32_t imageBytes) {
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, uint16_t(bits));
    Put32(b, 0);  // no compression
    Put32(b, imageBytes);
    Put32(b, 2835), Put32(b, 2835);  // 72 dpi
    Put32(b, 0), Put32(b, 0);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail only then.
    if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WriteBmp(const std::string& path, const Image& image) {
    // BMP rows are padded to multiples of four bytes. No padding is written here, so the width
    // must be a multiple of 4.
    if ((image.Width * 3) % 4 != 0) throw std::runtime_error(path + ": rows would need padding");
    const uint32_t pixelBytes = uint32_t(image.Width) * image.Height * 3;
    std::vector<uint8_t> b;
    b.push_back('B'), b.push_back('M');
    // The pixels start after a 14-byte file header and the 40-byte info header, 54 in all.
    Put32(b, 54 + pixelBytes);
    Put32(b, 0);
    Put32(b, 54);
    PutInfoHeader(b, image.Width, image.Height, 24, pixelBytes);
    for (int y = image.Height - 1; y >= 0; --y) {  // bottom row first
        const uint8_t* row = &image.Rgb[size_t(y) * image.Width * 3];
        for (int x = 0; x < image.Width; ++x)
            b.push_back(row[3 * x + 2]), b.push_back(row[3 * x + 1]), b.push_back(row[3 * x]);
    }
    WriteFile(path, b);
}

void WriteIco(const std::string& path, const std::vector<const Canvas*>& images) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const Canvas* canvas : images) {
        const int w = canvas->Width(), h = canvas->Height();
        // The mask has one bit a pixel in rows rounded up to 32 bits: 16 pixels take 4 bytes, 33
        // take 8.
        const int maskStride = ((w + 31) / 32) * 4;
        std::vector<uint8_t> b;
        // An icon's header counts the colour rows and the mask rows together, hence the doubled
        // height.
        PutInfoHeader(b, w, h * 2, 32, uint32_t(w * h * 4 + maskStride * h));
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const float a = canvas->AlphaAt(x, y);
                const Rgb c = canvas->ColourAt(x, y);
                const float k = a > 0 ? 1 / a : 0;
                b.push_back(ToByte(c.b * k)), b.push_back(ToByte(c.g * k)), b.push_back(ToByte(c.r * k));
                b.push_back(ToByte(a));
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            std::vector<uint8_t> row(size_t(maskStride), 0);
            for (int x = 0; x < w; ++x) {
                // A set bit means transparent, and the leftmost pixel is the highest bit: x = 10
                // sets 0x20 in byte 1.
                if (canvas->AlphaAt(x, y) < 0.5f) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
            b.insert(b.end(), row.begin(), row.end());
        }
        bodies.push_back(std::move(b));
    }
    std::vector<uint8_t> file;
    Put16(file, 0), Put16(file, 1), Put16(file, uint16_t(images.size()));
    // Bodies follow a 6-byte header and 16 bytes per entry. For images of 32 and 16 pixels the
    // first starts at 38 and, being 4264 bytes long, puts the second at 4302. The bodies must be
    // appended in the order of the entries.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The size field is a single byte; 256 wraps to 0, which the format reads as 256.
        file.push_back(uint8_t(images[i]->Width())), file.push_back(uint8_t(images[i]->Height()));
        file.push_back(0), file.push_back(0);
        Put16(file, 1), Put16(file, 32);
        Put32(file, uint32_t(bodies[i].size()));
        Put32(file, offset);
        offset += uint32_t(bodies[i].size());
    }
    for (const auto& body : bodies) file.insert(file.end(), body.begin(), body.end());
    WriteFile(path, file);
}

}  // namespace art
