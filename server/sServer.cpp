// kestrava-server: command line, accounts, the event log, the accept loop, one thread per
// connection and the keep-alive timer. Pairs with sServer.h; the handlers are in sHandlers.cpp
// and in the world handler files, each registered by the pair it answers.
#include "server/sServer.h"

#include <array>               // Required for: the handler table
#include <chrono>              // Required for: timers
#include <condition_variable>  // Required for: the timer thread's sleep
#include <csignal>             // Required for: std::signal (SIGPIPE)
#include <cstdio>              // Required for: std::FILE, std::fprintf
#include <fstream>             // Required for: the accounts file
#include <iostream>            // Required for: usage errors
#include <map>                 // Required for: sessions by account
#include <sstream>             // Required for: reading the accounts file
#include <thread>              // Required for: one thread per connection
#include <vector>              // Required for: std::vector

#include "config/sSettings.h"        // Required for: LoadAppSettings, LoginSaltPlain
#include "net/sFraming.h"            // Required for: BuildFrame, SendAll, FrameReader, ReadFrames
#include "net/sMessages.h"           // Required for: msg::
#include "platform/posix/sockets.h"  // Required for: SocketLocalPort, SetSendTimeout, SocketShutdownSend

namespace server {

namespace {

// A peer that does not close its side this long after a refusal is cut off.
constexpr int kClosingGraceSeconds = 10;
constexpr int kSendTimeoutSeconds = 30;

struct ServerState {
    Options options;
    std::vector<Account> accounts;
    std::string salt;

    std::mutex logLock;
    std::FILE* log = stdout;

    std::mutex sessionsLock;
    std::vector<std::weak_ptr<Session>> sessions;           // every open connection
    std::map<std::string, std::weak_ptr<Session>> byLogin;  // the logged-in one per account

    std::mutex timerLock;
    std::condition_variable timerWake;
};

ServerState& State() {
    static ServerState* state = new ServerState;  // outlives every session thread
    return *state;
}

std::array<Handler, 65536>& Handlers() {
    static std::array<Handler, 65536> table{};  // filled by static registrations before main
    return table;
}

std::vector<StartupHook>& StartupHooks() {
    static std::vector<StartupHook> hooks;
    return hooks;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string PairText(uint8_t type, uint8_t subtype) { return std::to_string(type) + "," + std::to_string(subtype); }

void Dispatch(Session& session, uint8_t type, uint8_t subtype, const std::string& payload) {
    if (session.State() == SessionState::Closing) return;  // a refused peer gets no more answers
    LogEvent("request " + PairText(type, subtype));
    if (!session.LoggedIn() && type != msg::kLoginType && type != msg::kLinkType) {
        LogEvent("refuse 255,0 " + PairText(type, subtype));
        session.Send(msg::kAuthFailure, "");
        session.Close();
        return;
    }
    const Handler handler = Handlers()[MessageKey(type, subtype)];
    if (handler == nullptr) {
        LogEvent("unhandled " + PairText(type, subtype));
        return;
    }
    handler(session, payload);
}

void Serve(std::shared_ptr<Session> session) {
    LogEvent("connect " + std::to_string(session->Id()));
    FrameReader reader;
    ReadFrames(session->Socket(), reader, [&](uint8_t type, uint8_t subtype, const std::string& payload) {
        Dispatch(*session, type, subtype, payload);
    });
    const std::string login = session->Login();
    {
        ServerState& state = State();
        std::lock_guard<std::mutex> guard(state.sessionsLock);
        auto it = state.byLogin.find(login);
        if (it != state.byLogin.end() && it->second.lock() == session) state.byLogin.erase(it);
    }
    session->Close();
    LogEvent("disconnect " + (login.empty() ? std::to_string(session->Id()) : login));
}

// Sends the keep-alives and cuts off peers that ignore a close.
void TimerLoop() {
    ServerState& state = State();
    const uint32_t keepalive = state.options.keepaliveMs;
    int64_t nextKeepalive = NowMs() + keepalive;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(state.timerLock);
            const int64_t wait =
                keepalive == 0 ? 1000 : std::min<int64_t>(1000, std::max<int64_t>(1, nextKeepalive - NowMs()));
            state.timerWake.wait_for(lock, std::chrono::milliseconds(wait));
        }
        const bool sendNow = keepalive != 0 && NowMs() >= nextKeepalive;
        if (sendNow) nextKeepalive = NowMs() + keepalive;
        std::vector<std::shared_ptr<Session>> live;
        {
            std::lock_guard<std::mutex> guard(state.sessionsLock);
            for (auto it = state.sessions.begin(); it != state.sessions.end();) {
                if (auto s = it->lock()) {
                    live.push_back(std::move(s));
                    ++it;
                } else {
                    it = state.sessions.erase(it);
                }
            }
        }
        for (const auto& s : live) {
            if (s->SecondsClosing() >= kClosingGraceSeconds) {
                plat::SocketShutdown(s->Socket());
            } else if (sendNow && s->State() != SessionState::Closing) {
                s->Send(msg::kKeepAlive, "");
                LogEvent("keepalive " + std::to_string(s->Id()));
            }
        }
    }
}

bool ReadFile(const std::string& name, std::string& text) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

bool ParseNumber(const char* text, uint32_t max, uint32_t& value) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || v > max) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

int Usage(const char* problem) {
    std::cerr << "kestrava-server: " << problem << "\n"
              << "usage: kestrava-server [--listen ADDR] [--port N] [--accounts FILE] [--seed N] [--stars N]\n"
              << "                       [--settings FILE] [--log FILE] [--keepalive-ms N]\n";
    return 2;
}

int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") return Usage("help");
        if (i + 1 >= argc) return Usage(("missing value for " + name).c_str());
        const char* value = argv[++i];
        uint32_t number = 0;
        if (name == "--listen") {
            options.listenAddress = value;
        } else if (name == "--port") {
            if (!ParseNumber(value, 65535, number)) return Usage("bad --port");
            options.port = static_cast<uint16_t>(number);
        } else if (name == "--accounts") {
            options.accountsFile = value;
        } else if (name == "--seed") {
            if (!ParseNumber(value, 0xFFFFFFFFu, options.seed)) return Usage("bad --seed");
        } else if (name == "--stars") {
            if (!ParseNumber(value, 65535, options.stars)) return Usage("bad --stars");
        } else if (name == "--settings") {
            options.settingsFile = value;
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--keepalive-ms") {
            if (!ParseNumber(value, 86400000u, options.keepaliveMs)) return Usage("bad --keepalive-ms");
        } else {
            return Usage(("unknown option " + name).c_str());
        }
    }
    return 0;
}

}  // namespace

const Options& ServerOptions() { return State().options; }

Session::Session(plat::Socket socket, int id) : socket_(socket), id_(id) {
    // A client that stops reading (it may sit in a message box) must not hold a sender for ever.
    posix::SetSendTimeout(socket_, kSendTimeoutSeconds);
}

Session::~Session() { plat::SocketClose(socket_); }

void Session::Send(uint8_t type, uint8_t subtype, const std::string& payload) {
    const std::string frame = BuildFrame(type, subtype, payload);
    if (frame.empty()) {
        LogEvent("oversize " + PairText(type, subtype));
        return;
    }
    std::unique_lock<std::mutex> guard(sendLock_);
    if (state_ == SessionState::Closing) return;
    const bool sent = SendAll(socket_, frame);
    guard.unlock();
    if (!sent) {
        // Part of a frame is out: nothing after it could be read right any more.
        LogEvent("send failed " + std::to_string(id_));
        Close();
    }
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
    std::lock_guard<std::mutex> guard(loginLock_);
    return login_;
}

void Session::SetLogin(const std::string& login) {
    std::lock_guard<std::mutex> guard(loginLock_);
    login_ = login;
}

void RegisterHandler(MessageId id, Handler handler) { Handlers()[id.Key()] = handler; }

void RegisterStartupHook(StartupHook hook) { StartupHooks().push_back(hook); }

void LogEvent(const std::string& line) {
    // Logins come from the wire: a control byte in one must not forge or cut an event line.
    std::string safe;
    safe.reserve(line.size());
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            safe += "\\x";
            safe += kHex[b >> 4];
            safe += kHex[b & 15];
        } else {
            safe += c;
        }
    }
    ServerState& state = State();
    std::lock_guard<std::mutex> guard(state.logLock);
    std::fprintf(state.log, "%s\n", safe.c_str());
    std::fflush(state.log);  // the tests wait for lines while the server runs
}

std::shared_ptr<Session> FindSession(const std::string& login) {
    ServerState& state = State();
    std::lock_guard<std::mutex> guard(state.sessionsLock);
    auto it = state.byLogin.find(login);
    return it == state.byLogin.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Session> ClaimAccount(const std::shared_ptr<Session>& session) {
    ServerState& state = State();
    std::lock_guard<std::mutex> guard(state.sessionsLock);
    std::weak_ptr<Session>& slot = state.byLogin[session->Login()];
    std::shared_ptr<Session> previous = slot.lock();
    slot = session;
    return previous == session ? nullptr : previous;
}

const Account* FindAccount(const std::string& login) {
    for (const Account& account : State().accounts)
        if (account.login == login) return &account;
    return nullptr;
}

const std::string& LoginSalt() { return State().salt; }

std::vector<Account> ParseAccounts(const std::string& text) {
    std::vector<Account> accounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        Account account;
        std::string flag;
        if (!(words >> account.login) || account.login[0] == '#') continue;
        if (!(words >> account.password)) continue;  // an account needs a password
        if (words >> flag) account.blocked = flag == "blocked";
        accounts.push_back(std::move(account));
    }
    return accounts;
}

int Configure(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a log pipe that goes away must not end the server
    ServerState& state = State();
    if (const int problem = ParseOptions(argc, argv, state.options); problem != 0) return problem;
    Options& options = state.options;

    if (!options.logFile.empty()) {
        state.log = std::fopen(options.logFile.c_str(), "w");
        if (state.log == nullptr) return Usage(("cannot write " + options.logFile).c_str());
    }
    if (!options.settingsFile.empty()) {
        std::string ignored;
        if (!ReadFile(options.settingsFile, ignored)) return Usage(("cannot read " + options.settingsFile).c_str());
        LoadAppSettings(options.settingsFile);
    }
    state.salt = LoginSaltPlain();
    if (options.accountsFile.empty()) {
        state.accounts.push_back(Account{"demo", "demo", false});
    } else {
        std::string text;
        if (!ReadFile(options.accountsFile, text)) return Usage(("cannot read " + options.accountsFile).c_str());
        state.accounts = ParseAccounts(text);
    }
    return 0;
}

void RunStartupHooks() {
    for (StartupHook hook : StartupHooks()) hook(State().options);
}

void ServeConnection(std::shared_ptr<Session> session) { Serve(std::move(session)); }

int RunServer(int argc, char** argv) {
    if (const int problem = Configure(argc, argv); problem != 0) return problem;
    ServerState& state = State();
    const Options& options = state.options;

    plat::SocketsStartup();
    const plat::Socket listener = plat::TcpListen(options.listenAddress, options.port);
    if (listener == plat::kNoSocket) {
        LogEvent("cannot listen on " + options.listenAddress + ":" + std::to_string(options.port));
        return 1;
    }
    RunStartupHooks();
    LogEvent("accounts " + std::to_string(state.accounts.size()));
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
        {
            std::lock_guard<std::mutex> guard(state.sessionsLock);
            state.sessions.push_back(session);
        }
        std::thread(Serve, std::move(session)).detach();
    }
}

}  // namespace server
