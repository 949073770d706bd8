// The input router's side of the window events: the entry points it hands mouse events to, the
// state it keeps of the keys, and the events it registers. Tests replace the targets with
// recorders to see which unit receives an event, and inject input through the offscreen backend;
// app/sWiring.cpp fills the targets with the real ones at start (the dialogs and the map live
// above gfx/).
#pragma once

#include <cstdint>  // Required for: int32_t, uint8_t, uint32_t

#include "platform/platform.h"  // Required for: plat::WindowEvents

struct sRouterTargets {
    bool (*ProbeDialogMouseDown)();
    bool (*ProbeDialogMouseUp)();
    bool (*SearchBoxMouseDown)();
    bool (*SearchBoxMouseUp)();
    void (*ChromeClick)();
    void (*MapMouseMove)(int32_t x, int32_t y);
    void (*MapButtonDown)(int32_t x, int32_t y);
    void (*MapButtonUp)(int32_t x, int32_t y);
    void (*MapDragEnd)();
    void (*MapWheel)(bool zoomOut);
    void (*LoginFormClick)(int32_t x, int32_t y);
};

extern sRouterTargets RouterTargets;

// The keys of the main window as the router has seen them (main thread). A key whose release
// went elsewhere (to an edit field, another window) stays down until its next release here.
struct sKeyState {
    bool Down[256] = {};
    uint32_t Presses[256] = {};  // fresh presses only: a held key's repeats are not counted
};
extern sKeyState KeyState;
bool KeyIsDown(uint8_t key);
// Each press of a key counted once, however long it is held: a toggle bound to a key reads this,
// never the stream of repeats.
uint32_t KeyPresses(uint8_t key);

// The window events with the router's input entry points filled in; the program adds its
// create, destroy and paint, and a test registers them as they are to inject input.
plat::WindowEvents RouterWindowEvents();
