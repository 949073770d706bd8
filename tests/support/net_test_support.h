// Helpers for the server-link tests: a loopback peer that speaks frames, and waiting for a
// condition that another thread makes true.
#pragma once

#include <chrono>      // Required for: the wait limit
#include <deque>       // Required for: received messages
#include <functional>  // Required for: the waited condition
#include <optional>    // Required for: std::optional
#include <string>      // Required for: std::string
#include <thread>      // Required for: std::this_thread::sleep_for

#include <sys/socket.h>  // Required for: setsockopt(SO_RCVTIMEO)
#include <sys/time.h>    // Required for: timeval

#include "config/sSettings.h"  // Required for: LoginSaltPlain
#include "data/sDataUnit.h"    // Required for: MD5String
#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "net/sFraming.h"
#include "net/sNetTread.h"
#include "platform/platform.h"
#include "platform/posix/sockets.h"

namespace nettest {

// Ends the client's link and leaves the state it shares as a fresh process has it, for the tests
// that follow. Returns whether every socket thread ended in time.
inline bool EndLinkAndResetState() {
    const bool stopped = StopSocketThread();
    ResetSocketThreadForTest();
    SetDeliverHookForTest(nullptr);
    SetServerPortForTest(0);
    StatusText.Set("");
    ScreenMode = eScreenMode::Login;
    BusyState = eBusyState::Idle;
    PlayerLogin.clear();
    PlayerPassword.clear();
    return stopped;
}

// The login reply to a challenge, written out here rather than taken from the client, so that
// the client and the server are both checked against the formula itself.
inline std::string LoginReply(const std::string& login, const std::string& password, const std::string& challenge,
                              const std::string& salt = LoginSaltPlain()) {
    return login + "#" + MD5String(password + ":" + login + "=" + challenge + "-" + salt) + "#0";
}

// Generous: it only bounds a test that would otherwise hang; nothing is timed.
constexpr auto kPatience = std::chrono::seconds(20);

inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline void LimitReceiveWait(plat::Socket s) {
    timeval limit{static_cast<time_t>(kPatience.count()), 0};
    ::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

struct Message {
    uint8_t type = 0;
    uint8_t subtype = 0;
    std::string payload;
    bool operator==(const Message&) const = default;
};

// One end of a framed connection, used in place of the game server or the client.
class Peer {
public:
    explicit Peer(plat::Socket s = plat::kNoSocket) : socket_(s) {
        if (s != plat::kNoSocket) LimitReceiveWait(s);
    }
    ~Peer() { Close(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Connect(uint16_t port) {
        socket_ = plat::TcpConnect("127.0.0.1", port);
        if (socket_ != plat::kNoSocket) LimitReceiveWait(socket_);
        return socket_ != plat::kNoSocket;
    }
    void SendRaw(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const long n = plat::SocketSend(socket_, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    void Send(uint8_t type, uint8_t subtype, const std::string& payload) {
        SendRaw(BuildFrame(type, subtype, payload));
    }

    // The next complete message; nothing when the other side has closed (or after kPatience).
    std::optional<Message> Next() {
        char buffer[4096];
        while (queue_.empty()) {
            const long got = plat::SocketRecv(socket_, buffer, sizeof buffer);
            if (got <= 0) return std::nullopt;
            reader_.Feed(buffer, static_cast<size_t>(got), [this](uint8_t t, uint8_t s, const std::string& p) {
                queue_.push_back(Message{t, s, p});
            });
        }
        Message m = queue_.front();
        queue_.pop_front();
        return m;
    }
    // True when the other side ends the stream before sending anything more.
    bool ClosedByOther() { return !Next().has_value(); }
    void Close() {
        if (socket_ != plat::kNoSocket) plat::SocketClose(socket_);
        socket_ = plat::kNoSocket;
    }
    plat::Socket Socket() const { return socket_; }

private:
    plat::Socket socket_;
    FrameReader reader_;
    std::deque<Message> queue_;
};

// A loopback listener on a port the system picks.
class Listener {
public:
    Listener() : socket_(plat::TcpListen("127.0.0.1", 0)), port_(posix::SocketLocalPort(socket_)) {}
    ~Listener() { plat::SocketClose(socket_); }
    uint16_t Port() const { return port_; }
    plat::Socket Accept() { return plat::TcpAccept(socket_); }
    // The connections it accepts from now on keep a small receive buffer that never grows, so
    // what a peer does not read soon stays with its sender.
    void ReceiveLittle() {
        const int bytes = 64 * 1024;
        ::setsockopt(static_cast<int>(socket_), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }

private:
    plat::Socket socket_;
    uint16_t port_;
};

}  // namespace nettest
