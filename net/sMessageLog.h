// The log lines about received messages: each one dropped or cut short gets one line naming its
// pair, its length as received and why. Pairs with sMessageLog.cpp; the dispatcher marks the
// message being handled, the handlers in game/ and dialogs/ report on it.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: uint8_t

#include "data/sLog.h"  // Required for: KESTRAVA_PRINTF_LIKE

// The message the socket thread is handling, for ReportMessage, while this object lives. One per
// thread: a handler runs on the thread that received its message.
class HandlingMessage {
public:
    HandlingMessage(uint8_t type, uint8_t subtype, size_t length);
    ~HandlingMessage();
    HandlingMessage(const HandlingMessage&) = delete;
    HandlingMessage& operator=(const HandlingMessage&) = delete;
};

// A handler's word on the message being handled: "dropped: ...", or what part it did not take.
// Only the first report of a message is written, so a message costs at most one line however
// many of its checks fail. Outside a HandlingMessage the line names no pair.
void ReportMessage(const char* format, ...) KESTRAVA_PRINTF_LIKE;

// A message dropped by the link itself, before or instead of a handler.
void DropMessage(uint8_t type, uint8_t subtype, size_t length, const char* reason);
