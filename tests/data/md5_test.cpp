// MD5String against digests made by an independent implementation (Python's hashlib).
#include <gtest/gtest.h>

#include "data/sDataUnit.h"

namespace md5_test {

struct DigestCase {
    std::string text;
    const char* digest;
};

// Bytes (i * 7 + 3) mod 256 for i = 0..n-1: lengths around the one-or-two-final-blocks boundary.
std::string Pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 7 + 3) % 256);
    return s;
}

std::string AllBytesFourTimes() {
    std::string s;
    for (int r = 0; r < 4; ++r)
        for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(MD5String, MatchesReferenceDigests) {
    const DigestCase cases[] = {
        // The test suite of RFC 1321.
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // 55 bytes still take the length into the same block; 56 and 64 need a second one.
        {Pattern(55), "52C0E574E1198DE5FE3F8F11440DCB1B"},
        {Pattern(56), "46C9907FC908EE68B1E7B8E71286A518"},
        {Pattern(63), "A62F6D59E837867693F042F5B8F5A236"},
        {Pattern(64), "7160B8FB5E9E4023D549C3971FBAEEAD"},
        {Pattern(65), "70BD662E7AEFBDA85A0F7244167B7897"},
        // Every byte value, zero and the high Windows-1251 range included, taken as stored.
        {AllBytesFourTimes(), "B2EA9F7FCEA831A4A63B213F41A8855B"},
        {"A", "7FC56270E7A70FA81A5935B72EACBE29"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5String(c.text), c.digest) << "length " << c.text.size();
}

TEST(MD5String, ResultReplacesOutputAndIsUpperCaseHex) {
    std::string result = "previous contents that must go";
    MD5String(std::string("ab\0c", 4), result);
    ASSERT_EQ(result.size(), 32u);
    EXPECT_EQ(result.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(result, MD5String("ab"));  // an embedded zero byte is part of the text
}

}  // namespace md5_test
