// The picture set: 7 star images and 28 window bitmaps, read and checked once at start, each drawn
// from a texture object of its own. Once a picture read from a file is in its texture object its
// buffer is let go; a new context reads the file again. Pairs with sPictures.cpp.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <utility>  // Required for: std::move
#include <vector>   // Required for: std::vector

#include "data/sBitmapLoaders.h"  // Required for: BitmapAlpha

struct sPicture {
    sPicture() = default;
    sPicture(int width, int height, std::vector<uint8_t> pixels)
        : Width(width), Height(height), Pixels(std::move(pixels)) {}

    int Width = 0;
    int Height = 0;
    // RGBA, bottom row first; fixed once drawn (assign a new picture instead). Emptied once the
    // texture object holds them when File can give them again.
    mutable std::vector<uint8_t> Pixels;
    // The texture object holding the pixels, and the context it lives in (plat::GLContextSerial);
    // made at the picture's first draw in a context. A copy shares it, as it shares the pixels.
    mutable unsigned Texture = 0;
    mutable unsigned TextureContext = 0;
    mutable unsigned DrawnInFrame = 0;  // the PictureFrame of its last draw
    std::string File;                   // where the pixels come from; empty for a picture made in memory, kept whole
    BitmapAlpha Alpha = BitmapAlpha::Keyed;
    // Read after the upload (the star panel's hit test reads the alpha of its pictures): their
    // alpha stays, one byte a texel, when the buffer goes.
    bool KeepAlpha = false;
    mutable std::vector<uint8_t> AlphaMask;  // bottom row first, as Pixels; empty until the buffer goes
    // The alpha of texel (column, row), row 0 the bottom one; false where the picture has none.
    bool AlphaAt(int column, int row, uint8_t& alpha) const;
    // Every pixel's alpha is 255 (known for a picture read from a file): drawn in white it covers
    // what lies beneath, so blending it changes nothing.
    bool Opaque = false;
};

extern sPicture StarImages[7];     // str0..str6
extern sPicture WindowImages[29];  // 1..28; element 0 unused, indexed by picture:: below

// What each window bitmap shows; the value is its file's number (res/window/N.bmp).
namespace picture {
enum eWindow : int {
    TitleBar = 1,          // stretched left of the title buttons
    TitleButtons = 2,      // no button lit
    TitleCloseLit = 3,     // the close button lit
    TitleMiddleLit = 4,    // the middle button lit
    TitleMinimizeLit = 5,  // the minimize button lit
    Logo = 6,
    Backdrop = 7,
    PlanetBlock = 8,  // tinted by the planet's atmosphere
    LoginForm = 9,
    AsteroidBlock = 10,
    HyperGateBlock = 11,
    ToolReloadMap = 12,
    ToolRefreshStar = 13,
    OwnFleet = 14,
    OtherFleet = 15,
    StandingFleet = 16,
    ToolRefreshFleets = 17,
    SearchButton = 18,
    OptionOff = 19,
    OptionOn = 20,
    SearchMarker = 21,
    ToolSearchBox = 22,
    StarPanel = 23,
    Glow = 24,  // the turning backdrop, luminance alpha
    SendButton = 25,
    ToolProbeDialog = 26,
    ToolMinimap = 27,
    Badge = 28,
};
}  // namespace picture

void LoadTextures();  // a missing or broken file is fatal: message box, then exit with a non-zero code
void FreeTextures();
// Deletes the texture objects the pictures hold in the current context (before it is destroyed).
void ReleasePictureTextures();
// Frames as the pictures count them: each draw stamps its picture with the current one.
void NextPictureFrame();
// Deletes the texture objects of the pictures read from files that the current frame has not
// drawn (the login screen's, once it is left): the software GL keeps a copy of each; a later draw
// reads the file again.
void ReleasePicturesNotInThisFrame();
// How a picture reaches the texture unit: bound from its own texture object, uploaded once per
// context, or uploaded into the default texture at every draw (which keeps the buffer, read again
// from its file if it was let go). Both give the same pixels (the frame tests compare them); the
// benchmark measures both.
enum class ePictureUpload { TextureObjects, EveryDraw };
extern ePictureUpload PictureUpload;
// Makes the picture the current 2D texture at its own size. A buffer shorter than its size says
// (a picture never loaded) gives an empty texture rather than reading past the buffer.
void UploadPicture(const sPicture& picture);
// The same, then draws it as a quad at window pixels.
void DrawPicture(const sPicture& picture, float x, float y, float width, float height);
