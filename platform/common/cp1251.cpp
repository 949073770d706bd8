// The full Windows-1251 code page as a table, and UTF-8 conversion through it.
// Pairs with cp1251.h.
#include "platform/common/cp1251.h"

namespace cp1251 {

namespace {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Handles code points below 0x10000 only, as it has no four-byte form. That is enough for ToUtf8,
// because ToUnicode returns nothing above U+2122.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // U+20AC, for example, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at text[i], advancing i; returns U+FFFD for malformed input.
char32_t NextCodePoint(const std::string& text, size_t& i) {
    // The caller must ensure i < text.size(). At least this one byte is consumed even for
    // malformed input, which is what lets the loop in FromUtf8 end.
    const auto lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so decoding resumes with it: D0
        // followed by 'A' gives U+FFFD, then 'A'.
        if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
    }
    // Overlong forms (which could smuggle in a control byte) and surrogates are malformed.
    constexpr char32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80, for example, decodes to 0, below the 0x80 minimum for two bytes. The whole sequence
    // is already consumed here, so it yields a single U+FFFD.
    if (cp < kShortest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
    return cp;
}

}  // namespace

char32_t ToUnicode(uint8_t code) {
    if (code < 0x80) return code;
    if (code >= 0xC0) return 0x0410 + (code - 0xC0);
    return kHigh[code - 0x80];
}

// Inverts ToUnicode range by range: ASCII, then the contiguous Cyrillic block (U+0430 gives 0xE0),
// then a search of the table. U+FFFD is in none of them, so malformed input ends as -1 too.
int FromUnicode(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
    for (int k = 0; k < 64; ++k) {
        if (kHigh[k] == cp) return 0x80 + k;
    }
    return -1;
}

std::string ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) AppendUtf8(out, ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

std::string FromUtf8(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    // No increment here: NextCodePoint moves i past what it read.
    for (size_t i = 0; i < utf8.size();) {
        const int code = FromUnicode(NextCodePoint(utf8, i));
        // One byte per decoded code point, so the result is never longer than the input and the
        // reserved size suffices.
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

}  // namespace cp1251
