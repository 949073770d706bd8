// The map search box: drawing, presses, the six searches and the server's (2,16) reply.
// Pairs with uMapSearchBox.h and uDialogKit.h (the pieces it shares with the probe dialog).
#include "dialogs/uMapSearchBox.h"

#include <charconv>   // Required for: std::from_chars
#include <exception>  // Required for: std::exception
#include <vector>     // Required for: the stars of each number

#include "data/sDataUnit.h"  // Required for: SplitBySeparator
#include "data/sLog.h"       // Required for: LogEvent
#include "dialogs/uDialogKit.h"
#include "game/sMapCamera.h"     // Required for: MapCamera
#include "game/sProgramState.h"  // Required for: EditActive, LoggedIn
#include "game/sWorldModel.h"    // Required for: Stars, SearchResults, SearchStatus, MapLock
#include "gfx/sPictures.h"       // Required for: WindowImages, DrawPicture
#include "gfx/uGLDrive.h"        // Required for: MousePos
#include "map/sMapUnit.h"        // Required for: CenterViewOnStarLocked, CenterViewAt
#include "net/sMessageLog.h"     // Required for: ReportMessage
#include "net/sMessages.h"       // Required for: kSearchRequest
#include "net/sNetTread.h"       // Required for: SendCommand
#include "platform/gl.h"

sSearchBoxState SearchBoxState;

namespace {

using namespace dialogkit;

constexpr int32_t X = kSearchBoxX;
constexpr int32_t Y = kSearchBoxY;
constexpr int32_t kWidth = 250;
constexpr int32_t kHeight = 195;

const char* const kLabels[7] = {
    "",
    "Search by star number",
    "Search by star name",
    "Move to coordinates",
    "Search Rad Stars",
    "Search Targon' Stars",
    "Search no Alive Stars (100 IC)",
};

// Only a-z change: the names are Windows-1251 and Cyrillic letters compare as they are.
std::string LatinUpper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A star found by a local search: one pass over the table, so each star comes once. Caller holds MapLock.
void AddResultLocked(int32_t starIndex) REQUIRES(MapLock) {
    AddSearchResultLocked(starIndex);
    CenterViewOnStarLocked(starIndex);
}

std::string ItemsFound(int32_t count) { return std::to_string(count) + " items found!!!"; }

// The stars of every number, in index order, sorted once per reply by counting: a reply may name
// tens of thousands of numbers, and a pass over the table for each would hold MapLock for seconds
// while the frame waits on it. The stars of number n are order[first[n]] .. order[first[n + 1] - 1].
struct StarsByNumber {
    std::vector<int32_t> first;
    std::vector<int32_t> order;
};

// The caller holds MapLock.
StarsByNumber SortStarsByNumberLocked() REQUIRES(MapLock) {
    constexpr size_t kNumbers = size_t{1} << 16;
    StarsByNumber sorted;
    sorted.first.assign(kNumbers + 1, 0);
    const int32_t last = HighIndex(MapTables.Stars);
    for (int32_t i = 1; i <= last; ++i) ++sorted.first[size_t{MapTables.Stars[i].Number} + 1];
    for (size_t n = 0; n < kNumbers; ++n) sorted.first[n + 1] += sorted.first[n];
    sorted.order.resize(static_cast<size_t>(last > 0 ? last : 0));
    std::vector<int32_t> next(sorted.first.begin(), sorted.first.end() - 1);
    for (int32_t i = 1; i <= last; ++i) sorted.order[static_cast<size_t>(next[MapTables.Stars[i].Number]++)] = i;
    return sorted;
}

// Kind 3. The first number is stored before the second is read, so a bad second field leaves
// the view's X moved.
void MoveToCoordinates() {
    SearchBoxState.Text = ReplaceChar(SearchBoxState.Text, ':', "-");
    TSepRec fields;
    SplitBySeparator(SearchBoxState.Text, '-', fields);
    if (fields.Count != 2) {
        SearchStatus.Set("Errous coordinates");
        return;
    }
    int32_t x = 0, y = 0;
    if (!ParseDecimal(fields.Items[1], x)) {
        SearchStatus.Set("error");
        return;
    }
    MapCamera.ViewCenterX = x;
    if (!ParseDecimal(fields.Items[2], y)) {
        SearchStatus.Set("error");
        return;
    }
    CenterViewAt(x, y);
    SearchStatus.Set("Moved to " + fields.Items[1] + "-" + fields.Items[2]);
}

void AskServer() {
    const plat::MsgResult answer = plat::ShowMessageBox("For this request need pay 100 IC. Are you sure want send it?",
                                                        "Search Request", plat::MsgButtons::YesNo);
    if (answer != plat::MsgResult::Yes) return;
    // The question is modal: the connection may have ended while it was open, and a request
    // that goes nowhere must not leave the box waiting for a reply that cannot come.
    if (!LoggedIn()) {
        LogEvent("paid search not sent: the connection ended while its price was asked");
        return;
    }
    SendCommand(msg::kSearchRequest, "5");
    SearchStatus.Set("Waiting for Server reply...");
}

void RunSearchOrThrow() {
    SearchBoxState.Text = ReplaceChar(SearchBoxState.Text, ' ', "");
    const bool needsText = SearchBoxState.Kind >= kSearchByNumber && SearchBoxState.Kind <= kSearchMoveTo;
    if (needsText && SearchBoxState.Text.empty()) {
        SearchStatus.Set("no text for search!!!");
        return;
    }
    switch (SearchBoxState.Kind) {
    case kSearchByNumber: {
        int32_t number = 0;
        if (!ParseDecimal(SearchBoxState.Text, number)) {
            SearchStatus.Set("error");
            return;
        }
        SearchStatus.Set(FindStarByNumber(number) ? "Found 1 item!" : "star " + SearchBoxState.Text + " not found!");
        break;
    }
    case kSearchByName: FindStarsByName(SearchBoxState.Text); break;
    case kSearchMoveTo: MoveToCoordinates(); break;
    case kSearchRadStars: FindStarsByKind(1); break;
    case kSearchTargonStars: FindStarsByKind(2); break;
    case kSearchOnServer: AskServer(); break;
    default: break;
    }
}

}  // namespace

std::string ReplaceChar(const std::string& text, char what, const std::string& with) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == what)
            out += with;
        else
            out += c;
    }
    return out;
}

bool ParseDecimal(const std::string& text, int32_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but no plus sign.
    if (first != last && *first == '+') {
        ++first;
        if (first == last || *first < '0' || *first > '9') return false;
    }
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc() || end != last) return false;
    value = parsed;
    return true;
}

bool FindStarByNumber(int32_t number) {
    LockGuard guard(MapLock);
    ClearSearchResultsLocked();
    bool found = false;
    for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
        if (MapTables.Stars[i].Number != number) continue;
        ClearSearchResultsLocked();  // the only entry, even if two stars share the number
        AddResultLocked(i);
        found = true;
    }
    return found;
}

int32_t FindStarsByName(const std::string& text) {
    const std::string wanted = LatinUpper(text);
    int32_t count = 0;
    {
        LockGuard guard(MapLock);
        ClearSearchResultsLocked();
        for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
            if (LatinUpper(MapTables.Stars[i].Name.Str()).find(wanted) == std::string::npos) continue;
            AddResultLocked(i);
            ++count;
        }
    }
    // The text lock is never taken under MapLock.
    SearchStatus.Set(ItemsFound(count));
    return count;
}

int32_t FindStarsByKind(uint8_t kind) {
    int32_t count = 0;
    {
        LockGuard guard(MapLock);
        ClearSearchResultsLocked();
        for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
            if (MapTables.Stars[i].Kind != kind) continue;
            AddResultLocked(i);
            ++count;
        }
    }
    SearchStatus.Set(ItemsFound(count));
    return count;
}

void RunSearch() {
    try {
        RunSearchOrThrow();
    } catch (const std::exception& e) {
        LogEvent("search failed: %s", e.what());
        SearchStatus.Set("error");
    } catch (...) {
        LogEvent("search failed");
        SearchStatus.Set("error");
    }
}

void ApplySearchReply(const std::string& text) {
    SearchStatus.Set("Server error!! No data!!");
    int32_t repeated = 0;
    if (text.empty()) {
        ReportMessage("the search reply holds nothing, shown as a server error");
        return;
    }
    int32_t count = 0;
    if (text[0] == '5') {
        LockGuard guard(MapLock);
        ClearSearchResultsLocked();
        const StarsByNumber sorted = SortStarsByNumberLocked();
        // The results are a set of stars: a number named again adds nothing and is not counted
        // again, so the reply costs its length plus the table, whatever it repeats. The view ends
        // on the last star of the last number that found one, as if each number were searched in turn.
        int32_t last = 0;
        // Big-endian pairs from offset 2; an odd last byte is not read.
        for (size_t at = 2; at + 1 < text.size(); at += 2) {
            const size_t number = (size_t{static_cast<uint8_t>(text[at])} << 8) | static_cast<uint8_t>(text[at + 1]);
            const int32_t from = sorted.first[number], to = sorted.first[number + 1];
            if (to == from) continue;
            last = sorted.order[static_cast<size_t>(to - 1)];
            // A number's stars are added together and by no other number: its first star already
            // a result means the number was named before.
            if (!AddSearchResultLocked(sorted.order[static_cast<size_t>(from)])) {
                ++repeated;
                continue;
            }
            ++count;
            for (int32_t j = from + 1; j < to; ++j) AddSearchResultLocked(sorted.order[static_cast<size_t>(j)]);
        }
        if (last > 0) CenterViewOnStarLocked(last);
    }
    SearchStatus.Set(ItemsFound(count));
    if (repeated > 0) ReportMessage("%d star numbers named again, each star kept once", repeated);
}

void DrawSearchBox() {
    const std::string status = SearchStatus.Get();  // copied out: the text lock is never held while drawing

    DrawPanel(X, Y, kWidth, kHeight);
    DrawFrame(X + 10, Y + 10, X + 135, Y + 30);
    DrawLine(X + 10, Y + 165, X + 240, Y + 165);

    SetTextGrey();
    PrintAt(X + 15, Y + 24, SearchBoxState.Text);  // an open field covers it
    PrintAt(X + 10, Y + 181, status);

    glColor4f(1, 1, 1, 0.9f);
    glEnable(GL_TEXTURE_2D);
    DrawPicture(WindowImages[picture::SearchButton], X + 145, Y + 10, 128, 32);
    for (int32_t k = 1; k <= 6; ++k) DrawOption(X + 10, Y + 20 + 20 * k, k == SearchBoxState.Kind);
    glDisable(GL_TEXTURE_2D);

    SetTextGrey();
    for (int32_t k = 1; k <= 6; ++k) PrintAt(X + 30, Y + 32 + 20 * k, kLabels[k]);
    glColor4f(1, 1, 1, 1);
}

void CloseSearchBox() {
    CloseField(SearchBoxState.Edit, SearchBoxState.Text);
    SearchBoxVisible = false;
}

bool SearchBoxMouseDown() {
    const int32_t mx = MousePos.x, my = MousePos.y;
    const bool inside = Inside(mx, my, X, Y, X + kWidth, Y + kHeight);

    for (int32_t k = 1; k <= 6; ++k)
        if (Inside(mx, my, X + 10, Y + 20 + 20 * k, X + 26, Y + 36 + 20 * k)) SearchBoxState.Kind = k;

    // Any press outside the frame closes the field first, so the search button searches what was typed.
    if (Inside(mx, my, X + 10, Y + 10, X + 135, Y + 30)) {
        if (SearchBoxState.Edit == 0) {
            OpenField(SearchBoxState.Edit, X + 10, Y + 10, 125, SearchBoxState.Text);
            EditActive = -1;
        }
    } else if (SearchBoxState.Edit != 0) {
        CloseField(SearchBoxState.Edit, SearchBoxState.Text);
        EditActive = 0;
    }

    if (Inside(mx, my, X + 145, Y + 10, X + 241, Y + 30)) RunSearch();
    return inside;
}

bool SearchBoxMouseUp() { return Inside(MousePos.x, MousePos.y, X, Y, X + kWidth, Y + kHeight); }
