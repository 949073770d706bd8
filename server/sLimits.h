// kestrava-server's defences against a hostile peer that need no socket, so that tests can drive
// them with a clock of their own: the cut of wire texts in the log, the log's line budget per peer
// address, and the slowing of password guessing. Pairs with sLimits.cpp; used by sEventLog.cpp
// (the log), sConnectionLimits.cpp (the guessing) and the handlers (LogText).
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: int64_t, uint32_t, uint64_t
#include <map>      // Required for: the buckets and the failure counts by key
#include <string>   // Required for: std::string
#include <utility>  // Required for: std::pair
#include <vector>   // Required for: the skipped lines, the known addresses

#include "data/sLock.h"  // Required for: Mutex, LockGuard, GUARDED_BY

namespace server {

// A text from the wire as the log shows it: its first kLogTextBytes bytes, and after a longer one
// "...(N bytes)" with its whole length, so that one refused login cannot write a 64 KiB line.
constexpr size_t kLogTextBytes = 64;
std::string LogText(const std::string& text);

// Token buckets of log lines: one per peer address and one shared by all addresses (an attacker
// on the same machine may use any loopback address). A line that finds either bucket empty is
// not written and is counted against its address.
class LineBudget {
public:
    LineBudget(double peerBurst, double peerPerSecond, double allBurst, double allPerSecond);
    // True when a line of this peer may be written now; `skipped` then says how many of its lines
    // were not written since its last written one (the caller notes them first).
    bool Take(const std::string& peer, int64_t nowMs, uint64_t& skipped);
    // The addresses with lines not written and not yet told, and how many each; their counts start
    // again from 0, so that the timer can tell them and Prune can forget them.
    std::vector<std::pair<std::string, uint64_t>> TakeSkipped();
    void Prune(int64_t nowMs);  // forgets the addresses whose bucket is full again and nothing untold
    size_t Tracked() const;

private:
    struct Bucket {
        double tokens = 0;
        int64_t atMs = 0;
        uint64_t skipped = 0;
    };
    static void Refill(Bucket& bucket, double burst, double perSecond, int64_t nowMs);

    const double peerBurst_, peerPerSecond_, allBurst_, allPerSecond_;
    mutable Mutex lock_;  // both classes are used from every session thread
    std::map<std::string, Bucket> peers_ GUARDED_BY(lock_);
    Bucket all_ GUARDED_BY(lock_);
};

// Slows password guessing, per account and per peer address.
// - An account answers its attempts in turns: after `freeAttempts` since it was last quiet, each
//   further attempt waits for the account's next turn, one every `intervalMs` whatever the
//   addresses, before its digest is even looked at, so that neither a refusal nor an acceptance
//   comes sooner than its turn (the time of an answer tells nothing). An attempt whose turn would
//   be more than `queueMs` away is not taken. The addresses the account last logged in from take
//   no turn until a wrong digest comes from them: the player keeps logging in while others guess.
// - When the account's next turn is more than `promptMs` away (0: never), an address that has
//   sent no wrong digest for it is answered at once instead, `allowance` times per `allowanceMs`:
//   a player at a new address is not locked out by guessers, and each address adds at most that
//   many wrong guesses to the account's one a turn.
// - A peer address answers its failures (any account, known or not) at once `freeAttempts`
//   times, then after firstDelayMs, doubling with every failure up to ceilingMs.
// Counts are forgotten after forgetMs without attempts; a right password clears its address's. The caller waits on the
// session's own thread, so no other session waits with it.
class GuessThrottle {
public:
    GuessThrottle(uint32_t freeAttempts, uint32_t firstDelayMs, uint32_t ceilingMs, uint32_t intervalMs,
                  uint32_t queueMs, uint32_t forgetMs, uint32_t promptMs = 0, uint32_t allowance = 0,
                  uint32_t allowanceMs = 0);
    // The accounts there are, made once before the first session: their counts then live beside
    // each other, and what the session threads record needs no memory of its own that would
    // outlast them in the heap. An account not named here takes no turns.
    void AddAccounts(const std::vector<std::string>& accounts);
    // Before a digest for this known account is checked: how long the attempt waits for its turn,
    // 0 for at once, -1 when it is not taken.
    int64_t Turn(const std::string& account, const std::string& peer, int64_t nowMs);
    // Records one failure; `account` is empty when the login names no account (unknown names are
    // not kept, or a list of them could grow without end). Gives the delay before its refusal.
    int64_t Failed(const std::string& account, const std::string& peer, int64_t nowMs);
    void Succeeded(const std::string& account, const std::string& peer);
    void Prune(int64_t nowMs);
    size_t Tracked() const;

private:
    struct PeerCount {
        uint32_t failures = 0;
        int64_t lastMs = 0;
    };
    struct Lane {  // an address's attempts at one account outside its turns
        uint32_t used = 0;
        int64_t sinceMs = 0;   // the start of its allowance period
        bool guessed = false;  // a wrong digest came from it in the period: it takes turns
    };
    struct AccountTurns {
        uint32_t attempts = 0;  // since the account was last quiet or logged into
        int64_t lastMs = 0;
        int64_t nextTurnMs = 0;
        std::vector<std::string> known;     // addresses it was last logged into from, newest last
        std::map<std::string, Lane> lanes;  // at most kMaxLanes, forgotten after their period
    };
    // Finds or makes the lane of an address, its period started again when over; null when the
    // account already follows as many addresses as it may.
    Lane* LaneOf(AccountTurns& turns, const std::string& peer, int64_t nowMs) REQUIRES(lock_);

    const uint32_t freeAttempts_, firstDelayMs_, ceilingMs_, intervalMs_, queueMs_, forgetMs_;
    const uint32_t promptMs_, allowance_, allowanceMs_;
    mutable Mutex lock_;
    std::map<std::string, AccountTurns> accounts_ GUARDED_BY(lock_);
    std::map<std::string, PeerCount> peers_ GUARDED_BY(lock_);
};

}  // namespace server
