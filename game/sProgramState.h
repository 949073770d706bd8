// Program-wide values that every folder above the platform reads: the window size, the screen
// and busy states, the edit-field flag and the frame counters. Defined in game/sProgramState.cpp.
#pragma once

#include <atomic>   // Required for: values shared between threads without a lock
#include <cstdint>  // Required for: int32_t, uint8_t

#include "data/sLock.h"  // Required for: Mutex, REQUIRES (LinkStateLock)

constexpr int32_t WindowWidth = 1024;  // the window cannot be resized
constexpr int32_t WindowHeight = 700;

// Which screen the player is on. The values are the ones the login exchange moves between.
enum class eScreenMode : uint8_t {
    Login = 0,       // the login form
    InGame = 1,      // connected: the map takes the mouse
    Connecting = 2,  // the socket thread is connecting
};

// What the waiting overlay says the client is doing.
enum class eBusyState : uint8_t {
    Idle = 0,
    LoggingIn = 1,   // connecting or waiting for the login reply
    LoadingMap = 2,  // the galaxy map is downloading or being parsed
};

// Shared without a lock: single values, read by the timer thread and the socket thread.
extern std::atomic<int32_t> EditActive;       // -1 while a native edit field is open
extern std::atomic<int32_t> FrameCounter;     // frames since the last one-second tick
extern std::atomic<int32_t> FramesPerSecond;  // frames drawn during the last full second
extern std::atomic<eScreenMode> ScreenMode;
extern std::atomic<eBusyState> BusyState;
// Whether the search box and the probe dialog are shown. Kept here, below both, because the map's
// toolbar opens and closes them and the frame and the router read them.
extern std::atomic<bool> SearchBoxVisible;
extern std::atomic<bool> ProbeDialogVisible;

// Orders the two writers that decide between the map's loading state and the login screen: a map
// request on either thread (loading, only while connected) and the connection's loss on the
// socket thread (the login screen, nothing busy). Each is one step under it, so a request that
// comes after the loss finds the login screen and a loss after a request ends its loading.
extern Mutex LinkStateLock;
// While connected: BusyState = LoadingMap and true; otherwise nothing changes and false.
bool StartLoadingMapLocked() REQUIRES(LinkStateLock);
// ScreenMode = Login, BusyState = Idle.
void EndLinkStateLocked() REQUIRES(LinkStateLock);
