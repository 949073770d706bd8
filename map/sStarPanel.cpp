// The star info panel: the right-hand column with the header picture, the six toolbar icons and
// the selected star's five slots, and the owner label both star panels share. Pairs with
// map/sMapUnit.h; the planet list panel it draws over the column and its texts, under the
// toolbar, is in sPlanetPanel.cpp.
#include "map/sMapUnit.h"

#include <algorithm>  // Required for: std::clamp
#include <cmath>      // Required for: std::fabs, std::floor
#include <string>     // Required for: std::string, std::to_string

#include "data/sDataUnit.h"      // Required for: TimeStamp, DayOfMonth, RoundEven
#include "game/sProgramState.h"  // Required for: WindowWidth, WindowHeight, LoggedIn
#include "game/sWorldModel.h"    // Required for: Stars, Alliances, MapDay, MapLock
#include "gfx/sPictures.h"       // Required for: WindowImages, DrawPicture
#include "gfx/uGLDrive.h"        // Required for: GLPrint
#include "net/sMessages.h"       // Required for: msg::kAllianceRequest
#include "net/sNetTread.h"       // Required for: SendCommand
#include "platform/gl.h"

namespace {

struct Colour {
    float r, g, b, a;
};
constexpr Colour kPanelFill{0.03515625f, 0.03515625f, 0.06640625f, 0.9f};
constexpr Colour kGreyText{0.6953125f, 0.6953125f, 0.6953125f, 0.9f};
constexpr Colour kAmberText{0.61328125f, 0.390625f, 0.06640625f, 0.9f};
constexpr Colour kIcon{1, 1, 1, 0.8f};
constexpr Colour kDimmedIcon{0.3f, 0.3f, 0.3f, 0.8f};
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kBadgeText{1, 0, 0, 0.9f};

// "Ошибка!!!" ("Error!!!"), the marker of an alliance number beyond the table.
constexpr const char* kAllianceErrorMarker = "\xCE\xF8\xE8\xE1\xEA\xE0!!!";
// The degree sign of Windows-1251.
constexpr const char* kDegreesCelsius = "\xB0"
                                        "C";

constexpr int32_t kOwnerRefreshSeconds = 180000;

// Left edges and window bitmaps of the toolbar icons; the clicks are MapToolbarClick's.
struct ToolbarIcon {
    int32_t fromRight;
    picture::eWindow image;
};
constexpr ToolbarIcon kToolbar[6] = {{195, picture::ToolReloadMap},     {165, picture::ToolRefreshStar},
                                     {135, picture::ToolRefreshFleets}, {105, picture::ToolSearchBox},
                                     {75, picture::ToolProbeDialog},    {45, picture::ToolMinimap}};

void SetColour(const Colour& c) { glColor4f(c.r, c.g, c.b, c.a); }

// Colour first, then the raster position, so the text takes the colour.
void Text(const Colour& c, int32_t x, int32_t y, const std::string& text) {
    SetColour(c);
    glRasterPos2i(x, y);
    GLPrint(text);
}

std::string RatingLine(const sPlanetSlot& slot) {
    return "Rat: " + std::to_string(slot.Rating) + " (war: " + std::to_string(slot.WarRating) + ")";
}

// The picture of a block (a 128 x 128 texture) in its square, shrunk by the inset on every side.
void DrawBlockPicture(picture::eWindow image, const Colour& tint, int32_t T, int32_t a) {
    const int32_t W = WindowWidth;
    SetColour(tint);
    glEnable(GL_TEXTURE_2D);
    const float left = static_cast<float>(W - 260 + a), top = static_cast<float>(T + 20 + a);
    const float right = static_cast<float>(W - 132 - a), bottom = static_cast<float>(T + 148 - a);
    DrawPicture(WindowImages[image], left, top, right - left, bottom - top);
}

Colour AtmosphereTint(uint8_t atmosphere) {
    switch (atmosphere) {
    case 1: return {0, 1, 0, 1};
    case 2: return {0.2f, 0.2f, 1, 1};
    case 3: return {1, 1, 0, 1};
    default: return {1, 0, 0, 1};
    }
}

// Slot n's block, 100 pixels below slot n - 1's.
void DrawSlotBlockLocked(const sStarRec& star, int n) REQUIRES(MapLock) {
    const sPlanetSlot& slot = star.Slots[n - 1];
    const int32_t W = WindowWidth;
    const int32_t T = 100 * n;
    const std::string title = star.Name.Str() + " " + std::to_string(n);

    if (n == 5) {  // the hypergate, whatever its atmosphere; its owner lines always show
        Text(kGreyText, W - 150, T + 50, title);
        Text(kGreyText, W - 150, T + 63, "Fuel: " + std::to_string(slot.Amount));
        Text(kAmberText, W - 150, T + 76, OwnerLabelLocked(slot, kOwnerRefreshSeconds));
        Text(kAmberText, W - 150, T + 89, RatingLine(slot));
        DrawBlockPicture(picture::HyperGateBlock, kWhite, T, 0);
    } else if (slot.Atmosphere != 0) {  // a planet
        Text(kGreyText, W - 155, T + 50, title);
        Text(kGreyText, W - 150, T + 63, "Atmosphere: " + AtmosphereName(slot.Atmosphere));
        const int32_t middle = slot.Temperature;  // signed
        Text(kGreyText, W - 150, T + 76,
             "Temp: " + std::to_string(middle - 25) + "-" + std::to_string(middle + 25) + kDegreesCelsius);
        Text(kGreyText, W - 150, T + 89, "Platforms: " + std::to_string(slot.Amount));
        if (!slot.Owner.Empty()) {
            Text(kAmberText, W - 150, T + 102, OwnerLabelLocked(slot, kOwnerRefreshSeconds));
            Text(kAmberText, W - 150, T + 115, RatingLine(slot));
        }
        // The picture grows with the platforms: 255 fills the square, 0 leaves nothing.
        const int32_t size = RoundEven(static_cast<double>(slot.Amount) * 128.0 / 255.0);
        DrawBlockPicture(picture::PlanetBlock, AtmosphereTint(slot.Atmosphere), T, (128 - size) / 2);
    } else {  // an asteroid field
        Text(kGreyText, W - 155, T + 50, title);
        Text(kGreyText, W - 150, T + 63, "raw mat.: " + std::to_string(slot.Amount));
        DrawBlockPicture(picture::AsteroidBlock, kWhite, T, 0);
    }

    if (slot.Badge != 0) {
        SetColour(kWhite);
        DrawPicture(WindowImages[picture::Badge], static_cast<float>(W - 180), static_cast<float>(T + 20), 32, 32);
        glDisable(GL_TEXTURE_2D);
        Text(kBadgeText, W - 145, T + 37, std::to_string(slot.Badge));
    }
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

std::string AtmosphereName(uint8_t code) {
    switch (code) {
    case 0:
    case 4: return "Vacuum";
    case 1: return "Oxygen";
    case 2: return "Hydrogen";
    case 3: return "Metan";
    default: return std::string();
    }
}

std::string OwnerLabelLocked(const sPlanetSlot& slot, int32_t refreshSeconds) {
    const int32_t alliance = slot.Alliance;
    if (alliance >= 1 && alliance <= kAllianceCount) {
        sAllianceRec& entry = MapTables.Alliances[alliance];
        // Asked only over a logged-in connection, and stamped when asked, so an entry the server
        // never answers is asked again only after another interval. Stamp 0 is an entry never
        // asked for (a time stamp is never below a day): it is due at once, also on the 1st of a
        // month, when the time stamp itself is still below the interval.
        const float now = TimeStamp();
        if (LoggedIn() && (entry.Stamp == 0 || std::fabs(static_cast<double>(now) - entry.Stamp) > refreshSeconds)) {
            entry.Stamp = RoundEven(now);
            SendCommand(msg::kAllianceRequest, std::to_string(alliance));
        }
        return slot.Owner.Str() + " [" + entry.Name.Str() + "]";
    }
    if (alliance > kAllianceCount) {
        return slot.Owner.Str() + " [" + kAllianceErrorMarker + " " + std::to_string(alliance) + "]";
    }
    return slot.Owner.Str();
}

namespace {

// How much of the window pixel (x, y) a picture drawn over (left, top, size, size) lets through,
// 0 to 1, sampled as the nearest filter samples it: at the pixel's centre.
double SeenThrough(const sPicture& picture, int32_t left, int32_t top, int32_t size, int32_t x, int32_t y) {
    if (size <= 0 || x < left || y < top || x >= left + size || y >= top + size) return 1;
    if (picture.Width <= 0 || picture.Height <= 0) return 1;
    // Texture coordinates at the pixel's centre: s from the left, t up from the bottom, where the
    // buffer's first row is. A picture drawn at half its size samples exactly between two texels,
    // and then, as the rasteriser does, the floor in these coordinates decides.
    const auto texel = [size](double fromStart, int32_t texels) {
        return std::clamp(static_cast<int32_t>(std::floor(fromStart * texels / size)), 0, texels - 1);
    };
    const int32_t column = texel(x - left + 0.5, picture.Width);
    const int32_t row = texel(top + size - y - 0.5, picture.Height);
    uint8_t alpha = 0;
    if (!picture.AlphaAt(column, row, alpha)) return 1;
    return 1 - alpha / 255.0;
}

// The block picture of slot n and its inset, as DrawSlotBlockLocked draws them.
const sPicture& BlockPicture(const sPlanetSlot& slot, int n, int32_t& inset) {
    inset = 0;
    if (n == 5) return WindowImages[picture::HyperGateBlock];
    if (slot.Atmosphere == 0) return WindowImages[picture::AsteroidBlock];
    inset = (128 - RoundEven(static_cast<double>(slot.Amount) * 128.0 / 255.0)) / 2;
    return WindowImages[picture::PlanetBlock];
}

}  // namespace

bool StarPanelHidesLocked(int32_t x, int32_t y) REQUIRES(MapLock) {
    const int32_t W = WindowWidth;
    // The column's fill (alpha 0.9) and everything on it.
    if (x >= W - kStarPanelWidth && x < W && y >= kStarPanelTop && y < WindowHeight) return true;
    double through = SeenThrough(WindowImages[picture::StarPanel], W - 256, 48, 256, x, y);
    const int32_t selected = MapCamera.SelectedStar;
    if (selected > 0 && selected <= HighIndex(MapTables.Stars) && MapTables.Stars[selected].PlanetsKnown) {
        const sStarRec& star = MapTables.Stars[selected];
        for (int n = 1; n <= 5; ++n) {
            const sPlanetSlot& slot = star.Slots[n - 1];
            if (!slot.Present) continue;
            int32_t a = 0;
            const sPicture& picture = BlockPicture(slot, n, a);
            through *= SeenThrough(picture, W - 260 + a, 100 * n + 20 + a, 128 - 2 * a, x, y);
        }
    }
    // The badges lie inside the column.
    return through <= 0.5;
}

void DrawStarInfoPanel() {
    LockGuard lock(MapLock);  // once for this panel and the planet list panel

    // The table may have shrunk under the selection (a new, smaller map).
    if (MapCamera.SelectedStar > HighIndex(MapTables.Stars)) MapCamera.SelectedStar = 0;
    const int32_t W = WindowWidth, H = WindowHeight;

    glDisable(GL_TEXTURE_2D);
    SetColour(kPanelFill);
    glBegin(GL_QUADS);
    glVertex2i(W - 200, 48);
    glVertex2i(W, 48);
    glVertex2i(W, H);
    glVertex2i(W - 200, H);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    SetColour(kWhite);
    DrawPicture(WindowImages[picture::StarPanel], static_cast<float>(W - 256), 48, 256, 256);
    glDisable(GL_TEXTURE_2D);

    const int32_t selected = MapCamera.SelectedStar;
    if (selected > 0 && MapTables.Stars[selected].PlanetsKnown) {
        SetColour(kWhite);
        for (int n = 1; n <= 5; ++n) {
            if (MapTables.Stars[selected].Slots[n - 1].Present) DrawSlotBlockLocked(MapTables.Stars[selected], n);
        }
    }
    if (selected > 0) {
        const sStarRec& star = MapTables.Stars[selected];
        Text(kAmberText, W - 195, 100, "system: " + star.Name.Str() + " (" + std::to_string(star.Number) + ")");
        Text(kAmberText, W - 195, 113, "position: " + std::to_string(star.X) + "-" + std::to_string(star.Y));
    }
    SetColour(kWhite);
    // The planet list of a star beside the column is what the player is looking at: it lies whole
    // over the column's blocks and header lines; only the toolbar, which stays within reach, is
    // drawn over it.
    DrawPlanetTooltipLocked();

    // The reload icon is dimmed on the day the map was last asked for: it does nothing then.
    glEnable(GL_TEXTURE_2D);
    const bool reloadSpent = MapTables.MapDay == DayOfMonth();
    for (int i = 0; i < 6; ++i) {
        SetColour(i == 0 && reloadSpent ? kDimmedIcon : kIcon);
        DrawPicture(WindowImages[kToolbar[i].image], static_cast<float>(W - kToolbar[i].fromRight), 52, 32, 32);
    }
    glDisable(GL_TEXTURE_2D);
    SetColour(kWhite);
}
