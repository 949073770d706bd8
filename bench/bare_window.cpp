// The baseline of the client's memory figure: a bare window with a GL context, made through the
// same SDL backend and entry file as kestrava, drawing every 30 ms until it is closed. By default it
// starts as the client does (drawing conventions, the glyph texture) and each frame clears, draws one
// full-window textured quad uploaded through the client's own picture path and a line of text
// through the client's own text path, and swaps: the software GL then holds the same compiled
// drawing code the client's frames make it build, so the client's figure above it is what the
// client itself holds. With KESTRAVA_BARE_IDLE=1 it only clears and swaps (the older, lower
// baseline, still printed beside). scripts/bench.sh reads its peak memory beside the client's.
// Pairs with platform/sdl/main/main.cpp and bench/client_figures.sh.
#include <cstdint>  // Required for: uint8_t
#include <cstdlib>  // Required for: std::getenv
#include <cstring>  // Required for: std::strcmp
#include <vector>   // Required for: the picture's pixels

#include "app/sKestrava.h"      // Required for: KestravaMain, the entry this file provides
#include "gfx/sPictures.h"      // Required for: sPicture, DrawPicture (the client's upload path)
#include "gfx/uGLDrive.h"       // Required for: SetDrawingConventions, PrepareText, GLPrint
#include "platform/gl.h"        // Required for: glClear and the drawing state
#include "platform/platform.h"  // Required for: the window, the timer, the context, the font

namespace {

constexpr int kWidth = 1024, kHeight = 700;
constexpr int kPictureSide = 512;  // the size of the client's largest window pictures

plat::TimerId frameTimer = 0;
bool idle = false;
sPicture picture;

void OnCreate() {
    plat::GLCreateContext();
    if (idle) return;
    SetDrawingConventions();  // the client's own drawing state
    PrepareText();
    // Opaque blue of its own, so a screenshot shows the quad is drawn over the black clear.
    picture.Width = picture.Height = kPictureSide;
    picture.Pixels.resize(size_t(kPictureSide) * kPictureSide * 4);
    for (size_t p = 0; p < picture.Pixels.size(); p += 4) {
        picture.Pixels[p + 0] = 0;
        picture.Pixels[p + 1] = 51;
        picture.Pixels[p + 2] = 102;
        picture.Pixels[p + 3] = 255;
    }
}

void DrawFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    DrawPicture(picture, 0, 0, kWidth, kHeight);
    glDisable(GL_TEXTURE_2D);
    static const char kText[] = "Kestrava - ( 33 FPS 0 Bytes )";
    glRasterPos2i(5, 13);
    GLPrint(kText);
}

void OnPaint() {
    if (idle) {
        glClearColor(0.0f, 0.2f, 0.4f, 1.0f);  // a colour of its own, so a screenshot shows frames come
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        DrawFrame();
    }
    plat::GLSwapBuffers();
}

void OnDestroy() {
    plat::KillPeriodicTimer(frameTimer);
    if (!idle) ReleaseText();
    plat::GLDestroyContext();
    plat::PostQuit(0);
}

void Repaint() { plat::InvalidateMainWindow(); }

}  // namespace

int KestravaMain() {
    const char* mode = std::getenv("KESTRAVA_BARE_IDLE");
    idle = mode != nullptr && std::strcmp(mode, "1") == 0;
    plat::WindowEvents events;
    events.OnCreate = &OnCreate;
    events.OnPaint = &OnPaint;
    events.OnDestroy = &OnDestroy;
    if (!plat::RegisterWindowClass("KestravaBare", events)) return 255;
    plat::CreateMainWindow(idle ? "Kestrava bare idle window" : "Kestrava bare window", 0, 0, kWidth, kHeight);
    plat::ShowMainWindow();
    frameTimer = plat::StartPeriodicTimer(30, &Repaint);  // the client's frame period
    return plat::RunMessageLoop();
}
