// The picture set: the generated files load with the sizes their users draw them at, their
// content sits where the hit areas are, and a missing or broken file stops the program with a
// message naming it.
#include <gtest/gtest.h>

#include <cmath>       // Required for: std::sqrt
#include <cstdio>      // Required for: std::fopen, std::fwrite
#include <cstdlib>     // Required for: std::atexit
#include <filesystem>  // Required for: file removal and copies
#include <fstream>     // Required for: reading the child's log
#include <iterator>    // Required for: std::istreambuf_iterator
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "support/gfx_test_support.h"
#include "data/sLog.h"
#include "support/test_log.h"
#include "gfx/sPictures.h"
#include "platform/offscreen/offscreen.h"

namespace picture_set_test {

using gfxtest::PictureAt;
namespace fs = std::filesystem;

struct Size {
    int w, h;
};
const Size kWindowSizes[29] = {
    {0, 0},     {16, 32},   {128, 32}, {128, 32},  {128, 32},  {128, 32}, {256, 32}, {512, 512}, {128, 128}, {512, 512},
    {128, 128}, {128, 128}, {32, 32},  {32, 32},   {32, 32},   {32, 32},  {32, 32},  {32, 32},   {128, 32},  {16, 16},
    {16, 16},   {32, 32},   {32, 32},  {128, 128}, {512, 512}, {128, 32}, {32, 32},  {32, 32},   {32, 32},
};

bool Opaque(const sPicture& p, int x, int y) { return PictureAt(p, x, y).a == 255; }
bool Clear(const sPicture& p, int x, int y) { return PictureAt(p, x, y).a == 0; }

class PictureSet : public ::testing::Test {
protected:
    void SetUp() override { LoadTextures(); }
    void TearDown() override { FreeTextures(); }
    gfxtest::PictureFolder folder_;
};

TEST_F(PictureSet, EveryPictureHasTheSizeItIsDrawnAt) {
    for (int k = 0; k <= 6; ++k) {
        EXPECT_EQ(StarImages[k].Width, 16) << "str" << k;
        EXPECT_EQ(StarImages[k].Height, 16) << "str" << k;
        EXPECT_EQ(StarImages[k].Pixels.size(), 16u * 16 * 4) << "str" << k;
    }
    for (int n = 1; n <= 28; ++n) {
        EXPECT_EQ(WindowImages[n].Width, kWindowSizes[n].w) << n;
        EXPECT_EQ(WindowImages[n].Height, kWindowSizes[n].h) << n;
        EXPECT_EQ(WindowImages[n].Pixels.size(), size_t(kWindowSizes[n].w) * kWindowSizes[n].h * 4) << n;
    }
    FreeTextures();
    EXPECT_TRUE(WindowImages[7].Pixels.empty());
    EXPECT_TRUE(StarImages[0].Pixels.empty());
}

// Antialiasing must not leave magenta-tinted fringes: a keyed pixel is either the exact key or
// far from it, and only the login form uses the translucent panel colour.
// The installer's last page shows res/installer-side.bmp at the 164 x 314 its side picture has:
// the game's own art (the deep space, the program's planet in its blue, the name in amber), a
// 24-bit BMP as the installer tool takes it.
TEST(InstallerArt, TheSidePictureIsTheGamesArtAtThePagesSize) {
    std::ifstream in("res/installer-side.bmp", std::ios::binary);
    ASSERT_TRUE(in) << "no res/installer-side.bmp in " << fs::current_path();
    const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bmp.size(), 54u);
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
               uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    const uint32_t offset = u32(10), width = u32(18), height = u32(22), bits = u32(28) & 0xFFFF;
    ASSERT_EQ(width, 164u);
    ASSERT_EQ(height, 314u);
    ASSERT_EQ(bits, 24u);
    const size_t stride = (width * 3 + 3) / 4 * 4;
    ASSERT_GE(bmp.size(), offset + stride * height);
    int amber = 0, blue = 0, dark = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = offset + y * stride + x * 3;
            const int b = uint8_t(bmp[at]), g = uint8_t(bmp[at + 1]), r = uint8_t(bmp[at + 2]);
            amber += r > 180 && g > 100 && g < 220 && b < 90;
            blue += b > 150 && b > r + 40;
            dark += r + g + b < 120;
        }
    EXPECT_GT(amber, 300) << "the name in amber";
    EXPECT_GT(blue, 1000) << "the program's planet";
    EXPECT_GT(dark, int(width * height) * 6 / 10) << "the deep space round them";
}

TEST_F(PictureSet, KeyedPicturesHaveNoNearMagentaPixels) {
    auto check = [](const sPicture& p, const std::string& name, bool panelAllowed) {
        int panel = 0;
        for (int y = 0; y < p.Height; ++y) {
            for (int x = 0; x < p.Width; ++x) {
                const gfxtest::Rgba c = PictureAt(p, x, y);
                if (c.a == 0 || c.a == 60) {
                    panel += c.a == 60;
                    continue;
                }
                ASSERT_EQ(c.a, 255) << name;
                const bool nearKey = c.r > 190 && c.b > 190 && c.g < 70;
                const bool nearPanel = std::abs(c.r - 128) < 24 && std::abs(c.b - 128) < 24 && c.g < 24;
                ASSERT_FALSE(nearKey || nearPanel) << name << " at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(panel > 0, panelAllowed) << name;
    };
    for (int k = 0; k <= 6; ++k) check(StarImages[k], "str" + std::to_string(k), false);
    for (int n = 1; n <= 28; ++n) {
        if (n != 23 && n != 24) check(WindowImages[n], std::to_string(n), n == 9);
    }
}

TEST_F(PictureSet, BackdropAndTitleBarHaveNoHoles) {
    for (int n : {1, 7}) {
        for (int y = 0; y < WindowImages[n].Height; ++y) {
            for (int x = 0; x < WindowImages[n].Width; ++x) ASSERT_TRUE(Opaque(WindowImages[n], x, y)) << n;
        }
    }
    // The left part is stretched over most of the window: every column is the same.
    for (int y = 0; y < 32; ++y) {
        for (int x = 1; x < 16; ++x) ASSERT_EQ(PictureAt(WindowImages[1], x, y), PictureAt(WindowImages[1], 0, y));
    }
}

// The lit states differ from the unlit block only inside their own hit area: minimize columns 13
// to 39, middle 40 to 64, close 65 to 109 (window x = W - 110 + column), rows 0 to 19.
TEST_F(PictureSet, LitButtonsLieOnTheirHitAreas) {
    struct Case {
        int bitmap, first, last;
    };
    for (const Case c : {Case{3, 65, 109}, Case{4, 40, 64}, Case{5, 13, 39}}) {
        int inside = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 128; ++x) {
                if (PictureAt(WindowImages[c.bitmap], x, y) == PictureAt(WindowImages[2], x, y)) continue;
                ASSERT_TRUE(x >= c.first && x <= c.last && y < 20)
                    << "bitmap " << c.bitmap << " differs at (" << x << ", " << y << ")";
                ++inside;
            }
        }
        EXPECT_GT(inside, (c.last - c.first) * 8) << "bitmap " << c.bitmap << " is hardly lit";
    }
}

TEST_F(PictureSet, LoginFormShowsItsFieldsCheckBoxAndConnectButtonInPlace) {
    const sPicture& form = WindowImages[9];
    for (int y = 349; y <= 367; ++y) {
        for (int x = 212; x <= 270; ++x) ASSERT_TRUE(Opaque(form, x, y)) << "connect area (" << x << ", " << y << ")";
    }
    // The button's edges are the area's edges.
    const gfxtest::Rgba inside = PictureAt(form, 240, 358);
    for (auto [x, y] : {std::pair{211, 358}, {271, 358}, {240, 348}, {240, 368}}) {
        const gfxtest::Rgba out = PictureAt(form, x, y);
        EXPECT_GT(std::abs(out.r - inside.r) + std::abs(out.g - inside.g) + std::abs(out.b - inside.b), 120)
            << "(" << x << ", " << y << ") looks like the button";
    }
    for (int y = 258; y <= 332; ++y) {
        for (int x = 68; x <= 195; ++x)
            ASSERT_TRUE(Opaque(form, x, y)) << "field or check box (" << x << ", " << y << ")";
    }
    EXPECT_TRUE(Clear(form, 5, 5));
}

TEST_F(PictureSet, SpritesKeepTheirPlaces) {
    // Search marker: the found star is 30 right and 32 down from the top-left corner.
    EXPECT_TRUE(Opaque(WindowImages[21], 29, 31));
    // Search and send buttons: the press area is the button (but for its rounded corners), the
    // rest is clear.
    for (int n : {18, 25}) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 128; ++x) {
                const bool roundedCorner = (x < 3 || x > 93) && (y < 3 || y > 17);
                if (x <= 96 && y <= 20 && !roundedCorner) {
                    ASSERT_TRUE(Opaque(WindowImages[n], x, y)) << n << " (" << x << ", " << y << ")";
                } else if (x >= 98 || y >= 22) {
                    ASSERT_TRUE(Clear(WindowImages[n], x, y)) << n << " (" << x << ", " << y << ")";
                }
            }
        }
    }
    // Toolbar icons stand 30 pixels apart at 32 pixels wide: their outer columns stay clear.
    for (int n : {12, 13, 17, 22, 26, 27}) {
        for (int y = 0; y < 32; ++y) {
            for (int x : {0, 1, 30, 31}) ASSERT_TRUE(Clear(WindowImages[n], x, y)) << n;
        }
        EXPECT_TRUE(Opaque(WindowImages[n], 16, 16)) << n;
    }
    // Stars are drawn down to 5 pixels: a solid middle, clear corners.
    for (int k = 0; k <= 6; ++k) {
        for (int y = 5; y <= 10; ++y) {
            for (int x = 5; x <= 10; ++x) ASSERT_TRUE(Opaque(StarImages[k], x, y)) << "str" << k;
        }
        EXPECT_TRUE(Clear(StarImages[k], 0, 0)) << "str" << k;
    }
    EXPECT_FALSE(PictureAt(WindowImages[19], 8, 8) == PictureAt(WindowImages[20], 8, 8));
}

// The glow turns about the window point (312, 250) and covers 1024 x 800 pixels at angle 0: it
// must be dark wherever a corner of it could come into view.
TEST_F(PictureSet, TurningGlowFadesOutBeforeItsEdges) {
    const sPicture& glow = WindowImages[24];
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const float dx = x * 2.0f + 1 - 312, dy = y * (800.0f / 512) + 0.8f - 250;
            if (std::sqrt(dx * dx + dy * dy) > 250) {
                ASSERT_EQ(PictureAt(glow, x, y).a, 0) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(PictureAt(glow, 156, 160).a, 40) << "the centre glows";
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::vector<uint8_t> bytes(fs::file_size(path));
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

// A death test's child runs the fixture afresh and leaves through std::exit, which skips the
// fixture's destructor: the child removes its own folder on the way out.
fs::path childFolder;

void LoadTexturesInChild(const fs::path& folder) {
    childFolder = folder;
    std::atexit([] {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(childFolder, ignored);
    });
    LoadTextures();
}

class BrokenPictureSet : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { FreeTextures(); }
    gfxtest::PictureFolder folder_{true};
};

TEST_F(BrokenPictureSet, AMissingOrDamagedFileStopsTheProgramNamingIt) {
    const fs::path window = folder_.Path() / "res" / "window";
    const std::vector<uint8_t> good7 = FileBytes(window / "7.bmp");
    struct Case {
        const char* name;
        const char* file;
        std::vector<uint8_t> bytes;
        bool remove;
    };
    const std::vector<Case> cases = {
        {"missing", "res/window/7.bmp", {}, true},
        {"empty", "res/window/7.bmp", {}, false},
        {"shorter than its header", "res/window/7.bmp", std::vector<uint8_t>(good7.begin(), good7.begin() + 53), false},
        {"pixel data cut short", "res/window/7.bmp", std::vector<uint8_t>(good7.begin(), good7.end() - 1), false},
        {"a 16 x 16 picture in a 512 x 512 place", "res/window/7.bmp", FileBytes(window / "19.bmp"), false},
    };
    for (const Case& c : cases) {
        if (c.remove) {
            fs::remove(folder_.Path() / c.file);
        } else {
            WriteBytes(folder_.Path() / c.file, c.bytes);
        }
        EXPECT_EXIT(LoadTexturesInChild(folder_.Path()), ::testing::ExitedWithCode(1), "res/window/7\\.bmp") << c.name;
        WriteBytes(folder_.Path() / c.file, good7);
    }
    fs::remove(folder_.Path() / "res" / "stars" / "str4.bmp");
    EXPECT_EXIT(LoadTexturesInChild(folder_.Path()), ::testing::ExitedWithCode(1), "res/stars/str4\\.bmp");
}

// The reason the program stops is in its log too, not only in the box.
TEST_F(BrokenPictureSet, AMissingFileAtStartHasItsLogLine) {
    // The child is this test run again: a path that does not depend on the process finds its log.
    const fs::path log = fs::temp_directory_path() / "kestrava-missing-picture.log";
    fs::remove(log);
    fs::remove(folder_.Path() / "res" / "window" / "12.bmp");
    EXPECT_EXIT(
        {
            OpenLog(log.string());
            LoadTexturesInChild(folder_.Path());
        },
        ::testing::ExitedWithCode(1), "res/window/12\\.bmp");
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(log);
    EXPECT_NE(text.find("Cannot start: the picture file res/window/12.bmp is missing or cannot be read."),
              std::string::npos)
        << text;
}

// A file that is not a bitmap at all is not fatal: it gives no pixels, and drawing it uploads none.
TEST_F(BrokenPictureSet, AFileThatIsNotABitmapLeavesAnEmptyPicture) {
    std::vector<uint8_t> bytes = FileBytes(folder_.Path() / "res" / "window" / "12.bmp");
    bytes[0] = 'X';
    WriteBytes(folder_.Path() / "res" / "window" / "12.bmp", bytes);
    LoadTextures();
    EXPECT_TRUE(WindowImages[12].Pixels.empty());
    EXPECT_EQ(WindowImages[12].Width, 32);
    EXPECT_EQ(WindowImages[12].Height, 32);
    EXPECT_FALSE(WindowImages[13].Pixels.empty());
}

// Pictures in texture objects: one object a picture and a context however often it is drawn, the
// buffer let go once the object holds it, and a new context given the same pixels from the file.
class PictureTextures : public ::testing::Test {
protected:
    void SetUp() override {
        gfxtest::StartWindowGL();
        LoadTextures();
    }
    void TearDown() override {
        ReleasePictureTextures();
        plat::GLDestroyContext();
        FreeTextures();
        PictureUpload = ePictureUpload::TextureObjects;
    }
    // The names of the context that are texture objects, among the first thousand.
    static int TextureObjects() {
        int count = 0;
        for (GLuint name = 1; name <= 1000; ++name) count += glIsTexture(name) ? 1 : 0;
        return count;
    }
    // Picture n drawn at its own size at the top left of a cleared window, and what shows there.
    static std::vector<uint8_t> Drawn(int n) {
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        const sPicture& p = WindowImages[n];
        DrawPicture(p, 0, 0, float(p.Width), float(p.Height));
        glDisable(GL_TEXTURE_2D);
        const std::vector<uint8_t> frame = offscreen::ReadPixels();
        std::vector<uint8_t> shown;
        for (int y = 0; y < p.Height; ++y) {
            shown.insert(shown.end(), frame.begin() + ptrdiff_t(y) * 1024 * 4,
                         frame.begin() + ptrdiff_t(y) * 1024 * 4 + ptrdiff_t(p.Width) * 4);
        }
        return shown;
    }
    gfxtest::PictureFolder folder_{true};
};

TEST_F(PictureTextures, APictureDrawnTwiceInOneContextKeepsOneTextureObject) {
    const int before = TextureObjects();
    for (int n : {7, 24, 2}) {
        Drawn(n);
        const unsigned first = WindowImages[n].Texture;
        ASSERT_NE(first, 0u) << n;
        Drawn(n);
        EXPECT_EQ(WindowImages[n].Texture, first) << n;
    }
    EXPECT_EQ(TextureObjects(), before + 3);
}

TEST_F(PictureTextures, TheBufferGoesOnceUploadedAndANewContextReadsTheFileAgain) {
    const std::vector<uint8_t> kept = WindowImages[7].Pixels;
    ASSERT_EQ(kept.size(), 512u * 512 * 4);
    const std::vector<uint8_t> first = Drawn(7);
    EXPECT_TRUE(WindowImages[7].Pixels.empty()) << "the texture object holds the pixels: no second copy";
    EXPECT_EQ(WindowImages[7].Pixels.capacity(), 0u);
    const std::vector<uint8_t> again = Drawn(7);
    EXPECT_TRUE(again == first) << "the second draw binds the same texture object";

    ReleasePictureTextures();
    plat::GLDestroyContext();
    gfxtest::StartWindowGL();
    EXPECT_TRUE(Drawn(7) == first) << "a new context draws the same pixels, read from the file again";
    EXPECT_TRUE(WindowImages[7].Pixels.empty());

    // Uploaded at every draw, the buffer is read once more and kept for the draws after.
    PictureUpload = ePictureUpload::EveryDraw;
    EXPECT_TRUE(Drawn(7) == first);
    EXPECT_TRUE(WindowImages[7].Pixels == kept);
}

TEST_F(PictureTextures, APictureMadeInMemoryKeepsItsBuffer) {
    sPicture made;
    made.Width = made.Height = 16;
    made.Pixels.assign(16 * 16 * 4, 200);
    WindowImages[20] = made;
    Drawn(20);
    EXPECT_NE(WindowImages[20].Texture, 0u);
    EXPECT_TRUE(WindowImages[20].Pixels == made.Pixels) << "no file could give it again";
}

TEST_F(PictureTextures, AFileGoneBeforeANewContextIsLoggedAndDrawsEmpty) {
    testsupport::TestLog log("picture-gone");
    ASSERT_TRUE(log.Opened());
    Drawn(12);
    ReleasePictureTextures();
    plat::GLDestroyContext();
    fs::remove(folder_.Path() / "res" / "window" / "12.bmp");
    gfxtest::StartWindowGL();
    Drawn(12);
    EXPECT_NE(WindowImages[12].Texture, 0u);
    EXPECT_NE(log.Text().find("res/window/12.bmp"), std::string::npos) << log.Text();
}

}  // namespace picture_set_test
