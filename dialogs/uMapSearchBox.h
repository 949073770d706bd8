// The map search box: six kinds of star search, one native edit field, the (2,16) reply.
// Pairs with uMapSearchBox.cpp; the frame draws it, the router gives it presses after the probe
// dialog, the dispatcher hands it the inflated (2,16) reply. SearchStatus and SearchResults live
// in game/sWorldModel.h since the socket thread writes them too.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: int32_t
#include <string>   // Required for: std::string

#include "game/sProgramState.h"  // Required for: SearchBoxVisible, ProbeDialogVisible (the map toolbar toggles them)
#include "platform/platform.h"

// The box's top-left corner in window pixels; every position of the box is relative to it.
constexpr int32_t kSearchBoxX = 10;
constexpr int32_t kSearchBoxY = 55;

enum eSearchKind : int32_t {
    kSearchByNumber = 1,
    kSearchByName = 2,
    kSearchMoveTo = 3,
    kSearchRadStars = 4,
    kSearchTargonStars = 5,
    kSearchOnServer = 6,  // paid: asks first
};

// The box's state, main thread only; a fresh one is the state at start (SearchBoxState = {}).
struct sSearchBoxState {
    int32_t Kind = kSearchByNumber;  // 1..6
    std::string Text;                // kept while the field is closed
    plat::EditHandle Edit = 0;       // 0 while the field is closed
};
extern sSearchBoxState SearchBoxState;

void DrawSearchBox();
bool SearchBoxMouseDown();                       // reads MousePos; true when the press lies inside the box
bool SearchBoxMouseUp();                         // true when the release lies inside the box
void CloseSearchBox();                           // hides the box, closing its field with the text kept
void ApplySearchReply(const std::string& text);  // socket thread
// The longest (2,16) text worth reading: its two first bytes and every star number once. A star
// is a result at most once, so a longer reply can only repeat; the dispatcher refuses it.
constexpr size_t kSearchReplyTextCap = 2 + 2 * (size_t{1} << 16);

// The search button. Nothing escapes it: a text that is not a decimal integer (a number outside
// 32 bits included) where one is needed gives the status "error".
void RunSearch();
// These walk Stars, fill SearchResults and centre the view on each star found (so the view ends
// on the last one, selected). Each takes MapLock.
bool FindStarByNumber(int32_t number);
int32_t FindStarsByName(const std::string& text);  // also sets the status; gives the count
int32_t FindStarsByKind(uint8_t kind);             // also sets the status; gives the count

// TEXT with every WHAT replaced by WITH (possibly empty).
std::string ReplaceChar(const std::string& text, char what, const std::string& with);
// A decimal integer with an optional sign that fits 32 bits; false for anything else.
bool ParseDecimal(const std::string& text, int32_t& value);
