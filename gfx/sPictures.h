// The picture set: 7 star images and 28 window bitmaps as RGBA buffers, loaded once at start, each
// drawn from a texture object of its own. Pairs with sPictures.cpp.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

struct sPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // RGBA, bottom row first; fixed once drawn (assign a new picture instead)
    // The texture object holding the pixels, and the context it lives in (plat::GLContextSerial);
    // made at the picture's first draw in a context. A copy shares it, as it shares the pixels.
    mutable unsigned Texture = 0;
    mutable unsigned TextureContext = 0;
};

extern sPicture StarImages[7];     // str0..str6
extern sPicture WindowImages[29];  // 1..28; element 0 unused, indexed by picture:: below

// What each window bitmap shows; the value is its file's number (res/window/N.bmp).
namespace picture {
enum eWindow : int {
    TitleBar = 1,         // stretched left of the title buttons
    TitleButtons = 2,     // no button lit
    TitleCloseLit = 3,    // the close button lit
    TitleMiddleLit = 4,   // the middle button lit
    TitleMinimizeLit = 5, // the minimize button lit
    Logo = 6,
    Backdrop = 7,
    PlanetBlock = 8,      // tinted by the planet's atmosphere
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
    Glow = 24,            // the turning backdrop, luminance alpha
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
// How a picture reaches the texture unit: bound from its own texture object, uploaded once per
// context, or uploaded into the default texture at every draw. Both give the same pixels (the
// picture tests compare them); the benchmark measures both.
enum class ePictureUpload { TextureObjects, EveryDraw };
extern ePictureUpload PictureUpload;
// Makes the picture the current 2D texture at its own size. A buffer shorter than its size says
// (a picture never loaded) gives an empty texture rather than reading past the buffer.
void UploadPicture(const sPicture& picture);
// The same, then draws it as a quad at window pixels.
void DrawPicture(const sPicture& picture, float x, float y, float width, float height);
