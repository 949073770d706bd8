// kestrava-server's accept loop and its connections: each accepted connection is counted against
// the limits and served by a thread of its own, which reads its frames (small ones before the
// login) and dispatches each message through the handler table that sWiring.cpp fills by name.
// Pairs with sServer.h and sServerUnits.h; the sessions are in sSession.cpp, the log in
// sEventLog.cpp, the limits in sConnectionLimits.cpp, the timer in sTimer.cpp, the command line
// in sOptions.cpp.
#include "server/sServer.h"

#include <algorithm>     // Required for: std::find
#include <array>         // Required for: the handler table
#include <chrono>        // Required for: NowMs, the accept loop's pause
#include <system_error>  // Required for: a thread that cannot be made
#include <thread>        // Required for: one thread per connection
#include <vector>        // Required for: the startup hooks

#include "net/sFraming.h"            // Required for: FrameReader, kFrameHeaderSize
#include "net/sMessages.h"           // Required for: msg::, MessageKey
#include "platform/posix/sockets.h"  // Required for: SocketLocalPort, LimitHeapArenas
#include "server/sServerUnits.h"

namespace server {

namespace {

// The receive buffer of a session, on its thread's stack: requests are short.
constexpr size_t kSessionReceiveBytes = 16384;
// Before the login no message can be longer than a login reply (under 100 bytes): a frame that
// announces more ends the connection, and what is read at once is no more than such a frame, so
// a peer that sends half a long frame and waits holds a few pages, not the length it announced.
constexpr size_t kMaxLoginFrameBytes = 1024;
constexpr size_t kLoginReceiveBytes = kFrameHeaderSize + kMaxLoginFrameBytes;

std::array<Handler, 65536>& Handlers() {
    static std::array<Handler, 65536> table{};  // filled by WireServer, before the first connection
    return table;
}

std::vector<StartupHook>& StartupHooks() {
    static std::vector<StartupHook> hooks;
    return hooks;
}

void Dispatch(Session& session, uint8_t type, uint8_t subtype, const std::string& payload) {
    if (session.State() == SessionState::Closing) return;  // a refused peer gets no more answers
    LogEvent("request " + PairText(type, subtype));
    if (!session.LoggedIn() && type != msg::kLoginType && type != msg::kLinkType) {
        LogEvent("refuse 255,0 " + PairText(type, subtype));
        session.Send(msg::kAuthFailure, "");
        session.Close();
        return;
    }
    const std::vector<uint16_t>& unanswered = ServerOptions().unanswered;
    if (std::find(unanswered.begin(), unanswered.end(), MessageKey(type, subtype)) != unanswered.end()) {
        LogEvent("unanswered " + PairText(type, subtype));
        return;
    }
    const Handler handler = Handlers()[MessageKey(type, subtype)];
    if (handler == nullptr) {
        LogEvent("unhandled " + PairText(type, subtype));
        return;
    }
    handler(session, payload);
}

// Until the login is accepted: small reads into a small buffer, and a frame longer than a login
// message can be ends the connection. False when the connection ended before the login.
[[gnu::noinline]] bool ReceiveBeforeLogin(Session& session, FrameReader& reader, const FrameReader::Handler& handler) {
    char buffer[kLoginReceiveBytes];
    bool oversize = false;
    reader.OnBytes = [&](uint8_t type, uint8_t subtype, size_t bytes) {
        if (oversize || bytes != kFrameHeaderSize || reader.Payload.size() != 0) return;
        if (session.LoggedIn() || reader.PayloadLength() <= kMaxLoginFrameBytes) return;
        oversize = true;
        LogEvent("refuse frame " + PairText(type, subtype) + " of " + std::to_string(reader.PayloadLength()) +
                 " bytes before the login");
    };
    while (!session.LoggedIn()) {
        // Messages after the login reply in the same read are dispatched after its verdict.
        const long got = plat::SocketRecv(session.Socket(), buffer, sizeof buffer);
        if (got <= 0) break;
        reader.Feed(buffer, static_cast<size_t>(got), handler);
        if (oversize) break;
    }
    reader.OnBytes = nullptr;
    return !oversize && session.LoggedIn();
}

// Logged in: requests and their bursts are read in bigger runs.
[[gnu::noinline]] void ReceiveLoggedIn(Session& session, FrameReader& reader, const FrameReader::Handler& handler) {
    char buffer[kSessionReceiveBytes];
    for (;;) {
        const long got = plat::SocketRecv(session.Socket(), buffer, sizeof buffer);
        if (got <= 0) break;
        reader.Feed(buffer, static_cast<size_t>(got), handler);
    }
}

void Serve(std::shared_ptr<Session> session) {
    SetLogSession(session.get());
    LogEvent("connect " + std::to_string(session->Id()));
    FrameReader reader;
    const FrameReader::Handler handler = [&](uint8_t type, uint8_t subtype, const std::string& payload) {
        Dispatch(*session, type, subtype, payload);
    };
    if (ReceiveBeforeLogin(*session, reader, handler)) ReceiveLoggedIn(*session, reader, handler);
    const std::string login = session->Login();
    ForgetLogin(session, login);
    session->Close();
    LogEvent("disconnect " + (login.empty() ? std::to_string(session->Id()) : login));
    SetLogSession(nullptr);
}

}  // namespace

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string PairText(uint8_t type, uint8_t subtype) { return std::to_string(type) + "," + std::to_string(subtype); }

void RegisterHandler(MessageId id, Handler handler) { Handlers()[id.Key()] = handler; }

void RegisterStartupHook(StartupHook hook) {
    std::vector<StartupHook>& hooks = StartupHooks();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void RunStartupHooks() {
    for (StartupHook hook : StartupHooks()) hook(ServerOptions());
}

void ServeConnection(std::shared_ptr<Session> session) { Serve(std::move(session)); }

// Heaps shared by the session threads: a few, so that threads wait little on each other and the
// memory of ended sessions goes back to the system.
constexpr int kHeapArenas = 4;

int RunServer(int argc, char** argv) {
    posix::LimitHeapArenas(kHeapArenas);
    if (const int problem = Configure(argc, argv); problem != 0) return problem;
    const Options& options = ServerOptions();

    plat::SocketsStartup();
    const plat::Socket listener = plat::TcpListen(options.listenAddress, options.port);
    if (listener == plat::kNoSocket) {
        LogEvent("cannot listen on " + options.listenAddress + ":" + std::to_string(options.port));
        return 1;
    }
    RunStartupHooks();
    FitConnectionsToDescriptors(options);
    LogEvent("accounts " + std::to_string(AccountCount()));
    LogEvent("limits connections " + std::to_string(MaxConnections()) + " per address " +
             std::to_string(options.maxPerAddress) + " login deadline " + std::to_string(options.loginDeadlineMs) +
             " ms");
    LogEvent("listening " + options.listenAddress + ":" + std::to_string(posix::SocketLocalPort(listener)));

    std::thread(TimerLoop).detach();
    int nextId = 1;
    while (true) {
        const plat::Socket client = plat::TcpAccept(listener);
        if (client == plat::kNoSocket) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // e.g. out of descriptors
            continue;
        }
        auto session = std::make_shared<Session>(client, nextId++);
        // A refusal is a close at once: the peer learns at once, and waits for nothing.
        if (const std::string why = Admit(*session); !why.empty()) {
            LogEvent(*session, "refuse connection " + std::to_string(session->Id()) + " " + why);
            continue;
        }
        AddSession(session);
        try {
            std::thread(Serve, session).detach();
        } catch (const std::system_error& error) {
            // Out of threads (a task limit, memory): this connection is refused, the others go on.
            LogEvent(*session, "refuse connection " + std::to_string(session->Id()) + " no thread: " + error.what());
        }
    }
}

}  // namespace server
