// Definitions of the program unit's shared values (kept apart from the start-up code so that
// tests and the development server can link the units that read them).
#include "app/sKestrava.h"

std::atomic<int32_t> EditActive{0};
std::atomic<int32_t> FrameCounter{0};
std::atomic<int32_t> FramesPerSecond{0};
std::atomic<uint8_t> ScreenMode{0};
std::atomic<uint8_t> BusyState{0};
