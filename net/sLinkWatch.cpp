// The waits of one connection and the link's clock. Pairs with sLinkWatch.h.
#include "net/sLinkWatch.h"

#include <algorithm>  // Required for: std::max
#include <chrono>     // Required for: std::chrono::steady_clock
#include <utility>    // Required for: std::move

namespace {

Mutex clockLock;
std::function<int64_t()> heldClock GUARDED_BY(clockLock);

constexpr int kKeepAliveWait = static_cast<int>(eLinkWait::KeepAlive);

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
    verdictCame = false;
    beatCount = 0;
    lastByteMs = 0;
}

void sLinkWatch::Await(eLinkWait wait, int64_t nowMs, int64_t limitMs) {
    LockGuard guard(lock);
    if (wait == eLinkWait::Login && verdictCame) return;  // a challenge after the verdict asks nothing of ours
    waits[static_cast<int>(wait)] = sWait{true, false, nowMs, limitMs, 0};
}

void sLinkWatch::AwaitFirstByte(eLinkWait wait, int64_t limitMs) {
    LockGuard guard(lock);
    waits[static_cast<int>(wait)] = sWait{false, true, 0, limitMs, 0};
}

uint64_t sLinkWatch::Progress(eLinkWait wait, int64_t nowMs, uint64_t bytes) {
    LockGuard guard(lock);
    sWait& w = waits[static_cast<int>(wait)];
    if (!w.armed && !w.expected) return 0;
    w.armed = true;
    w.expected = false;
    w.since = nowMs;
    w.bytes += bytes;
    return w.bytes;
}

void sLinkWatch::Answered(eLinkWait wait) {
    LockGuard guard(lock);
    sWait& w = waits[static_cast<int>(wait)];
    w.armed = w.expected = false;
    if (wait == eLinkWait::Login) verdictCame = true;
}

bool sLinkWatch::Awaiting(eLinkWait wait) const {
    LockGuard guard(lock);
    const sWait& w = waits[static_cast<int>(wait)];
    return w.armed || w.expected;
}

void sLinkWatch::ArmSilenceLocked() {
    sWait& w = waits[kKeepAliveWait];
    w = sWait{};
    if (beatCount < 3) return;
    const int64_t first = beats[1] - beats[0], second = beats[2] - beats[1];
    const int64_t longer = std::max(first, second);
    const int64_t apart = first > second ? first - second : second - first;
    if (longer <= 0 || apart * kRhythmToleranceDivisor > longer) return;  // no steady period
    const int64_t period = (first + second) / 2;
    w = sWait{true, false, lastByteMs, std::max(3 * period, kLeastSilenceMs), 0};
}

void sLinkWatch::KeepAliveCame(int64_t nowMs) {
    LockGuard guard(lock);
    if (beatCount == 3) {
        beats[0] = beats[1];
        beats[1] = beats[2];
        beatCount = 2;
    }
    beats[beatCount++] = nowMs;
    lastByteMs = nowMs;
    ArmSilenceLocked();
}

void sLinkWatch::BytesCame(int64_t nowMs) {
    LockGuard guard(lock);
    lastByteMs = nowMs;
    waits[kKeepAliveWait].since = nowMs;
}

int64_t sLinkWatch::RhythmMs() const {
    LockGuard guard(lock);
    if (!waits[kKeepAliveWait].armed) return 0;
    return (beats[2] - beats[0]) / 2;
}

void sLinkWatch::RestartAll(int64_t nowMs) {
    LockGuard guard(lock);
    lastByteMs = nowMs;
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
