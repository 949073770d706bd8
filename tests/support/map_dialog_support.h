// Shared by the search box and probe dialog tests: a small star table, the messages the client
// sends, and the dialogs' state put back as a fresh process has it.
#pragma once

#include <cstdint>  // Required for: uint8_t, uint16_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "support/dialog_scene.h"
#include "dialogs/uMapSearchBox.h"
#include "dialogs/uSendZonde.h"
#include "game/sStarGrid.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"
#include "net/sNetTread.h"

namespace dialogtest {

struct StarSpec {
    uint16_t number;
    std::string name;  // Windows-1251
    uint8_t kind;
    uint16_t x, y;
};

// "ВЕГА" and "вега" in Windows-1251.
inline const std::string kVegaUpper = "\xC2\xC5\xC3\xC0";
inline const std::string kVegaLower = "\xE2\xE5\xE3\xE0";

// Index = position + 1.
inline const std::vector<StarSpec> kStars = {
    {123, "SOL", 1, 1000, 1100},      {124, "Sol", 0, 2000, 2100},      {200, "Solaris", 2, 3000, 3100},
    {300, kVegaUpper, 1, 4000, 4100}, {301, kVegaLower, 0, 4200, 4300}, {777, "Lonely", 0, 7000, 7100},
};

inline int32_t IndexOfNumber(uint16_t number) {
    for (size_t i = 0; i < kStars.size(); ++i)
        if (kStars[i].number == number) return static_cast<int32_t>(i) + 1;
    return 0;
}

// The star grid hears of the new table, as after the program's own replacements.
inline void SetStarTable(const std::vector<StarSpec>& specs) {
    LockGuard guard(MapLock);
    StarsChangedLocked();
    MapTables.Stars.clear();
    if (specs.empty()) return;
    MapTables.Stars.resize(specs.size() + 1);
    for (size_t i = 0; i < specs.size(); ++i) {
        sStarRec& s = MapTables.Stars[i + 1];
        s.Number = specs[i].number;
        s.Name.Assign(specs[i].name);
        s.Kind = specs[i].kind;
        s.X = specs[i].x;
        s.Y = specs[i].y;
    }
}

// The marked stars as their numbers, looked up by position.
inline std::vector<uint16_t> ResultNumbers() {
    LockGuard guard(MapLock);
    std::vector<uint16_t> numbers;
    for (size_t i = 1; i < MapTables.SearchResults.size(); ++i)
        for (const StarSpec& s : kStars)
            if (s.x == MapTables.SearchResults[i].X && s.y == MapTables.SearchResults[i].Y) numbers.push_back(s.number);
    return numbers;
}

struct Sent {
    uint8_t type, subtype;
    std::string payload;
    bool operator==(const Sent&) const = default;
};

inline void ResetDialogs() {
    SearchBoxVisible = false;
    SearchBoxState = {};
    SearchStatus.Set("");
    ProbeDialogVisible = false;
    ProbeDialogState = {};
    ProbeTargetText.Set("");
    ProbeStatus.Set("");
    EditActive = 0;
    {
        LockGuard guard(MapLock);
        MapTables.SearchResults.clear();
    }
    ResetMapCamera();
    MousePos = {};
}

// Pictures in plain colours, so a pixel says which one was drawn.
constexpr Rgb kButtonOff{0, 200, 0};      // window bitmap 19
constexpr Rgb kButtonOn{200, 0, 0};       // window bitmap 20
constexpr Rgb kSearchPicture{0, 0, 200};  // window bitmap 18
constexpr Rgb kSendPicture{200, 200, 0};  // window bitmap 25
// The dialogs' fill (9, 9, 17)/256 at 0.9 over the black clear colour.
constexpr Rgb kPanelFill{8, 8, 15};
// A picture drawn at 0.9 over the fill.
constexpr Rgb Faded(Rgb c) {
    return {(c.r * 9 + kPanelFill.r) / 10, (c.g * 9 + kPanelFill.g) / 10, (c.b * 9 + kPanelFill.b) / 10};
}

class MapDialogTest : public DialogScene {
protected:
    void SetUp() override {
        DialogScene::SetUp();
        WindowImages[18] = SolidPicture(128, 32, kSearchPicture);
        WindowImages[19] = SolidPicture(16, 16, kButtonOff);
        WindowImages[20] = SolidPicture(16, 16, kButtonOn);
        WindowImages[25] = SolidPicture(128, 32, kSendPicture);
        ResetDialogs();
        SetStarTable(kStars);
        SetSendHookForTest([this](uint8_t t, uint8_t s, const std::string& p) { sent.push_back({t, s, p}); });
    }
    void TearDown() override {
        SetSendHookForTest(nullptr);
        ResetDialogs();
        SetStarTable({});
        DialogScene::TearDown();
    }
    static void PressAt(int x, int y, bool (*handler)()) {
        MousePos = {uint16_t(x), uint16_t(y)};
        handler();
    }
    // The one open edit field; a second or none fails the test.
    static offscreen::EditState OnlyEdit() {
        const auto edits = offscreen::OpenEdits();
        EXPECT_EQ(edits.size(), 1u);
        return edits.empty() ? offscreen::EditState{} : edits[0];
    }
    // Pixels brighter than the fill in the rectangle, for drawn text.
    static int LitPixels(const std::vector<uint8_t>& pixels, int left, int top, int right, int bottom) {
        int lit = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (PixelAt(pixels, x, y).g > 100) ++lit;
        return lit;
    }
    std::vector<Sent> sent;
};

}  // namespace dialogtest
