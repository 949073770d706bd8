// The log's file, its bound and its terminal echo, behind data/sLog.h.
#include "data/sLog.h"

#include <cstdarg>  // Required for: va_list
#include <cstdio>   // Required for: std::FILE, std::vsnprintf, std::rename, std::remove
#include <mutex>    // Required for: std::mutex

#include "data/sDataUnit.h"

namespace {

struct LogState {
    std::mutex lock;  // guards every field: lines from all threads are written whole, one at a time
    std::FILE* file = nullptr;
    std::string path;
    size_t limit = kLogLimit;
    size_t size = 0;  // bytes in the current file, so the bound needs no seek per line
    bool echo = false;
};
LogState logState;

bool OpenLocked() {
    logState.file = std::fopen(logState.path.c_str(), "ab");
    if (logState.file == nullptr) return false;
    std::fseek(logState.file, 0, SEEK_END);
    const long at = std::ftell(logState.file);
    logState.size = at > 0 ? static_cast<size_t>(at) : 0;
    return true;
}

// The current file becomes the older copy. remove first: rename does not replace on Windows.
void RotateLocked() {
    std::fclose(logState.file);
    logState.file = nullptr;
    const std::string older = logState.path + ".1";
    std::remove(older.c_str());
    std::rename(logState.path.c_str(), older.c_str());
    OpenLocked();
}

std::string FormatLine(const char* format, va_list args) {
    const LocalClockReading t = ReadLocalClock();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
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
    std::lock_guard<std::mutex> guard(logState.lock);
    if (logState.file != nullptr) std::fclose(logState.file);
    logState.file = nullptr;
    logState.path = path;
    logState.limit = limit;
    return OpenLocked();
}

void CloseLog() {
    std::lock_guard<std::mutex> guard(logState.lock);
    if (logState.file != nullptr) std::fclose(logState.file);
    logState.file = nullptr;
}

void SetLogEcho(bool toStderr) {
    std::lock_guard<std::mutex> guard(logState.lock);
    logState.echo = toStderr;
}

void LogEvent(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = FormatLine(format, args);
    va_end(args);

    std::lock_guard<std::mutex> guard(logState.lock);
    if (logState.echo) std::fwrite(line.data(), 1, line.size(), stderr);
    if (logState.file == nullptr) return;
    if (logState.size > 0 && logState.size + line.size() > logState.limit) {
        RotateLocked();
        if (logState.file == nullptr) return;
    }
    // Flushed per line: the lines before a crash are the ones a player sends.
    if (std::fwrite(line.data(), 1, line.size(), logState.file) == line.size()) logState.size += line.size();
    std::fflush(logState.file);
}
