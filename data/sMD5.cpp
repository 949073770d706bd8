// MD5 message digest (RFC 1321) of a byte string, as 32 upper-case hexadecimal digits.
#include "data/sDataUnit.h"

#include <array>  // Required for: std::array

namespace {

// The running digest. The initial values are the starting point of a message, so each digest needs
// a fresh MD5State; ProcessBlock then carries it from block to block.
struct MD5State {
    uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

// n must lie in 1 to 31, since shifting a 32-bit value by 32 is undefined; kShift holds values
// from 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Reads exactly 64 bytes at block and folds them into s. Blocks must come in message order,
// because each starts from the state the last one left.
void ProcessBlock(MD5State& s, const uint8_t* block) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)  // words are little-endian whatever the host
        m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;

    uint32_t a = s.a, b = s.b, c = s.c, d = s.d;
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            // The multipliers 5, 3 and 7 are odd, so each group of 16 steps uses every word of m
            // once in a different order: here i = 16 gives 81 % 16 = 1, and i = 17 gives 6.
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Added to the old state rather than replacing it, with unsigned wraparound as part of the
    // algorithm.
    s.a += a;
    s.b += b;
    s.c += c;
    s.d += d;
}

}  // namespace

// The text is fully consumed before result is cleared, so both arguments may be the same string.
void MD5String(const std::string& text, std::string& result) {
    MD5State state;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t length = text.size();
    // Bytes in complete blocks: a length of 150 gives 128 here and leaves 22 for the tail. An
    // empty text gives 0, and the tail alone is hashed.
    size_t whole = length - length % 64;
    for (size_t off = 0; off < whole; off += 64) ProcessBlock(state, bytes + off);

    // Padding: a 1 bit, zeros up to 56 mod 64, then the bit length; one or two final blocks.
    std::array<uint8_t, 128> tail{};
    const size_t rest = length - whole;
    for (size_t i = 0; i < rest; ++i) tail[i] = bytes[whole + i];
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 free places: with rest = 55 they fill 64
    // exactly, with 56 they spill into a second block.
    const size_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(length) * 8;
    // Low byte first, in the last 8 bytes: a 3-byte text puts 24 in tail[56] and zeros after it.
    for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t off = 0; off < tailLength; off += 64) ProcessBlock(state, tail.data() + off);

    static const char kHex[] = "0123456789ABCDEF";
    result.clear();
    result.reserve(32);
    for (uint32_t word : {state.a, state.b, state.c, state.d})
        for (int i = 0; i < 4; ++i) {
            // Low byte first again, so a word 0x67452301 would print as 01234567.
            const uint8_t byte = static_cast<uint8_t>(word >> (8 * i));
            result += kHex[byte >> 4];
            result += kHex[byte & 15];
        }
}

std::string MD5String(const std::string& text) {
    std::string result;
    MD5String(text, result);
    return result;
}
