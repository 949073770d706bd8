// Win32 backend: the two periodic timers on the system's multimedia timer thread.
// Pairs with win32_state.h; used by the program unit's SecondTick and FrameTick.
//
// Supports: up to kTimerSlots periodic timers (timeSetEvent, resolution 0, TIME_PERIODIC), each
// callback on the multimedia timer thread; a callback never runs after KillPeriodicTimer returns.
// Does not support: one-shot timers, resolutions below the system default, killing a timer from
// inside a timer callback (the kill waits for the callback).
#include <windows.h>   // Required for: UINT, DWORD_PTR
#include <mmsystem.h>  // Required for: timeSetEvent, timeKillEvent

#include <mutex>  // Required for: std::mutex, std::lock_guard

#include "platform/platform.h"

namespace {

// timeKillEvent does not wait for a callback that is already running, nor for one the timer
// thread has already taken off its queue; the slot's lock and flag close that window.
struct TimerSlot {
    std::mutex lock;
    bool alive = false;  // under lock
    plat::TimerCallback callback = nullptr;
    UINT id = 0;
};
constexpr int kTimerSlots = 8;
TimerSlot TimerSlots[kTimerSlots];
std::mutex SlotTableLock;  // taken by start and kill only, never by a callback

void CALLBACK TimerTrampoline(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    TimerSlot& slot = TimerSlots[user];
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.alive) slot.callback();
}

}  // namespace

namespace plat {

TimerId StartPeriodicTimer(unsigned periodMs, TimerCallback callback) {
    std::lock_guard<std::mutex> table(SlotTableLock);
    for (int i = 0; i < kTimerSlots; ++i) {
        TimerSlot& slot = TimerSlots[i];
        if (slot.id != 0) continue;
        {
            std::lock_guard<std::mutex> guard(slot.lock);
            slot.callback = callback;
            slot.alive = true;
        }
        slot.id = timeSetEvent(periodMs, 0, TimerTrampoline, static_cast<DWORD_PTR>(i), TIME_PERIODIC);
        if (slot.id == 0) {
            std::lock_guard<std::mutex> guard(slot.lock);
            slot.alive = false;
            return 0;
        }
        return i + 1;
    }
    return 0;
}

void KillPeriodicTimer(TimerId id) {
    if (id < 1 || id > kTimerSlots) return;
    std::lock_guard<std::mutex> table(SlotTableLock);
    TimerSlot& slot = TimerSlots[id - 1];
    if (slot.id == 0) return;
    timeKillEvent(slot.id);
    std::lock_guard<std::mutex> guard(slot.lock);  // waits for a callback in progress
    slot.alive = false;
    slot.id = 0;
}

}  // namespace plat
