// Windows-1251 <-> UTF-8 conversion of the Linux backends.
#include <gtest/gtest.h>

#include "platform/common/cp1251.h"

namespace cp1251_test {

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(cp1251::FromUtf8(cp1251::ToUtf8(all)), all);
}

TEST(Cp1251, KnownCharacters) {
    struct Case {
        uint8_t code;
        char32_t unicode;
        const char* utf8;
    };
    const Case cases[] = {
        {0x41, U'A', "A"},
        {0xC0, 0x0410, "\xD0\x90"},      // capital A
        {0xFF, 0x044F, "\xD1\x8F"},      // small ya
        {0xA8, 0x0401, "\xD0\x81"},      // capital io
        {0xB8, 0x0451, "\xD1\x91"},      // small io
        {0xB9, 0x2116, "\xE2\x84\x96"},  // numero sign
        {0x88, 0x20AC, "\xE2\x82\xAC"},  // euro sign
        {0xA0, 0x00A0, "\xC2\xA0"},      // no-break space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251::ToUnicode(c.code), c.unicode) << int(c.code);
        EXPECT_EQ(cp1251::FromUnicode(c.unicode), c.code) << int(c.code);
        EXPECT_EQ(cp1251::ToUtf8(std::string(1, static_cast<char>(c.code))), c.utf8) << int(c.code);
    }
}

TEST(Cp1251, RussianTextConverts) {
    // "Проверка" (check) in Windows-1251 bytes and in UTF-8.
    const std::string cp = "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0";
    const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBA\xD0\xB0";
    EXPECT_EQ(cp1251::ToUtf8(cp), utf8);
    EXPECT_EQ(cp1251::FromUtf8(utf8), cp);
}

TEST(Cp1251, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xE6\x97\xA5z", "a?z"},  // a CJK character CP1251 lacks
        {"\xF0\x9F\x98\x80", "?"},  // an emoji (four bytes)
        {"x\xFFy", "x?y"},          // a byte that never starts UTF-8
        {"\xD0", "?"},              // truncated sequence
        {"\xD0"
         "A",
         "?A"},                 // lead byte without its continuation
        {"\xC0\x8A", "?"},      // overlong line feed
        {"\xED\xA0\x80", "?"},  // a UTF-16 surrogate
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(cp1251::FromUtf8(in), out) << in;
}

}  // namespace cp1251_test
