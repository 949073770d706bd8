// What one peer may hold of kestrava-server: connections per address and in all (bounded by the
// descriptors the system allows), and the guessing throttle applied to a session's logins. Pairs
// with sServerUnits.h, sServer.h (LoginTurn, LoginFailed, LoginSucceeded) and sLimits.h
// (GuessThrottle, which needs no socket).
#include <algorithm>  // Required for: std::clamp
#include <map>        // Required for: connections by address
#include <memory>     // Required for: std::unique_ptr

#include "data/sLock.h"              // Required for: Mutex, LockGuard, GUARDED_BY
#include "platform/posix/sockets.h"  // Required for: OpenDescriptors, RaiseDescriptorLimit
#include "server/sLimits.h"          // Required for: GuessThrottle
#include "server/sServer.h"
#include "server/sServerUnits.h"

namespace server {

namespace {

// Descriptors kept free of sessions beyond those open at the start (the listener, the log, the
// standard streams): one connection being refused and the log's reopening at its rotation.
constexpr long kDescriptorsInFlight = 4;
// Failed logins are forgotten after this long without one.
constexpr uint32_t kGuessForgetMs = 60000;
// An attempt at an account whose turn is further off than this is not taken.
constexpr uint32_t kGuessQueueMs = 30000;
// Past this wait for the account's turn, an address that has not guessed wrong for it is answered
// at once, so many times an hour: the player at a new address logs in within 5 s however long
// guessers keep the queue.
constexpr uint32_t kGuessPromptMs = 4000;
constexpr uint32_t kGuessAllowance = 3;
constexpr uint32_t kGuessAllowanceMs = 3600000;

struct LimitState {
    // The connections counted against the limits: those whose Session still exists, so that a
    // count is a descriptor. Its own lock, taken alone, as a Session may end on any thread.
    Mutex countsLock;
    std::map<std::string, uint32_t> perAddress GUARDED_BY(countsLock);
    uint32_t open GUARDED_BY(countsLock) = 0;
    uint32_t maxOpen = 0;  // maxConnections as the descriptor limit allows it; set before the first connection
    std::unique_ptr<GuessThrottle> guesses;
};

LimitState& Limits() {
    static LimitState* limits = new LimitState;  // outlives every session thread
    return *limits;
}

}  // namespace

void MakeLimits(const Options& options, const std::vector<std::string>& accounts) {
    LimitState& limits = Limits();
    limits.guesses = std::make_unique<GuessThrottle>(
        options.guessFreeFailures, options.guessDelayMs, options.guessCeilingMs, options.guessIntervalMs, kGuessQueueMs,
        kGuessForgetMs, kGuessPromptMs, kGuessAllowance, kGuessAllowanceMs);
    limits.guesses->AddAccounts(accounts);
    limits.maxOpen = options.maxConnections;
}

void FitConnectionsToDescriptors(const Options& options) {
    // Each connection is a descriptor: take what the system allows, keep what the server itself
    // has open and a few in flight, and refuse before running out.
    LimitState& limits = Limits();
    const long used = posix::OpenDescriptors();
    const long spare = (used < 0 ? 16 : used) + kDescriptorsInFlight;
    const long descriptors = posix::RaiseDescriptorLimit(static_cast<long>(options.maxConnections) + spare);
    limits.maxOpen =
        static_cast<uint32_t>(std::clamp<long>(descriptors - spare, 1, static_cast<long>(options.maxConnections)));
    if (limits.maxOpen < options.maxPerAddress)
        LogEvent("warning: " + std::to_string(descriptors) + " descriptors allow " + std::to_string(limits.maxOpen) +
                 " connections in all, fewer than the " + std::to_string(options.maxPerAddress) +
                 " of one address; raise the limit (ulimit -n)");
}

uint32_t MaxConnections() { return Limits().maxOpen; }

std::string Admit(Session& session) {
    LimitState& limits = Limits();
    LockGuard guard(limits.countsLock);
    if (limits.open >= limits.maxOpen) return std::to_string(limits.open) + " open in all";
    uint32_t& mine = limits.perAddress[session.PeerAddress()];
    if (mine >= ServerOptions().maxPerAddress) return std::to_string(mine) + " open from " + session.PeerAddress();
    ++mine;
    ++limits.open;
    session.SetCounted();
    return std::string();
}

void Release(const std::string& address) {
    LimitState& limits = Limits();
    LockGuard guard(limits.countsLock);
    --limits.open;
    auto it = limits.perAddress.find(address);
    if (it != limits.perAddress.end() && --it->second == 0) limits.perAddress.erase(it);
}

int64_t LoginTurn(const Session& session, const std::string& account) {
    return Limits().guesses->Turn(account, session.PeerAddress(), NowMs());
}

int64_t LoginFailed(const Session& session, const std::string& account) {
    return Limits().guesses->Failed(account, session.PeerAddress(), NowMs());
}

void LoginSucceeded(const Session& session, const std::string& account) {
    Limits().guesses->Succeeded(account, session.PeerAddress());
}

void PruneLimits(int64_t nowMs) { Limits().guesses->Prune(nowMs); }

}  // namespace server
