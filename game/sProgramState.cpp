// Definitions of the program-wide values of game/sProgramState.h.
#include "game/sProgramState.h"

// Constant initialization sets these values before any dynamic initializer runs, so static
// constructors elsewhere can already read or store them.
std::atomic<int32_t> EditActive{0};
std::atomic<int32_t> FrameCounter{0};
std::atomic<int32_t> FramesPerSecond{0};
std::atomic<eScreenMode> ScreenMode{eScreenMode::Login};
std::atomic<eBusyState> BusyState{eBusyState::Idle};
std::atomic<bool> SearchBoxVisible{false};
std::atomic<bool> ProbeDialogVisible{false};

Mutex LinkStateLock;

bool StartLoadingMapLocked() {
    if (!LoggedIn()) return false;
    BusyState = eBusyState::LoadingMap;
    return true;
}

void EndLinkStateLocked() {
    ScreenMode = eScreenMode::Login;
    BusyState = eBusyState::Idle;
}
