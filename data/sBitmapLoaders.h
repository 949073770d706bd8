// The bitmap reader behind LoadBitmapKeyed and LoadBitmapLuminance, with the reason a file was
// refused, so that the picture set can tell a missing file from a damaged one.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

enum class BitmapAlpha { Keyed, Luminance };

enum class BitmapStatus {
    Ok,
    Unopenable,  // missing or unreadable
    TooShort,    // shorter than the 54 header bytes
    NotBitmap,   // does not begin with "BM"
    BadPixels,   // width or height not positive, or fewer than width x height x 3 pixel bytes
};

struct BitmapResult {
    BitmapStatus Status = BitmapStatus::Unopenable;
    int Width = 0;  // from the header whenever the signature was "BM"
    int Height = 0;
    std::vector<uint8_t> Pixels;  // RGBA, bottom row first; empty unless Status is Ok
};

// Decodes a whole file held in memory; never reads outside `bytes`.
BitmapResult DecodeBitmap(const std::vector<uint8_t>& bytes, BitmapAlpha rule);
BitmapResult ReadBitmapFile(const std::string& fileName, BitmapAlpha rule);
