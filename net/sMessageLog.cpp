// The message being handled and the one line about it, behind sMessageLog.h.
#include "net/sMessageLog.h"

#include <cstdarg>  // Required for: va_list
#include <cstdio>   // Required for: std::vsnprintf

#include "net/sMessages.h"  // Required for: msg::NameFromServer

namespace {

struct CurrentMessage {
    bool active = false;
    bool reported = false;
    uint8_t type = 0, subtype = 0;
    size_t length = 0;
};
// Each thread has its own copy, so no lock is needed, and a report from another thread finds no
// active message.
thread_local CurrentMessage current;

}  // namespace

HandlingMessage::HandlingMessage(uint8_t type, uint8_t subtype, size_t length) {
    current = CurrentMessage{true, false, type, subtype, length};
}

// Resets to inactive rather than restoring an earlier message, so two of these must not overlap on
// one thread.
HandlingMessage::~HandlingMessage() { current = CurrentMessage{}; }

void ReportMessage(const char* format, ...) {
    if (current.reported) return;
    char text[kLogLineCap];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!current.active) {
        LogEvent("message outside the link: %s", text);
        return;
    }
    current.reported = true;
    LogEvent("message (%u,%u) %s, %zu bytes: %s", current.type, current.subtype,
             msg::NameFromServer({current.type, current.subtype}), current.length, text);
}

void DropMessage(uint8_t type, uint8_t subtype, size_t length, const char* reason) {
    if (current.active && current.type == type && current.subtype == subtype) {
        if (current.reported) return;
        current.reported = true;
    }
    LogEvent("message (%u,%u) %s, %zu bytes: dropped: %s", type, subtype, msg::NameFromServer({type, subtype}), length,
             reason);
}
