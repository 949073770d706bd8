// The dispatcher's table and the link events. Pairs with sDispatch.h; runs on the socket thread
// (sNetTread.cpp), one message at a time. The handlers live in game/ and dialogs/.
#include "net/sDispatch.h"

#include <unordered_map>  // Required for: the table

#include "data/sDataUnit.h"  // Required for: InflatePayload
#include "data/sLog.h"       // Required for: LogEvent
#include "net/sFraming.h"    // Required for: kFrameHeaderSize
#include "net/sNetTread.h"   // Required for: SendCommand, TrafficBytes

namespace {

struct sHandlerEntry {
    MessageHandler handle = nullptr;
    ePayload payload = ePayload::AsReceived;
};

// A function's static, so that a registration during another file's start-up finds it built.
std::unordered_map<int, sHandlerEntry>& Handlers() {
    static std::unordered_map<int, sHandlerEntry> table;
    return table;
}

sLinkEvents LinkEvents{};

}  // namespace

void SetMessageHandler(MessageId id, MessageHandler handler, ePayload payload) {
    Handlers()[id.Key()] = sHandlerEntry{handler, payload};
}

void SetLinkEvents(sLinkEvents events) { LinkEvents = events; }

void DropMessage(uint8_t type, uint8_t subtype, size_t length, const char* reason) {
    LogEvent("message %u,%u dropped (%lu bytes): %s", static_cast<unsigned>(type), static_cast<unsigned>(subtype),
             static_cast<unsigned long>(length), reason);
}

void StartLogin() {
    if (LinkEvents.Connected) LinkEvents.Connected();
    SendCommand(msg::kLoginRequest, "3");
}

void ConnectionLost() {
    if (LinkEvents.Lost) LinkEvents.Lost();
}

void AnswerKeepAlive(const std::string&) { SendCommand(msg::kKeepAliveAnswer, ""); }

void ProcessServerMessage(uint8_t type, uint8_t subtype, const std::string& payload) {
    TrafficBytes.fetch_add(static_cast<int32_t>(payload.size() + kFrameHeaderSize));
    const auto found = Handlers().find(MessageKey(type, subtype));
    if (found == Handlers().end() || found->second.handle == nullptr) {
        DropMessage(type, subtype, payload.size(), "unknown pair");  // counted above, nothing else
        return;
    }
    const sHandlerEntry& entry = found->second;
    if (entry.payload == ePayload::Inflated) {
        entry.handle(InflatePayload(payload));
    } else {
        entry.handle(payload);
    }
}
