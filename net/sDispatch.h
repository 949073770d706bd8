// The dispatcher: a table from message pair to handler that the socket thread runs each received
// message through, and the two link events of a connection. Pairs with sDispatch.cpp. The table
// and the events are filled by app/sWiring.cpp, the one folder that knows every handler.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string

#include "net/sMessages.h"  // Required for: MessageId

using MessageHandler = void (*)(const std::string& payload);
// Whether the dispatcher inflates the payload before its handler sees it.
enum class ePayload : uint8_t { AsReceived, Inflated };

// Filled before the first socket thread starts and only read after it; a later call replaces.
// textCap: the longest text the handler can need at its own caps (its records and fields). A
// payload, or an inflated text, that would be longer is dropped with a log line before the text
// is held; the handler never sees it.
constexpr size_t kNoTextCap = static_cast<size_t>(-1);
void SetMessageHandler(MessageId id, MessageHandler handler, ePayload payload = ePayload::AsReceived,
                       size_t textCap = kNoTextCap);

// The program state a connection moves (screen mode, busy state, status line) lives above net/,
// so the socket thread reaches it through these. Empty: nothing happens.
struct sLinkEvents {
    void (*Connected)();  // right after the connection is made, before the login request
    void (*Lost)();       // the connection has ended, or never came
    // Bytes of the running map download have arrived: this many since it was asked for (frame
    // headers included), told as they come, before the chunks they belong to are whole.
    void (*MapArriving)(uint64_t bytes);
};
void SetLinkEvents(sLinkEvents events);

// Counts the traffic and hands the message to its handler; a pair without one is dropped.
void ProcessServerMessage(uint8_t type, uint8_t subtype, const std::string& payload);
// The socket thread's first act on a connection: the Connected event, then the login request.
void StartLogin();
// The connection has ended, or never came: the Lost event (back to the login screen, nothing busy).
void ConnectionLost();
// The MapArriving event.
void MapBytesArrived(uint64_t bytes);
// The server's last word on this connection (a refused login, a kick): the client ends the
// connection itself, and every message after it is dropped (the first logged, the rest counted at
// the end), so a burst of refusals costs one box. The next connection starts afresh.
void EndConnectionAfterVerdict();
// Whether this connection was ended by the client after such a last word (until ConnectionLost).
bool ConnectionEndedAfterVerdict();
void ResetConnectionEndForTest();  // messages are handled again, as on a new connection
// The keep-alive answer, the one handler that is the link's own.
void AnswerKeepAlive(const std::string& payload);
// A message that is dropped, and a handler's word on the one it is given, are logged through
// net/sMessageLog.h (DropMessage, ReportMessage).
