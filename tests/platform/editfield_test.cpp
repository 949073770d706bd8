// The editing rules both drawn-field backends share: typing at the caret and over the selection, the
// width stop, selection by keys and mouse, and the clipboard keys.
#include <gtest/gtest.h>

#include "platform/editfield/editfield.h"
#include "platform/editfield/control_text.h"

namespace editfield_test {

int FieldWidth(const std::string& text) { return controltext::TextWidth(controltext::Face::Field, text); }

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

}  // namespace editfield_test

namespace editfield_test {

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
        KeyCase{"ShiftDeleteWithoutASelectionTakesThePreviousCharacter", "abcd", 2, 2, K::Delete, true, false, "acd", 1,
                1},
        KeyCase{"CtrlVPastesAtTheCaret", "abcd", 2, 2, K::V, false, true, "abclipcd", 6, 6},
        KeyCase{"ShiftInsertPastesOverTheSelection", "abcd", 1, 3, K::Insert, true, false, "aclipd", 5, 5},
        KeyCase{"PasteTakesTheFirstLineOnly", "ab", 2, 2, K::V, false, true, "abone", 5, 5, "one\r\ntwo", "one\r\ntwo"},
        KeyCase{"PasteSkipsControlBytes", "", 0, 0, K::V, false, true, "ab", 2, 2, "a\tb", "a\tb"},
        KeyCase{"PasteEndsTheLineAtALoneCR", "", 0, 0, K::V, false, true, "ab", 2, 2, "ab\rcd", "ab\rcd"},
        KeyCase{"PasteEndsTheLineAtLF", "", 0, 0, K::V, false, true, "ab", 2, 2, "ab\ncd", "ab\ncd"},
        KeyCase{"PasteOfALeadingCRTakesNothing", "x", 1, 1, K::V, false, true, "x", 1, 1, "\rcd", "\rcd"},
        // Ctrl with the arrows moves by word, as the control does ("abc def  ghi" from Wine's).
        KeyCase{"CtrlRightGoesToTheNextWord", "abc def  ghi", 1, 1, K::Right, false, true, "abc def  ghi", 4, 4},
        KeyCase{"CtrlRightSkipsTheBlanksAfterAWord", "abc def  ghi", 4, 4, K::Right, false, true, "abc def  ghi", 9, 9},
        KeyCase{"CtrlRightFromTheLastWordGoesToTheEnd", "abc def  ghi", 9, 9, K::Right, false, true, "abc def  ghi", 12,
                12},
        KeyCase{"CtrlLeftGoesToTheWordsStart", "abc def  ghi", 11, 11, K::Left, false, true, "abc def  ghi", 9, 9},
        KeyCase{"CtrlLeftFromAWordsStartGoesToThePrevious", "abc def  ghi", 9, 9, K::Left, false, true, "abc def  ghi",
                4, 4},
        KeyCase{"CtrlLeftFromBlanksGoesToTheWordBefore", "abc def  ghi", 8, 8, K::Left, false, true, "abc def  ghi", 4,
                4},
        KeyCase{"CtrlLeftAtTheStartStays", "abc", 0, 0, K::Left, false, true, "abc", 0, 0},
        KeyCase{"CtrlShiftRightSelectsAWord", "abc def", 0, 0, K::Right, true, true, "abc def", 0, 4},
        KeyCase{"CtrlShiftLeftSelectsBackToAWord", "abc def", 7, 7, K::Left, true, true, "abc def", 7, 4}),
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

// The field face's advances decide where a click lands; a field at x 0 puts its first character
// at kTextInset.
TEST(EditFieldMouse, PressDragAndDoubleClick) {
    editfield::Field field;
    field.width = 400;
    field.text = "alpha beta  gamma";
    const int left = editfield::TextLeft(field);
    auto xOf = [&](size_t k) { return left + FieldWidth(field.text.substr(0, k)); };

    editfield::PressAt(field, xOf(6), false);
    EXPECT_EQ(field.caret, 6u);
    EXPECT_EQ(field.anchor, 6u);
    editfield::DragTo(field, xOf(10));
    EXPECT_EQ(editfield::SelectedText(field), "beta");
    editfield::DragTo(field, xOf(0) - 30);  // past the start
    EXPECT_EQ(editfield::SelectedText(field), "alpha ");
    editfield::PressAt(field, xOf(12), true);  // Shift+click extends from the anchor
    EXPECT_EQ(editfield::SelectedText(field), "beta  ");

    struct Word {
        size_t inside;
        const char* selected;
    };
    for (const Word w : {Word{1, "alpha "}, Word{7, "beta  "}, Word{10, "  "}, Word{15, "gamma"}, Word{40, "gamma"}}) {
        editfield::SelectWordAt(field, w.inside >= field.text.size() ? xOf(field.text.size()) + 20 : xOf(w.inside) + 1);
        EXPECT_EQ(editfield::SelectedText(field), w.selected) << w.inside;
    }
}

}  // namespace editfield_test

namespace editfield_test {

// Where Ctrl+Right and Ctrl+Left stop, pressed again and again from each end: the Edit control
// under Wine stopped at these places for these texts.
struct WordCase {
    const char* name;
    const char* text;
    std::vector<size_t> rightStops, leftStops;
};

class EditFieldWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(EditFieldWords, StopWhereTheControlStops) {
    const WordCase& c = GetParam();
    const std::string text = c.text;
    std::vector<size_t> right, left;
    for (size_t at = 0; right.size() < c.rightStops.size();) right.push_back(at = editfield::WordStartAfter(text, at));
    for (size_t at = text.size(); left.size() < c.leftStops.size();)
        left.push_back(at = editfield::WordStartBefore(text, at));
    EXPECT_EQ(right, c.rightStops);
    EXPECT_EQ(left, c.leftStops);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditFieldWords,
                         ::testing::Values(WordCase{"Blanks", "abc def  ghi", {4, 9, 12, 12}, {9, 4, 0, 0}},
                                           WordCase{"DotIsNoBreak", "foo.bar baz", {8, 11}, {8, 0}},
                                           WordCase{"AfterAHyphen", "a-b c,d e;f", {2, 4, 8, 11}, {8, 4, 2, 0}},
                                           WordCase{"LeadingBlanks", "  lead", {2, 6}, {2, 0}},
                                           WordCase{"HyphenBeforeADigit", "x-1 y", {4, 5}, {4, 0}},
                                           WordCase{"TwoHyphens", "a--b", {3, 4}, {3, 0}},
                                           WordCase{"AfterASlash", "a/b c", {2, 4, 5}, {4, 2, 0}},
                                           WordCase{"TrailingHyphen", "ab-", {3}, {0}},
                                           WordCase{"Cyrillic", "\xE0\xE1 \xE2-\xE3", {3, 5, 6}, {5, 3, 0}},
                                           WordCase{"Empty", "", {0}, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A password field shows one run of '*': one word, so Ctrl+Right goes to its end.
TEST(EditFieldWords, APasswordFieldIsOneWord) {
    editfield::Field field;
    field.width = 400;
    field.password = true;
    field.text = "two words";
    const editfield::Clipboard clip{};
    editfield::KeyDown(field, editfield::Key::Right, false, true, clip);
    EXPECT_EQ(field.caret, field.text.size());
}

// The field's text lies between a 7 px inset on each side (frame, sunken edge, the control's
// step inside it and its margin); a text exactly that wide fits, the caret standing in the
// margin after it, and one pixel less takes a character fewer.
TEST(EditFieldTyping, AFieldExactlyAsWideAsItsTextTakesItWhole) {
    const int abc = FieldWidth("abc");
    ASSERT_GT(abc, FieldWidth("ab")) << "the field face has no glyphs: is its font installed?";
    struct Case {
        int width;
        const char* taken;
    };
    for (const Case c :
         {Case{abc + 2 * editfield::kTextInset, "abc"}, Case{abc + 2 * editfield::kTextInset - 1, "ab"}}) {
        editfield::Field field;
        field.width = c.width;
        editfield::Insert(field, "abc");
        EXPECT_EQ(field.text, c.taken) << "width " << c.width;
        EXPECT_LE(editfield::CaretX(field) + 1, field.x + field.width - editfield::kBorder) << "the caret is hidden";
    }
}

// The widths that the Edit control under Wine accepted, for its bold 11 px font: 18 digits in a
// 122 px field, 13 in the probe dialog's 95 px count field, 14 letters of "demo..." in 122 px.
TEST(EditFieldTyping, HoldsAsManyCharactersAsTheControl) {
    struct Case {
        int width;
        std::string typed;
        size_t held;
    };
    for (const Case& c : {Case{122, std::string(30, '7'), 18}, Case{95, std::string(30, '7'), 13},
                          Case{122, "demodemodemodemodemo", 14}, Case{122, std::string(20, 'W'), 10},
                          Case{60, std::string(20, 'i'), 15}}) {
        editfield::Field field;
        field.width = c.width;
        editfield::Insert(field, c.typed);
        EXPECT_EQ(field.text.size(), c.held) << c.width << " " << c.typed;
    }
}

// A press exactly halfway across a character puts the caret after it; a pixel before, before it.
TEST(EditFieldMouse, APressHalfwayAcrossACharacterGoesAfterIt) {
    editfield::Field field;
    field.width = 400;
    field.text = "abc";
    const int left = editfield::TextLeft(field);
    const int a = FieldWidth("a"), ab = FieldWidth("ab");
    ASSERT_EQ(a % 2, 0) << "the case needs an even-width 'a' to have an exact half";
    EXPECT_EQ(editfield::CaretFromX(field, left + a / 2), 1u);
    EXPECT_EQ(editfield::CaretFromX(field, left + a / 2 - 1), 0u);
    // 'b' is odd-wide: its two middle pixels go to the nearer side.
    const int b = ab - a;
    EXPECT_EQ(editfield::CaretFromX(field, left + a + b / 2), b % 2 ? 1u : 2u);
    EXPECT_EQ(editfield::CaretFromX(field, left + a + b / 2 + 1), 2u);
    // Before the first character and past the last.
    EXPECT_EQ(editfield::CaretFromX(field, left - 10), 0u);
    EXPECT_EQ(editfield::CaretFromX(field, left + 200), 3u);
}

// AltGr is Ctrl and Alt at once: with it the letter keys are letters, not shortcuts.
TEST(EditFieldKeys, AltGrLettersAreNoShortcuts) {
    using editfield::CtrlShortcut;
    for (const K key : {K::A, K::C, K::V, K::X}) {
        EXPECT_TRUE(CtrlShortcut(key, true, false));
        EXPECT_FALSE(CtrlShortcut(key, true, true));
        EXPECT_FALSE(CtrlShortcut(key, false, false));
    }
    EXPECT_TRUE(CtrlShortcut(K::Right, true, true));
    EXPECT_TRUE(CtrlShortcut(K::Insert, true, true));
}

}  // namespace editfield_test
