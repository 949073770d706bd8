// Drawing the galaxy map: star sprites, close-up markers, selection, search markers, the status
// box and the minimap. Pairs with map/sMapUnit.h; the positions come from sMapNavigation.cpp.
#include "map/sMapUnit.h"

#include <cmath>   // Required for: std::hypot, std::ceil
#include <string>  // Required for: std::string, std::to_string
#include <vector>  // Required for: the per-kind sprite lists

#include "data/sDataUnit.h"      // Required for: RoundEven
#include "game/sProgramState.h"  // Required for: WindowWidth, WindowHeight
#include "game/sStarGrid.h"      // Required for: the stars in view
#include "game/sWorldModel.h"    // Required for: Stars, OwnPlanets, SearchResults, MapLock
#include "gfx/sPictures.h"       // Required for: StarImages, WindowImages
#include "gfx/uGLRect.h"         // Required for: FillRect, OutlineRect
#include "gfx/uGLDrive.h"        // Required for: GLPrint, MousePos
#include "platform/gl.h"

eSpriteBatch SpriteBatch = eSpriteBatch::VertexArray;

namespace {

constexpr int kSpriteKinds = 7;
constexpr int32_t kCloseUpZoom = 1000;    // markers below this zoom only
constexpr double kFarthestShown = 80000;  // map units: nearer systems only in the status box

GLuint minimapList = 0;

// Which of the seven sprite passes draws a star (1..7), or 0 for none. The player's own stars
// have a pass of their own, above every unknown ordinary star.
int SpriteKind(const sStarRec& star) {
    if (star.Own) return 2;
    const bool known = star.Known;
    switch (star.Kind) {
    case 0: return known ? 3 : 1;
    case 1: return known ? 5 : 4;
    case 2: return known ? 7 : 6;
    default: return 0;
    }
}

// The window positions of one pass, in star index order; kept between frames so that a frame
// allocates nothing once the lists have grown. Whole window pixels near the viewport, so shorts
// hold them exactly, at half the memory of floats (a whole-galaxy view lists every star).
struct SpritePass {
    std::vector<GLshort> corners;  // x, y of top-left, bottom-left, bottom-right, top-right
};
SpritePass passes[kSpriteKinds + 1];
// (0,1), (0,0), (1,0), (1,1) per quad, the same for every pass: one list, as long as the longest.
std::vector<GLshort> spriteTexCoords;
// The stars whose position passes the cull test, in index order, from the star grid: every pass
// over the stars in view walks this list, so each still draws in index order.
std::vector<int32_t> inView;

void FindStarsInViewLocked(const sMapTransform& view) REQUIRES(MapLock) {
    const sMapCullBox box = view.CullBox();
    StarsInBoxLocked(StarGridLocked(), sStarBox{box.xLo, box.xHi, box.yLo, box.yHi}, inView);
}

void CollectSpritesLocked(const sMapTransform& view, int32_t h) REQUIRES(MapLock) {
    for (SpritePass& pass : passes) pass.corners.clear();
    for (const int32_t i : inView) {
        const sStarRec& star = MapTables.Stars[i];
        const int kind = SpriteKind(star);
        if (kind == 0) continue;
        const sViewOffset o = view.Apply(star.X, star.Y);
        const int32_t x = kViewportLeft + o.ox, y = kViewportTop + o.oy;
        const auto at = [](int32_t v) { return static_cast<GLshort>(v); };
        std::vector<GLshort>& c = passes[kind].corners;
        c.insert(c.end(), {at(x - h), at(y - h), at(x - h), at(y + h), at(x + h), at(y + h), at(x + h), at(y - h)});
    }
}

void DrawPassImmediate(const SpritePass& pass) {
    const std::vector<GLshort>& c = pass.corners;
    glBegin(GL_QUADS);
    for (size_t q = 0; q < c.size(); q += 8) {
        glTexCoord2f(0, 1);
        glVertex2f(c[q], c[q + 1]);
        glTexCoord2f(0, 0);
        glVertex2f(c[q + 2], c[q + 3]);
        glTexCoord2f(1, 0);
        glVertex2f(c[q + 4], c[q + 5]);
        glTexCoord2f(1, 1);
        glVertex2f(c[q + 6], c[q + 7]);
    }
    glEnd();
}

// The same quads, corners and texture coordinates in the same order, handed over in one call.
void DrawPassArray(const SpritePass& pass) {
    const size_t vertices = pass.corners.size() / 2;
    if (vertices == 0) return;
    std::vector<GLshort>& t = spriteTexCoords;
    while (t.size() < vertices * 2) t.insert(t.end(), {0, 1, 0, 0, 1, 0, 1, 1});
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_SHORT, 0, pass.corners.data());
    glTexCoordPointer(2, GL_SHORT, 0, t.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawStarSpritesLocked(const sMapTransform& view, int32_t h) REQUIRES(MapLock) {
    CollectSpritesLocked(view, h);
    glEnable(GL_TEXTURE_2D);
    for (int kind = 1; kind <= kSpriteKinds; ++kind) {
        UploadPicture(StarImages[kind - 1]);  // once per pass, never per star
        if (SpriteBatch == eSpriteBatch::VertexArray) {
            DrawPassArray(passes[kind]);
        } else {
            DrawPassImmediate(passes[kind]);
        }
    }
}

// Points are given at the pixel's centre, so the point lands on the pixel (x, y) on every
// rasteriser; the 3 x 3 square around it is centred on the same pixel.
void PointAt(GLint x, GLint y) { glVertex2f(x + 0.5f, y + 0.5f); }

void DrawCloseUpMarkersLocked(const sMapTransform& view) REQUIRES(MapLock) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 1, 0.8f);
    for (const int32_t i : inView) {
        const sStarRec& star = MapTables.Stars[i];
        if (star.Tag == 0 && !star.Flagged) continue;
        const sViewOffset o = view.Apply(star.X, star.Y);
        const GLint x = kViewportLeft + o.ox, y = kViewportTop + o.oy;
        if (star.Tag != 0) {  // the tag wins over the flag
            glColor4f(1, 0, 0, 0.8f);
            glBegin(GL_POINTS);
            PointAt(x, y);
            glEnd();
        } else {
            glColor4f(0, 0, 1, 0.8f);
            glBegin(GL_QUADS);
            glVertex2i(x - 1, y - 1);
            glVertex2i(x - 1, y + 2);
            glVertex2i(x + 2, y + 2);
            glVertex2i(x + 2, y - 1);
            glEnd();
        }
    }
}

void DrawSelectionLocked(const sMapTransform& view, float s) REQUIRES(MapLock) {
    glColor4f(1, 1, 1, 1);
    const int32_t selected = MapCamera.SelectedStar;
    if (selected > 0 && selected <= HighIndex(MapTables.Stars)) {
        glColor4f(1, 1, 0, 1);
        glLineWidth(2);
        if (s < 10) s = 10;
        const int32_t h2 = RoundEven(s / 2);
        const sViewOffset o = view.Apply(MapTables.Stars[selected].X, MapTables.Stars[selected].Y);
        if (view.Passes(o)) {
            const GLint x = kViewportLeft + o.ox, y = kViewportTop + o.oy;
            OutlineRect(x - h2, y - h2, x + h2, y + h2);
        }
        glLineWidth(1);
        glColor4f(1, 1, 1, 1);
    }
}

void DrawMarkerAt(const sMapTransform& view, int32_t mapX, int32_t mapY) {
    const sViewOffset o = view.Apply(mapX, mapY);
    const sViewOffset marker{o.ox - 30, o.oy - 32};
    if (!view.Passes(marker)) return;
    const GLint x = kViewportLeft + marker.ox, y = kViewportTop + marker.oy;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2i(x, y);
    glTexCoord2f(0, 0);
    glVertex2i(x, y + 32);
    glTexCoord2f(1, 0);
    glVertex2i(x + 32, y + 32);
    glTexCoord2f(1, 1);
    glVertex2i(x + 32, y);
    glEnd();
}

// The stars whose marker may reach the viewport: the cull box, widened right and down by the
// marker's offset (30 and 32 pixels) in map units; the exact test is still made per marker.
std::vector<int32_t> markerCandidates;

// Each marker stands above and to the left of its star: the star falls 30 pixels right of and
// 32 below the image's top-left corner. While the results are marked on the table, only the found
// stars near the view are visited, from the star grid, in index order (the order of the results).
void DrawSearchMarkersLocked(const sMapTransform& view) REQUIRES(MapLock) {
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    UploadPicture(WindowImages[picture::SearchMarker]);
    const std::vector<uint8_t>& marks = MapTables.SearchMarks;
    if (marks.size() != MapTables.Stars.size()) {
        // Results set apart from the table's marks (the table was replaced since): at most as many
        // as that table held stars.
        for (int32_t j = 1; j <= HighIndex(MapTables.SearchResults); ++j)
            DrawMarkerAt(view, MapTables.SearchResults[j].X, MapTables.SearchResults[j].Y);
        return;
    }
    const sMapCullBox cull = view.CullBox();
    const double k = view.k > 0 ? view.k : 1;
    const int64_t padX = static_cast<int64_t>(std::ceil(31 / k)) + 1;
    const int64_t padY = static_cast<int64_t>(std::ceil(33 / k)) + 1;
    const int64_t xHi = int64_t{cull.xHi} + padX, yHi = int64_t{cull.yHi} + padY;
    if (xHi < 0 || yHi < 0 || cull.xLo > 65535 || cull.yLo > 65535) return;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : v > 65535 ? 65535 : v); };
    const sStarBox box{clamp(cull.xLo), clamp(xHi), clamp(cull.yLo), clamp(yHi)};
    StarsInBoxLocked(StarGridLocked(), box, markerCandidates);
    for (const int32_t i : markerCandidates)
        if (marks[static_cast<size_t>(i)] != 0) DrawMarkerAt(view, MapTables.Stars[i].X, MapTables.Stars[i].Y);
}

void BoxBorder(GLint left, GLint top, GLint right, GLint bottom) {
    glLineWidth(2);
    OutlineRect(left, top, right, bottom);
    glLineWidth(1);
}

void DrawStatusBackground() {
    glDisable(GL_TEXTURE_2D);
    glColor4f(9 / 256.0f, 9 / 256.0f, 17 / 256.0f, 0.9f);
    FillRect(10, 55, 190, 103);
    glColor4f(0.5f, 0.5f, 0.5f, 0.9f);
    BoxBorder(10, 55, 190, 103);
}

void PrintAt(GLint x, GLint y, const std::string& text) {
    glRasterPos2i(x, y);  // the colour in force now is the text's
    GLPrint(text);
}

std::string SystemLine(const sStarRec& star, int32_t distance) {
    return star.Name.Str() + " (" + std::to_string(star.Number) + ") " + std::to_string(distance) + " ly";
}

// The mouse's map point, the nearest own system and the nearest flagged one. The caller holds
// MapLock. Distances are reals; the best is kept rounded, so a later candidate wins only when
// strictly nearer than that whole unit.
void DrawStatusLinesLocked(const sMapTransform& view) REQUIRES(MapLock) {
    const double mx = MousePos.x, my = MousePos.y;
    // The shown point lies 4 pixels left of and below the exact inverse of the conversion.
    const int64_t X = int64_t{view.centerX} + RoundEven((mx - view.width / 2.0 + 16) / view.k);
    const int64_t Y = int64_t{view.centerY} + RoundEven((my - view.height / 2.0 - 24) / view.k);
    glColor4f(89 / 128.0f, 89 / 128.0f, 89 / 128.0f, 0.9f);
    PrintAt(20, 70, std::to_string(X) + "-" + std::to_string(Y) + " zoom: " + std::to_string(MapCamera.MapZoom.load()));

    const int32_t last = HighIndex(MapTables.Stars);
    auto distance = [&](const sStarRec& star) { return std::hypot(double(X) - star.X, double(Y) - star.Y); };

    double best = kFarthestShown;
    int32_t nearest = 0;
    for (int32_t j = 1; j <= HighIndex(MapTables.OwnPlanets); ++j) {
        // An index kept from a larger map may point past this one.
        const int32_t s = MapTables.OwnPlanets[j].StarIndex;
        if (s <= 0 || s > last) continue;
        const double d = distance(MapTables.Stars[s]);
        if (d < best) {
            best = RoundEven(d);
            nearest = s;
        }
    }
    if (nearest > 0) PrintAt(20, 83, SystemLine(MapTables.Stars[nearest], static_cast<int32_t>(best)));

    int32_t flaggedDistance = 0;
    const int32_t flagged = NearestFlaggedLocked(X, Y, flaggedDistance);
    if (flagged > 0) PrintAt(20, 96, SystemLine(MapTables.Stars[flagged], flaggedDistance));
}

// Compiled from Stars while the caller holds MapLock; drawn only by calling the list.
void BuildMinimapListLocked() REQUIRES(MapLock) {
    if (minimapList == 0) minimapList = glGenLists(1);
    if (minimapList == 0) return;
    glNewList(minimapList, GL_COMPILE);
    glDisable(GL_TEXTURE_2D);
    const GLint right = kMinimapLeft + kMinimapSize, bottom = kMinimapTop + kMinimapSize;
    glColor4f(9 / 256.0f, 9 / 256.0f, 17 / 256.0f, 0.9f);
    FillRect(kMinimapLeft, kMinimapTop, right, bottom);
    glColor4f(68 / 256.0f, 65 / 256.0f, 74 / 256.0f, 0.9f);
    BoxBorder(kMinimapLeft, kMinimapTop, right, bottom);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_POINTS);
    for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
        PointAt(kMinimapLeft + 5 + RoundEven(MapTables.Stars[i].X / double(kMinimapUnitsPerPixel)),
                kMinimapTop + 5 + RoundEven(MapTables.Stars[i].Y / double(kMinimapUnitsPerPixel)));
    }
    glEnd();
    glEndList();
}

}  // namespace

void ReleaseMinimapList() {
    if (minimapList != 0) glDeleteLists(minimapList, 1);
    minimapList = 0;
    MinimapListValid = false;
}

void DrawMapView() {
    sMapTransform view;
    float s = 0;
    {
        LockGuard guard(MapLock);
        MapCamera.ViewportWidth = WindowWidth + 40;
        MapCamera.ViewportHeight = WindowHeight - 20;
        view = CurrentMapTransform();

        glColor4f(1, 1, 1, 1);
        s = (16.0f / MapCamera.MapZoom) * 500;
        if (s < 5) s = 5;
        if (s > 16) s = 16;
        FindStarsInViewLocked(view);
        DrawStarSpritesLocked(view, RoundEven(s / 2));
        glDisable(GL_TEXTURE_2D);
        glColor4f(0, 0, 1, 0.8f);
        if (MapCamera.MapZoom < kCloseUpZoom) DrawCloseUpMarkersLocked(view);
        DrawSelectionLocked(view, s);
        DrawSearchMarkersLocked(view);
    }
    DrawFleetsAndProbes();
    DrawStatusBackground();
    {
        LockGuard guard(MapLock);
        DrawStatusLinesLocked(CurrentMapTransform());
        // Compiled when it is next shown, not while hidden: after a download the first frame, the
        // one that puts the new map on screen, is spared compiling a point for every star. A context
        // that never compiled the list has none, whatever the flag says.
        if (MapCamera.MinimapVisible) {
            if (!MinimapListValid || minimapList == 0) {
                BuildMinimapListLocked();
                MinimapListValid = true;
            }
            if (minimapList != 0) glCallList(minimapList);
        }
    }
    // The frame's convention: colour white, line width 1, texturing off after each drawing.
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}
