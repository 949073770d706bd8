// The client's log: kestrava.log beside client.bin, one line per event, each starting with the
// local date and time. sLog.cpp writes it; app/ opens it at start and decides the terminal echo.
#pragma once

#include <cstddef>  // Required for: size_t
#include <string>   // Required for: std::string

constexpr char kLogFileName[] = "kestrava.log";
// A player mails the file: past the limit it becomes kLogFileName + ".1" (the one older copy,
// replaced each time) and a fresh file starts, so the two together stay under twice the limit.
// Where the folder refuses the rename, the file starts again from empty, with a line saying why.
constexpr size_t kLogLimit = 1u << 20;
// One event's text is cut here: no event needs more, and a line never runs away with the file.
constexpr size_t kLogLineCap = 1024;

// Opens the file to append (closing one already open), never through a symbolic link at its name.
// False when it cannot be opened, after a line on the echo that says why; events are then only
// echoed. Until a log is open, LogEvent writes to the echo alone.
bool OpenLog(const std::string& path = kLogFileName, size_t limit = kLogLimit);
void CloseLog();
// Every line also goes to stderr; app/ turns this on when stderr is a terminal.
void SetLogEcho(bool toStderr);

#if defined(__clang__)
#define KESTRAVA_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#elif defined(__GNUC__)
#define KESTRAVA_PRINTF_LIKE __attribute__((format(gnu_printf, 1, 2)))
#else
#define KESTRAVA_PRINTF_LIKE
#endif

// printf-style; any thread. Writes "YYYY-MM-DD hh:mm:ss.mmm " and the event as one line: line
// breaks inside the event become spaces, so a text from the wire cannot forge a line of its own.
// Never pass a password, a digest, a salt or the scramble key.
void LogEvent(const char* format, ...) KESTRAVA_PRINTF_LIKE;
