// kestrava-server's defences against a hostile peer that need no socket, so that tests can drive
// them with a clock of their own: the cut of wire texts in the log, the log's line budget per peer
// address, and the slowing of password guessing. Pairs with sLimits.cpp; used by sServer.cpp
// (the log, the timer) and sHandlers.cpp (the login).
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: int64_t, uint32_t, uint64_t
#include <map>      // Required for: the buckets and the failure counts by key
#include <mutex>    // Required for: both are used from every session thread
#include <string>   // Required for: std::string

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
    void Prune(int64_t nowMs);  // forgets the addresses whose bucket is full again
    size_t Tracked() const;

private:
    struct Bucket {
        double tokens = 0;
        int64_t atMs = 0;
        uint64_t skipped = 0;
    };
    static void Refill(Bucket& bucket, double burst, double perSecond, int64_t nowMs);

    const double peerBurst_, peerPerSecond_, allBurst_, allPerSecond_;
    mutable std::mutex lock_;
    std::map<std::string, Bucket> peers_;
    Bucket all_;
};

// Counts failed logins per account and per peer address. After `freeFailures` of either, each
// further refusal waits firstDelayMs, doubling with every failure up to ceilingMs; a count is
// forgotten after forgetMs without failures, and a right password clears its account and peer.
// The caller waits on the session's own thread, so no other session waits with it.
class GuessThrottle {
public:
    GuessThrottle(uint32_t freeFailures, uint32_t firstDelayMs, uint32_t ceilingMs, uint32_t forgetMs);
    // Records one failure; `account` is empty when the login names no account (unknown names are
    // not kept, or a list of them could grow without end). Gives the delay before its refusal.
    int64_t Failed(const std::string& account, const std::string& peer, int64_t nowMs);
    void Succeeded(const std::string& account, const std::string& peer);
    void Prune(int64_t nowMs);
    size_t Tracked() const;

private:
    struct Count {
        uint32_t failures = 0;
        int64_t lastMs = 0;
    };
    uint32_t Bump(std::map<std::string, Count>& counts, const std::string& key, int64_t nowMs);

    const uint32_t freeFailures_, firstDelayMs_, ceilingMs_, forgetMs_;
    mutable std::mutex lock_;
    std::map<std::string, Count> accounts_, peers_;
};

}  // namespace server
