// The PNG writer of the picture generator: the program icon at the sizes a Linux desktop asks for.
// Pairs with canvas.h, which declares it beside the BMP and icon writers.
#include <zlib.h>  // Required for: compress2, compressBound, crc32

#include <cmath>      // Required for: std::lround
#include <cstdio>     // Required for: std::fopen, std::fwrite
#include <stdexcept>  // Required for: std::runtime_error

#include "canvas.h"

namespace art {

namespace {

void PutBig32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(file, uint32_t(data.size()));
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    // The checksum covers the type and the data, not the length.
    PutBig32(file, uint32_t(crc32(0, &file[start], uInt(file.size() - start))));
}

uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255)); }

}  // namespace

void WritePng(const std::string& path, const Canvas& canvas) {
    const int w = canvas.Width(), h = canvas.Height();
    // Rows of straight (not premultiplied) RGBA, each led by filter type 0.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (1 + 4 * size_t(w)));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const float a = canvas.AlphaAt(x, y);
            const Rgb c = canvas.ColourAt(x, y);
            const float k = a > 0 ? 1 / a : 0;
            raw.push_back(Byte(c.r * k)), raw.push_back(Byte(c.g * k)), raw.push_back(Byte(c.b * k));
            raw.push_back(Byte(a));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error(path + ": zlib refused the pixels");
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    PutBig32(header, uint32_t(w));
    PutBig32(header, uint32_t(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, no interlace
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + path);
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace art
