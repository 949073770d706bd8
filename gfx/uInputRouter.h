// The entry points the input router hands events to. Tests replace them with recorders to see
// which unit receives an event; the program keeps the defaults.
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
    void (*MapWheel)(bool zoomOut);
    void (*LoginFormClick)(int32_t x, int32_t y);
};

sRouterTargets DefaultRouterTargets();  // the real entry points of the dialogs, chrome and map
extern sRouterTargets RouterTargets;
