// The socket thread and SendCommand: one TCP connection to the game server per connect press.
// Pairs with sNetTread.h; the frame format is in sFraming.cpp, the handling in sDispatch.cpp.
#include "net/sNetTread.h"

#include <chrono>              // Required for: the shutdown wait
#include <condition_variable>  // Required for: waiting for a thread to finish
#include <cstdio>              // Required for: std::snprintf (log reasons)
#include <exception>           // Required for: std::exception
#include <memory>              // Required for: std::shared_ptr
#include <thread>              // Required for: std::thread
#include <utility>             // Required for: std::move
#include <vector>              // Required for: std::vector

#include "config/sSettings.h"  // Required for: AppSettings (server address, the waits)
#include "data/sLock.h"        // Required for: Mutex, LockGuard, GUARDED_BY, REQUIRES
#include "data/sLog.h"         // Required for: LogEvent
#include "net/sDispatch.h"     // Required for: ProcessServerMessage, StartLogin, ConnectionLost
#include "net/sFraming.h"      // Required for: BuildFrame, FrameReader, ReadEnd, kReceiveBuffer
#include "net/sMessageLog.h"   // Required for: DropMessage

std::atomic<int32_t> TrafficBytes{0};
std::atomic<plat::Socket> ServerSocket{plat::kNoSocket};

namespace {

// "Порт 443 недоступен!!! Если вы с работы то скорее всего порты закрыл систеный администратор
// если нет проверьте настройки файрвола..."
const char kConnectFailed[] =
    "\xCF\xEE\xF0\xF2 443 \xED\xE5\xE4\xEE\xF1\xF2\xF3\xEF\xE5\xED!!! \xC5\xF1\xEB\xE8 \xE2\xFB \xF1 "
    "\xF0\xE0\xE1\xEE\xF2\xFB \xF2\xEE \xF1\xEA\xEE\xF0\xE5\xE5 \xE2\xF1\xE5\xE3\xEE \xEF\xEE\xF0\xF2\xFB "
    "\xE7\xE0\xEA\xF0\xFB\xEB \xF1\xE8\xF1\xF2\xE5\xED\xFB\xE9 \xE0\xE4\xEC\xE8\xED\xE8\xF1\xF2\xF0\xE0\xF2"
    "\xEE\xF0 \xE5\xF1\xEB\xE8 \xED\xE5\xF2 \xEF\xF0\xEE\xE2\xE5\xF0\xFC\xF2\xE5 \xED\xE0\xF1\xF2\xF0\xEE"
    "\xE9\xEA\xE8 \xF4\xE0\xE9\xF0\xE2\xEE\xEB\xE0...";
// "Имя сервера не найдено.\nПроверьте параметр server в файле kestrava.ini" ("The server's name
// was not found. Check the server setting in kestrava.ini"): a typo there is no firewall's doing.
const char kNameNotFound[] = "\xC8\xEC\xFF \xF1\xE5\xF0\xE2\xE5\xF0\xE0 \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED\xEE.\n"
                             "\xCF\xF0\xEE\xE2\xE5\xF0\xFC\xF2\xE5 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 server "
                             "\xE2 \xF4\xE0\xE9\xEB\xE5 kestrava.ini";
const char kLinkCaption[] = "Password check";
// "Соединение с сервером потеряно." ("The connection to the server was lost.")
const char kConnectionLost[] = "\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5 \xF1 \xF1\xE5\xF0\xE2\xE5\xF0\xEE\xEC "
                               "\xEF\xEE\xF2\xE5\xF0\xFF\xED\xEE.";
// Whether this socket thread has told the player something already: a refusal or a drop notice,
// after which the server closes the connection, is all the player hears of that end.
thread_local bool linkMessageShown = false;

}  // namespace

// The thread class of the design: Execute is the thread body; the frame being assembled
// (Payload, MsgType, MsgSubtype) lives in its reader.
class sSocketTread {
public:
    void Execute();
    void DeliverMessage();

    FrameReader Frames;
    MessageHook deliverHook;  // tests only

    // Set once connected; shut down from StopSocketThread, closed only by this thread.
    plat::Socket sock = plat::kNoSocket;

    Mutex doneLock;
    std::condition_variable doneSignal;
    bool finished GUARDED_BY(doneLock) = false;
};

namespace {

struct RunningThread {
    std::thread thread;
    std::shared_ptr<sSocketTread> object;
};

// All of this unit's bookkeeping. Allocated once and never destroyed: a thread that could not
// be joined at shutdown may still take these locks while the process ends.
struct LinkState {
    Mutex sendLock;    // one frame at a time; held while ServerSocket is set or cleared
    Mutex socketLock;  // a descriptor is shut down only while it is still open
    Mutex threadLock;
    std::vector<RunningThread> threads GUARDED_BY(threadLock);          // started and not yet joined
    std::shared_ptr<sSocketTread> SocketThread GUARDED_BY(threadLock);  // the last thread object created
    std::atomic<bool> stopping{false};
    std::atomic<uint16_t> port{kServerPort};
    // The waits of the connection being made or held. One connection receives at a time: a new one
    // is started only from the login form, which shows only once the last one has ended.
    sLinkWatch watch;
    // Frames not yet taken by the socket, oldest first: SendCommand puts out what the socket takes
    // at once and leaves the rest to the socket thread, so no caller ever waits on the network.
    std::string outbox GUARDED_BY(sendLock);
    size_t outboxSent GUARDED_BY(sendLock) = 0;     // its first bytes, already taken by the socket
    int64_t outboxSince GUARDED_BY(sendLock) = -1;  // since when the socket has taken none of it
    bool outboxFull GUARDED_BY(sendLock) = false;   // a frame found no room: the server stopped reading
    MessageHook sendHook GUARDED_BY(sendLock);
    MessageHook deliverHook GUARDED_BY(threadLock);  // copied into each new thread
};

LinkState& Link() {
    static LinkState* state = new LinkState;
    return *state;
}

// What the two socket locks guard outside this unit's own fields: the thread's descriptor and the
// socket SendCommand writes to. Each goes through one of these, so the lock check sees it; `link`
// names the lock for the check alone.
void SetSockLocked([[maybe_unused]] LinkState& link, sSocketTread& thread, plat::Socket s) REQUIRES(link.socketLock) {
    thread.sock = s;
}
plat::Socket SockLocked([[maybe_unused]] LinkState& link, const sSocketTread& thread) REQUIRES(link.socketLock) {
    return thread.sock;
}
void ShutdownLocked([[maybe_unused]] LinkState& link, plat::Socket s) REQUIRES(link.socketLock) {
    plat::SocketShutdown(s);
}
void CloseLocked([[maybe_unused]] LinkState& link, plat::Socket s) REQUIRES(link.socketLock) { plat::SocketClose(s); }
void SetServerSocketLocked([[maybe_unused]] LinkState& link, plat::Socket s) REQUIRES(link.sendLock) {
    ServerSocket = s;
}
void ClearServerSocketLocked([[maybe_unused]] LinkState& link, plat::Socket s) REQUIRES(link.sendLock) {
    ServerSocket.compare_exchange_strong(s, plat::kNoSocket);
}
// Puts out what the socket takes now of the outbox, never waiting; a failure means the connection
// is going, which the socket thread notices.
void FlushLocked(LinkState& link, plat::Socket s) REQUIRES(link.sendLock) {
    if (link.outbox.empty()) return;
    const long sent =
        plat::SocketSendNow(s, link.outbox.data() + link.outboxSent, link.outbox.size() - link.outboxSent);
    if (sent > 0) link.outboxSent += static_cast<size_t>(sent);
    if (link.outboxSent == link.outbox.size()) {
        link.outbox.clear();
        link.outboxSent = 0;
        link.outboxSince = -1;
        return;
    }
    // What went out is dropped from the front only now and then, so a long outbox is not moved at
    // every short send.
    if (link.outboxSent > link.outbox.size() / 2) {
        link.outbox.erase(0, link.outboxSent);
        link.outboxSent = 0;
    }
    // A server that reads slowly but steadily is alive: the limit counts from the last byte it took.
    if (sent > 0 || link.outboxSince < 0) link.outboxSince = LinkClockMs();
}

void ClearOutboxLocked(LinkState& link) REQUIRES(link.sendLock) {
    link.outbox.clear();
    link.outbox.shrink_to_fit();
    link.outboxSent = 0;
    link.outboxSince = -1;
    link.outboxFull = false;
}

void CloseConnection(sSocketTread& thread) {
    LinkState& link = Link();
    plat::Socket s;
    {
        // Shutting down first ends a send that another thread may have blocked in.
        LockGuard guard(link.socketLock);
        s = SockLocked(link, thread);
        ShutdownLocked(link, s);
    }
    {
        // Once this section ends no SendCommand can still be using the descriptor.
        LockGuard guard(link.sendLock);
        ClearServerSocketLocked(link, s);
        ClearOutboxLocked(link);
    }
    LockGuard guard(link.socketLock);
    CloseLocked(link, s);
    SetSockLocked(link, thread, plat::kNoSocket);
}

// The log's account of how a connection ended: a message cut off by the end, then the cause
// (`why` when the client ended it for a wait that ran out).
void LogConnectionEnd(const ReadEnd& end, uint64_t received, bool stopping, const char* why) {
    if (end.insideFrame && end.headerWhole) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "the connection ended after %zu of its bytes", end.received);
        DropMessage(end.type, end.subtype, end.length, reason);
    } else if (end.insideFrame) {
        LogEvent("connection ended inside a frame header");
    }
    // After the server's last word the client shut the socket itself; what the socket then says
    // (an orderly end, a reset) is the echo of that, not the server's doing.
    if (why == nullptr)
        why = stopping                        ? "closed by the client"
              : ConnectionEndedAfterVerdict() ? "closed by the client after the server's last word"
              : end.failed                    ? "receive failed"
                                              : "closed by the server";
    LogEvent("connection lost: %s, %llu bytes received", why, static_cast<unsigned long long>(received));
}

void ReapFinishedThreads(LinkState& link) REQUIRES(link.threadLock) {
    for (auto it = link.threads.begin(); it != link.threads.end();) {
        bool done;
        {
            LockGuard guard(it->object->doneLock);
            done = it->object->finished;
        }
        if (done) {
            it->thread.join();  // it has left Execute; joining takes no time
            it = link.threads.erase(it);
        } else {
            ++it;
        }
    }
}

// The socket thread looks at its waits at least this often, whatever the socket does.
constexpr unsigned kWatchTickMs = 1000;
// What may wait to be sent: far more than the player's requests and the keep-alive answers ever
// come to while a live server reads, and little memory when a server stops reading but keeps
// sending keep-alives.
constexpr size_t kOutboxCap = 16 * 1024 * 1024;

int64_t WaitLimitMs(eLinkWait wait) {
    const sAppSettings& settings = AppSettings();
    return int64_t{1000} * (wait == eLinkWait::Login ? settings.LoginTimeout : settings.DownloadTimeout);
}

// What the log says of a wait that ran out.
void WaitRanOut(char* why, size_t size, eLinkWait wait, int64_t limitMs, int64_t rhythmMs) {
    const long long limitS = static_cast<long long>(limitMs / 1000);
    switch (wait) {
    case eLinkWait::Login: std::snprintf(why, size, "no answer to the login within %lld s", limitS); return;
    case eLinkWait::MapDownload: std::snprintf(why, size, "no byte of the map download within %lld s", limitS); return;
    case eLinkWait::KeepAlive: break;
    }
    std::snprintf(why, size, "no keep-alive for %lld s, the server sent one every %.1f s", limitS,
                  static_cast<double>(rhythmMs) / 1000.0);
}

// Whether what waits to be sent has outstayed the link's limit, or found no room (`why` then says so).
bool OutboxStuck(LinkState& link, char* why, size_t size) {
    LockGuard guard(link.sendLock);
    const int64_t limitMs = int64_t{1000} * kLinkKeepAlive.unackedS;
    if (link.outboxFull) {
        std::snprintf(why, size, "the server stopped reading: %zu bytes unsent, no room for more",
                      link.outbox.size() - link.outboxSent);
        return true;
    }
    if (link.outboxSince < 0 || LinkClockMs() - link.outboxSince < limitMs) return false;
    std::snprintf(why, size, "the server stopped reading: %zu bytes unsent, none taken for %u s",
                  link.outbox.size() - link.outboxSent, kLinkKeepAlive.unackedS);
    return true;
}

bool OutboxWaiting(LinkState& link) {
    LockGuard guard(link.sendLock);
    return !link.outbox.empty();
}

// Receives into a 64 KiB buffer and feeds the reader, and puts out what SendCommand left in the
// outbox as the socket takes it, until the peer closes, an error occurs, a wait of the watch runs
// out with nothing left to read or the outbox cannot drain (`why` then says which). Returns the
// bytes received; `end` says how the stream ended.
uint64_t ReceiveWatched(LinkState& link, plat::Socket s, FrameReader& reader, const FrameReader::Handler& handler,
                        ReadEnd& end, char* why, size_t whySize) {
    sLinkWatch& watch = link.watch;
    const std::unique_ptr<char[]> buffer(new char[kReceiveBuffer]);
    uint64_t total = 0;
    long got = 0;
    bool expired = false;
    why[0] = '\0';
    while (true) {
        // A wait that has run out ends the connection only when nothing is waiting to be read: bytes
        // that came while a handler ran may be what it waits for.
        eLinkWait wait = eLinkWait::Login;
        int64_t limitMs = 0;
        if (watch.Expired(LinkClockMs(), wait, limitMs) && plat::SocketWaitReadable(s, 0) == 0) {
            WaitRanOut(why, whySize, wait, limitMs, watch.RhythmMs());
            expired = true;
            break;
        }
        if (OutboxStuck(link, why, whySize)) {
            expired = true;
            break;
        }
        const int64_t due = watch.MsUntilDue(LinkClockMs());
        const unsigned waitMs = due < 0 || due > kWatchTickMs ? kWatchTickMs : static_cast<unsigned>(due);
        const int ready = plat::SocketWaitReady(s, OutboxWaiting(link), waitMs);
        if (ready < 0) {
            got = -1;
            break;
        }
        if ((ready & plat::kSocketWritable) != 0) {
            LockGuard guard(link.sendLock);
            FlushLocked(link, s);
        }
        if ((ready & plat::kSocketReadable) == 0) continue;
        got = plat::SocketRecv(s, buffer.get(), kReceiveBuffer);
        if (got <= 0) break;
        total += static_cast<uint64_t>(got);
        watch.BytesCame(LinkClockMs());  // the server's side is alive
        reader.Feed(buffer.get(), static_cast<size_t>(got), handler);
    }
    end = ReadEnd{!expired && got < 0, reader.InsideFrame(),  reader.HeaderWhole(),  reader.MsgType,
                  reader.MsgSubtype,   reader.Payload.size(), reader.PayloadLength()};
    reader.Reset();
    return total;
}

}  // namespace

void AwaitAnswer(eLinkWait wait) { Link().watch.Await(wait, LinkClockMs(), WaitLimitMs(wait)); }

void AwaitBytes(eLinkWait wait) { Link().watch.AwaitFirstByte(wait, WaitLimitMs(wait)); }

void AnswerCame(eLinkWait wait) { Link().watch.Answered(wait); }

void sSocketTread::Execute() {
    LinkState& link = Link();
    Frames.Reset();
    link.watch.Reset();
    const sAppSettings settings = AppSettings();
    const std::string& host = settings.ServerAddress;
    const unsigned port = link.port.load();
    LogEvent("connecting to %s:%u", host.c_str(), port);
    // The connect's limit covers the resolver too, as far as it can: the resolver cannot be cut
    // short, but a connect started after it gets only what is left.
    const int64_t started = LinkClockMs();
    const int64_t limitMs = int64_t{1000} * settings.ConnectTimeout;
    std::string address;
    plat::Socket s = plat::kNoSocket;
    const bool resolved = plat::ResolveIPv4(host, address);
    if (!resolved) {
        LogEvent("connection to %s:%u failed: the name has no IPv4 address", host.c_str(), port);
    } else {
        if (address != host) LogEvent("%s is %s", host.c_str(), address.c_str());
        const int64_t left = limitMs - (LinkClockMs() - started);
        if (left <= 0)
            LogEvent("connection to %s:%u failed: resolving the name took the whole %d s", host.c_str(), port,
                     settings.ConnectTimeout);
        else
            s = plat::TcpConnect(address, static_cast<uint16_t>(port), static_cast<unsigned>(left));
        if (s == plat::kNoSocket && left > 0) LogEvent("connection to %s:%u failed", host.c_str(), port);
    }
    if (s == plat::kNoSocket) {
        ConnectionLost();
        ShowLinkMessage(resolved ? kConnectFailed : kNameNotFound);
        return;
    }
    if (!plat::SetKeepAlive(s, kLinkKeepAlive))
        LogEvent("the system does not bound unacknowledged data: a server gone silent is told by its "
                 "keep-alive rhythm alone");
    {
        // Checked under the same lock StopSocketThread takes: either it sees the socket and shuts
        // it down, or this thread sees the stop and never starts to receive.
        LockGuard guard(link.socketLock);
        if (link.stopping) {
            CloseLocked(link, s);
            LogEvent("connection closed before the login: the client is stopping");
            ConnectionLost();
            return;
        }
        SetSockLocked(link, *this, s);
    }
    {
        LockGuard guard(link.sendLock);
        ClearOutboxLocked(link);
        SetServerSocketLocked(link, s);
    }
    LogEvent("connected to %s:%u", address.c_str(), port);
    // The bytes of map chunks are the map download's progress, told as they arrive.
    Frames.OnBytes = [&link](uint8_t type, uint8_t subtype, size_t bytes) {
        if (MessageId{type, subtype} != msg::kMapChunk) return;
        const uint64_t total = link.watch.Progress(eLinkWait::MapDownload, LinkClockMs(), bytes);
        if (total != 0) MapBytesArrived(total);
    };
    StartLogin();
    ReadEnd end;
    char why[128];
    const uint64_t received = ReceiveWatched(
        link, s, Frames,
        [this, &link](uint8_t type, uint8_t subtype, const std::string&) {
            if (MessageId{type, subtype} == msg::kKeepAlive) link.watch.KeepAliveCame(LinkClockMs());
            DeliverMessage();
        },
        end, why, sizeof why);
    LogConnectionEnd(end, received, link.stopping, why[0] != '\0' ? why : nullptr);
    Frames.OnBytes = nullptr;
    link.watch.Reset();
    CloseConnection(*this);
    ConnectionLost();
    // An established connection that ends unannounced is said once, as a failed one is.
    if (!linkMessageShown) ShowLinkMessage(kConnectionLost);
}

void sSocketTread::DeliverMessage() {
    // A handler that fails has released its locks (they are scoped); the stream goes on.
    try {
        if (deliverHook)
            deliverHook(Frames.MsgType, Frames.MsgSubtype, Frames.Payload);
        else
            ProcessServerMessage(Frames.MsgType, Frames.MsgSubtype, Frames.Payload);
    } catch (const std::exception& e) {
        char reason[160];
        std::snprintf(reason, sizeof reason, "its handler failed (%s)", e.what());
        DropMessage(Frames.MsgType, Frames.MsgSubtype, Frames.Payload.size(), reason);
    }
}

void SendCommand(uint8_t type, uint8_t subtype, const std::string& payload) {
    const std::string frame = BuildFrame(type, subtype, payload);
    if (frame.empty()) return;  // longer than the length field can say: never sent, not counted
    TrafficBytes.fetch_add(static_cast<int32_t>(frame.size()));

    LinkState& link = Link();
    LockGuard guard(link.sendLock);
    if (link.sendHook) {
        link.sendHook(type, subtype, payload);
        return;
    }
    const plat::Socket s = ServerSocket.load();
    if (s == plat::kNoSocket) return;  // offline: a click on the map sends nothing
    if (link.outboxFull) return;       // the socket thread is ending this connection
    if (link.outbox.size() - link.outboxSent + frame.size() > kOutboxCap) {
        // The socket took nothing for long enough to fill this: the connection is over.
        link.outboxFull = true;
        return;
    }
    link.outbox += frame;
    FlushLocked(link, s);
}

void StartSocketThread() {
    LinkState& link = Link();
    LockGuard guard(link.threadLock);
    if (link.stopping) return;
    ReapFinishedThreads(link);
    auto object = std::make_shared<sSocketTread>();
    object->deliverHook = link.deliverHook;
    link.SocketThread = object;
    std::thread thread([object] {
        object->Execute();
        {
            LockGuard done(object->doneLock);
            object->finished = true;
        }
        object->doneSignal.notify_all();
    });
    link.threads.push_back(RunningThread{std::move(thread), std::move(object)});
}

void ShowLinkMessage(const std::string& text) {
    if (Link().stopping) return;
    linkMessageShown = true;
    plat::ShowMessageBox(text, kLinkCaption, plat::MsgButtons::Ok);
    // The player's time over the box is not the server's: no message was read meanwhile.
    LinkState& link = Link();
    link.watch.RestartAll(LinkClockMs());
    LockGuard guard(link.sendLock);
    if (link.outboxSince >= 0) link.outboxSince = LinkClockMs();
}

bool StopSocketThread(unsigned waitMs) {
    LinkState& link = Link();
    link.stopping = true;
    std::vector<RunningThread> threads;
    {
        LockGuard guard(link.threadLock);
        threads.swap(link.threads);
        link.SocketThread.reset();
    }
    for (RunningThread& running : threads) {
        LockGuard guard(link.socketLock);
        const plat::Socket s = SockLocked(link, *running.object);
        if (s != plat::kNoSocket) ShutdownLocked(link, s);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    bool allJoined = true;
    for (RunningThread& running : threads) {
        bool done;
        {
            sSocketTread& object = *running.object;
            UniqueLock lock(object.doneLock);
            done = lock.WaitUntil(object.doneSignal, deadline, [&] {
                object.doneLock.AssertHeld();  // the wait calls this with the lock taken again
                return object.finished;
            });
        }
        if (done) {
            running.thread.join();
        } else {
            running.thread.detach();  // it keeps its own reference to the thread object
            allJoined = false;
        }
    }
    return allJoined;
}

void SetSendHookForTest(MessageHook hook) {
    LinkState& link = Link();
    LockGuard guard(link.sendLock);
    link.sendHook = std::move(hook);
}

void SetDeliverHookForTest(MessageHook hook) {
    LinkState& link = Link();
    LockGuard guard(link.threadLock);
    link.deliverHook = std::move(hook);
}

void SetServerPortForTest(uint16_t port) { Link().port = port == 0 ? kServerPort : port; }

void ResetSocketThreadForTest() { Link().stopping = false; }
