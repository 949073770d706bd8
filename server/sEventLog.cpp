// kestrava-server's event log: one line per event with its time and peer, the budgets that keep a
// peer from filling the disk, the report of what they skipped, and the file's rotation. Pairs with
// sServer.h (LogEvent, LogSecurityEvent), sServerUnits.h and sLimits.h (LineBudget, LogText).
#include <algorithm>  // Required for: std::sort
#include <chrono>     // Required for: the lines' times
#include <cstdio>     // Required for: std::FILE, std::fprintf, std::rename
#include <ctime>      // Required for: std::gmtime
#include <memory>     // Required for: std::unique_ptr

#include "data/sLock.h"      // Required for: Mutex, LockGuard, GUARDED_BY, REQUIRES
#include "server/sLimits.h"  // Required for: LineBudget
#include "server/sServer.h"
#include "server/sServerUnits.h"

namespace server {

namespace {

// At most this many addresses get a line of their own in the periodic note of skipped lines.
constexpr size_t kSkippedAddressesTold = 20;
// A logged event is cut here, after its wire texts were cut, as a last guard on the line length.
constexpr size_t kMaxEventBytes = 1024;

struct LogState {
    Mutex lock;
    std::FILE* file GUARDED_BY(lock) = stdout;
    uint64_t bytes GUARDED_BY(lock) = 0;   // in the current file, for its rotation
    std::unique_ptr<LineBudget> lines;     // made before the first connection
    std::unique_ptr<LineBudget> security;  // the security events', apart from the other lines
};

LogState& Log() {
    static LogState* log = new LogState;  // outlives every session thread
    return *log;
}

// The session whose thread this is, for the peer of its log lines.
thread_local const Session* currentSession = nullptr;

// std::gmtime fills one buffer shared by the whole process.
const std::tm* GmTimeLocked([[maybe_unused]] LogState& log, const std::time_t& seconds) REQUIRES(log.lock) {
    return std::gmtime(&seconds);
}

std::string TimeTextLocked(LogState& log) REQUIRES(log.lock) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    if (const std::tm* t = GmTimeLocked(log, seconds)) utc = *t;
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

void WriteLineLocked(LogState& log, const std::string& peer, const std::string& event) REQUIRES(log.lock) {
    const std::string time = TimeTextLocked(log);
    const int written = std::fprintf(log.file, "%s %s %s\n", time.c_str(), peer.c_str(), event.c_str());
    if (written > 0) log.bytes += static_cast<uint64_t>(written);
    std::fflush(log.file);  // the tests wait for lines while the server runs
}

// Past its size limit the file becomes FILE.1, replacing the older one, and a new one starts.
void RotateLogLocked(LogState& log) REQUIRES(log.lock) {
    const std::string& name = ServerOptions().logFile;
    const std::string older = name + ".1";
    std::fclose(log.file);
    const bool renamed = std::rename(name.c_str(), older.c_str()) == 0;
    // Without the rename the file starts over: the size limit is the promise that matters.
    log.file = std::fopen(name.c_str(), renamed ? "a" : "w");
    if (log.file == nullptr) log.file = stderr;
    log.bytes = 0;
    WriteLineLocked(log, "-", renamed ? "log continued from " + older : "log started over: cannot rename to " + older);
}

void WriteLine(const std::string& peer, const std::string& event) {
    LogState& log = Log();
    LockGuard guard(log.lock);
    WriteLineLocked(log, peer, event);
    const uint64_t limit = static_cast<uint64_t>(ServerOptions().logMaxMb) * 1000000;
    if (log.file != stdout && log.file != stderr && log.bytes >= limit) RotateLogLocked(log);
}

void LogLine(const Session* session, const std::string& line, bool security = false) {
    const std::string event = Escaped(line.size() > kMaxEventBytes ? line.substr(0, kMaxEventBytes) + "...(" +
                                                                         std::to_string(line.size()) + " bytes)"
                                                                   : line);
    if (session == nullptr) {
        WriteLine("-", event);
        return;
    }
    LogState& log = Log();
    uint64_t skipped = 0;
    LineBudget* budget = security ? log.security.get() : log.lines.get();
    if (budget != nullptr && !budget->Take(session->PeerAddress(), NowMs(), skipped)) return;
    if (skipped > 0)
        WriteLine(session->Peer(), "log skipped " + std::to_string(skipped) + (security ? " security" : "") +
                                       " lines of " + session->PeerAddress());
    WriteLine(session->Peer(), event);
}

}  // namespace

int OpenLog(const Options& options) {
    LogState& log = Log();
    const double lines = options.logLinesPerSecond;
    log.lines = std::make_unique<LineBudget>(4 * lines, lines, 100 * lines, 20 * lines);
    log.security = std::make_unique<LineBudget>(4 * lines, lines, 100 * lines, 20 * lines);
    if (options.logFile.empty()) return 0;
    LockGuard guard(log.lock);
    // Appended to: a restart after a crash keeps the lines of the run that crashed.
    log.file = std::fopen(options.logFile.c_str(), "a");
    if (log.file == nullptr) return Usage(("cannot write " + options.logFile).c_str());
    std::fseek(log.file, 0, SEEK_END);
    const long size = std::ftell(log.file);
    log.bytes = size > 0 ? static_cast<uint64_t>(size) : 0;
    return 0;
}

void SetLogSession(const Session* session) { currentSession = session; }

// The lines the budgets skipped and no later line of the same address told: told now, so that
// every address is told within the report period and then forgotten.
void TellSkipped() {
    LogState& log = Log();
    for (LineBudget* budget : {log.lines.get(), log.security.get()}) {
        const bool security = budget == log.security.get();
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

void PruneLogBudgets(int64_t nowMs) {
    Log().lines->Prune(nowMs);
    Log().security->Prune(nowMs);
}

void LogEvent(const std::string& line) { LogLine(currentSession, line); }

void LogEvent(const Session& session, const std::string& line) { LogLine(&session, line); }

void LogSecurityEvent(const std::string& line) { LogLine(currentSession, line, true); }

void LogSecurityEvent(const Session& session, const std::string& line) { LogLine(&session, line, true); }

}  // namespace server
