// The dispatcher's table and the link events. Pairs with sDispatch.h; runs on the socket thread
// (sNetTread.cpp), one message at a time. The handlers live in game/ and dialogs/.
#include "net/sDispatch.h"

#include <algorithm>      // Required for: std::min
#include <atomic>         // Required for: the connection's end
#include <unordered_map>  // Required for: the table

#include "data/sDataUnit.h"     // Required for: InflatePayloadChecked
#include "data/sLog.h"          // Required for: LogEvent
#include "net/sFraming.h"       // Required for: kFrameHeaderSize
#include "net/sMessageLog.h"    // Required for: HandlingMessage, ReportMessage, DropMessage
#include "net/sNetTread.h"      // Required for: SendCommand, TrafficBytes, ServerSocket
#include "platform/platform.h"  // Required for: SocketShutdown

namespace {

struct sHandlerEntry {
    MessageHandler handle = nullptr;
    ePayload payload = ePayload::AsReceived;
    size_t textCap = kNoTextCap;
};

// A function's static, so that a registration during another file's start-up finds it built.
std::unordered_map<int, sHandlerEntry>& Handlers() {
    static std::unordered_map<int, sHandlerEntry> table;
    return table;
}

sLinkEvents LinkEvents{};

// Set on the socket thread by a verdict, read by it for each message after; reset when a
// connection starts or ends.
std::atomic<bool> connectionOver{false};
std::atomic<uint32_t> droppedAfterVerdict{0};

// The payload of a compressed message. One that does not inflate is logged, and its handler gets
// empty text, as it always has: a list becomes empty, a reply says the server sent nothing. One
// that inflates past its kind's cap is no list at all: false, and the message is dropped.
bool Inflated(const std::string& payload, size_t cap, std::string& text) {
    const eInflate outcome = InflatePayloadChecked(payload, text, cap);
    if (outcome == eInflate::PastCap) {
        ReportMessage("dropped: inflates past its %zu-byte cap", std::min(cap, kInflateCap));
        return false;
    }
    if (outcome != eInflate::Inflated && outcome != eInflate::NoPayload)
        ReportMessage("%s, taken as empty", InflateFailureText(outcome));
    return true;
}

}  // namespace

void SetMessageHandler(MessageId id, MessageHandler handler, ePayload payload, size_t textCap) {
    Handlers()[id.Key()] = sHandlerEntry{handler, payload, textCap};
}

void SetLinkEvents(sLinkEvents events) { LinkEvents = events; }

void EndConnectionAfterVerdict() {
    connectionOver = true;
    droppedAfterVerdict = 0;
    // Only the socket thread, which runs this, closes the descriptor, so it is still open here.
    const plat::Socket s = ServerSocket.load();
    if (s != plat::kNoSocket) plat::SocketShutdown(s);
    LogEvent("the client ends the connection: the server has had its last word");
}

bool ConnectionEndedAfterVerdict() { return connectionOver.load(); }

void ResetConnectionEndForTest() {
    connectionOver = false;
    droppedAfterVerdict = 0;
}

void StartLogin() {
    connectionOver = false;
    droppedAfterVerdict = 0;
    if (LinkEvents.Connected) LinkEvents.Connected();
    AwaitAnswer(eLinkWait::Login);
    SendCommand(msg::kLoginRequest, "3");
}

void ConnectionLost() {
    const uint32_t dropped = droppedAfterVerdict.exchange(0);
    if (dropped > 1) LogEvent("%u more messages after the server's last word dropped", dropped - 1);
    connectionOver = false;
    if (LinkEvents.Lost) LinkEvents.Lost();
}

void MapBytesArrived(uint64_t bytes) {
    if (LinkEvents.MapArriving) LinkEvents.MapArriving(bytes);
}

void AnswerKeepAlive(const std::string&) { SendCommand(msg::kKeepAliveAnswer, ""); }

void ProcessServerMessage(uint8_t type, uint8_t subtype, const std::string& payload) {
    TrafficBytes.fetch_add(static_cast<int32_t>(payload.size() + kFrameHeaderSize));
    if (connectionOver) {
        if (droppedAfterVerdict++ == 0)
            DropMessage(type, subtype, payload.size(), "it came after the server's last word on the connection");
        return;
    }
    const HandlingMessage handling(type, subtype, payload.size());
    const auto found = Handlers().find(MessageKey(type, subtype));
    if (found == Handlers().end() || found->second.handle == nullptr) {
        DropMessage(type, subtype, payload.size(), "unknown pair");  // counted above, nothing else
        return;
    }
    const sHandlerEntry& entry = found->second;
    if (entry.payload == ePayload::Inflated) {
        std::string text;
        if (Inflated(payload, entry.textCap, text)) entry.handle(text);
    } else if (payload.size() > entry.textCap) {
        ReportMessage("dropped: longer than its %zu-byte cap", entry.textCap);
    } else {
        entry.handle(payload);
    }
}
