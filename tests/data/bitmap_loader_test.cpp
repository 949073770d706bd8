// The two bitmap loaders: their alpha rules, the row order, a file written by ImageMagick, and
// every kind of short or broken file.
#include <gtest/gtest.h>

#include <cstdio>      // Required for: std::FILE, std::fopen, std::fwrite
#include <cstdlib>     // Required for: std::system
#include <filesystem>  // Required for: temporary folder
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "data/sBitmapLoaders.h"
#include "data/sDataUnit.h"

namespace bitmap_loader_test {

namespace fs = std::filesystem;

// A colour as it goes into a test file. Most tests turn a list of these into file bytes with
// BmpBytes, store them with Write in a folder of their own, run a loader on the path and read the
// buffer back through PixelOf as Rgba. Pictures are listed top row first but buffers start with
// the bottom row, so expected values have to be put in buffer order.
struct Rgb {
    uint8_t r, g, b;
};
// Holds ints rather than bytes so that a failed comparison prints numbers, not characters.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to show both pixels when an
// EXPECT_EQ fails.
void PrintTo(const Rgba& p, std::ostream* os) { *os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")"; }

// Overwrites four existing bytes, lowest first, as the BMP header stores its numbers. Going
// through uint32_t gives negative values their two's complement bytes: -2 becomes FE FF FF FF.
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

// A 24-bit file as the loaders expect it; `rows` top row first, as a viewer shows the picture.
std::vector<uint8_t> BmpBytes(int width, int height, const std::vector<Rgb>& topFirst) {
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Fields not set below
    // stay zero, which for the compression field means uncompressed pixels.
    std::vector<uint8_t> b(54, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, width);
    Put32(b, 22, height);
    b[26] = 1, b[28] = 24;
    // Rows go in bottom first and each pixel as blue, green, red, the order of a BMP with positive
    // height. No padding is added, so the width must be a multiple of 4: 4 pixels make 12 bytes,
    // which already meets the format's 4-byte row alignment.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb& p = topFirst[size_t(y) * width + x];
            b.insert(b.end(), {p.b, p.g, p.r});
        }
    }
    Put32(b, 2, int32_t(b.size()));
    return b;
}

class BitmapLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture that run at the
        // same time in separate processes don't overwrite each other's files.
        dir_ = fs::temp_directory_path() /
               ("kestrava-bmp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Opening with "wb" truncates, so a loop can reuse one name and each round sees only its own
    // bytes. An empty vector still creates a file, of length zero, which the broken-file test
    // needs.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    fs::path dir_;
};

// Index i counts pixels, four bytes each, in buffer order, so 0 is the left pixel of the bottom
// row.
Rgba PixelOf(const std::vector<uint8_t>& buffer, size_t i) {
    return {buffer[4 * i], buffer[4 * i + 1], buffer[4 * i + 2], buffer[4 * i + 3]};
}

TEST_F(BitmapLoader, AllMagentaLoadsFullyTransparent) {
    const std::string path = Write("magenta.bmp", BmpBytes(16, 16, std::vector<Rgb>(256, {255, 0, 255})));
    int w = 0, h = 0;
    const std::vector<uint8_t> buffer = LoadBitmapKeyed(path, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    ASSERT_EQ(buffer.size(), 16u * 16 * 4);
    // The colour survives; only the alpha says that the pixel is transparent.
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(PixelOf(buffer, i), (Rgba{255, 0, 255, 0})) << "pixel " << i;
}

// One pixel through each loader: the alpha rule of each, in the order the rules are tested.
TEST_F(BitmapLoader, AlphaRulesOfBothLoaders) {
    struct Case {
        Rgb in;
        Rgba keyed, luminance;
    };
    // Keyed makes exact magenta transparent, swaps {128, 0, 128} for a fixed colour with alpha 60,
    // and leaves the rest opaque. Luminance keeps the colour and uses the average, rounded down,
    // as alpha, or 0 when that is below 5. {4, 4, 6} sums to 14, and 14 / 3 gives 4, so its alpha
    // is 0; rounding to nearest would give 5 and keep it visible. {254, 0, 255} gives 509 / 3 =
    // 169 in the same way.
    const Case cases[] = {
        {{255, 0, 255}, {255, 0, 255, 0}, {255, 0, 255, 170}},
        {{128, 0, 128}, {88, 70, 100, 60}, {128, 0, 128, 85}},
        {{4, 4, 6}, {4, 4, 6, 255}, {4, 4, 6, 0}},  // average 4: below 5
        {{5, 5, 5}, {5, 5, 5, 255}, {5, 5, 5, 5}},
        {{0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 0}},
        {{255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {{254, 0, 255}, {254, 0, 255, 255}, {254, 0, 255, 169}},  // only the exact key is transparent
        {{128, 1, 128}, {128, 1, 128, 255}, {128, 1, 128, 85}},
    };
    for (const Case& c : cases) {
        // Four equal pixels fill a row without padding. The checks read the last one, so a loader
        // that stopped early would be noticed.
        const std::string path = Write("one.bmp", BmpBytes(4, 1, std::vector<Rgb>(4, c.in)));
        int w = 0, h = 0;
        const std::vector<uint8_t> keyed = LoadBitmapKeyed(path, w, h);
        const std::vector<uint8_t> luminance = LoadBitmapLuminance(path, w, h);
        ASSERT_EQ(keyed.size(), 16u);
        ASSERT_EQ(luminance.size(), 16u);
        // The casts make the stream print numbers; a uint8_t would come out as a character.
        EXPECT_EQ(PixelOf(keyed, 3), c.keyed) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
        EXPECT_EQ(PixelOf(luminance, 3), c.luminance) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
    }
}

TEST_F(BitmapLoader, FirstBufferRowIsTheBottomRowOfThePicture) {
    const std::vector<Rgb> topFirst = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120},
                                       {1, 2, 3},    {4, 5, 6},    {7, 8, 9},    {11, 12, 13}};
    const std::string path = Write("rows.bmp", BmpBytes(4, 2, topFirst));
    int w = 0, h = 0;
    const std::vector<uint8_t> buffer = LoadBitmapKeyed(path, w, h);
    ASSERT_EQ(buffer.size(), 32u);
    for (size_t x = 0; x < 4; ++x) {
        // The second half of topFirst is the bottom row, and it must fill the first four buffer
        // pixels.
        const Rgb& bottom = topFirst[4 + x];
        const Rgb& top = topFirst[x];
        EXPECT_EQ(PixelOf(buffer, x), (Rgba{bottom.r, bottom.g, bottom.b, 255}));
        EXPECT_EQ(PixelOf(buffer, 4 + x), (Rgba{top.r, top.g, top.b, 255}));
    }
}

// Raw RGB, top row first, as ImageMagick reads it; the same bytes made the committed fixture
// (convert -size 4x2 -depth 8 rgb:raw -type TrueColor BMP3:imagemagick_4x2.bmp).
const std::vector<Rgb> kImageMagickTopFirst = {{200, 10, 20}, {255, 0, 255}, {128, 0, 128}, {4, 4, 6},
                                               {30, 40, 250}, {5, 5, 5},     {0, 0, 0},     {255, 255, 255}};

void ExpectImageMagickPicture(const std::string& path) {
    int w = 0, h = 0;
    const std::vector<uint8_t> keyed = LoadBitmapKeyed(path, w, h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    const std::vector<uint8_t> luminance = LoadBitmapLuminance(path, w, h);
    ASSERT_EQ(keyed.size(), 32u);
    ASSERT_EQ(luminance.size(), 32u);
    // Both lists are in buffer order, so they begin with the second row of kImageMagickTopFirst.
    // The luminance alphas follow from the averages, for example (30 + 40 + 250) / 3 = 106.
    const std::vector<Rgba> keyedWant = {{30, 40, 250, 255}, {5, 5, 5, 255},   {0, 0, 0, 255},    {255, 255, 255, 255},
                                         {200, 10, 20, 255}, {255, 0, 255, 0}, {88, 70, 100, 60}, {4, 4, 6, 255}};
    const std::vector<Rgba> luminanceWant = {{30, 40, 250, 106},   {5, 5, 5, 5},      {0, 0, 0, 0},
                                             {255, 255, 255, 255}, {200, 10, 20, 76}, {255, 0, 255, 170},
                                             {128, 0, 128, 85},    {4, 4, 6, 0}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(PixelOf(keyed, i), keyedWant[i]) << "keyed pixel " << i;
        EXPECT_EQ(PixelOf(luminance, i), luminanceWant[i]) << "luminance pixel " << i;
    }
}

TEST_F(BitmapLoader, ReadsTheFileImageMagickWrote) {
    ExpectImageMagickPicture(KESTRAVA_TEST_FIXTURES "/bitmaps/imagemagick_4x2.bmp");
}

TEST_F(BitmapLoader, ReadsAFileImageMagickWritesNow) {
    // scripts/install-deps.sh installs ImageMagick; without it this test cannot see what it checks.
    ASSERT_EQ(std::system("convert -version 2>/dev/null | grep -q ImageMagick"), 0)
        << "ImageMagick's convert is missing (scripts/install-deps.sh installs the imagemagick package)";
    std::vector<uint8_t> raw;
    // Headerless input: 8 pixels of 3 bytes make the 24 bytes that a 4x2 picture at depth 8 calls
    // for.
    for (const Rgb& p : kImageMagickTopFirst) raw.insert(raw.end(), {p.r, p.g, p.b});
    const std::string rawPath = Write("raw.rgb", raw);
    const std::string bmpPath = (dir_ / "fresh.bmp").string();
    const std::string command =
        "convert -size 4x2 -depth 8 rgb:'" + rawPath + "' -type TrueColor BMP3:'" + bmpPath + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ExpectImageMagickPicture(bmpPath);
}

TEST_F(BitmapLoader, ExtraBytesAfterThePixelsAreIgnored) {
    std::vector<uint8_t> bytes = BmpBytes(4, 1, std::vector<Rgb>(4, {9, 8, 7}));
    // The header's size field was filled in before this, so it still says 66 while the file now
    // has 166 bytes.
    bytes.insert(bytes.end(), 100, 0xAB);
    int w = 0, h = 0;
    const std::vector<uint8_t> buffer = LoadBitmapKeyed(Write("long.bmp", bytes), w, h);
    ASSERT_EQ(buffer.size(), 16u);
    EXPECT_EQ(PixelOf(buffer, 3), (Rgba{9, 8, 7, 255}));
}

// Every broken file gives no buffer, leaves width and height as they were, and names its reason.
TEST_F(BitmapLoader, BrokenFilesGiveNoBufferAndAreNeverReadPastTheirEnd) {
    // 54 header bytes and 4 * 2 * 3 = 24 pixel bytes, 78 in all; the cases below cut or alter a
    // copy of it.
    const std::vector<uint8_t> good = BmpBytes(4, 2, std::vector<Rgb>(8, {1, 2, 3}));
    auto withHeader = [&](int32_t width, int32_t height) {
        std::vector<uint8_t> b = good;
        Put32(b, 18, width);
        Put32(b, 22, height);
        return b;
    };
    std::vector<uint8_t> notBm = good;
    notBm[0] = 'X';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        BitmapStatus status;
    };
    // The cuts sit on the boundaries: 53 bytes is one short of a header, 54 is a whole header
    // without pixels, 77 lacks the last pixel byte. The sizes target the arithmetic. -4 times -2
    // is 8, the right pixel count, so checking only the product would let it through. 0x40000000
    // pixels of 4 bytes come to 2^32, which wraps to 0 in 32 bits, and the huge case needs more
    // bytes than a signed 64-bit number can hold.
    const std::vector<Case> cases = {
        {"empty", {}, BitmapStatus::TooShort},
        {"53 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 53), BitmapStatus::TooShort},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 54), BitmapStatus::BadPixels},
        {"one pixel byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), BitmapStatus::BadPixels},
        {"not BM", notBm, BitmapStatus::NotBitmap},
        {"zero width", withHeader(0, 2), BitmapStatus::BadPixels},
        {"negative height", withHeader(4, -2), BitmapStatus::BadPixels},
        {"both negative", withHeader(-4, -2), BitmapStatus::BadPixels},
        {"huge", withHeader(0x7FFFFFFF, 0x7FFFFFFF), BitmapStatus::BadPixels},
        {"wide", withHeader(0x40000000, 1), BitmapStatus::BadPixels},
    };
    for (const Case& c : cases) {
        const std::string path = Write("broken.bmp", c.bytes);
        // Values no picture can have, so a loader that wrote to either one before failing would be
        // caught.
        int w = -7, h = -9;
        EXPECT_TRUE(LoadBitmapKeyed(path, w, h).empty()) << c.name;
        EXPECT_TRUE(LoadBitmapLuminance(path, w, h).empty()) << c.name;
        EXPECT_EQ(w, -7) << c.name;
        EXPECT_EQ(h, -9) << c.name;
        EXPECT_EQ(ReadBitmapFile(path, BitmapAlpha::Keyed).Status, c.status) << c.name;
    }
    int w = -7, h = -9;
    EXPECT_TRUE(LoadBitmapKeyed((dir_ / "missing.bmp").string(), w, h).empty());
    EXPECT_EQ(ReadBitmapFile((dir_ / "missing.bmp").string(), BitmapAlpha::Keyed).Status, BitmapStatus::Unopenable);
    // On Linux a folder can be opened for reading and fails only at the read, yet the status must
    // match that of a missing file.
    EXPECT_EQ(ReadBitmapFile(dir_.string(), BitmapAlpha::Keyed).Status, BitmapStatus::Unopenable) << "a folder";
    EXPECT_EQ(w, -7);
}

}  // namespace bitmap_loader_test
