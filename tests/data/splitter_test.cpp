// SplitBySeparator: every field kept, empty ones included, byte-for-byte comparison; SplitFirstFields:
// the same fields, only the first few.
#include <gtest/gtest.h>

#include <algorithm>  // Required for: std::min

#include "data/sDataUnit.h"

namespace splitter_test {

// Checks the record SplitBySeparator fills: Items[0] holds the field count as text and the fields
// start at index 1, so "1#2#3" gives Count 3 and Items "3", "1", "2", "3". A table covers single
// splits, and a second test splits twice into one record.
struct SplitCase {
    std::string text;
    char separator;
    std::vector<std::string> fields;
};

TEST(SplitBySeparator, CasesTable) {
    using namespace std::string_literals;
    // N separators give N + 1 fields, so empty text still has one.
    const SplitCase cases[] = {
        {"", ';', {""}},
        {";", ';', {"", ""}},
        {"a;;b;", ';', {"a", "", "b", ""}},
        {"no separator here", ';', {"no separator here"}},
        {";lead", ';', {"", "lead"}},
        {"1#2#3", '#', {"1", "2", "3"}},
        {"aAa", 'A', {"a", "a"}},           // no letter case folding
        {"x\0y\0"s, '\0', {"x", "y", ""}},  // zero bytes are ordinary bytes
        {"\xC0\xC1;\xFF"s, ';', {"\xC0\xC1", "\xFF"}},
    };
    for (const auto& c : cases) {
        TSepRec rec;
        SplitBySeparator(c.text, c.separator, rec);
        ASSERT_EQ(rec.Count, static_cast<int32_t>(c.fields.size())) << c.text;
        // Stops here on a wrong size, since the loop below would index past the end.
        ASSERT_EQ(rec.Items.size(), c.fields.size() + 1) << c.text;
        EXPECT_EQ(rec.Items[0], std::to_string(c.fields.size())) << c.text;
        for (size_t k = 0; k < c.fields.size(); ++k)
            EXPECT_EQ(rec.Items[k + 1], c.fields[k]) << c.text << " field " << k + 1;
    }
}

// The first `keep` fields of each case, as the whole split gives them, for keep below, at and past
// the case's field count; the fields after them are never counted.
TEST(SplitFirstFields, AgreesWithTheWholeSplit) {
    const std::string texts[] = {"", ";", "a;;b;", "no separator here", ";lead", "aAa;", "x;y;z;w"};
    for (const std::string& text : texts) {
        TSepRec whole;
        SplitBySeparator(text, ';', whole);
        for (int keep = 1; keep <= whole.Count + 1; ++keep) {
            TSepRec first;
            first.Items = {"stale", "stale", "stale", "stale", "stale", "stale", "stale"};
            SplitFirstFields(text, ';', keep, first);
            const int32_t expected = std::min(keep, whole.Count);
            ASSERT_EQ(first.Count, expected) << text << " keep " << keep;
            ASSERT_EQ(first.Items.size(), static_cast<size_t>(expected) + 1) << text << " keep " << keep;
            EXPECT_EQ(first.Items[0], std::to_string(expected)) << text << " keep " << keep;
            for (int k = 1; k <= expected; ++k) EXPECT_EQ(first.Items[k], whole.Items[k]) << text << " field " << k;
        }
    }
}

TEST(SplitBySeparator, ReusedRecordIsReplacedEntirely) {
    TSepRec rec;
    // Leaves six items where the next split needs two, so leftovers would show.
    SplitBySeparator("a;b;c;d;e", ';', rec);
    SplitBySeparator("x", ';', rec);
    EXPECT_EQ(rec.Count, 1);
    EXPECT_EQ(rec.Items, (TSepArr{"1", "x"}));
}

}  // namespace splitter_test
