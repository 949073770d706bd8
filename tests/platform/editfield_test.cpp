// The typing rule both drawn-field backends share: insert at the caret, skip control bytes, stop when full.
#include <gtest/gtest.h>

#include "platform/editfield/editfield.h"

namespace {

struct TypingCase {
    const char* name;
    std::string before;
    size_t caret;
    std::string typed;
    std::string after;
    size_t caretAfter;
};

class EditFieldTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(EditFieldTyping, InsertsAtTheCaret) {
    const TypingCase& c = GetParam();
    editfield::Field field;
    field.width = 400;  // room for every case
    field.text = c.before;
    field.caret = c.caret;
    editfield::Insert(field, c.typed);
    EXPECT_EQ(field.text, c.after);
    EXPECT_EQ(field.caret, c.caretAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditFieldTyping,
                         ::testing::Values(TypingCase{"IntoEmpty", "", 0, "abc", "abc", 3},
                                           TypingCase{"AtTheStart", "xyz", 0, "ab", "abxyz", 2},
                                           TypingCase{"InTheMiddle", "xyz", 1, "ab", "xabyz", 3},
                                           TypingCase{"ControlBytesSkipped", "", 0, "a\tb\x01\x1F", "ab", 2},
                                           TypingCase{"Cp1251Kept", "", 0, "\xC0\xFF", "\xC0\xFF", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditFieldTyping, AFullFieldRefusesTheRestEvenWhenANarrowerCharacterWouldFit) {
    editfield::Field field;
    field.width = 60;
    editfield::Insert(field, std::string(40, 'W') + "i");
    ASSERT_FALSE(field.text.empty());
    EXPECT_EQ(field.text.find('i'), std::string::npos);
    EXPECT_EQ(field.caret, field.text.size());
    EXPECT_TRUE(editfield::TextFits(field.text, 60));
    EXPECT_FALSE(editfield::TextFits(field.text + "W", 60));
}

TEST(EditFieldTyping, APasswordFieldMeasuresItsMask) {
    editfield::Field plain, masked;
    plain.width = masked.width = 60;
    masked.password = true;
    editfield::Insert(plain, std::string(40, 'W'));
    editfield::Insert(masked, std::string(40, 'W'));
    EXPECT_GT(masked.text.size(), plain.text.size());  // '*' is narrower than W
}

}  // namespace
