// Text scrambler: each byte XOR the cyclic key, written as two upper-case hexadecimal digits.
#include "data/sDataUnit.h"

namespace {

std::string& Key() {
    static std::string key = kDefaultScrambleKey;
    return key;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An empty key (only possible through a test) leaves bytes unchanged instead of dividing by zero.
uint8_t KeyByte(const std::string& key, size_t i) {
    return key.empty() ? 0 : static_cast<uint8_t>(key[i % key.size()]);
}

}  // namespace

void SetScrambleKey(const std::string& key) { Key() = key; }

void ScrambleText(const std::string& text, std::string& result) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string& key = Key();
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t x = static_cast<uint8_t>(text[i]) ^ KeyByte(key, i);
        out += kHex[x >> 4];
        out += kHex[x & 15];
    }
    result = std::move(out);
}

void UnscrambleText(const std::string& text, std::string& result) {
    const std::string& key = Key();
    const size_t n = text.size() / 2;  // a trailing odd digit is ignored
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            result.clear();  // all or nothing: a partial login is worse than none
            return;
        }
        out += static_cast<char>(static_cast<uint8_t>(high * 16 + low) ^ KeyByte(key, i));
    }
    result = std::move(out);
}

std::string ScrambleText(const std::string& text) {
    std::string result;
    ScrambleText(text, result);
    return result;
}

std::string UnscrambleText(const std::string& text) {
    std::string result;
    UnscrambleText(text, result);
    return result;
}
