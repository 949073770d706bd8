// The server link: frame format, SendCommand and the socket thread.
#pragma once

#include <atomic>      // Required for: TrafficBytes, ServerSocket
#include <cstdint>     // Required for: uint8_t, int32_t
#include <functional>  // Required for: the test hooks
#include <string>      // Required for: std::string

#include "net/sLinkWatch.h"  // Required for: eLinkWait
#include "net/sMessages.h"   // Required for: MessageId
#include "platform/platform.h"

extern std::atomic<int32_t> TrafficBytes;  // bytes sent plus received, headers included
// The connected socket; kNoSocket while there is none (also as soon as it is being closed).
extern std::atomic<plat::Socket> ServerSocket;
constexpr uint16_t kServerPort = 443;

void SendCommand(uint8_t type, uint8_t subtype, const std::string& payload);
inline void SendCommand(MessageId id, const std::string& payload) { SendCommand(id.type, id.subtype, payload); }
void StartSocketThread();

// How the client's socket finds a dead peer or path while it awaits nothing: keep-alive probes after
// 15 s of silence, every 5 s, 6 unanswered ending the connection; data unacknowledged for 45 s
// ending it too, and so does a frame left unsent that long (the server stopped reading). A silent
// server whose system still answers keeps the connection unless it kept a keep-alive rhythm.
constexpr plat::KeepAlive kLinkKeepAlive{15, 5, 6, 45};

// The client's waits on the current connection (net/sLinkWatch.h), any thread. AwaitAnswer arms
// one, or starts it again, with its limit from the settings (login_timeout, download_timeout);
// AwaitBytes expects one, which its first byte arms; AnswerCame ends it. The socket thread ends
// the connection as lost when one runs out, and counts the bytes of map chunks (2,5) as the map
// download's progress. Without a connection, nothing.
void AwaitAnswer(eLinkWait wait);
void AwaitBytes(eLinkWait wait);
void AnswerCame(eLinkWait wait);

// Shown from the socket thread: the modal box of the server link, caption "Password check".
// Skipped once StopSocketThread has begun, so that shutdown never waits for the player.
void ShowLinkMessage(const std::string& text);

// Ends the connection and joins every socket thread, for the shutdown before the globals go.
// Returns false when a thread did not end within waitMs (blocked in a message box or a slow
// connect): it is then detached, and the caller must end the process without running static
// destructors (std::_Exit after saving). Later StartSocketThread calls do nothing.
bool StopSocketThread(unsigned waitMs = 2000);

// Test seams. A send hook replaces the socket in SendCommand (TrafficBytes still counts);
// a deliver hook replaces ProcessServerMessage in the socket thread; the port replaces 443.
using MessageHook = std::function<void(uint8_t type, uint8_t subtype, const std::string& payload)>;
void SetSendHookForTest(MessageHook hook);
void SetDeliverHookForTest(MessageHook hook);
void SetServerPortForTest(uint16_t port);  // 0 restores kServerPort
void ResetSocketThreadForTest();           // after StopSocketThread: allows new threads again
