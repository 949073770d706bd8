// The map search box: the six searches, the server's reply, the edit field and what it draws.
#include <zlib.h>  // Required for: compress (a (2,16) reply as the server sends it)

#include <algorithm>  // Required for: std::sort
#include <optional>   // Required for: expected view centres
#include <utility>    // Required for: std::pair (marked points)

#include "support/map_dialog_support.h"
#include "net/sDispatch.h"

namespace search_box_test {

using namespace dialogtest;

// Runs searches and server replies against a known star table and reads back the status, the
// marked results, the camera and the outgoing messages. Kinds 1 to 5 finish inside RunSearch; the
// server search asks about the price, sends a (2,16) request and gets its results later through
// ApplySearchReply. Both paths meet in SearchResults, which the tests read under MapLock, and in
// MapCamera. The fixture gives these a known starting state, so that a case can tell a replaced
// result or a moved view from an untouched one. The later tests press, type into and draw the box.
constexpr int X = kSearchBoxX, Y = kSearchBoxY;
// No expected view centre in the tables below uses 5000 or 6000, so finding these values after a
// search means that the view did not move.
constexpr int32_t kStartX = 5000, kStartY = 6000;
// Marked before every case, to see whether a search replaced the results or left them.
const sSearchResult kEarlierMarker{1, 2};

class SearchBox : public MapDialogTest {
protected:
    void SetUp() override {
        MapDialogTest::SetUp();
        MapCamera.ViewCenterX = kStartX;
        MapCamera.ViewCenterY = kStartY;
        LockGuard guard(MapLock);
        MapTables.SearchResults = {sSearchResult{}, kEarlierMarker};
    }
    static bool EarlierMarkerKept() {
        LockGuard guard(MapLock);
        return MapTables.SearchResults.size() == 2 && MapTables.SearchResults[1].X == kEarlierMarker.X &&
               MapTables.SearchResults[1].Y == kEarlierMarker.Y;
    }
};

struct SearchCase {
    const char* name;
    int32_t kind;
    std::string text;
    std::string status;
    std::string textAfter;
    bool keepsResults;                        // the earlier marker is still the only result
    std::vector<uint16_t> results;            // else: the stars marked, in order
    // One optional for each axis, since a move can change X and then fail on Y.
    std::optional<int32_t> centerX, centerY;  // nullopt: unchanged
    // A star number, not a table index. MapCamera.SelectedStar holds an index counted from 1, with
    // 0 for no selection, so the test converts the number with IndexOfNumber before comparing.
    int32_t selectedNumber;                   // 0: no star selected
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchCases : public SearchBox, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, StatusFieldResultsViewAndSelection) {
    const SearchCase& c = GetParam();
    SearchBoxState.Kind = c.kind;
    SearchBoxState.Text = c.text;
    RunSearch();

    EXPECT_EQ(SearchStatus.Get(), c.status);
    EXPECT_EQ(SearchBoxState.Text, c.textAfter);
    if (c.keepsResults)
        EXPECT_TRUE(EarlierMarkerKept());
    else
        EXPECT_EQ(ResultNumbers(), c.results);
    EXPECT_EQ(MapCamera.ViewCenterX, c.centerX.value_or(kStartX));
    EXPECT_EQ(MapCamera.ViewCenterY, c.centerY.value_or(kStartY));
    EXPECT_EQ(MapCamera.SelectedStar, c.selectedNumber == 0 ? 0 : IndexOfNumber(c.selectedNumber));
    EXPECT_TRUE(sent.empty());
}

const auto kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Kinds, SearchCases,
    ::testing::Values(
        SearchCase{"NumberWithBlanks", 1, "1 23", "Found 1 item!", "123", false, {123}, 1000, 1100, 123},
        SearchCase{"MissingNumber", 1, "999", "star 999 not found!", "999", false, {}, kNone, kNone, 0},
        SearchCase{"NumberNotDecimal", 1, "12a", "error", "12a", true, {}, kNone, kNone, 0},
        SearchCase{"NumberPast32Bits", 1, "4294967419", "error", "4294967419", true, {}, kNone, kNone, 0},
        SearchCase{"NumberJustPast32Bits", 1, "2147483648", "error", "2147483648", true, {}, kNone, kNone, 0},
        SearchCase{"NumberHexIsNotDecimal", 1, "0x7B", "error", "0x7B", true, {}, kNone, kNone, 0},
        SearchCase{"NumberNegative", 1, "-5", "star -5 not found!", "-5", false, {}, kNone, kNone, 0},
        SearchCase{"NumberOnlyBlanks", 1, "  ", "no text for search!!!", "", true, {}, kNone, kNone, 0},
        SearchCase{"NameAnyLatinCase", 2, "sol", "3 items found!!!", "sol", false, {123, 124, 200}, 3000, 3100, 200},
        SearchCase{"NameCyrillicLower", 2, kVegaLower, "1 items found!!!", kVegaLower, false, {301}, 4200, 4300, 301},
        SearchCase{"NameCyrillicUpper", 2, kVegaUpper, "1 items found!!!", kVegaUpper, false, {300}, 4000, 4100, 300},
        SearchCase{"NameNoMatch", 2, "zzz", "0 items found!!!", "zzz", false, {}, kNone, kNone, 0},
        SearchCase{"NameOneMatch", 2, "lone", "1 items found!!!", "lone", false, {777}, 7000, 7100, 777},
        SearchCase{"NameEmpty", 2, "", "no text for search!!!", "", true, {}, kNone, kNone, 0},
        SearchCase{"MoveTo", 3, "100:200", "Moved to 100-200", "100-200", true, {}, 100, 200, 0},
        SearchCase{"MoveToWithBlanks", 3, "1 00 - 2 00", "Moved to 100-200", "100-200", true, {}, 100, 200, 0},
        SearchCase{"MoveToBlanksRoundTheDash",
                   3,
                   "30000 - 38000",
                   "Moved to 30000-38000",
                   "30000-38000",
                   true,
                   {},
                   30000,
                   38000,
                   0},
        SearchCase{"MoveToBlanksRoundEverything",
                   3,
                   "  30000  :  38000  ",
                   "Moved to 30000-38000",
                   "30000-38000",
                   true,
                   {},
                   30000,
                   38000,
                   0},
        SearchCase{"MoveToOneField", 3, "100", "Errous coordinates", "100", true, {}, kNone, kNone, 0},
        SearchCase{"MoveToThreeFields", 3, "1-2-3", "Errous coordinates", "1-2-3", true, {}, kNone, kNone, 0},
        SearchCase{"MoveToNegativeIsThreeFields", 3, "-5:3", "Errous coordinates", "-5-3", true, {}, kNone, kNone, 0},
        SearchCase{"MoveToBadSecondKeepsX", 3, "100:y", "error", "100-y", true, {}, 100, kNone, 0},
        SearchCase{"MoveToBadFirst", 3, "x:100", "error", "x-100", true, {}, kNone, kNone, 0},
        SearchCase{"MoveToEmpty", 3, "", "no text for search!!!", "", true, {}, kNone, kNone, 0},
        SearchCase{"RadStars", 4, "ignored", "2 items found!!!", "ignored", false, {123, 300}, 4000, 4100, 300},
        SearchCase{"TargonStars", 5, "", "1 items found!!!", "", false, {200}, 3000, 3100, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchBox, TwoStarsWithOneNumberLeaveOneResultOnTheLast) {
    auto twins = kStars;
    twins.push_back({123, "Twin", 0, 9000, 9100});
    SetStarTable(twins);
    SearchBoxState.Text = "123";
    RunSearch();
    LockGuard guard(MapLock);
    ASSERT_EQ(MapTables.SearchResults.size(), 2u);
    EXPECT_EQ(MapTables.SearchResults[1].X, 9000);
    EXPECT_EQ(MapCamera.SelectedStar, static_cast<int32_t>(twins.size()));
}

TEST_F(SearchBox, TheServerSearchAsksThePriceAndYesSendsTheRequest) {
    ScreenMode = eScreenMode::InGame;
    SearchBoxState.Kind = kSearchOnServer;
    offscreen::SetMessageBoxAnswer(plat::MsgResult::Yes);
    RunSearch();

    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "For this request need pay 100 IC. Are you sure want send it?");
    EXPECT_EQ(boxes[0].caption, "Search Request");
    EXPECT_EQ(boxes[0].buttons, plat::MsgButtons::YesNo);
    EXPECT_EQ(sent, (std::vector<Sent>{{2, 16, "5"}}));
    EXPECT_EQ(SearchStatus.Get(), "Waiting for Server reply...");
    EXPECT_TRUE(EarlierMarkerKept());
}

// The link can end while the modal question is open; Yes then finds the client offline.
TEST_F(SearchBox, YesAfterTheConnectionEndedSendsNothingAndLeavesTheStatus) {
    ScreenMode = eScreenMode::Login;
    SearchBoxState.Kind = kSearchOnServer;
    SearchStatus.Set("3 items found!!!");
    offscreen::SetMessageBoxAnswer(plat::MsgResult::Yes);
    RunSearch();

    EXPECT_EQ(offscreen::MessageBoxes().size(), 1u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(SearchStatus.Get(), "3 items found!!!");
    EXPECT_TRUE(EarlierMarkerKept());
}

TEST_F(SearchBox, NoToThePriceSendsNothingAndChangesNothing) {
    SearchBoxState.Kind = kSearchOnServer;
    SearchStatus.Set("3 items found!!!");
    offscreen::SetMessageBoxAnswer(plat::MsgResult::No);
    RunSearch();

    EXPECT_EQ(offscreen::MessageBoxes().size(), 1u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(SearchStatus.Get(), "3 items found!!!");
    EXPECT_TRUE(EarlierMarkerKept());
}

struct ReplyCase {
    const char* name;
    std::string payload;
    std::string status;
    bool keepsResults;
    std::vector<uint16_t> results;
    int32_t selectedNumber;  // also the view centre; 0: view and selection unchanged
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyCases : public SearchBox, public ::testing::WithParamInterface<ReplyCase> {};

// A reply is a kind byte '5', one byte that is not looked at, and then star numbers of two bytes
// each, high byte first: 03 09 is 3 * 256 + 9 = 777, and 00 7B is 123. A single byte left at the
// end is dropped. Another kind reports 0 items and keeps the earlier results, whereas a '5'
// without numbers reports 0 and clears them.
TEST_P(ReplyCases, ResultsStatusSelectionAndView) {
    const ReplyCase& c = GetParam();
    ApplySearchReply(c.payload);

    EXPECT_EQ(SearchStatus.Get(), c.status);
    if (c.keepsResults)
        EXPECT_TRUE(EarlierMarkerKept());
    else
        EXPECT_EQ(ResultNumbers(), c.results);
    // A selectedNumber of 0 relies on IndexOfNumber giving 0 for a number that no star has; that 0
    // then selects the unchanged view below.
    const int32_t index = IndexOfNumber(static_cast<uint16_t>(c.selectedNumber));
    EXPECT_EQ(MapCamera.SelectedStar, index);
    EXPECT_EQ(MapCamera.ViewCenterX, index == 0 ? kStartX : kStars[index - 1].x);
    EXPECT_EQ(MapCamera.ViewCenterY, index == 0 ? kStartY : kStars[index - 1].y);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, ReplyCases,
    ::testing::Values(
        ReplyCase{"OneStar", std::string("5x\x03\x09", 4), "1 items found!!!", false, {777}, 777},
        ReplyCase{"Empty", "", "Server error!! No data!!", true, {}, 0},
        ReplyCase{"NotKindFive", std::string("4x\x03\x09", 4), "0 items found!!!", true, {}, 0},
        ReplyCase{"OddByteIgnored", std::string("5x\x03\x09\x00", 5), "1 items found!!!", false, {777}, 777},
        // 0x7B alone is 123, a star's number: an odd last byte is still not read.
        ReplyCase{"OddByteNamingAStarIgnored", std::string("5x\x03\x09\x7B", 5), "1 items found!!!", false, {777}, 777},
        ReplyCase{"LoneOddByteIgnored", std::string("5x\x7B", 3), "0 items found!!!", false, {}, 0},
        ReplyCase{
            "TwoStarsViewOnLast", std::string("5x\x03\x09\x00\x7B", 6), "2 items found!!!", false, {777, 123}, 123},
        ReplyCase{
            "UnknownNumberNotCounted", std::string("5x\xFF\xFF\x00\xC8", 6), "1 items found!!!", false, {200}, 200},
        ReplyCase{"KindOnly", "5", "0 items found!!!", false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The results are a set of stars: every number marks all its stars in table order, a repeated
// number marks nothing more and is not counted again, and the view ends on the last number that
// found a star, repeated or not.
TEST_F(SearchBox, AReplyMarksEachStarOnceAndCountsEachNumberOnce) {
    auto twins = kStars;
    twins.push_back({123, "Twin", 0, 9000, 9100});
    SetStarTable(twins);
    ApplySearchReply(std::string("5x\x03\x09\x00\x7B\x00\x00\x03\x09\x00\x7B", 12));  // 777, 123, 0, 777, 123

    EXPECT_EQ(SearchStatus.Get(), "2 items found!!!");
    LockGuard guard(MapLock);
    std::vector<std::pair<int32_t, int32_t>> marked;
    for (size_t j = 1; j < MapTables.SearchResults.size(); ++j)
        marked.emplace_back(MapTables.SearchResults[j].X, MapTables.SearchResults[j].Y);
    EXPECT_EQ(marked, (std::vector<std::pair<int32_t, int32_t>>{{7000, 7100}, {1000, 1100}, {9000, 9100}}));
    EXPECT_EQ(MapCamera.SelectedStar, HighIndex(MapTables.Stars));  // the twin: the last star of 123
    EXPECT_EQ(MapCamera.ViewCenterX, 9000);
}

// The attack: a reply naming one star millions of times holds one result, not millions.
TEST_F(SearchBox, AReplyRepeatingOneNumberHoldsOneResult) {
    std::string reply = "5x";
    for (int j = 0; j < 60000; ++j) reply += std::string("\x03\x09", 2);
    ApplySearchReply(reply);
    EXPECT_EQ(SearchStatus.Get(), "1 items found!!!");
    EXPECT_EQ(ResultNumbers(), (std::vector<uint16_t>{777}));
}

// The reply's pairs end where the payload does: an odd last byte that would be the high byte of
// star 512 (0x02 0x00) is not read as a pair with the byte after the payload.
TEST_F(SearchBox, AnOddLastByteFindsOnlyTheWholePairs) {
    auto stars = kStars;
    stars.push_back({512, "Half", 0, 5000, 5100});
    SetStarTable(stars);
    ApplySearchReply(std::string("5x\x03\x09\x02", 5));
    EXPECT_EQ(ResultNumbers(), (std::vector<uint16_t>{777}));
    EXPECT_EQ(SearchStatus.Get(), "1 items found!!!");
}

TEST_F(SearchBox, TheDispatcherInflatesTheReplyBeforeTheSearchBoxReadsIt) {
    const std::string text("5\x00\x03\x09", 4);
    // compressBound gives the largest size the packed text may need. compress then writes the real
    // length back into `size`, and the buffer must be cut to it before it is passed on, or unused
    // bytes would travel with the message.
    uLongf size = compressBound(text.size());
    std::string packed(size, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                       text.size()),
              Z_OK);
    packed.resize(size);
    // Goes through the dispatcher with the packed bytes, unlike the cases above that hand
    // ApplySearchReply plain text, so the step from (2,16) to the search box is covered as well.
    ProcessServerMessage(2, 16, packed);
    EXPECT_EQ(ResultNumbers(), (std::vector<uint16_t>{777}));
    EXPECT_EQ(SearchStatus.Get(), "1 items found!!!");
}

TEST_F(SearchBox, APressInTheFrameOpensOneFieldHoldingTheTextAndASecondPressChangesNothing) {
    SearchBoxState.Text = "Sol";
    PressAt(X + 10, Y + 10, SearchBoxMouseDown);
    const auto edit = OnlyEdit();
    EXPECT_EQ(edit.x, X + 10);
    EXPECT_EQ(edit.y, Y + 10);
    EXPECT_EQ(edit.width, 125);
    EXPECT_EQ(edit.height, 21);
    EXPECT_FALSE(edit.password);
    EXPECT_EQ(edit.text, "Sol");
    EXPECT_TRUE(edit.focused);
    EXPECT_EQ(edit.handle, SearchBoxState.Edit);
    EXPECT_EQ(EditActive, -1);

    PressAt(X + 135, Y + 30, SearchBoxMouseDown);
    EXPECT_EQ(OnlyEdit().handle, edit.handle);
}

TEST_F(SearchBox, APressOutsideTheFrameClosesTheFieldKeepingItsText) {
    PressAt(X + 50, Y + 20, SearchBoxMouseDown);
    offscreen::TypeIntoEdit(SearchBoxState.Edit, "vega");
    PressAt(600, 400, SearchBoxMouseDown);  // on the map, far outside the box
    EXPECT_TRUE(offscreen::OpenEdits().empty());
    EXPECT_EQ(SearchBoxState.Edit, 0);
    EXPECT_EQ(SearchBoxState.Text, "vega");
    EXPECT_EQ(EditActive, 0);
}

TEST_F(SearchBox, TheSearchButtonClosesTheFieldFirstAndSearchesWhatWasTyped) {
    PressAt(X + 50, Y + 20, SearchBoxMouseDown);
    offscreen::TypeIntoEdit(SearchBoxState.Edit, "1 23");
    PressAt(X + 241, Y + 30, SearchBoxMouseDown);
    EXPECT_TRUE(offscreen::OpenEdits().empty());
    EXPECT_EQ(SearchStatus.Get(), "Found 1 item!");
    EXPECT_EQ(SearchBoxState.Text, "123");
    EXPECT_EQ(MapCamera.SelectedStar, IndexOfNumber(123));
}

TEST_F(SearchBox, TypingStopsWhenTheTextFillsTheField) {
    PressAt(X + 50, Y + 20, SearchBoxMouseDown);
    const std::string longText(60, 'W');
    offscreen::TypeIntoEdit(SearchBoxState.Edit, longText);
    const std::string kept = OnlyEdit().text;
    EXPECT_GT(kept.size(), 3u);
    EXPECT_LT(kept.size(), longText.size());
    offscreen::TypeIntoEdit(SearchBoxState.Edit, "W");
    EXPECT_EQ(OnlyEdit().text, kept);
}

struct PressCase {
    int dx, dy;
    bool inside;
    int32_t kind;   // SearchKind after the press (it starts at 1)
    bool searches;  // the search button ran
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << "(X + " << c.dx << ", Y + " << c.dy << ")"; }

class SearchBoxPresses : public SearchBox, public ::testing::WithParamInterface<PressCase> {};

TEST_P(SearchBoxPresses, InsideOptionsAndButtonByInclusiveRanges) {
    const PressCase c = GetParam();
    SearchBoxState.Text = "777";
    MousePos = {uint16_t(X + c.dx), uint16_t(Y + c.dy)};
    EXPECT_EQ(SearchBoxMouseDown(), c.inside);
    EXPECT_EQ(SearchBoxMouseUp(), c.inside);
    EXPECT_EQ(SearchBoxState.Kind, c.kind);
    EXPECT_EQ(SearchStatus.Get(), c.searches ? "Found 1 item!" : "");
}

INSTANTIATE_TEST_SUITE_P(Edges, SearchBoxPresses,
                         ::testing::Values(PressCase{0, 0, true, 1, false}, PressCase{250, 195, true, 1, false},
                                           PressCase{251, 100, false, 1, false}, PressCase{100, 196, false, 1, false},
                                           PressCase{10, 60, true, 2, false},
                                           PressCase{26, 76, true, 2, false},  // option 2, both corners
                                           PressCase{10, 156, true, 6, false},
                                           PressCase{27, 156, true, 1, false},  // option 6; one right of it
                                           PressCase{145, 10, true, 1, true},
                                           PressCase{241, 30, true, 1, true},  // the button's press area
                                           PressCase{242, 20, true, 1, false}, PressCase{200, 31, true, 1, false}));

// ---- What the box draws ----

TEST_F(SearchBox, DrawsThePanelTheButtonAndTheLitOptionInTheirPlaces) {
    SearchBoxState.Kind = kSearchMoveTo;
    const auto pixels = Frame(DrawSearchBox);
    EXPECT_TRUE(Near(PixelAt(pixels, X + 5, Y + 100), kPanelFill));
    EXPECT_TRUE(Near(PixelAt(pixels, X + 245, Y + 190), kPanelFill));
    EXPECT_FALSE(Near(PixelAt(pixels, X + 252, Y + 100), kPanelFill));
    EXPECT_TRUE(Near(PixelAt(pixels, X + 145, Y + 10), Faded(kSearchPicture)));
    EXPECT_TRUE(Near(PixelAt(pixels, X + 272, Y + 41), Faded(kSearchPicture)));  // past the box's edge
    EXPECT_FALSE(Near(PixelAt(pixels, X + 273, Y + 41), Faded(kSearchPicture)));
    for (int k = 1; k <= 6; ++k) {
        const Rgb want = Faded(k == kSearchMoveTo ? kButtonOn : kButtonOff);
        EXPECT_TRUE(Near(PixelAt(pixels, X + 10, Y + 20 + 20 * k), want)) << "option " << k;
        EXPECT_TRUE(Near(PixelAt(pixels, X + 25, Y + 35 + 20 * k), want)) << "option " << k;
        EXPECT_FALSE(Near(PixelAt(pixels, X + 26, Y + 35 + 20 * k), want)) << "option " << k;
    }
    // The border and the separator in the frame colour (68, 65, 74)/256 at 0.9.
    EXPECT_TRUE(Near(PixelAt(pixels, X + 100, Y + 165), Rgb{61, 58, 66}));
    ExpectColourLeftWhite();
}

// Nothing of the layers under the box shows through it (the map's coordinates box lies right
// under its field), while over the black window it looks as its translucent fill always did.
TEST_F(SearchBox, OpaqueOverWhatLiesUnderIt) {
    SearchStatus.Set("Moved to 100-200");
    EXPECT_EQ(ShowingThrough(DrawSearchBox, X + 1, Y + 1, X + 249, Y + 194), 0);
    EXPECT_GT(ShowingThrough(DrawSearchBox, X + 252, Y + 100, X + 260, Y + 110), 0) << "beside the box the scene shows";
}

TEST_F(SearchBox, TheStatusAndTheFieldTextShowOnTheirLines) {
    const auto empty = Frame(DrawSearchBox);
    EXPECT_EQ(LitPixels(empty, X + 10, Y + 170, X + 240, Y + 185), 0);
    EXPECT_EQ(LitPixels(empty, X + 12, Y + 13, X + 133, Y + 27), 0);

    SearchStatus.Set("Moved to 100-200");
    SearchBoxState.Text = "100-200";
    const auto shown = Frame(DrawSearchBox);
    EXPECT_GT(LitPixels(shown, X + 10, Y + 170, X + 240, Y + 185), 40);
    EXPECT_EQ(LitPixels(shown, X + 10, Y + 182, X + 240, Y + 194), 0);  // nothing below the baseline's descent
    EXPECT_GT(LitPixels(shown, X + 15, Y + 13, X + 133, Y + 27), 30);
    EXPECT_EQ(LitPixels(shown, X + 11, Y + 13, X + 14, Y + 27), 0);  // the text starts at X + 15
}

// The words, through the print hook: each text at its raster position.
TEST_F(SearchBox, TheLabelsFieldTextAndStatusAreTheseWordsAtTheirPlaces) {
    SearchBoxState.Text = "Sol";
    SearchStatus.Set("Found 1 item!");
    const std::vector<PrintedText> expected = {
        {"Search by star number", X + 30, Y + 52},
        {"Search by star name", X + 30, Y + 72},
        {"Move to coordinates", X + 30, Y + 92},
        {"Search Rad Stars", X + 30, Y + 112},
        {"Search Targon' Stars", X + 30, Y + 132},
        {"Search no Alive Stars (100 IC)", X + 30, Y + 152},
        {"Sol", X + 15, Y + 24},
        {"Found 1 item!", X + 10, Y + 181},
    };
    std::vector<PrintedText> printed = Printed(DrawSearchBox);
    auto byText = [](const PrintedText& a, const PrintedText& b) { return a.text < b.text; };
    std::vector<PrintedText> sorted = expected;
    std::sort(sorted.begin(), sorted.end(), byText);
    std::sort(printed.begin(), printed.end(), byText);
    EXPECT_EQ(printed, sorted);
}

TEST_F(SearchBox, TheSixLabelsStandRightOfTheirOptions) {
    const auto pixels = Frame(DrawSearchBox);
    for (int k = 1; k <= 6; ++k) {
        // The band for label k ends at row 32 + 20k, the height at which its text is printed: 52
        // for the first label and 152 for the sixth. The columns 27 to 29 between button and label
        // have to stay dark.
        EXPECT_GT(LitPixels(pixels, X + 30, Y + 22 + 20 * k, X + 240, Y + 32 + 20 * k), 30) << "label " << k;
        EXPECT_EQ(LitPixels(pixels, X + 27, Y + 22 + 20 * k, X + 29, Y + 32 + 20 * k), 0) << "label " << k;
    }
}

}  // namespace search_box_test
