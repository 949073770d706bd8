// The baseline of the client's memory figure: a bare window with a GL context, made through the
// same SDL backend and entry file as kestrava, clearing and swapping every 30 ms until it is closed.
// scripts/bench.sh reads its peak memory beside the client's. Pairs with platform/sdl/main/main.cpp.
#include "app/sKestrava.h"     // Required for: KestravaMain, the entry this file provides
#include "platform/gl.h"        // Required for: glClear
#include "platform/platform.h"  // Required for: the window, the timer, the context

namespace {

plat::TimerId frameTimer = 0;

void OnCreate() { plat::GLCreateContext(); }

void OnPaint()
{
    glClearColor(0.0f, 0.2f, 0.4f, 1.0f);  // a colour of its own, so a screenshot shows frames come
    glClear(GL_COLOR_BUFFER_BIT);
    plat::GLSwapBuffers();
}

void OnDestroy()
{
    plat::KillPeriodicTimer(frameTimer);
    plat::GLDestroyContext();
    plat::PostQuit(0);
}

void Repaint() { plat::InvalidateMainWindow(); }

}  // namespace

int KestravaMain()
{
    plat::WindowEvents events;
    events.OnCreate = &OnCreate;
    events.OnPaint = &OnPaint;
    events.OnDestroy = &OnDestroy;
    if (!plat::RegisterWindowClass("KestravaBare", events)) return 255;
    plat::CreateMainWindow("Kestrava bare window", 0, 0, 1024, 700);
    plat::ShowMainWindow();
    frameTimer = plat::StartPeriodicTimer(30, &Repaint);  // the client's frame period
    return plat::RunMessageLoop();
}
