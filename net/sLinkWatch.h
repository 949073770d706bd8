// The client's own waits on the server link: for an answer to its login and for the bytes of a map
// download it asked for (and, where the system cannot bound unacknowledged data, for any byte
// after a request). Each wait has a limit; one that runs out ends the connection as lost.
// Nothing else is waited for: a connection on which the client awaits nothing stays up however
// long the server is silent (the socket's keep-alive finds a dead peer). Pairs with sLinkWatch.cpp;
// the socket thread (sNetTread.cpp) keeps one watch per connection.
#pragma once

#include <cstdint>     // Required for: int64_t, uint64_t
#include <functional>  // Required for: std::function (the injectable clock)

#include "data/sLock.h"  // Required for: Mutex, GUARDED_BY

enum class eLinkWait : uint8_t {
    Login = 0,        // from the login request (and each challenge answered) to the server's verdict
    MapDownload = 1,  // from the map request to its end, restarted by every byte of it
    // Only where the system cannot bound unacknowledged data itself (it refused the option): from
    // a request sent to the next byte received, so that a request into a dead link is still told.
    Request = 2,
};
constexpr int kLinkWaits = 3;

// The link's clock in milliseconds: the steady clock unless a test holds it.
int64_t LinkClockMs();
void SetLinkClockForTest(std::function<int64_t()> clock);  // an empty function restores the real one

// The waits of one connection, at the times they are given (LinkClockMs). Any thread.
class sLinkWatch {
public:
    void Reset();  // nothing awaited
    // Arms the wait, or starts it again, with this limit; its byte count starts from 0.
    void Await(eLinkWait wait, int64_t nowMs, int64_t limitMs);
    // Arms the wait unless it is armed already: the earliest thing still unanswered counts.
    void AwaitUnlessAwaiting(eLinkWait wait, int64_t nowMs, int64_t limitMs);
    // Bytes of what is awaited arrived: an armed wait starts again. Returns its byte count since
    // it was armed (0 when it is not armed).
    uint64_t Progress(eLinkWait wait, int64_t nowMs, uint64_t bytes);
    void Answered(eLinkWait wait);
    bool Awaiting(eLinkWait wait) const;
    // Every armed wait starts again, as after a message box the player took time to close.
    void RestartAll(int64_t nowMs);
    // The armed wait that has run out (the one that ran out first), if any.
    bool Expired(int64_t nowMs, eLinkWait& which, int64_t& limitMs) const;
    // Milliseconds until the first armed wait runs out (0 when one has); -1 when none is armed.
    int64_t MsUntilDue(int64_t nowMs) const;

private:
    struct sWait {
        bool armed = false;
        int64_t since = 0, limit = 0;
        uint64_t bytes = 0;
    };
    mutable Mutex lock;
    sWait waits[kLinkWaits] GUARDED_BY(lock);
};
