// The picture set: reads the 7 star images and the 28 window bitmaps at start, and draws each
// from a texture object of its own, made at its first draw in a context.
#include "gfx/sPictures.h"

#include <cstdio>   // Required for: std::fputs (the reason also goes to stderr)
#include <cstdlib>  // Required for: std::exit
#include <string>   // Required for: std::to_string
#include <utility>  // Required for: std::move

#include "data/sBitmapLoaders.h"
#include "data/sLog.h"  // Required for: LogEvent (a picture that is missing or cannot be used)
#include "platform/gl.h"
#include "platform/platform.h"

sPicture StarImages[7];
sPicture WindowImages[29];

namespace {

struct PictureSize {
    int width, height;
};

// Every drawing unit uploads its picture with these fixed sizes, so a file of any other size is
// refused here rather than read past its buffer at draw time.
constexpr PictureSize kWindowSizes[29] = {
    {0, 0},     {16, 32},   {128, 32}, {128, 32},  {128, 32},  {128, 32}, {256, 32}, {512, 512}, {128, 128}, {512, 512},
    {128, 128}, {128, 128}, {32, 32},  {32, 32},   {32, 32},   {32, 32},  {32, 32},  {32, 32},   {128, 32},  {16, 16},
    {16, 16},   {32, 32},   {32, 32},  {128, 128}, {512, 512}, {128, 32}, {32, 32},  {32, 32},   {32, 32},
};
constexpr PictureSize kStarSize{16, 16};

[[noreturn]] void FailPicture(const std::string& fileName, const char* reason) {
    const std::string text = "Cannot start: the picture file " + fileName + " " + reason + ".";
    LogEvent("%s", text.c_str());
    std::fputs((text + "\n").c_str(), stderr);
    plat::ShowMessageBox(text, "Kestrava start-up error", plat::MsgButtons::Ok);
    std::exit(1);
}

void LoadPicture(sPicture& picture, const std::string& fileName, BitmapAlpha rule, PictureSize size) {
    BitmapResult result = ReadBitmapFile(fileName, rule);
    switch (result.Status) {
    case BitmapStatus::Unopenable: FailPicture(fileName, "is missing or cannot be read");
    case BitmapStatus::TooShort: FailPicture(fileName, "is too short");
    case BitmapStatus::BadPixels: FailPicture(fileName, "is damaged: its size or pixel data is wrong");
    case BitmapStatus::NotBitmap:
        // Not fatal: the picture stays empty and its texture shows undefined content.
        LogEvent("picture file %s is not a bitmap: drawn empty", fileName.c_str());
        picture = sPicture{size.width, size.height, {}};
        return;  // no File: nothing to read again
    case BitmapStatus::Ok: break;
    }
    if (result.Width != size.width || result.Height != size.height) {
        FailPicture(fileName,
                    ("is not " + std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels").c_str());
    }
    picture = sPicture{result.Width, result.Height, std::move(result.Pixels)};
    picture.File = fileName;
    picture.Alpha = rule;
    picture.Opaque = true;
    for (size_t a = 3; a < picture.Pixels.size(); a += 4) {
        if (picture.Pixels[a] != 255) {
            picture.Opaque = false;
            break;
        }
    }
}

}  // namespace

void LoadTextures() {
    for (int k = 0; k <= 6; ++k) {
        LoadPicture(StarImages[k], "res/stars/str" + std::to_string(k) + ".bmp", BitmapAlpha::Keyed, kStarSize);
    }
    // 23 and 24 glow over what lies beneath them: their alpha follows their brightness.
    for (int n = 1; n <= 28; ++n) {
        const BitmapAlpha rule = (n == 23 || n == 24) ? BitmapAlpha::Luminance : BitmapAlpha::Keyed;
        LoadPicture(WindowImages[n], "res/window/" + std::to_string(n) + ".bmp", rule, kWindowSizes[n]);
    }
    // What hides a star behind the star panel is read from these pictures' alpha.
    for (const int n : {picture::StarPanel, picture::PlanetBlock, picture::AsteroidBlock, picture::HyperGateBlock}) {
        WindowImages[n].KeepAlpha = true;
    }
}

namespace {

unsigned pictureFrame = 1;  // main thread only, like every GL call

void ReleaseTexture(const sPicture& picture, unsigned context) {
    if (picture.Texture != 0 && picture.TextureContext == context) {
        const GLuint name = picture.Texture;
        glDeleteTextures(1, &name);
    }
    picture.Texture = 0;
    picture.TextureContext = 0;
}

}  // namespace

void ReleasePictureTextures() {
    const unsigned context = plat::GLContextSerial();
    for (sPicture& picture : StarImages) ReleaseTexture(picture, context);
    for (sPicture& picture : WindowImages) ReleaseTexture(picture, context);
}

void NextPictureFrame() { ++pictureFrame; }

void ReleasePicturesNotInThisFrame() {
    const unsigned context = plat::GLContextSerial();
    auto releaseIfUnused = [context](const sPicture& picture) {
        if (!picture.File.empty() && picture.DrawnInFrame != pictureFrame) ReleaseTexture(picture, context);
    };
    for (const sPicture& picture : StarImages) releaseIfUnused(picture);
    for (const sPicture& picture : WindowImages) releaseIfUnused(picture);
}

void FreeTextures() {
    for (sPicture& picture : StarImages) picture = sPicture{};
    for (sPicture& picture : WindowImages) picture = sPicture{};
}

ePictureUpload PictureUpload = ePictureUpload::TextureObjects;

namespace {

// The buffer of a picture whose pixels were let go, read again from its file. The file was read
// and checked at start; one that no longer reads the same is logged and gives an empty texture.
void ReadAgain(const sPicture& picture) {
    if (!picture.Pixels.empty() || picture.File.empty()) return;
    BitmapResult result = ReadBitmapFile(picture.File, picture.Alpha);
    if (result.Status != BitmapStatus::Ok || result.Width != picture.Width || result.Height != picture.Height) {
        LogEvent("Picture %s no longer reads as at start: drawn empty", picture.File.c_str());
        return;
    }
    picture.Pixels = std::move(result.Pixels);
}

void TexImage(const sPicture& picture) {
    const bool complete =
        !picture.Pixels.empty() && picture.Pixels.size() >= size_t(picture.Width) * size_t(picture.Height) * 4;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.Width, picture.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 complete ? picture.Pixels.data() : nullptr);
}

}  // namespace

bool sPicture::AlphaAt(int column, int row, uint8_t& alpha) const {
    if (column < 0 || row < 0 || column >= Width || row >= Height) return false;
    const size_t texel = static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(column);
    if (texel < AlphaMask.size()) {
        alpha = AlphaMask[texel];
        return true;
    }
    if (texel * 4 + 3 < Pixels.size()) {
        alpha = Pixels[texel * 4 + 3];
        return true;
    }
    return false;
}

void UploadPicture(const sPicture& picture) {
    if (PictureUpload == ePictureUpload::EveryDraw) {
        glBindTexture(GL_TEXTURE_2D, 0);
        ReadAgain(picture);
        TexImage(picture);
        return;
    }
    // Copying the 512 x 512 backdrops into the texture unit in every frame cost most of an idle
    // map's frame; a texture object keeps them there. A name from an earlier context means nothing
    // in this one (the context took its objects with it), so the picture is given a new one.
    const unsigned context = plat::GLContextSerial();
    if (picture.Texture != 0 && picture.TextureContext == context) {
        glBindTexture(GL_TEXTURE_2D, picture.Texture);
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // A texture object starts with its own filters: the default texture's nearest filtering again.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ReadAgain(picture);
    TexImage(picture);
    picture.Texture = name;
    picture.TextureContext = context;
    // The texture object holds the pixels now; a second copy of each backdrop in the heap was
    // most of the pictures' memory. The file gives them again for another context.
    if (picture.File.empty()) return;
    if (picture.KeepAlpha) {
        picture.AlphaMask.resize(picture.Pixels.size() / 4);
        for (size_t k = 0; k < picture.AlphaMask.size(); ++k) picture.AlphaMask[k] = picture.Pixels[k * 4 + 3];
    }
    std::vector<uint8_t>().swap(picture.Pixels);
}

void DrawPicture(const sPicture& picture, float x, float y, float width, float height) {
    picture.DrawnInFrame = pictureFrame;
    UploadPicture(picture);
    // The buffers hold the bottom row first, so texture row 1 is the picture's top.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(x, y);
    glTexCoord2f(0, 0);
    glVertex2f(x, y + height);
    glTexCoord2f(1, 0);
    glVertex2f(x + width, y + height);
    glTexCoord2f(1, 1);
    glVertex2f(x + width, y);
    glEnd();
}
