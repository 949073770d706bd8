// The client's own waits on the server link: for the verdict on its login, for the rest of a map
// download once its first byte has come, and for the next keep-alive of a server that has shown a
// steady keep-alive rhythm. Each wait has a limit; one that runs out ends the connection as lost.
// Nothing else is waited for: a request may go unanswered for as long as the server likes, and a
// server that has shown no rhythm is never cut for silence (the socket's keep-alive and its bound
// of unacknowledged data find a dead peer where the system offers them). Pairs with sLinkWatch.cpp;
// the socket thread (sNetTread.cpp) keeps one watch per connection.
#pragma once

#include <cstdint>     // Required for: int64_t, uint64_t
#include <functional>  // Required for: std::function (the injectable clock)

#include "data/sLock.h"  // Required for: Mutex, GUARDED_BY

enum class eLinkWait : uint8_t {
    // From the login request (and each challenge answered before the first verdict) to the first
    // verdict; after it, a challenge answered again awaits nothing.
    Login = 0,
    // From the first byte of a download asked for to its end, restarted by every byte of it: the
    // server may take its time to start one (it may allow one map a day).
    MapDownload = 1,
    // After three keep-alives at a steady period P: any byte within three periods, never less
    // than kLeastSilenceMs. The socket thread keeps it (KeepAliveCame, BytesCame).
    KeepAlive = 2,
};
constexpr int kLinkWaits = 3;
// The shortest silence that ends a connection whose server kept a keep-alive rhythm.
constexpr int64_t kLeastSilenceMs = 45'000;
// Keep-alives whose two last intervals differ by at most this fraction of the longer keep a rhythm.
constexpr int64_t kRhythmToleranceDivisor = 4;

// The link's clock in milliseconds: the steady clock unless a test holds it.
int64_t LinkClockMs();
void SetLinkClockForTest(std::function<int64_t()> clock);  // an empty function restores the real one

// The waits of one connection, at the times they are given (LinkClockMs). Any thread.
class sLinkWatch {
public:
    void Reset();  // nothing awaited, no rhythm, no verdict yet
    // Arms the wait, or starts it again, with this limit; its byte count starts from 0. The login's
    // wait is not armed again once its first verdict came.
    void Await(eLinkWait wait, int64_t nowMs, int64_t limitMs);
    // Expects the wait's bytes: the wait is armed, with this limit, by the first of them (Progress).
    void AwaitFirstByte(eLinkWait wait, int64_t limitMs);
    // Bytes of what is awaited or expected arrived: the wait (armed, or armed now) starts again.
    // Returns its byte count since it was asked for (0 when it is neither armed nor expected).
    uint64_t Progress(eLinkWait wait, int64_t nowMs, uint64_t bytes);
    void Answered(eLinkWait wait);        // neither armed nor expected any more; for the login, for good
    bool Awaiting(eLinkWait wait) const;  // armed or expected
    // A keep-alive, and any bytes, received: the rhythm and the silence after it.
    void KeepAliveCame(int64_t nowMs);
    void BytesCame(int64_t nowMs);
    int64_t RhythmMs() const;  // the keep-alives' steady period; 0 while they show none
    // Every armed wait, and the silence, start again, as after a message box the player took time
    // to close.
    void RestartAll(int64_t nowMs);
    // The armed wait that has run out (the one that ran out first), if any.
    bool Expired(int64_t nowMs, eLinkWait& which, int64_t& limitMs) const;
    // Milliseconds until the first armed wait runs out (0 when one has); -1 when none is armed.
    int64_t MsUntilDue(int64_t nowMs) const;

private:
    struct sWait {
        bool armed = false, expected = false;
        int64_t since = 0, limit = 0;
        uint64_t bytes = 0;
    };
    // The keep-alive wait as the other two: armed while a rhythm holds, since the last byte.
    void ArmSilenceLocked() REQUIRES(lock);
    mutable Mutex lock;
    sWait waits[kLinkWaits] GUARDED_BY(lock);
    bool verdictCame GUARDED_BY(lock) = false;
    int64_t beats[3] GUARDED_BY(lock) = {0, 0, 0};  // the last three keep-alives, oldest first
    int beatCount GUARDED_BY(lock) = 0;
    int64_t lastByteMs GUARDED_BY(lock) = 0;
};
