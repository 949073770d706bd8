// The entry points the input router hands events to. Tests replace them with recorders to see
// which unit receives an event. app/sWiring.cpp fills them with the real ones at start (the
// dialogs and the map live above gfx/).
#pragma once

#include <cstdint>  // Required for: int32_t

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
