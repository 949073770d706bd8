// Fuzz target: both bitmap loaders on any file. A picture they accept has the size its header
// says and four bytes a pixel; a refused one leaves the size untouched; and the file path gives
// what decoding the same bytes in memory gives. Pairs with data/sBitmapLoaders.cpp.
#include <vector>  // Required for: the file bytes

#include "data/sBitmapLoaders.h"
#include "data/sDataUnit.h"
#include "fuzz/fuzz_support.h"

namespace {

void CheckLoader(std::vector<uint8_t> (*load)(const std::string&, int&, int&), BitmapAlpha rule,
                 const std::vector<uint8_t>& bytes) {
    int width = -7, height = -7;
    const std::vector<uint8_t> pixels = load("picture.bmp", width, height);
    const BitmapResult decoded = DecodeBitmap(bytes, rule);
    FUZZ_CHECK(pixels == decoded.Pixels);
    if (pixels.empty()) {
        FUZZ_CHECK(width == -7 && height == -7);
        return;
    }
    FUZZ_CHECK(decoded.Status == BitmapStatus::Ok && width == decoded.Width && height == decoded.Height);
    FUZZ_CHECK(width > 0 && height > 0 &&
               pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("bitmap");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteBytes("picture.bmp", data, size);
    const std::vector<uint8_t> bytes(data, data + size);
    CheckLoader(&LoadBitmapKeyed, BitmapAlpha::Keyed, bytes);
    CheckLoader(&LoadBitmapLuminance, BitmapAlpha::Luminance, bytes);
    return 0;
}
