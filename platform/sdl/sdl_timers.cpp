// Periodic timers of the SDL backend: SDL_AddTimer, callbacks on SDL's timer thread.
// Pairs with platform/platform.h (StartPeriodicTimer, KillPeriodicTimer) and sdl_state.h (TimerSlot).
// Supports: any number of periodic timers; a kill that waits for a running callback, so none runs after
// KillPeriodicTimer returns; a callback that kills its own timer. Does not support: one-shot timers,
// sub-millisecond periods. Every timer shares SDL's one timer thread, as both multimedia timers share one.
#include "platform/sdl/sdl_state.h"

namespace {

Uint32 TimerEntry(Uint32, void* param) {
    auto* slot = static_cast<sdl::TimerSlot*>(param);
    std::lock_guard<std::recursive_mutex> lock(slot->mutex);
    if (!slot->alive) return 0;
    slot->callback();
    return slot->alive ? slot->periodMs : 0;  // 0 ends an SDL timer
}

}  // namespace

namespace plat {

using sdl::state;

TimerId StartPeriodicTimer(unsigned periodMs, TimerCallback callback) {
    if (!callback) return 0;
    if (SDL_WasInit(SDL_INIT_TIMER) == 0 && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 0;
    sdl::TimerSlot* slot;
    {
        std::lock_guard<std::mutex> lock(state.timerMutex);
        slot = &state.timers.emplace_back();
    }
    std::lock_guard<std::recursive_mutex> lock(slot->mutex);  // the first call waits until the slot is filled
    slot->callback = callback;
    slot->periodMs = periodMs == 0 ? 1 : periodMs;
    slot->alive = true;
    slot->sdlId = SDL_AddTimer(slot->periodMs, TimerEntry, slot);
    if (slot->sdlId == 0) {
        slot->alive = false;
        return 0;
    }
    return reinterpret_cast<TimerId>(slot);
}

void KillPeriodicTimer(TimerId id) {
    if (id == 0) return;
    sdl::TimerSlot* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.timerMutex);
        for (auto& s : state.timers) {
            if (reinterpret_cast<TimerId>(&s) == id) slot = &s;
        }
    }
    if (!slot) return;
    SDL_TimerID sdlId;
    {
        // Waits for a callback that is running now; after this no call gets past the alive test.
        std::lock_guard<std::recursive_mutex> lock(slot->mutex);
        if (!slot->alive) return;
        slot->alive = false;
        sdlId = slot->sdlId;
    }
    SDL_RemoveTimer(sdlId);
}

}  // namespace plat
