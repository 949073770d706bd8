// ScrambleText and UnscrambleText with the default key, and with another key set.
#include <gtest/gtest.h>

#include <cctype>  // Required for: std::tolower

#include "data/sDataUnit.h"

namespace scrambler_test {

using namespace std::string_literals;

class Scrambler : public ::testing::Test {
protected:
    void SetUp() override { SetScrambleKey(kDefaultScrambleKey); }
    void TearDown() override { SetScrambleKey(kDefaultScrambleKey); }
};

TEST_F(Scrambler, KnownDigitsWithTheDefaultKey) {
    // Made independently: each byte XOR the key byte at its cyclic position, as upper-case hex.
    EXPECT_EQ(ScrambleText("PlayerOne"), "1B5B104B3D04762208");
    EXPECT_EQ(ScrambleText("\x00\xff"s), "4BC8");
    EXPECT_EQ(ScrambleText(""), "");
    EXPECT_EQ(UnscrambleText("1B5B104B3D04762208"), "PlayerOne");
}

TEST_F(Scrambler, RoundTripOfEveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string scrambled = ScrambleText(all);
    ASSERT_EQ(scrambled.size(), 512u);
    EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(UnscrambleText(scrambled), all);
}

TEST_F(Scrambler, KeyRepeatsAfterTwentyOneBytes) {
    const std::string scrambled = ScrambleText(std::string(43, 'x'));
    EXPECT_EQ(scrambled.substr(0, 2), scrambled.substr(42, 2));
    EXPECT_EQ(scrambled.substr(0, 2), scrambled.substr(84, 2));
    EXPECT_NE(scrambled.substr(0, 2), scrambled.substr(2, 2));
}

TEST_F(Scrambler, AcceptsLowerCaseDigits) {
    std::string lower = ScrambleText("Login\xC0\xFF");
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(UnscrambleText(lower), "Login\xC0\xFF");
}

TEST_F(Scrambler, TrailingOddDigitIsIgnored) {
    const std::string pair = ScrambleText("ab");
    EXPECT_EQ(UnscrambleText(pair + "7"), "ab");
    // The odd last character is dropped before the digits are read, so even a non-digit there
    // leaves the text whole, while the same "Z" inside a pair empties it.
    EXPECT_EQ(UnscrambleText(pair + "Z"), "ab");
    EXPECT_EQ(UnscrambleText(pair + "Z7"), "");
    EXPECT_EQ(UnscrambleText("4"), "");
}

TEST_F(Scrambler, NonHexadecimalPairAnywhereGivesEmpty) {
    const std::string good = ScrambleText("secret");  // 12 digits
    for (size_t pos = 0; pos < good.size(); ++pos)
        for (char bad : {'G', 'g', ' ', '-', '+', 'x', '\0'}) {
            std::string broken = good;
            broken[pos] = bad;
            EXPECT_EQ(UnscrambleText(broken), "") << "position " << pos << " byte " << int(bad);
        }
}

TEST_F(Scrambler, UnscrambleReplacesPreviousResult) {
    std::string result = "old";
    UnscrambleText("ZZ", result);
    EXPECT_EQ(result, "");
    ScrambleText("", result);
    EXPECT_EQ(result, "");
}

TEST_F(Scrambler, FifteenCharacterLoginFillsTheThirtyDigitField) {
    EXPECT_EQ(ScrambleText("abcdefghijklmno").size(), 30u);
    EXPECT_EQ(ScrambleText("abcdefghijklmnop").size(), 32u);  // a 16th character no longer fits
}

TEST_F(Scrambler, UsesTheKeySet) {
    const std::string withDefault = ScrambleText("PlayerOne");
    SetScrambleKey("000000000000000000000");
    EXPECT_EQ(ScrambleText("A"), "71");  // 'A' XOR '0'
    EXPECT_NE(ScrambleText("PlayerOne"), withDefault);
    EXPECT_NE(UnscrambleText(withDefault), "PlayerOne");
}

}  // namespace scrambler_test
