// kestrava-server: command line, accounts, the event log, the accept loop with its limits, one
// thread per connection and the timer (keep-alives, the login deadline). Pairs with sServer.h and
// sLimits.h; the handlers are in sHandlers.cpp and in the world handler files, each registered by
// the pair it answers.
#include "server/sServer.h"

#include <algorithm>           // Required for: std::sort, std::clamp, std::find
#include <array>               // Required for: the handler table
#include <chrono>              // Required for: timers
#include <condition_variable>  // Required for: the timer thread's sleep
#include <csignal>             // Required for: std::signal (SIGPIPE)
#include <cstdio>              // Required for: std::FILE, std::fprintf
#include <cstring>             // Required for: std::strchr
#include <ctime>               // Required for: std::gmtime (the log's times)
#include <fstream>             // Required for: the accounts file
#include <iostream>            // Required for: usage errors
#include <map>                 // Required for: sessions by account
#include <sstream>             // Required for: reading the accounts file
#include <system_error>        // Required for: a thread that cannot be made
#include <thread>              // Required for: one thread per connection
#include <vector>              // Required for: std::vector

#include "config/sSettings.h"        // Required for: LoadAppSettings, LoginSaltPlain
#include "net/sFraming.h"            // Required for: BuildFrame, SendAll, FrameReader, ReadFrames
#include "net/sMessages.h"           // Required for: msg::
#include "platform/posix/sockets.h"  // Required for: SocketLocalPort, SocketSendWithin, SocketShutdownSend, ...
#include "server/sGalaxy.h"          // Required for: ParseGalaxyShape
#include "server/sLimits.h"          // Required for: LineBudget, GuessThrottle, LogText

namespace server {

namespace {

// A peer that does not close its side this long after a refusal is cut off.
constexpr int kClosingGraceSeconds = 10;
// A waiting send looks at its progress this often.
constexpr int kSendSliceMs = 1000;
// A payload longer than this is sent from where it lies rather than copied into its frame.
constexpr size_t kCopiedPayloadBytes = 4096;
// The receive buffer of a session, on its thread's stack: requests are short.
constexpr size_t kSessionReceiveBytes = 16384;
// Before the login no message can be longer than a login reply (under 100 bytes): a frame that
// announces more ends the connection, and what is read at once is no more than such a frame, so
// a peer that sends half a long frame and waits holds a few pages, not the length it announced.
constexpr size_t kMaxLoginFrameBytes = 1024;
constexpr size_t kLoginReceiveBytes = kFrameHeaderSize + kMaxLoginFrameBytes;
// What a sender that does not wait may leave queued: a few keep-alives.
constexpr size_t kMaxQueuedBytes = 64;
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
// When the heap is trimmed after the last session ended: at once, when the session threads have
// gone, and when the log budget has forgotten their addresses (its burst refilled, 4 s).
constexpr int64_t kTrimAfterIdleMs[] = {0, 1000, 6000};
// At most this many addresses get a line of their own in the periodic note of skipped lines.
constexpr size_t kSkippedAddressesTold = 20;
// A logged event is cut here, after its wire texts were cut, as a last guard on the line length.
constexpr size_t kMaxEventBytes = 1024;

struct ServerState {
    Options options;
    std::vector<Account> accounts;
    std::string salt;

    Mutex logLock;
    std::FILE* log GUARDED_BY(logLock) = stdout;
    uint64_t logBytes GUARDED_BY(logLock) = 0;  // in the current file, for its rotation

    Mutex sessionsLock;
    std::vector<std::weak_ptr<Session>> sessions GUARDED_BY(sessionsLock);           // every open connection
    std::map<std::string, std::weak_ptr<Session>> byLogin GUARDED_BY(sessionsLock);  // the logged-in one per account

    // The connections counted against the limits: those whose Session still exists, so that a
    // count is a descriptor. Its own lock, taken alone, as a Session may end on any thread.
    Mutex countsLock;
    std::map<std::string, uint32_t> perAddress GUARDED_BY(countsLock);
    uint32_t open GUARDED_BY(countsLock) = 0;
    uint32_t maxOpen = 0;  // maxConnections as the descriptor limit allows it; set before the first connection

    std::unique_ptr<LineBudget> logBudget;
    std::unique_ptr<LineBudget> securityBudget;  // the security events', apart from the other lines
    std::unique_ptr<GuessThrottle> guesses;

    Mutex timerLock;  // guards nothing: only the timer's sleep, which a stop cuts short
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

// The session whose thread this is, for the peer of its log lines.
thread_local const Session* currentSession = nullptr;

// std::gmtime fills one buffer shared by the whole process.
const std::tm* GmTimeLocked([[maybe_unused]] ServerState& state, const std::time_t& seconds) REQUIRES(state.logLock) {
    return std::gmtime(&seconds);
}

std::string TimeTextLocked(ServerState& state) REQUIRES(state.logLock) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    if (const std::tm* t = GmTimeLocked(state, seconds)) utc = *t;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
    return text;
}

std::string Escaped(const std::string& line) {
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
    return safe;
}

void WriteLineLocked(ServerState& state, const std::string& peer, const std::string& event) REQUIRES(state.logLock) {
    const std::string time = TimeTextLocked(state);
    const int written = std::fprintf(state.log, "%s %s %s\n", time.c_str(), peer.c_str(), event.c_str());
    if (written > 0) state.logBytes += static_cast<uint64_t>(written);
    std::fflush(state.log);  // the tests wait for lines while the server runs
}

// Past its size limit the file becomes FILE.1, replacing the older one, and a new one starts.
void RotateLogLocked(ServerState& state) REQUIRES(state.logLock) {
    const std::string& name = state.options.logFile;
    const std::string older = name + ".1";
    std::fclose(state.log);
    const bool renamed = std::rename(name.c_str(), older.c_str()) == 0;
    // Without the rename the file starts over: the size limit is the promise that matters.
    state.log = std::fopen(name.c_str(), renamed ? "a" : "w");
    if (state.log == nullptr) state.log = stderr;
    state.logBytes = 0;
    WriteLineLocked(state, "-",
                    renamed ? "log continued from " + older : "log started over: cannot rename to " + older);
}

void WriteLine(const std::string& peer, const std::string& event) {
    ServerState& state = State();
    LockGuard guard(state.logLock);
    WriteLineLocked(state, peer, event);
    const uint64_t limit = static_cast<uint64_t>(state.options.logMaxMb) * 1000000;
    if (state.log != stdout && state.log != stderr && state.logBytes >= limit) RotateLogLocked(state);
}

void LogLine(const Session* session, const std::string& line, bool security = false) {
    const std::string event = Escaped(line.size() > kMaxEventBytes ? line.substr(0, kMaxEventBytes) + "...(" +
                                                                         std::to_string(line.size()) + " bytes)"
                                                                   : line);
    if (session == nullptr) {
        WriteLine("-", event);
        return;
    }
    ServerState& state = State();
    uint64_t skipped = 0;
    LineBudget* budget = security ? state.securityBudget.get() : state.logBudget.get();
    if (budget != nullptr && !budget->Take(session->PeerAddress(), NowMs(), skipped)) return;
    if (skipped > 0)
        WriteLine(session->Peer(), "log skipped " + std::to_string(skipped) + (security ? " security" : "") +
                                       " lines of " + session->PeerAddress());
    WriteLine(session->Peer(), event);
}

// The lines the budgets skipped and no later line of the same address told: told now, so that
// every address is told within the report period and then forgotten.
void TellSkipped() {
    ServerState& state = State();
    for (LineBudget* budget : {state.logBudget.get(), state.securityBudget.get()}) {
        const bool security = budget == state.securityBudget.get();
        const std::string kind = security ? " security lines of " : " lines of ";
        auto untold = budget->TakeSkipped();
        std::sort(untold.begin(), untold.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        uint64_t rest = 0;
        for (size_t i = 0; i < untold.size(); ++i) {
            if (i < kSkippedAddressesTold)
                WriteLine("-", "log skipped " + std::to_string(untold[i].second) + kind + untold[i].first);
            else
                rest += untold[i].second;
        }
        if (untold.size() > kSkippedAddressesTold)
            WriteLine("-", "log skipped " + std::to_string(rest) + kind +
                               std::to_string(untold.size() - kSkippedAddressesTold) + " more addresses");
    }
}

// Counts a new connection against the limits; empty when it may stay, else why not.
std::string Admit(Session& session) {
    ServerState& state = State();
    LockGuard guard(state.countsLock);
    if (state.open >= state.maxOpen) return std::to_string(state.open) + " open in all";
    uint32_t& mine = state.perAddress[session.PeerAddress()];
    if (mine >= state.options.maxPerAddress) return std::to_string(mine) + " open from " + session.PeerAddress();
    ++mine;
    ++state.open;
    session.SetCounted();
    return std::string();
}

void Release(const std::string& address) {
    ServerState& state = State();
    LockGuard guard(state.countsLock);
    --state.open;
    auto it = state.perAddress.find(address);
    if (it != state.perAddress.end() && --it->second == 0) state.perAddress.erase(it);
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
    const std::vector<uint16_t>& unanswered = State().options.unanswered;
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
    currentSession = session.get();
    LogEvent("connect " + std::to_string(session->Id()));
    FrameReader reader;
    const FrameReader::Handler handler = [&](uint8_t type, uint8_t subtype, const std::string& payload) {
        Dispatch(*session, type, subtype, payload);
    };
    if (ReceiveBeforeLogin(*session, reader, handler)) ReceiveLoggedIn(*session, reader, handler);
    const std::string login = session->Login();
    {
        ServerState& state = State();
        LockGuard guard(state.sessionsLock);
        auto it = state.byLogin.find(login);
        if (it != state.byLogin.end() && it->second.lock() == session) state.byLogin.erase(it);
    }
    session->Close();
    LogEvent("disconnect " + (login.empty() ? std::to_string(session->Id()) : login));
    currentSession = nullptr;
}

// Cuts off the connections past the login deadline, the peers that ignore a close and those
// whose output has stalled, sends the keep-alives, and forgets what the limits no longer need.
// It never waits on a session: a cut is a shutdown and a keep-alive a Post.
void TimerLoop() {
    ServerState& state = State();
    const uint32_t keepalive = state.options.keepaliveMs;
    const uint32_t deadline = state.options.loginDeadlineMs;
    const int64_t stall = state.options.stallMs;
    // A deadline is kept to a quarter of itself, so a short one in a test is short indeed.
    const int64_t tick = std::clamp<int64_t>(std::min<int64_t>(deadline == 0 ? 4000 : deadline, stall) / 4, 10, 1000);
    int64_t nextKeepalive = NowMs() + keepalive, nextPrune = NowMs() + 1000;
    int64_t nextReport = NowMs() + state.options.logReportMs;
    int64_t idleSinceMs = -1;
    size_t trims = std::size(kTrimAfterIdleMs);  // nothing to give back before the first session
    while (true) {
        {
            UniqueLock lock(state.timerLock);
            const int64_t wait =
                keepalive == 0 ? tick : std::min<int64_t>(tick, std::max<int64_t>(1, nextKeepalive - NowMs()));
            lock.WaitFor(state.timerWake, std::chrono::milliseconds(wait));
        }
        const int64_t now = NowMs();
        const bool sendNow = keepalive != 0 && now >= nextKeepalive;
        if (sendNow) nextKeepalive = now + keepalive;
        std::vector<std::shared_ptr<Session>> live;
        {
            LockGuard guard(state.sessionsLock);
            std::erase_if(state.sessions, [&](const std::weak_ptr<Session>& weak) {
                auto s = weak.lock();
                if (!s) return true;
                live.push_back(std::move(s));
                return false;
            });
        }
        // The cuts first, apart from any send.
        for (const auto& s : live) {
            if (s->cutOff) continue;
            const bool late =
                deadline != 0 && !s->answerPending && s->Login().empty() && now - s->OpenedMs() >= deadline;
            const bool stalled = s->StalledMs(now) >= stall;
            if (late || stalled || s->SecondsClosing() >= kClosingGraceSeconds) {
                s->cutOff = true;
                LogEvent(*s, (late ? "deadline " : stalled ? "stalled " : "cut off ") + std::to_string(s->Id()));
                // What is queued for a stalled peer is owed no more: its close resets the connection
                // rather than leave the system holding it.
                if (stalled) posix::SocketResetOnClose(s->Socket());
                plat::SocketShutdown(s->Socket());
            }
        }
        if (sendNow) {
            for (const auto& s : live) {
                if (s->cutOff || s->State() == SessionState::Closing) continue;
                s->Post(msg::kKeepAlive);
                LogEvent(*s, "keepalive " + std::to_string(s->Id()));
            }
        }
        if (now >= nextReport) {
            nextReport = now + state.options.logReportMs;
            TellSkipped();
        }
        if (now >= nextPrune) {
            nextPrune = now + 1000;
            state.logBudget->Prune(now);
            state.securityBudget->Prune(now);
            state.guesses->Prune(now);
        }
        // Hundreds of session threads leave their freed buffers in the heap; give them back once
        // the server is idle again, a second later (when the threads of the last sessions have
        // ended and handed back what they held), and after the log budget has forgotten them.
        const bool idle = live.empty();
        live.clear();
        if (!idle) {
            idleSinceMs = -1;
            trims = 0;
        } else if (idleSinceMs < 0) {
            idleSinceMs = now;
        }
        if (idle && trims < std::size(kTrimAfterIdleMs) && now - idleSinceMs >= kTrimAfterIdleMs[trims]) {
            posix::ReleaseFreeMemory();
            ++trims;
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
              << "                       [--settings FILE] [--log FILE] [--log-max-mb N] [--keepalive-ms N]\n"
              << "                       [--login-deadline-ms N] [--stall-ms N] [--max-connections N]\n"
              << "                       [--max-per-address N] [--guess-free N] [--guess-delay-ms N]\n"
              << "                       [--guess-ceiling-ms N] [--guess-interval-ms N] [--log-lines-per-second N]\n"
              << "                       [--log-report-ms N] [--max-orders N] [--max-probes N] [--radius N]\n"
              << "                       [--turns-full-hold-ms N] [--shape spiral|disc]\n"
              << "                       [--unanswered T,S]... [--map-once] [--rechallenge]\n";
    return 2;
}

// The options of the limits; false with `problem` set for a bad value, true with an empty
// `problem` when `name` is one of them, true with `problem` "unknown" otherwise.
bool ParseLimit(const std::string& name, const char* value, Options& options, std::string& problem) {
    struct Limit {
        const char* name;
        uint32_t Options::*field;
        uint32_t min, max;
    };
    static const Limit limits[] = {
        {"--login-deadline-ms", &Options::loginDeadlineMs, 0, 3600000},
        {"--stall-ms", &Options::stallMs, 100, 3600000},
        {"--log-max-mb", &Options::logMaxMb, 1, 1000000},
        {"--log-report-ms", &Options::logReportMs, 10, 60000},
        {"--guess-interval-ms", &Options::guessIntervalMs, 0, 60000},
        {"--max-connections", &Options::maxConnections, 1, 1000000},
        {"--max-per-address", &Options::maxPerAddress, 1, 1000000},
        {"--guess-free", &Options::guessFreeFailures, 0, 1000},
        {"--guess-delay-ms", &Options::guessDelayMs, 0, 60000},
        {"--guess-ceiling-ms", &Options::guessCeilingMs, 0, 60000},
        {"--log-lines-per-second", &Options::logLinesPerSecond, 1, 1000000},
        {"--max-orders", &Options::maxOrders, 1, 100000},
        {"--max-probes", &Options::maxProbes, 1, 999999999},
        {"--turns-full-hold-ms", &Options::turnsFullHoldMs, 0, 60000},
    };
    problem.clear();
    for (const Limit& limit : limits) {
        if (name != limit.name) continue;
        uint32_t number = 0;
        if (!ParseNumber(value, limit.max, number) || number < limit.min) {
            problem = "bad " + name;
            return false;
        }
        options.*limit.field = number;
        return true;
    }
    problem = "unknown";
    return true;
}

int ParseOptions(int argc, char** argv, Options& options) {
    std::string problem;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") return Usage("help");
        if (name == "--map-once" || name == "--rechallenge") {
            (name == "--map-once" ? options.mapOnce : options.rechallenge) = true;
            continue;
        }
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
        } else if (name == "--radius") {
            if (!ParseNumber(value, 32767, options.radius) || options.radius < 100) return Usage("bad --radius");
        } else if (name == "--shape") {
            GalaxyShape shape;
            if (!ParseGalaxyShape(value, shape)) return Usage("bad --shape");
            options.shape = value;
        } else if (name == "--settings") {
            options.settingsFile = value;
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--keepalive-ms") {
            if (!ParseNumber(value, 86400000u, options.keepaliveMs)) return Usage("bad --keepalive-ms");
        } else if (name == "--unanswered") {
            uint32_t type = 0, subtype = 0;
            const char* comma = std::strchr(value, ',');
            if (comma == nullptr || !ParseNumber(std::string(value, comma).c_str(), 255, type) ||
                !ParseNumber(comma + 1, 255, subtype))
                return Usage("bad --unanswered (TYPE,SUBTYPE)");
            options.unanswered.push_back(static_cast<uint16_t>(type * 256 + subtype));
        } else if (!ParseLimit(name, value, options, problem)) {
            return Usage(problem.c_str());
        } else if (problem.empty()) {
            continue;
        } else {
            return Usage(("unknown option " + name).c_str());
        }
    }
    return 0;
}

}  // namespace

const Options& ServerOptions() { return State().options; }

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

void RegisterHandler(MessageId id, Handler handler) { Handlers()[id.Key()] = handler; }

void RegisterStartupHook(StartupHook hook) {
    std::vector<StartupHook>& hooks = StartupHooks();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void LogEvent(const std::string& line) { LogLine(currentSession, line); }

void LogEvent(const Session& session, const std::string& line) { LogLine(&session, line); }

void LogSecurityEvent(const std::string& line) { LogLine(currentSession, line, true); }

void LogSecurityEvent(const Session& session, const std::string& line) { LogLine(&session, line, true); }

int64_t LoginTurn(const Session& session, const std::string& account) {
    return State().guesses->Turn(account, session.PeerAddress(), NowMs());
}

int64_t LoginFailed(const Session& session, const std::string& account) {
    return State().guesses->Failed(account, session.PeerAddress(), NowMs());
}

void LoginSucceeded(const Session& session, const std::string& account) {
    State().guesses->Succeeded(account, session.PeerAddress());
}

std::shared_ptr<Session> FindSession(const std::string& login) {
    ServerState& state = State();
    LockGuard guard(state.sessionsLock);
    auto it = state.byLogin.find(login);
    return it == state.byLogin.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Session> ClaimAccount(const std::shared_ptr<Session>& session) {
    ServerState& state = State();
    LockGuard guard(state.sessionsLock);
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
    WireServer();
    ServerState& state = State();
    if (const int problem = ParseOptions(argc, argv, state.options); problem != 0) return problem;
    Options& options = state.options;

    const double lines = options.logLinesPerSecond;
    state.logBudget = std::make_unique<LineBudget>(4 * lines, lines, 100 * lines, 20 * lines);
    state.securityBudget = std::make_unique<LineBudget>(4 * lines, lines, 100 * lines, 20 * lines);
    state.guesses = std::make_unique<GuessThrottle>(options.guessFreeFailures, options.guessDelayMs,
                                                    options.guessCeilingMs, options.guessIntervalMs, kGuessQueueMs,
                                                    kGuessForgetMs, kGuessPromptMs, kGuessAllowance, kGuessAllowanceMs);
    state.maxOpen = options.maxConnections;
    if (!options.logFile.empty()) {
        LockGuard guard(state.logLock);
        // Appended to: a restart after a crash keeps the lines of the run that crashed.
        state.log = std::fopen(options.logFile.c_str(), "a");
        if (state.log == nullptr) return Usage(("cannot write " + options.logFile).c_str());
        std::fseek(state.log, 0, SEEK_END);
        const long size = std::ftell(state.log);
        state.logBytes = size > 0 ? static_cast<uint64_t>(size) : 0;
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
    std::vector<std::string> logins;
    for (const Account& account : state.accounts) logins.push_back(account.login);
    state.guesses->AddAccounts(logins);
    return 0;
}

void RunStartupHooks() {
    for (StartupHook hook : StartupHooks()) hook(State().options);
}

void ServeConnection(std::shared_ptr<Session> session) { Serve(std::move(session)); }

// Heaps shared by the session threads: a few, so that threads wait little on each other and the
// memory of ended sessions goes back to the system.
constexpr int kHeapArenas = 4;

int RunServer(int argc, char** argv) {
    posix::LimitHeapArenas(kHeapArenas);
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
    // Each connection is a descriptor: take what the system allows, keep what the server itself
    // has open and a few in flight, and refuse before running out.
    const long used = posix::OpenDescriptors();
    const long spare = (used < 0 ? 16 : used) + kDescriptorsInFlight;
    const long descriptors = posix::RaiseDescriptorLimit(static_cast<long>(options.maxConnections) + spare);
    state.maxOpen =
        static_cast<uint32_t>(std::clamp<long>(descriptors - spare, 1, static_cast<long>(options.maxConnections)));
    if (state.maxOpen < options.maxPerAddress)
        LogEvent("warning: " + std::to_string(descriptors) + " descriptors allow " + std::to_string(state.maxOpen) +
                 " connections in all, fewer than the " + std::to_string(options.maxPerAddress) +
                 " of one address; raise the limit (ulimit -n)");
    LogEvent("accounts " + std::to_string(state.accounts.size()));
    LogEvent("limits connections " + std::to_string(state.maxOpen) + " per address " +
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
        {
            LockGuard guard(state.sessionsLock);
            state.sessions.push_back(session);
        }
        try {
            std::thread(Serve, session).detach();
        } catch (const std::system_error& error) {
            // Out of threads (a task limit, memory): this connection is refused, the others go on.
            LogEvent(*session, "refuse connection " + std::to_string(session->Id()) + " no thread: " + error.what());
        }
    }
}

}  // namespace server
