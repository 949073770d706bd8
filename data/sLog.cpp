// The log's file, its bound and its terminal echo, behind data/sLog.h.
#include "data/sLog.h"

#include <cstdarg>  // Required for: va_list
#include <cstdio>   // Required for: std::FILE, std::vsnprintf, std::fwrite

#include "data/sDataUnit.h"
#include "data/sLock.h"  // Required for: Mutex, LockGuard, GUARDED_BY
#include "platform/files.h"

namespace {

struct LogState {
    Mutex lock;  // guards every field: lines from all threads are written whole, one at a time
    std::FILE* file GUARDED_BY(lock) = nullptr;
    std::string path GUARDED_BY(lock);
    size_t limit GUARDED_BY(lock) = kLogLimit;
    size_t size GUARDED_BY(lock) = 0;  // bytes in the current file, so the bound needs no seek per line
    bool echo GUARDED_BY(lock) = false;
};
LogState logState;

// Appends, and never through a link planted at the log's name: the lines stay in a file of ours.
bool OpenLocked(plat::FileOpen how, std::string* why) REQUIRES(logState.lock) {
    logState.file = plat::OpenFileForWriting(logState.path, how, why);
    if (logState.file == nullptr) return false;
    std::fseek(logState.file, 0, SEEK_END);
    const long at = std::ftell(logState.file);
    logState.size = at > 0 ? static_cast<size_t>(at) : 0;
    return true;
}

std::string FormatLine(const char* format, va_list args);

std::string MakeLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = FormatLine(format, args);
    va_end(args);
    return line;
}

void WriteLocked(const std::string& line) REQUIRES(logState.lock) {
    // Flushed per line: the lines before a crash are the ones a player sends.
    if (std::fwrite(line.data(), 1, line.size(), logState.file) == line.size()) logState.size += line.size();
    std::fflush(logState.file);
}

// The current file becomes the older copy, replacing the one before in the same step. Where the
// rename is refused (a folder whose files are writable but that takes no new entry, a second copy
// of the program holding the file on Windows) the current file starts again from empty instead:
// either way the next rotation is a whole limit away and the two files stay under twice the limit.
void RotateLocked() REQUIRES(logState.lock) {
    std::fclose(logState.file);
    logState.file = nullptr;
    const std::string older = logState.path + ".1";
    std::string why;
    if (plat::ReplaceFileEntry(logState.path, older, &why)) {
        OpenLocked(plat::FileOpen::Append, nullptr);
        return;
    }
    if (!OpenLocked(plat::FileOpen::Truncate, nullptr)) return;
    const std::string line =
        MakeLine("log: cannot rename %s to %s (%s): the earlier lines are dropped and the file starts again",
                 logState.path.c_str(), older.c_str(), why.c_str());
    if (logState.echo) std::fwrite(line.data(), 1, line.size(), stderr);
    WriteLocked(line);
}

std::string FormatLine(const char* format, va_list args) {
    const LocalClockReading t = ReadLocalClock();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    char text[kLogLineCap + 1];
    const int wanted = std::vsnprintf(text, sizeof text, format, args);
    std::string line = stamp;
    line += wanted < 0 ? "(unprintable event)" : text;
    if (wanted > static_cast<int>(kLogLineCap)) line += "...";
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    return line;
}

}  // namespace

bool OpenLog(const std::string& path, size_t limit) {
    std::string why;
    {
        LockGuard guard(logState.lock);
        if (logState.file != nullptr) std::fclose(logState.file);
        logState.file = nullptr;
        logState.path = path;
        logState.limit = limit;
        if (OpenLocked(plat::FileOpen::Append, &why)) return true;
    }
    LogEvent("log: cannot open %s for appending (%s): lines go to the terminal only", path.c_str(), why.c_str());
    return false;
}

void CloseLog() {
    LockGuard guard(logState.lock);
    if (logState.file != nullptr) std::fclose(logState.file);
    logState.file = nullptr;
}

void SetLogEcho(bool toStderr) {
    LockGuard guard(logState.lock);
    logState.echo = toStderr;
}

void LogEvent(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = FormatLine(format, args);
    va_end(args);

    LockGuard guard(logState.lock);
    if (logState.echo) std::fwrite(line.data(), 1, line.size(), stderr);
    if (logState.file == nullptr) return;
    if (logState.size > 0 && logState.size + line.size() > logState.limit) {
        RotateLocked();
        if (logState.file == nullptr) return;
    }
    WriteLocked(line);
}
