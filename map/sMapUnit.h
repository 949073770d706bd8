// The map view: camera navigation, rendering, star cache, the two star panels and the fleet
// overlay. The camera's state itself is in game/sMapCamera.h, since the socket thread moves it too.
#pragma once

#include <cstdint>  // Required for: int32_t, uint8_t
#include <string>   // Required for: std::string

#include "game/sWorldModel.h"  // Required for: MapLock, REQUIRES
#include "game/sMapCamera.h"   // Required for: MapCamera, HoverStar, MinimapListValid

// ---- Zoom limits ----
constexpr int32_t kMapZoomMin = 10;
// Zooming out stops here so that MapZoom + MapZoom div 5 never leaves 32 bits. The whole
// 65,536-unit galaxy spans the view's width at zoom 65,536; at the cap it is about 70 pixels wide,
// and the drag and status-box arithmetic (map units per pixel times a window's width) stays far
// inside 32 bits as well.
constexpr int32_t kMapZoomCap = 1000000;

// ---- The minimap: 200 x 200 pixels at the bottom left, 340 map units a pixel ----
constexpr int32_t kMinimapLeft = 10, kMinimapTop = 490, kMinimapSize = 200;
constexpr int32_t kMinimapUnitsPerPixel = 340;
bool InMinimap(int32_t x, int32_t y);  // both edges included

// ---- Map to window: every point drawn or hit-tested on the map goes through these ----
// Pixels per map unit: the viewport's width over MapZoom (both axes).
double MapScale();
// A map point's position inside the viewport; its window position is
// (kViewportLeft + ox, kViewportTop + oy).
struct sViewOffset {
    int32_t ox = 0, oy = 0;
};
// Offsets are clamped this far out: such a point is far off any window, and a window position,
// sprite corner or marker corner built on it by adding a few pixels stays inside 32 bits.
constexpr int32_t kFarOffset = 1 << 30;
// The same position unclamped, as whole numbers in doubles: for what needs the true place of a far
// point (a line's direction, a fleet part way along it).
struct sViewPoint {
    double ox = 0, oy = 0;
};
// The map points whose position passes the cull test, as bounds on the star coordinates
// (0..65535): a loop over the stars rejects most of them before converting anything.
struct sMapCullBox {
    int32_t xLo = 0, xHi = -1, yLo = 0, yHi = -1;
    bool Holds(int32_t x, int32_t y) const { return x >= xLo && x <= xHi && y >= yLo && y <= yHi; }
};
// The camera read once, for a loop over many points: every field of the conversion from one moment.
struct sMapTransform {
    double k = 1;
    int32_t centerX = 0, centerY = 0;
    int32_t width = 0, height = 0;
    // Computed in doubles and clamped once, to +-kFarOffset, so no centre, zoom or coordinate
    // from the server or the player can overflow the sums.
    sViewOffset Apply(double mapX, double mapY) const;
    sViewPoint Exact(double mapX, double mapY) const;
    bool Passes(sViewOffset o) const {
        return o.ox >= kViewportLeft && o.ox <= kViewportLeft + width && o.oy >= kViewportTop &&
               o.oy <= kViewportTop + height;
    }
    // Holds(x, y) exactly when Passes(Apply(x, y)), for x and y in 0..65535.
    sMapCullBox CullBox() const;
};
sMapTransform CurrentMapTransform();
sViewOffset MapToViewport(double mapX, double mapY);
// The cull test compares the offsets (not the window position) with the viewport rectangle.
bool PassesCull(sViewOffset offset);

// ---- Navigation (main thread; the input router calls the four handlers) ----
void MapMouseMove(int32_t x, int32_t y);
void MapButtonDown(int32_t x, int32_t y);
void MapButtonUp(int32_t x, int32_t y);
void MapWheel(bool zoomOut);
// The drag ends without a click: its release went elsewhere (a dialog, the title strip, outside
// the window), or a move came with the button up.
void MapDragEnd();
// The six toolbar buttons, from the left.
enum class eToolbarButton { None, ReloadMap, RefreshStar, RefreshFleets, SearchBox, ProbeDialog, Minimap };
bool MapToolbarClick(int32_t x, int32_t y);  // whether one of the six buttons took the click
void SelectStarAt();                         // the star nearest MousePos
// Centre, select and aim the probe dialog; sends nothing.
void CenterViewOnStarLocked(int32_t starIndex) REQUIRES(MapLock);
void CenterViewAt(int32_t x, int32_t y);
// The 600-second rule shared by star picking and the resting pointer: sends (2,7) for the star
// unless it was asked within the last 600 seconds; without a logged-in connection it neither sends
// nor stamps. The caller holds MapLock.
void AskPlanetsIfDueLocked(int32_t starIndex) REQUIRES(MapLock);

// ---- Nearest stars, on the star grid (game/sStarGrid.h); the caller holds MapLock ----
// Each gives what a walk over the whole table in index order gives: a star replaces the candidate
// only when nearer than the candidate's distance rounded to a whole number, so on a near tie the
// lower index stays. 0: none.
// Whether something drawn over the map hides the window pixel (x, y); the caller holds MapLock.
// A star whose window position it hides is left out of a search, as if it were not in the table.
using HiddenPixelLocked = bool (*)(int32_t x, int32_t y);
// The star nearest the window point (mx, my), within 60000 pixels.
int32_t PickStarLocked(const sMapTransform& view, int32_t mx, int32_t my, HiddenPixelLocked hidden = nullptr)
    REQUIRES(MapLock);
// The same within 16 pixels: the star under a resting pointer.
int32_t HoverStarAtLocked(const sMapTransform& view, int32_t mx, int32_t my, HiddenPixelLocked hidden = nullptr)
    REQUIRES(MapLock);
// The flagged star nearest the map point (x, y), within 80000 map units; distance: the rounded one.
int32_t NearestFlaggedLocked(int64_t x, int64_t y, int32_t& distance) REQUIRES(MapLock);

// The star info panel's column, the fill from the right edge down from the viewport's top plus 20.
constexpr int32_t kStarPanelWidth = 200, kStarPanelTop = 48;
// Whether the star info panel hides the window pixel (x, y): its column, or a picture it draws
// beside it (the header, the selected star's block pictures) where the picture covers at least
// half of what lies behind. A star there cannot be seen, so neither a click nor the resting
// pointer finds it, and a pointer there is on the panel, not on the map. The caller holds MapLock
// (the block pictures follow the selected star's slots).
bool StarPanelHidesLocked(int32_t x, int32_t y) REQUIRES(MapLock);

// ---- Drawing (main thread) ----
void DrawMapView();
void DrawFleetsAndProbes();  // between the star layer and the status box; takes FleetLock
// The right-hand column and the toolbar; draws the planet list panel whole over the column's
// fill, block pictures and texts, under the toolbar icons only.
void DrawStarInfoPanel();
// The planet list panel, after finding the star under the resting pointer (asking for its
// planets when due): above the star, or below it where the map's top edge leaves no room above.
// Takes MapLock; the Locked form is for a caller that holds it.
void DrawPlanetTooltip();
void DrawPlanetTooltipLocked() REQUIRES(MapLock);
// How the seven sprite passes reach GL: one client vertex array per pass, or the same quads one
// vertex at a time. Both give the same pixels (the map tests compare them); the benchmark
// measures both.
enum class eSpriteBatch { Immediate, VertexArray };
extern eSpriteBatch SpriteBatch;
// Whether the fleet overlay skips, before any GL call, each route, fleet and probe line that lies
// wholly outside its scissor box. Both ways give the same pixels (the overlay tests compare them).
extern bool OverlayCulling;
// The minimap's display list belongs to the current context: GLStop deletes it, and the next
// context reserves a new name after its font lists.
void ReleaseMinimapList();

// The rest position and time of the pointer back to their start values (0, 0 and 0).
void ResetHoverRest();

// ---- Panel texts ----
struct sPlanetSlot;
std::string AtmosphereName(uint8_t code);  // "Vacuum", "Oxygen", ...; empty for an unknown code
// "Owner [Alliance]". Asks the server for the alliance entry (3,3) when it is older than
// refreshSeconds, stamping it as asked. The caller holds MapLock.
std::string OwnerLabelLocked(const sPlanetSlot& slot, int32_t refreshSeconds) REQUIRES(MapLock);

// ---- usermap.bin ----
void LoadStarCache();
void SaveStarCache();
// The hook after a parsed download: saves a walked map, or takes the last good one back from the file
// after a failed walk. The wiring hands it to SetMapParsedHook.
void SaveStarCacheAfterParse(bool walked);
