// The waits of one connection and the link's clock. Pairs with sLinkWatch.h.
#include "net/sLinkWatch.h"

#include <chrono>   // Required for: std::chrono::steady_clock
#include <utility>  // Required for: std::move

namespace {

Mutex clockLock;
std::function<int64_t()> heldClock GUARDED_BY(clockLock);

}  // namespace

int64_t LinkClockMs() {
    {
        LockGuard guard(clockLock);
        if (heldClock) return heldClock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetLinkClockForTest(std::function<int64_t()> clock) {
    LockGuard guard(clockLock);
    heldClock = std::move(clock);
}

void sLinkWatch::Reset() {
    LockGuard guard(lock);
    for (int k = 0; k < kLinkWaits; ++k) waits[k] = sWait{};
}

void sLinkWatch::Await(eLinkWait wait, int64_t nowMs, int64_t limitMs) {
    LockGuard guard(lock);
    waits[static_cast<int>(wait)] = sWait{true, nowMs, limitMs, 0};
}

void sLinkWatch::AwaitUnlessAwaiting(eLinkWait wait, int64_t nowMs, int64_t limitMs) {
    LockGuard guard(lock);
    sWait& w = waits[static_cast<int>(wait)];
    if (!w.armed) w = sWait{true, nowMs, limitMs, 0};
}

uint64_t sLinkWatch::Progress(eLinkWait wait, int64_t nowMs, uint64_t bytes) {
    LockGuard guard(lock);
    sWait& w = waits[static_cast<int>(wait)];
    if (!w.armed) return 0;
    w.since = nowMs;
    w.bytes += bytes;
    return w.bytes;
}

void sLinkWatch::Answered(eLinkWait wait) {
    LockGuard guard(lock);
    waits[static_cast<int>(wait)].armed = false;
}

bool sLinkWatch::Awaiting(eLinkWait wait) const {
    LockGuard guard(lock);
    return waits[static_cast<int>(wait)].armed;
}

void sLinkWatch::RestartAll(int64_t nowMs) {
    LockGuard guard(lock);
    for (int k = 0; k < kLinkWaits; ++k)
        if (waits[k].armed) waits[k].since = nowMs;
}

bool sLinkWatch::Expired(int64_t nowMs, eLinkWait& which, int64_t& limitMs) const {
    LockGuard guard(lock);
    bool found = false;
    int64_t firstDue = 0;
    for (int k = 0; k < kLinkWaits; ++k) {
        const sWait& w = waits[k];
        const int64_t due = w.since + w.limit;
        if (w.armed && nowMs >= due && (!found || due < firstDue)) {
            found = true;
            firstDue = due;
            which = static_cast<eLinkWait>(k);
            limitMs = w.limit;
        }
    }
    return found;
}

int64_t sLinkWatch::MsUntilDue(int64_t nowMs) const {
    LockGuard guard(lock);
    int64_t first = -1;
    for (int k = 0; k < kLinkWaits; ++k) {
        const sWait& w = waits[k];
        if (!w.armed) continue;
        const int64_t left = w.since + w.limit - nowMs;
        const int64_t clipped = left < 0 ? 0 : left;
        if (first < 0 || clipped < first) first = clipped;
    }
    return first;
}
