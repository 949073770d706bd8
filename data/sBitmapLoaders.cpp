// The two bitmap loaders: 24-bit uncompressed BMP (no palette, pixels right after the 54 header
// bytes, rows without padding) to RGBA in the file's row order, bottom row first.
#include "data/sBitmapLoaders.h"

#include <algorithm>  // Required for: std::min
#include <cstdio>     // Required for: std::fopen, std::fread, std::ferror, std::fseek, std::ftell
#include <utility>    // Required for: std::move

#include "data/sDataUnit.h"

namespace {

constexpr size_t kHeaderBytes = 54;  // 14-byte file header + 40-byte information header
// A reported size past this reserves no more (a folder may report anything); reading goes on.
constexpr long kMostReserved = 16l << 20;

int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int32_t>(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                                uint32_t(bytes[at + 3]) << 24);
}

void ApplyKeyed(uint8_t* out, uint8_t r, uint8_t g, uint8_t b) {
    if (r == 255 && g == 0 && b == 255) {
        out[0] = 255, out[1] = 0, out[2] = 255, out[3] = 0;
    } else if (r == 128 && g == 0 && b == 128) {
        // The translucent panel colour.
        out[0] = 88, out[1] = 70, out[2] = 100, out[3] = 60;
    } else {
        out[0] = r, out[1] = g, out[2] = b, out[3] = 255;
    }
}

void ApplyLuminance(uint8_t* out, uint8_t r, uint8_t g, uint8_t b) {
    int alpha = (r + g + b) / 3;
    if (alpha < 5) alpha = 0;
    out[0] = r, out[1] = g, out[2] = b, out[3] = static_cast<uint8_t>(alpha);
}

}  // namespace

BitmapResult DecodeBitmap(const std::vector<uint8_t>& bytes, BitmapAlpha rule) {
    BitmapResult result;
    if (bytes.size() < kHeaderBytes) {
        result.Status = BitmapStatus::TooShort;
        return result;
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        result.Status = BitmapStatus::NotBitmap;
        return result;
    }
    result.Width = ReadInt32(bytes, 18);
    result.Height = ReadInt32(bytes, 22);
    // Sizes come from outside: check them against the bytes present before allocating anything.
    const int64_t pixelCount = int64_t(result.Width) * int64_t(result.Height);
    if (result.Width <= 0 || result.Height <= 0 || uint64_t(pixelCount) * 3 > uint64_t(bytes.size() - kHeaderBytes)) {
        result.Status = BitmapStatus::BadPixels;
        return result;
    }
    result.Pixels.resize(size_t(pixelCount) * 4);
    const uint8_t* source = bytes.data() + kHeaderBytes;
    uint8_t* target = result.Pixels.data();
    for (int64_t i = 0; i < pixelCount; ++i, source += 3, target += 4) {
        const uint8_t b = source[0], g = source[1], r = source[2];
        if (rule == BitmapAlpha::Keyed) {
            ApplyKeyed(target, r, g, b);
        } else {
            ApplyLuminance(target, r, g, b);
        }
    }
    result.Status = BitmapStatus::Ok;
    return result;
}

BitmapResult ReadBitmapFile(const std::string& fileName, BitmapAlpha rule) {
    BitmapResult result;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return result;
    // Read to the end rather than trust a reported size: a folder opens on some systems and
    // reports a size it cannot deliver. The reported size only reserves the buffer, so a picture
    // is read into one block of its own size: the doubling copies of a growing buffer would leave
    // freed blocks of up to twice the file behind in the heap for the rest of the run.
    std::vector<uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long reported = std::ftell(file);
        if (reported > 0) bytes.reserve(static_cast<size_t>(std::min<long>(reported, kMostReserved)));
    }
    std::rewind(file);
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return result;
    return DecodeBitmap(bytes, rule);
}

std::vector<uint8_t> LoadBitmapKeyed(const std::string& fileName, int& width, int& height) {
    BitmapResult result = ReadBitmapFile(fileName, BitmapAlpha::Keyed);
    if (result.Status != BitmapStatus::Ok) return {};
    width = result.Width;
    height = result.Height;
    return std::move(result.Pixels);
}

std::vector<uint8_t> LoadBitmapLuminance(const std::string& fileName, int& width, int& height) {
    BitmapResult result = ReadBitmapFile(fileName, BitmapAlpha::Luminance);
    if (result.Status != BitmapStatus::Ok) return {};
    width = result.Width;
    height = result.Height;
    return std::move(result.Pixels);
}
