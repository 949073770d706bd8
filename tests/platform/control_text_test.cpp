// The text of the drawn controls: the box face never lets two glyphs share a pixel column, the box's
// lines fit its width, and the Win32 box gets its text in lines closed by a no-break space.
// Pairs with platform/editfield/control_text.h and platform/win32/box_text.h.
#include <gtest/gtest.h>

#include <string>  // Required for: std::string, std::wstring
#include <vector>  // Required for: std::vector

#include "platform/editfield/control_text.h"
#include "platform/win32/box_text.h"

namespace control_text_test {

using controltext::Face;

// Columns of ink each glyph of `text` puts down where Pens lays it, in order; blanks have none.
std::vector<controltext::InkSpan> InkOfText(const std::string& text) {
    const std::vector<int> pens = controltext::Pens(Face::Box, text);
    std::vector<controltext::InkSpan> spans;
    for (size_t k = 0; k < text.size(); ++k) {
        const auto span = controltext::InkOf(controltext::GlyphOf(Face::Box, static_cast<uint8_t>(text[k])), pens[k]);
        if (span.right > span.left) spans.push_back(span);
    }
    return spans;
}

// Every pair of printable Windows-1251 characters, and the refusal text whose ")!" ran together:
// a column of paper between each glyph's ink and the next one's.
TEST(ControlText, NoTwoGlyphsOfTheBoxShareAColumn) {
    ASSERT_GT(controltext::TextWidth(Face::Box, "W"), 0) << "the box face has no glyphs: is its font installed?";
    std::vector<std::string> texts = {"\xEB\xEE\xE3\xE8\xED (\xCD\xE5 \xED\xE8\xEA)!", "fjord", "\xC6\xE6\xD9\xF9"};
    for (int a = 33; a < 256; ++a) {
        for (int b = 33; b < 256; ++b) texts.push_back(std::string{static_cast<char>(a), static_cast<char>(b)});
    }
    for (const std::string& text : texts) {
        const auto spans = InkOfText(text);
        for (size_t k = 1; k < spans.size(); ++k) {
            ASSERT_LT(spans[k - 1].right, spans[k].left)
                << "glyphs " << k - 1 << " and " << k << " of \"" << text << "\"";
        }
        const auto pens = controltext::Pens(Face::Box, text);
        if (!spans.empty()) {
            ASSERT_LE(spans.back().right, pens.back()) << "the last ink lies past the text's width";
        }
    }
}

int Width(const std::string& text) { return controltext::TextWidth(Face::Box, text); }

// The box sizes itself to its widest line; every line must fit the wrap width, keep the words in
// order and break where the text breaks (a lone CR as well).
TEST(ControlText, BoxLinesFitTheirWidth) {
    const std::string noServer =
        "\xCF\xEE\xF0\xF2 443 \xED\xE5\xE4\xEE\xF1\xF2\xF3\xEF\xE5\xED!!! \xC5\xF1\xEB\xE8 \xE2\xFB \xF1 \xF0\xE0\xE1"
        "\xEE\xF2\xFB \xF2\xEE \xF1\xEA\xEE\xF0\xE5\xE5 \xE2\xF1\xE5\xE3\xEE \xEF\xEE\xF0\xF2\xFB \xE7\xE0\xEA\xF0\xFB"
        "\xEB \xF1\xE8\xF1\xF2\xE5\xED\xFB\xE9 \xE0\xE4\xEC\xE8\xED\xE8\xF1\xF2\xF0\xE0\xF2\xEE\xF0 \xE5\xF1\xEB\xE8 "
        "\xED\xE5\xF2 \xEF\xF0\xEE\xE2\xE5\xF0\xFC\xF2\xE5 \xED\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF4\xE0\xE9\xF0\xE2"
        "\xEE\xEB\xE0...";
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;  // empty: only check that they fit and keep the words
    };
    for (const Case& c :
         {Case{noServer, 420, {}}, Case{noServer, 120, {}}, Case{"one two\rthree", 420, {"one two", "three"}},
          Case{"one\r\ntwo\nthree", 420, {"one", "two", "three"}}, Case{"aaaaaaaaaaaaaaaaaaaa", 40, {}},
          // A line exactly as wide as the width stays one line, a word alone as well.
          Case{"one two three", Width("one two three"), {"one two three"}},
          Case{"one two three", Width("one two"), {"one two", "three"}},
          Case{"one two three", Width("one two") - 1, {"one", "two", "three"}},
          Case{"aaaaaaaaaaaaaaaaaaaa", Width("aaaaaaaaaaaaaaaaaaaa"), {"aaaaaaaaaaaaaaaaaaaa"}}}) {
        const auto lines = controltext::WrapLines(Face::Box, c.text, c.width);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(controltext::TextWidth(Face::Box, line), c.width) << line;
            joined += line;
        }
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        std::string words;
        for (char ch : c.text) {
            if (ch != ' ' && ch != '\r' && ch != '\n') words += ch;
        }
        std::string got;
        for (char ch : joined) {
            if (ch != ' ') got += ch;
        }
        EXPECT_EQ(got, words) << "the lines lost or reordered characters";
    }
}

// Every character 5 px wide in this measure, the hold too.
int FiveEach(const std::wstring& s) { return static_cast<int>(s.size()) * 5; }

TEST(ControlText, TheWin32BoxGetsLinesClosedByANoBreakSpace) {
    struct Case {
        std::wstring text;
        int width;
        std::wstring given;
    };
    for (const Case& c :
         {Case{L"aaa bbb ccc", 40, L"aaa bbb\u00A0\nccc\u00A0"}, Case{L"aaa bbb ccc", 100, L"aaa bbb ccc\u00A0"},
          Case{L"aaaaaaaaaaaa b", 20, L"aaaaaaaaaaaa\u00A0\nb\u00A0"},
          Case{L"one\r\ntwo\rthree", 100, L"one\u00A0\ntwo\u00A0\nthree\u00A0"}, Case{L"", 100, L"\u00A0"}}) {
        EXPECT_EQ(plat::win32::BoxLines(c.text, FiveEach, c.width), c.given);
    }
}

}  // namespace control_text_test
