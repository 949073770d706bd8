// kestrava-server's timer: cuts off the connections past the login deadline, the peers that ignore
// a close and those whose output has stalled, sends the keep-alives, has the log tell what its
// budgets skipped, and has the limits forget what they no longer need. It never waits on a
// session. Pairs with sServerUnits.h.
#include <algorithm>           // Required for: std::clamp
#include <chrono>              // Required for: the timer's sleep
#include <condition_variable>  // Required for: std::condition_variable
#include <iterator>            // Required for: std::size

#include "data/sLock.h"              // Required for: Mutex, UniqueLock
#include "net/sMessages.h"           // Required for: msg::kKeepAlive
#include "platform/posix/sockets.h"  // Required for: SocketResetOnClose, ReleaseFreeMemory
#include "server/sServer.h"
#include "server/sServerUnits.h"

namespace server {

namespace {

// A peer that does not close its side this long after a refusal is cut off.
constexpr int kClosingGraceSeconds = 10;
// When the heap is trimmed after the last session ended: at once, when the session threads have
// gone, and when the log budget has forgotten their addresses (its burst refilled, 4 s).
constexpr int64_t kTrimAfterIdleMs[] = {0, 1000, 6000};

struct TimerState {
    Mutex lock;  // guards nothing: only the timer's sleep, which a stop cuts short
    std::condition_variable wake;
};

TimerState& Timer() {
    static TimerState* timer = new TimerState;
    return *timer;
}

}  // namespace

// Cuts off the connections past the login deadline, the peers that ignore a close and those
// whose output has stalled, sends the keep-alives, and forgets what the limits no longer need.
// It never waits on a session: a cut is a shutdown and a keep-alive a Post.
void TimerLoop() {
    TimerState& timer = Timer();
    const Options& options = ServerOptions();
    const uint32_t keepalive = options.keepaliveMs;
    const uint32_t deadline = options.loginDeadlineMs;
    const int64_t stall = options.stallMs;
    // A deadline is kept to a quarter of itself, so a short one in a test is short indeed.
    const int64_t tick = std::clamp<int64_t>(std::min<int64_t>(deadline == 0 ? 4000 : deadline, stall) / 4, 10, 1000);
    int64_t nextKeepalive = NowMs() + keepalive, nextPrune = NowMs() + 1000;
    int64_t nextReport = NowMs() + options.logReportMs;
    int64_t idleSinceMs = -1;
    size_t trims = std::size(kTrimAfterIdleMs);  // nothing to give back before the first session
    while (true) {
        {
            UniqueLock lock(timer.lock);
            const int64_t wait =
                keepalive == 0 ? tick : std::min<int64_t>(tick, std::max<int64_t>(1, nextKeepalive - NowMs()));
            lock.WaitFor(timer.wake, std::chrono::milliseconds(wait));
        }
        const int64_t now = NowMs();
        const bool sendNow = keepalive != 0 && now >= nextKeepalive;
        if (sendNow) nextKeepalive = now + keepalive;
        std::vector<std::shared_ptr<Session>> live = LiveSessions();
        // The cuts first, apart from any send.
        for (const auto& s : live) {
            if (s->cutOff) continue;
            const bool late =
                deadline != 0 && !s->answerPending && s->Login().empty() && now - s->OpenedMs() >= deadline;
            const bool stalled = s->StalledMs(now) >= stall;
            if (late || stalled || s->SecondsClosing() >= kClosingGraceSeconds) {
                s->cutOff = true;
                LogEvent(*s, (late ? "deadline " : stalled ? "stalled " : "cut off ") + std::to_string(s->Id()));
                // What is queued for a stalled peer is owed no more: its close resets the connection
                // rather than leave the system holding it.
                if (stalled) posix::SocketResetOnClose(s->Socket());
                plat::SocketShutdown(s->Socket());
            }
        }
        if (sendNow) {
            for (const auto& s : live) {
                if (s->cutOff || s->State() == SessionState::Closing) continue;
                s->Post(msg::kKeepAlive);
                LogEvent(*s, "keepalive " + std::to_string(s->Id()));
            }
        }
        if (now >= nextReport) {
            nextReport = now + options.logReportMs;
            TellSkipped();
        }
        if (now >= nextPrune) {
            nextPrune = now + 1000;
            PruneLogBudgets(now);
            PruneLimits(now);
        }
        // Hundreds of session threads leave their freed buffers in the heap; give them back once
        // the server is idle again, a second later (when the threads of the last sessions have
        // ended and handed back what they held), and after the log budget has forgotten them.
        const bool idle = live.empty();
        live.clear();
        if (!idle) {
            idleSinceMs = -1;
            trims = 0;
        } else if (idleSinceMs < 0) {
            idleSinceMs = now;
        }
        if (idle && trims < std::size(kTrimAfterIdleMs) && now - idleSinceMs >= kTrimAfterIdleMs[trims]) {
            posix::ReleaseFreeMemory();
            ++trims;
        }
    }
}

}  // namespace server
