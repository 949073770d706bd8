// A small antialiased raster canvas for the picture generator: signed-distance shapes, FreeType
// lettering, deterministic noise, and writers for 24-bit BMP files, the program icon and PNG files
// (png.cpp).
#pragma once

#include <cstdint>     // Required for: uint8_t, uint32_t, uint64_t
#include <functional>  // Required for: std::function
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

namespace art {

struct Rgb {
    float r = 0, g = 0, b = 0;  // 0..1
};
Rgb Bytes(int r, int g, int b);
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb c, float k);
float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// Signed distance in pixels from a point to a shape's edge: negative inside. Pixel (i, j) has its
// centre at (i + 0.5, j + 0.5); y grows downward as on screen.
using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Rgb(float x, float y)>;

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf Box(float x0, float y0, float x1, float y1);  // edges, not pixel indices
Sdf RoundBox(float x0, float y0, float x1, float y1, float radius);
Sdf Segment(float ax, float ay, float bx, float by, float halfWidth);
Sdf Ring(float cx, float cy, float r, float halfWidth);
// Part of a ring between two angles in degrees (0 to the right, growing clockwise on screen).
Sdf Arc(float cx, float cy, float r, float halfWidth, float fromDeg, float toDeg);
Sdf Polygon(std::vector<float> xy);  // x0, y0, x1, y1, ...
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Stroke(Sdf s, float width);  // the outline of a shape, centred on its edge

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Blend(int x, int y, Rgb c, float alpha);  // source-over; alpha 0..1
    void Fill(const Sdf& shape, Rgb c, float opacity = 1);
    void Fill(const Sdf& shape, const Paint& paint, float opacity = 1);
    void FillAll(const Paint& paint);  // opaque, every pixel
    // Pixels whose shape coverage is at least one half become the translucent panel colour in a
    // keyed file wherever nothing opaque is drawn over them.
    void MarkPanel(const Sdf& shape);
    void DrawMask(const std::vector<float>& mask, Rgb c, float opacity = 1);  // mask: Width x Height

    Rgb ColourAt(int x, int y) const;  // premultiplied over black
    float AlphaAt(int x, int y) const;
    bool PanelAt(int x, int y) const { return panel_[size_t(y) * width_ + x] != 0; }

private:
    int width_, height_;
    std::vector<float> rgba_;  // premultiplied
    std::vector<uint8_t> panel_;
};

// A coverage mask dilated by `radius` pixels: the halo that keeps lettering off the key colour.
std::vector<float> Dilate(const std::vector<float>& mask, int width, int height, float radius);

class Font {
public:
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    float Measure(const std::string& text, int pixelSize) const;
    // Coverage of the text with its baseline starting at (x, baseline).
    std::vector<float> Mask(int width, int height, float x, float baseline, const std::string& text,
                            int pixelSize) const;
    void Draw(Canvas& canvas, float x, float baseline, const std::string& text, int pixelSize, Rgb c,
              float opacity = 1) const;
    void DrawCentred(Canvas& canvas, float cx, float baseline, const std::string& text, int pixelSize, Rgb c,
                     float opacity = 1) const;

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};

// Deterministic noise: the same numbers on every run and every machine.
uint32_t Hash(int x, int y, uint32_t seed);
float ValueNoise(float x, float y, uint32_t seed);  // 0..1
float Fbm(float x, float y, uint32_t seed, int octaves);
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint32_t Next();
    float Uniform();  // [0, 1)
private:
    uint64_t state_;
};

// Rows of 24-bit pixels, top row first, as the writers below take them.
struct Image {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;  // R, G, B per pixel
};
// Keyed: transparent pixels become (255, 0, 255), marked panel pixels (128, 0, 128); no other
// pixel may take either colour, and edge pixels keep their shape's colour instead of fading.
Image ToKeyed(const Canvas& canvas);
// Glowing and backdrop pictures: the colour over black.
Image ToOpaque(const Canvas& canvas);
void WriteBmp(const std::string& path, const Image& image);
// An icon file with 32-bit images; each canvas's alpha becomes the icon's transparency.
void WriteIco(const std::string& path, const std::vector<const Canvas*>& images);
// A 32-bit RGBA PNG file; the canvas's alpha becomes the picture's transparency.
void WritePng(const std::string& path, const Canvas& canvas);

}  // namespace art
