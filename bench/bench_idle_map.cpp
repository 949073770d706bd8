// The idle map's frame on the offscreen backend, measured in one run: RenderFrame at the default
// zoom with 65,535 stars, nothing moving, against a bare loop that draws the same two backdrops
// and the same stars in view from texture objects made once (and swaps the same way). CPU time
// of the whole process a frame (the software rasteriser's threads included): the client's way
// (pictures bound from their texture objects, text from the glyph texture), then text from the
// glyph lists and pictures uploaded at every draw; a share of a core at the client's 30 ms
// period. Prints times, ratios and shares.
#include <time.h>  // Required for: clock_gettime (the process's CPU time, every thread)

#include <cstdio>  // Required for: std::printf
#include <vector>  // Required for: std::vector

#include "app/sWiring.h"  // Required for: WireProgram (the program's frame layers)
#include "bench/bench_scene.h"
#include "bench/bench_timing.h"
#include "game/sProgramState.h"
#include "gfx/sWindUnit.h"

namespace {

using bench::kStars;
using bench::Median;

constexpr int kFramesPerSample = 20;
constexpr int kSamples = 15;
constexpr double kPeriodMs = 30;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The bare loop's own textures and quads, made once: nothing of the frame's code is shared.
struct Bare {
    GLuint backdrop = 0, glow = 0, stars[7] = {};
    std::vector<GLfloat> corners[7];
    std::vector<GLfloat> texCoords;
};

GLuint MakeTexture(const sPicture& picture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.Width, picture.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.Pixels.data());
    return name;
}

Bare PrepareBare() {
    Bare b;
    b.backdrop = MakeTexture(WindowImages[picture::Backdrop]);
    b.glow = MakeTexture(WindowImages[picture::Glow]);
    for (int k = 0; k < 7; ++k) b.stars[k] = MakeTexture(StarImages[k]);
    const sMapTransform view = CurrentMapTransform();
    size_t quads = 0;
    for (int i = 1; i <= kStars; ++i) {
        const sViewOffset o = view.Apply(MapTables.Stars[i].X, MapTables.Stars[i].Y);
        if (!view.Passes(o)) continue;
        const GLfloat x = GLfloat(kViewportLeft + o.ox), y = GLfloat(kViewportTop + o.oy), r = 4;
        std::vector<GLfloat>& corners = b.corners[bench::BarePass(MapTables.Stars[i]) - 1];
        corners.insert(corners.end(), {x - r, y - r, x - r, y + r, x + r, y + r, x + r, y - r});
        ++quads;
    }
    for (size_t q = 0; q < quads; ++q) b.texCoords.insert(b.texCoords.end(), {0, 1, 0, 0, 1, 0, 1, 1});
    std::printf("%zu of %d stars in view at zoom %d\n", quads, kStars, MapCamera.MapZoom.load());
    return b;
}

void Quad(float x, float y, float w, float h) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(x, y);
    glTexCoord2f(0, 0);
    glVertex2f(x, y + h);
    glTexCoord2f(1, 0);
    glVertex2f(x + w, y + h);
    glTexCoord2f(1, 1);
    glVertex2f(x + w, y);
    glEnd();
}

void BareFrame(const Bare& b) {
    const float w = float(WindowWidth), h = float(WindowHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, b.backdrop);
    Quad(0, 0, w, h);
    glPushMatrix();
    glTranslatef(w / 2 - 200, h / 2 - 100, 1);
    glRotatef(30, 0, 0, 1);
    glBindTexture(GL_TEXTURE_2D, b.glow);
    Quad(200 - w / 2, 100 - h / 2, w, h + 100);
    glPopMatrix();
    for (int k = 0; k < 7; ++k) {
        if (b.corners[k].empty()) continue;
        glBindTexture(GL_TEXTURE_2D, b.stars[k]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, b.corners[k].data());
        glTexCoordPointer(2, GL_FLOAT, 0, b.texCoords.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(b.corners[k].size() / 2));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glDisable(GL_TEXTURE_2D);
    plat::GLSwapBuffers();
}

// CPU time a frame over one sample of frames.
template <class F>
double PerFrame(F&& frame) {
    const double start = CpuMs();
    for (int n = 0; n < kFramesPerSample; ++n) frame();
    return (CpuMs() - start) / kFramesPerSample;
}

}  // namespace

int main() {
    WireProgram();
    bench::OpenScene();
    bench::MakeStars();
    ScreenMode = eScreenMode::InGame;
    BusyState = eBusyState::Idle;
    MousePos = {700, 600};  // resting on the map
    const Bare bare = PrepareBare();
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("CPU time of the process a frame, medians of %d samples of %d frames; interleaved\n", kSamples,
                kFramesPerSample);

    auto idleFrame = [] {
        SetBackdropAngle(30);  // the glow where the bare loop draws it
        RenderFrame();
    };
    // The client's way first (pictures bound from their texture objects, text from the glyph
    // texture), then each of the older ways on its own.
    struct Way {
        const char* name;
        ePictureUpload pictures;
        eTextDrawing text;
    };
    const Way ways[] = {
        {"texture objects", ePictureUpload::TextureObjects, eTextDrawing::GlyphTexture},
        {"text from glyph lists", ePictureUpload::TextureObjects, eTextDrawing::BitmapLists},
        {"upload every draw", ePictureUpload::EveryDraw, eTextDrawing::GlyphTexture},
    };
    for (const Way& way : ways) {
        PictureUpload = way.pictures;
        TextDrawing = way.text;
        idleFrame();
        BareFrame(bare);
        const bench::PairSamples t = bench::Interleaved(
            kSamples, [&] { return PerFrame(idleFrame); }, [&] { return PerFrame([&] { BareFrame(bare); }); });
        std::printf("idle map, %s: frame %.3f ms CPU   bare loop %.3f ms CPU   ratio %.3f   share of a core %.1f %%\n",
                    way.name, Median(t.first), Median(t.second), Median(t.ratio), Median(t.first) / kPeriodMs * 100);
    }
    PictureUpload = ePictureUpload::TextureObjects;
    TextDrawing = eTextDrawing::GlyphTexture;

    bench::CloseScene();
    return 0;
}
