// The editing rules both drawn-field backends share: typing at the caret and over the selection, the
// width stop, selection by keys and mouse, and the clipboard keys.
#include <gtest/gtest.h>

#include "platform/editfield/editfield.h"
#include "platform/glyphs/glyphs.h"

namespace {

// Drives the editing functions on plain Field values, with no window behind them: a test sets
// text, anchor, caret and width, makes its calls and compares the state left behind. Two tables
// feed the parameterized tests, one for typed text and one for key presses, while single tests
// cover full fields, password fields and the mouse. Anchor and caret are positions between
// characters and the selection is what lies between them, in either order, so equal values mean
// nothing is selected. The clipboard is a local string reached through callbacks, which lets a
// test see whether a key changed it.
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
    // Both ends are set together because an anchor left at 0 would select the text before the
    // caret, and Insert would replace it instead of adding to it.
    field.caret = field.anchor = c.caret;
    editfield::Insert(field, c.typed);
    EXPECT_EQ(field.text, c.after);
    EXPECT_EQ(field.caret, c.caretAfter);
}

// The prefix names this suite Cases/EditFieldTyping, so the plain tests below can use
// EditFieldTyping without mixing two fixture classes in one suite, which gtest rejects. The name
// field becomes part of the test name and so must be unique here and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EditFieldTyping,
                         ::testing::Values(TypingCase{"IntoEmpty", "", 0, "abc", "abc", 3},
                                           TypingCase{"AtTheStart", "xyz", 0, "ab", "abxyz", 2},
                                           TypingCase{"InTheMiddle", "xyz", 1, "ab", "xabyz", 3},
                                           TypingCase{"ControlBytesSkipped", "", 0, "a\tb\x01\x1F", "ab", 2},
                                           TypingCase{"Cp1251Kept", "", 0, "\xC0\xFF", "\xC0\xFF", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Forty W are wider than 60 pixels, so Insert has to stop at the first character that does not fit
// and drop everything after it, the i included. The last two checks pin the stop exactly: the kept
// text fits, and one more W would not.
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

// The same forty W go into two fields of equal width. If the masked field measured its real text,
// both would stop at the same length.
TEST(EditFieldTyping, APasswordFieldMeasuresItsMask) {
    editfield::Field plain, masked;
    plain.width = masked.width = 60;
    masked.password = true;
    editfield::Insert(plain, std::string(40, 'W'));
    editfield::Insert(masked, std::string(40, 'W'));
    EXPECT_GT(masked.text.size(), plain.text.size());  // '*' is narrower than W
}

}  // namespace

namespace {

// One key on a field holding `before` with the selection from anchor to caret; the clipboard
// holds `clipIn` and is read back as `clipOut`.
struct KeyCase {
    const char* name;
    std::string before;
    // Anchor comes before caret in each row: 3, 1 selects the same characters as 1, 3, but the
    // caret sits at the left end, and that is the end a shifted key moves.
    size_t anchor, caret;
    editfield::Key key;
    bool shift, ctrl;
    std::string after;
    size_t anchorAfter, caretAfter;
    // A row that leaves these out demands that the key keep the clipboard as it was. A row that
    // copies or cuts must give both, as in "clip", "bc".
    std::string clipIn = "clip", clipOut = "clip";
};

class EditFieldKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditFieldKeys, EditLikeTheWindowsControl) {
    const KeyCase& c = GetParam();
    editfield::Field field;
    field.width = 400;
    field.text = c.before;
    field.anchor = c.anchor;
    field.caret = c.caret;
    std::string clipboard = c.clipIn;
    // The callbacks capture the local string by reference, so whatever KeyDown writes shows up in
    // the clipOut check.
    const editfield::Clipboard clip{[&] { return clipboard; }, [&](const std::string& t) { clipboard = t; }};
    editfield::KeyDown(field, c.key, c.shift, c.ctrl, clip);
    EXPECT_EQ(field.text, c.after);
    EXPECT_EQ(field.anchor, c.anchorAfter);
    EXPECT_EQ(field.caret, c.caretAfter);
    EXPECT_EQ(clipboard, c.clipOut);
}

using K = editfield::Key;
// An unshifted arrow moves on from the caret and not from the edge of the selection: with 0, 3
// selected, Left ends at 2, 2. A paste first removes the selection: "abcd" with 1, 3 selected
// becomes "ad", then "clip" goes in at 1 and gives "aclipd" with the caret at 1 + 4 = 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditFieldKeys,
    ::testing::Values(
        KeyCase{"ShiftHomeSelectsToTheStart", "abcd", 3, 3, K::Home, true, false, "abcd", 3, 0},
        KeyCase{"ShiftEndSelectsToTheEnd", "abcd", 1, 1, K::End, true, false, "abcd", 1, 4},
        KeyCase{"ShiftLeftGrowsTheSelection", "abcd", 3, 2, K::Left, true, false, "abcd", 3, 1},
        KeyCase{"ShiftRightShrinksIt", "abcd", 3, 1, K::Right, true, false, "abcd", 3, 2},
        KeyCase{"LeftWithoutShiftDropsTheSelection", "abcd", 0, 3, K::Left, false, false, "abcd", 2, 2},
        KeyCase{"HomeWithoutShiftDropsTheSelection", "abcd", 1, 3, K::Home, false, false, "abcd", 0, 0},
        KeyCase{"CtrlASelectsAll", "abcd", 2, 2, K::A, false, true, "abcd", 0, 4},
        KeyCase{"ALetterAloneDoesNothing", "abcd", 2, 2, K::A, false, false, "abcd", 2, 2},
        KeyCase{"BackspaceTakesTheSelection", "abcd", 1, 3, K::Backspace, false, false, "ad", 1, 1},
        KeyCase{"BackspaceTakesOneCharacter", "abcd", 2, 2, K::Backspace, false, false, "acd", 1, 1},
        KeyCase{"DeleteTakesTheSelection", "abcd", 3, 1, K::Delete, false, false, "ad", 1, 1},
        KeyCase{"DeleteTakesTheNextCharacter", "abcd", 1, 1, K::Delete, false, false, "acd", 1, 1},
        KeyCase{"CtrlDeleteTakesTheRestOfTheLine", "abcd", 1, 1, K::Delete, false, true, "a", 1, 1},
        KeyCase{"CtrlCCopies", "abcd", 1, 3, K::C, false, true, "abcd", 1, 3, "clip", "bc"},
        KeyCase{"CtrlInsertCopies", "abcd", 3, 1, K::Insert, false, true, "abcd", 3, 1, "clip", "bc"},
        KeyCase{"CopyWithoutASelectionKeepsTheClipboard", "abcd", 2, 2, K::C, false, true, "abcd", 2, 2},
        KeyCase{"CtrlXCuts", "abcd", 1, 3, K::X, false, true, "ad", 1, 1, "clip", "bc"},
        KeyCase{"ShiftDeleteCuts", "abcd", 3, 1, K::Delete, true, false, "ad", 1, 1, "clip", "bc"},
        KeyCase{"ShiftDeleteWithoutASelectionTakesThePreviousCharacter", "abcd", 2, 2, K::Delete, true, false, "acd",
                1, 1},
        KeyCase{"CtrlVPastesAtTheCaret", "abcd", 2, 2, K::V, false, true, "abclipcd", 6, 6},
        KeyCase{"ShiftInsertPastesOverTheSelection", "abcd", 1, 3, K::Insert, true, false, "aclipd", 5, 5},
        KeyCase{"PasteTakesTheFirstLineOnly", "ab", 2, 2, K::V, false, true, "abone", 5, 5, "one\r\ntwo", "one\r\ntwo"},
        KeyCase{"PasteSkipsControlBytes", "", 0, 0, K::V, false, true, "ab", 2, 2, "a\tb", "a\tb"}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole text is selected, so a copy or cut would have something to take and the refusal can
// only come from the password flag. KeyDown reports the refusal by returning false.
TEST(EditFieldKeys, APasswordFieldNeitherCopiesNorCuts) {
    editfield::Field field;
    field.width = 400;
    field.password = true;
    field.text = "secret";
    field.anchor = 0;
    field.caret = 6;
    std::string clipboard = "clip";
    const editfield::Clipboard clip{[&] { return clipboard; }, [&](const std::string& t) { clipboard = t; }};
    // Ctrl is held for all three keys: C and Insert would copy, X would cut.
    for (const auto& [key, shift] : {std::pair{K::C, false}, std::pair{K::X, false}, std::pair{K::Insert, false}}) {
        EXPECT_FALSE(editfield::KeyDown(field, key, shift, true, clip));
    }
    // Shift+Delete is the other cut key. It must not fall back to a plain delete here, or the text
    // check below would fail.
    EXPECT_FALSE(editfield::KeyDown(field, K::Delete, true, false, clip));
    EXPECT_EQ(field.text, "secret");
    EXPECT_EQ(clipboard, "clip");
    editfield::KeyDown(field, K::V, false, true, clip);  // pasting into it works
    EXPECT_EQ(field.text, "clip");
}

// The selection runs backwards, from anchor 8 to caret 0, so Insert has to order the two ends
// before it removes anything. Afterwards both stand behind the new text, at 3, and nothing stays
// selected.
TEST(EditFieldTyping, TypingReplacesTheSelection) {
    editfield::Field field;
    field.width = 400;
    field.text = "old text";
    field.anchor = 8;
    field.caret = 0;  // Shift+Home from the end
    editfield::Insert(field, "new");
    EXPECT_EQ(field.text, "new");
    EXPECT_EQ(field.caret, 3u);
    EXPECT_EQ(field.anchor, 3u);
}

// A paste is typed text: the width stop and the control-byte rule hold for it too.
TEST(EditFieldTyping, APasteStopsAtTheFieldsWidth) {
    editfield::Field typed, pasted;
    typed.width = pasted.width = 60;
    editfield::Insert(typed, std::string(40, 'W'));
    std::string clipboard = std::string(40, 'W');
    // Pasting only reads the clipboard, so the write callback can stay null.
    const editfield::Clipboard clip{[&] { return clipboard; }, nullptr};
    editfield::KeyDown(pasted, K::V, false, true, clip);
    EXPECT_EQ(pasted.text, typed.text);
    EXPECT_LT(pasted.text.size(), 40u);
}

// The glyph advances of the bold 11 px face decide where a click lands; a field at x 0 puts its
// first character at kBorder + kMargin.
TEST(EditFieldMouse, PressDragAndDoubleClick) {
    // Positions in the text: alpha is 0 to 4, a space 5, beta 6 to 9, two spaces 10 and 11, gamma
    // 12 to 16.
    editfield::Field field;
    field.width = 400;
    field.text = "alpha beta  gamma";
    const int left = editfield::TextLeft(field);
    // The x where character k begins, summed from the same glyph widths the field is measured
    // with, so the test holds no fixed pixel numbers.
    auto xOf = [&](size_t k) { return left + glyphs::TextWidth(field.text.substr(0, k)); };

    editfield::PressAt(field, xOf(6), false);
    EXPECT_EQ(field.caret, 6u);
    EXPECT_EQ(field.anchor, 6u);
    editfield::DragTo(field, xOf(10));
    EXPECT_EQ(editfield::SelectedText(field), "beta");
    // The anchor stays at 6 through the drag. An x left of the text counts as position 0, so the
    // selection flips to the other side of the anchor.
    editfield::DragTo(field, xOf(0) - 30);  // past the start
    EXPECT_EQ(editfield::SelectedText(field), "alpha ");
    editfield::PressAt(field, xOf(12), true);  // Shift+click extends from the anchor
    EXPECT_EQ(editfield::SelectedText(field), "beta  ");

    struct Word {
        size_t inside;
        const char* selected;
    };
    // A double click takes the word with the spaces after it, so position 7 gives "beta" and both
    // spaces, while a click on the first of those spaces gives the spaces alone. The 40 lies past
    // the 17 characters and stands for a click right of the text, which selects the last word.
    for (const Word w : {Word{1, "alpha "}, Word{7, "beta  "}, Word{10, "  "}, Word{15, "gamma"}, Word{40, "gamma"}}) {
        // One pixel is added to land inside the character and not on the border it shares with the
        // one before.
        editfield::SelectWordAt(field, w.inside >= field.text.size() ? xOf(field.text.size()) + 20 : xOf(w.inside) + 1);
        EXPECT_EQ(editfield::SelectedText(field), w.selected) << w.inside;
    }
}

}  // namespace
