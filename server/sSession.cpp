// kestrava-server's sessions: one client connection each, its sends (a waiting sender, and the
// posts that never wait), its close, and the list of open connections and of the logged-in one of
// each account. Pairs with sServer.h (Session) and sServerUnits.h.
#include <map>     // Required for: sessions by account
#include <memory>  // Required for: std::shared_ptr, std::weak_ptr
#include <vector>  // Required for: the open connections

#include "data/sLock.h"              // Required for: Mutex, LockGuard, GUARDED_BY
#include "net/sFraming.h"            // Required for: BuildFrame, kMaxPayload
#include "platform/posix/sockets.h"  // Required for: SocketPeerAddress, SocketSendWithin, SocketSendNoWait, ...
#include "server/sServer.h"
#include "server/sServerUnits.h"

namespace server {

namespace {

// A waiting send looks at its progress this often.
constexpr int kSendSliceMs = 1000;
// A payload longer than this is sent from where it lies rather than copied into its frame.
constexpr size_t kCopiedPayloadBytes = 4096;
// What a sender that does not wait may leave queued: a few keep-alives.
constexpr size_t kMaxQueuedBytes = 64;

struct SessionsState {
    Mutex lock;
    std::vector<std::weak_ptr<Session>> all GUARDED_BY(lock);                // every open connection
    std::map<std::string, std::weak_ptr<Session>> byLogin GUARDED_BY(lock);  // the logged-in one per account
};

SessionsState& Sessions() {
    static SessionsState* sessions = new SessionsState;  // outlives every session thread
    return *sessions;
}

}  // namespace

Session::Session(plat::Socket socket, int id) : socket_(socket), id_(id), openedMs_(NowMs()) {
    uint16_t port = 0;
    if (posix::SocketPeerAddress(socket_, peerAddress_, port)) {
        peer_ = peerAddress_ + ":" + std::to_string(port);
    } else {
        peerAddress_ = peer_ = "-";
    }
}

Session::~Session() {
    plat::SocketClose(socket_);
    if (counted_) Release(peerAddress_);
}

void Session::Kick(MessageId notice) {
    // A sender of this session may be waiting on a peer that does not read: then the notice waits
    // behind its frame, and the close ends both.
    Post(notice);
    Close();  // also ends a send that waits, so that thread goes on to the end of the session
}

void Session::Post(MessageId id) {
    const std::string frame = BuildFrame(id.type, id.subtype, "");
    LockGuard out(outLock_);
    if (state_ == SessionState::Closing || queued_.size() >= kMaxQueuedBytes) return;
    queued_ += frame;
    if (sending_) return;  // that sender puts it out after its frame
    const long sent = posix::SocketSendNoWait(socket_, queued_.data(), queued_.size());
    if (sent > 0) queued_.erase(0, static_cast<size_t>(sent));
    if (queued_.empty())
        waitingSinceMs_ = -1;
    else if (waitingSinceMs_ < 0)
        waitingSinceMs_ = NowMs();
}

bool Session::PutOut(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // Waits in slices: the timer's shutdown of a frame that takes too long fails the next one.
        const long n = posix::SocketSendWithin(socket_, bytes.data() + done, bytes.size() - done, kSendSliceMs);
        if (n < 0) break;
        done += static_cast<size_t>(n);
    }
    return done == bytes.size();
}

void Session::Send(uint8_t type, uint8_t subtype, const std::string& payload) {
    if (payload.size() > kMaxPayload) {
        LogEvent("oversize " + PairText(type, subtype));
        return;
    }
    // A long payload (a map chunk) goes out from where it lies, after its header: no copy of it
    // per session to linger in the heap.
    const bool apart = payload.size() > kCopiedPayloadBytes;
    std::string frame = BuildFrame(type, subtype, apart ? std::string_view() : std::string_view(payload));
    if (apart) {
        frame[0] = static_cast<char>(payload.size() >> 8);
        frame[1] = static_cast<char>(payload.size() & 0xFF);
    }
    LockGuard sender(sendLock_);
    {
        LockGuard out(outLock_);
        if (state_ == SessionState::Closing) return;
        sending_ = true;
        frame.insert(0, queued_);  // the rest of a frame cut short, or keep-alives, go first
        queued_.clear();
    }
    // Each frame is timed as a whole: bytes that trickle out do not restart its clock.
    waitingSinceMs_ = NowMs();
    bool sent = PutOut(frame) && (!apart || PutOut(payload));
    for (;;) {
        {
            // Only to take what Post left meanwhile: the timer's next Post must never wait here
            // while the peer does not read.
            LockGuard out(outLock_);
            if (!sent || queued_.empty()) {
                sending_ = false;
                queued_.clear();
                waitingSinceMs_ = -1;
                break;
            }
            frame.swap(queued_);
            queued_.clear();
            waitingSinceMs_ = NowMs();
        }
        sent = PutOut(frame);
    }
    if (!sent) {
        // Part of a frame may be out: nothing after it could be read right any more.
        LogEvent(*this, "send failed " + std::to_string(id_));
        Close();
    }
}

int64_t Session::StalledMs(int64_t nowMs) const {
    const int64_t since = waitingSinceMs_;
    return since < 0 ? 0 : nowMs - since;
}

void Session::Close() {
    // Not under sendLock_: a send blocked on a peer that does not read is ended by the shutdown.
    int64_t open = -1;
    if (!closedAtMs_.compare_exchange_strong(open, NowMs())) return;
    state_ = SessionState::Closing;
    // Only our side: the frames already sent still arrive, then the end of the stream. Closing
    // both ways at once could reset the connection and lose the refusal.
    posix::SocketShutdownSend(socket_);
}

int Session::SecondsClosing() const {
    const int64_t closedAt = closedAtMs_;
    return closedAt < 0 ? -1 : static_cast<int>((NowMs() - closedAt) / 1000);
}

std::string Session::Login() const {
    LockGuard guard(loginLock_);
    return login_;
}

void Session::SetLogin(const std::string& login) {
    LockGuard guard(loginLock_);
    login_ = login;
}

void AddSession(const std::shared_ptr<Session>& session) {
    SessionsState& sessions = Sessions();
    LockGuard guard(sessions.lock);
    sessions.all.push_back(session);
}

std::vector<std::shared_ptr<Session>> LiveSessions() {
    SessionsState& sessions = Sessions();
    std::vector<std::shared_ptr<Session>> live;
    LockGuard guard(sessions.lock);
    std::erase_if(sessions.all, [&](const std::weak_ptr<Session>& weak) {
        auto s = weak.lock();
        if (!s) return true;
        live.push_back(std::move(s));
        return false;
    });
    return live;
}

void ForgetLogin(const std::shared_ptr<Session>& session, const std::string& login) {
    SessionsState& sessions = Sessions();
    LockGuard guard(sessions.lock);
    auto it = sessions.byLogin.find(login);
    if (it != sessions.byLogin.end() && it->second.lock() == session) sessions.byLogin.erase(it);
}

std::shared_ptr<Session> FindSession(const std::string& login) {
    SessionsState& sessions = Sessions();
    LockGuard guard(sessions.lock);
    auto it = sessions.byLogin.find(login);
    return it == sessions.byLogin.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Session> ClaimAccount(const std::shared_ptr<Session>& session) {
    SessionsState& sessions = Sessions();
    LockGuard guard(sessions.lock);
    std::weak_ptr<Session>& slot = sessions.byLogin[session->Login()];
    std::shared_ptr<Session> previous = slot.lock();
    slot = session;
    return previous == session ? nullptr : previous;
}

}  // namespace server
