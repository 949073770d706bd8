// One DrawMapView frame with 65,535 stars on the offscreen backend, measured in one run against a
// bare loop that issues the same GL calls for the same visible stars from positions computed in
// advance: (a) zoomed out so that every star is in view, (b) at the default zoom. Both ways of
// handing the sprite passes to GL are measured. Then the pick and the resting pointer's search
// in both views, against the 30 ms frame period. Prints times and ratios.
#include <chrono>      // Required for: steady_clock
#include <cstdio>      // Required for: std::printf
#include <functional>  // Required for: std::function
#include <map>         // Required for: the bare loop's texture names
#include <random>      // Required for: the pointers' places
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "bench/bench_scene.h"
#include "bench/bench_timing.h"
#include "game/sProgramState.h"

namespace {

using bench::kStars;
using bench::Median;

constexpr int kRounds = 21;

void MakeStars() {
    bench::MakeStars();
    MapTables.OwnPlanets.assign(2, sOwnPlanet{});
    MapTables.OwnPlanets[1].StarIndex = 5000;
}

// What the frame draws, worked out once: the seven passes' quads and the status box texts.
struct Prepared {
    std::vector<GLfloat> corners[8];
    std::vector<GLfloat> texCoords;
    std::string lines[3];
    size_t quads = 0;
};

Prepared Prepare() {
    Prepared p;
    const sMapTransform view = CurrentMapTransform();
    float s = (16.0f / MapCamera.MapZoom) * 500;
    s = s < 5 ? 5 : s > 16 ? 16 : s;
    const int h = RoundEven(s / 2);
    for (int i = 1; i <= kStars; ++i) {
        const sViewOffset o = view.Apply(MapTables.Stars[i].X, MapTables.Stars[i].Y);
        if (!view.Passes(o)) continue;
        const GLfloat x = GLfloat(kViewportLeft + o.ox), y = GLfloat(kViewportTop + o.oy), r = GLfloat(h);
        std::vector<GLfloat>& corners = p.corners[bench::BarePass(MapTables.Stars[i])];
        corners.insert(corners.end(), {x - r, y - r, x - r, y + r, x + r, y + r, x + r, y - r});
        ++p.quads;
    }
    for (size_t q = 0; q < p.quads; ++q) p.texCoords.insert(p.texCoords.end(), {0, 1, 0, 0, 1, 0, 1, 1});
    p.lines[0] = "32996-32304 zoom: " + std::to_string(MapCamera.MapZoom.load());
    p.lines[1] = "Star5000 (5000) 1234 ly";
    return p;
}

// Each picture in a texture object of the bare loop's own, made at its first use and bound after,
// as the frame's pictures are.
void Upload(const sPicture& picture) {
    static std::map<const sPicture*, GLuint> names;
    GLuint& name = names[&picture];
    if (name != 0) {
        glBindTexture(GL_TEXTURE_2D, name);
        return;
    }
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.Width, picture.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.Pixels.data());
}

// The frame's GL calls without the frame's work: texture binds, quads, the status box and its texts.
// Written out here on purpose rather than calling the renderer's own pass drawing (nor its
// sprite kinds, see bench::BarePass): it is the yardstick the frame is measured against, so it shares
// none of the code under measurement.
void BareFrame(const Prepared& p, eSpriteBatch batch) {
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    for (int kind = 1; kind <= 7; ++kind) {
        Upload(StarImages[kind - 1]);
        const std::vector<GLfloat>& c = p.corners[kind];
        if (batch == eSpriteBatch::VertexArray) {
            if (c.empty()) continue;
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(2, GL_FLOAT, 0, c.data());
            glTexCoordPointer(2, GL_FLOAT, 0, p.texCoords.data());
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(c.size() / 2));
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        } else {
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
    }
    Upload(WindowImages[picture::SearchMarker]);
    glDisable(GL_TEXTURE_2D);
    glColor4f(9 / 256.0f, 9 / 256.0f, 17 / 256.0f, 0.9f);
    glBegin(GL_QUADS);
    glVertex2i(10, 55);
    glVertex2i(10, 103);
    glVertex2i(190, 103);
    glVertex2i(190, 55);
    glEnd();
    glColor4f(0.5f, 0.5f, 0.5f, 0.9f);
    glLineWidth(2);
    glBegin(GL_LINE_STRIP);
    glVertex2i(10, 55);
    glVertex2i(10, 103);
    glVertex2i(190, 103);
    glVertex2i(190, 55);
    glVertex2i(10, 55);
    glEnd();
    glLineWidth(1);
    glColor4f(89 / 128.0f, 89 / 128.0f, 89 / 128.0f, 0.9f);
    glRasterPos2i(20, 70);
    GLPrint(p.lines[0]);
    glRasterPos2i(20, 83);
    GLPrint(p.lines[1]);
    glColor4f(1, 1, 1, 1);
}

double Milliseconds(const std::function<void()>& draw) {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();  // the software rasteriser may defer work until here
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct PairTimes {
    double frame = 0, bare = 0, ratio = 0;  // medians, ms; the median of the pairs' ratios
};

// One untimed run of each, then kRounds interleaved pairs.
PairTimes MeasurePair(const std::function<void()>& frame, const std::function<void()>& bare) {
    frame();
    bare();
    const bench::PairSamples t = bench::Interleaved(
        kRounds, [&] { return Milliseconds(frame); }, [&] { return Milliseconds(bare); });
    return {Median(t.first), Median(t.second), Median(t.ratio)};
}

// The two searches under the pointer, each the median over pointers spread across the view.
void ReportSearches(const char* name) {
    std::mt19937 random(99);
    std::vector<double> pick, hover;
    volatile int32_t sink = 0;
    for (int n = 0; n < 301; ++n) {
        const int32_t mx = static_cast<int32_t>(random() % 1024), my = 48 + static_cast<int32_t>(random() % 640);
        LockGuard guard(MapLock);
        const sMapTransform view = CurrentMapTransform();
        pick.push_back(bench::WallMilliseconds([&] { sink = PickStarLocked(view, mx, my); }));
        hover.push_back(bench::WallMilliseconds([&] { sink = HoverStarAtLocked(view, mx, my); }));
    }
    (void)sink;
    std::printf("  %s pick: %.4f ms, %.3f %% of the 30 ms period\n", name, Median(pick), Median(pick) / 30 * 100);
    std::printf("  %s hover search: %.4f ms, %.3f %% of the 30 ms period\n", name, Median(hover),
                Median(hover) / 30 * 100);
}

void Report(const char* name, int32_t zoom, int32_t cx, int32_t cy) {
    MapCamera.MapZoom = zoom;
    MapCamera.ViewCenterX = cx;
    MapCamera.ViewCenterY = cy;
    MapCamera.ViewportWidth = WindowWidth + 40;
    MapCamera.ViewportHeight = WindowHeight - 20;
    MousePos = {512, 368};
    const Prepared p = Prepare();
    std::printf("%s: zoom %d, %zu of %d stars in view\n", name, zoom, p.quads, kStars);
    for (eSpriteBatch batch : {eSpriteBatch::Immediate, eSpriteBatch::VertexArray}) {
        SpriteBatch = batch;
        const PairTimes t = MeasurePair([] { DrawMapView(); }, [&] { BareFrame(p, batch); });
        std::printf("  %-13s DrawMapView %8.2f ms   bare loop %8.2f ms   ratio %.3f\n",
                    batch == eSpriteBatch::Immediate ? "immediate:" : "vertex array:", t.frame, t.bare, t.ratio);
    }
    ReportSearches(name[1] == 'a' ? "(a)" : "(b)");
}

}  // namespace

int main() {
    bench::OpenScene();
    MakeStars();
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("medians of %d interleaved pairs; a ratio is the median of the pairs' ratios; frame period 30 ms\n",
                kRounds);

    // (a) Every star in view: the galaxy's 65,536 units must fit the 680-pixel height above the
    // 28-pixel culled band, so about 110,000 units across the width and more.
    Report("(a) whole galaxy", 120000, 32768, 32768);
    Report("(b) default zoom", 1000, 33000, 32300);

    // Where the time of (a) goes: the stars' own work without rasterising them (every quad culled
    // by the scissor), against the full frame.
    MapCamera.MapZoom = 120000;
    MapCamera.ViewCenterX = 32768;
    MapCamera.ViewCenterY = 32768;
    for (eSpriteBatch batch : {eSpriteBatch::Immediate, eSpriteBatch::VertexArray}) {
        SpriteBatch = batch;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        std::vector<double> t;
        for (int round = 0; round < kRounds; ++round) t.push_back(Milliseconds([] { DrawMapView(); }));
        glDisable(GL_SCISSOR_TEST);
        std::printf("  (a) %s with nothing rasterised: %.2f ms\n",
                    batch == eSpriteBatch::Immediate ? "immediate" : "vertex array", Median(t));
    }

    bench::CloseScene();
    return 0;
}
