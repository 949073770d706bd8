// Process-wide state of the program unit and its start-up/shutdown entry.
#pragma once

#include <atomic>   // Required for: values shared between threads without a lock
#include <cstdint>  // Required for: int32_t, uint8_t

constexpr int32_t WindowWidth = 1024;  // the window cannot be resized
constexpr int32_t WindowHeight = 700;

// Shared without a lock: single values, read by the timer thread and the socket thread.
extern std::atomic<int32_t> EditActive;       // -1 while a native edit field is open
extern std::atomic<int32_t> FrameCounter;     // frames since the last one-second tick
extern std::atomic<int32_t> FramesPerSecond;  // frames drawn during the last full second
extern std::atomic<uint8_t> ScreenMode;       // 0 login screen, 1 connected, 2 connecting
extern std::atomic<uint8_t> BusyState;        // 0 idle, 1 connecting or logging in, 2 map loading

// Runs the whole program: locks, window class, window, loop. Returns the process exit code.
int KestravaMain();

// Timer callbacks (timer thread).
void SecondTick();
void FrameTick();
