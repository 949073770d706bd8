// The dispatcher's table and the link events. Pairs with sDispatch.h; runs on the socket thread
// (sNetTread.cpp), one message at a time. The handlers live in game/ and dialogs/.
#include "net/sDispatch.h"

#include <unordered_map>  // Required for: the table

#include "data/sDataUnit.h"   // Required for: InflatePayloadChecked
#include "net/sFraming.h"     // Required for: kFrameHeaderSize
#include "net/sMessageLog.h"  // Required for: HandlingMessage, ReportMessage, DropMessage
#include "net/sNetTread.h"    // Required for: SendCommand, TrafficBytes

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

// The payload of a compressed message. One that does not inflate is logged, and its handler gets
// empty text, as it always has: a list becomes empty, a reply says the server sent nothing.
std::string Inflated(const std::string& payload) {
    std::string text;
    const eInflate outcome = InflatePayloadChecked(payload, text);
    if (outcome != eInflate::Inflated && outcome != eInflate::NoPayload)
        ReportMessage("%s, taken as empty", InflateFailureText(outcome));
    return text;
}

}  // namespace

void SetMessageHandler(MessageId id, MessageHandler handler, ePayload payload) {
    Handlers()[id.Key()] = sHandlerEntry{handler, payload};
}

void SetLinkEvents(sLinkEvents events) { LinkEvents = events; }

void StartLogin() {
    if (LinkEvents.Connected) LinkEvents.Connected();
    AwaitAnswer(eLinkWait::Login);
    SendCommand(msg::kLoginRequest, "3");
}

void ConnectionLost() {
    if (LinkEvents.Lost) LinkEvents.Lost();
}

void MapBytesArrived(uint64_t bytes) {
    if (LinkEvents.MapArriving) LinkEvents.MapArriving(bytes);
}

void AnswerKeepAlive(const std::string&) { SendCommand(msg::kKeepAliveAnswer, ""); }

void ProcessServerMessage(uint8_t type, uint8_t subtype, const std::string& payload) {
    TrafficBytes.fetch_add(static_cast<int32_t>(payload.size() + kFrameHeaderSize));
    const HandlingMessage handling(type, subtype, payload.size());
    const auto found = Handlers().find(MessageKey(type, subtype));
    if (found == Handlers().end() || found->second.handle == nullptr) {
        DropMessage(type, subtype, payload.size(), "unknown pair");  // counted above, nothing else
        return;
    }
    const sHandlerEntry& entry = found->second;
    if (entry.payload == ePayload::Inflated) {
        entry.handle(Inflated(payload));
    } else {
        entry.handle(payload);
    }
}
