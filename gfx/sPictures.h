// The picture set: 7 star images and 28 window bitmaps as RGBA buffers, loaded once at start.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

struct sPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // RGBA, bottom row first
};

extern sPicture StarImages[7];     // str0..str6
extern sPicture WindowImages[29];  // 1..28; element 0 unused

void LoadTextures();  // a missing or broken file is fatal: message box, then exit with a non-zero code
void FreeTextures();
// Uploads the picture into the one current texture at its own size. A buffer shorter than its size
// says (a picture never loaded) uploads an empty texture rather than reading past the buffer.
void UploadPicture(const sPicture& picture);
// Uploads the picture into the one current texture and draws it as a quad at window pixels.
void DrawPicture(const sPicture& picture, float x, float y, float width, float height);
