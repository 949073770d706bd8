// Linux-only additions to the socket calls of platform/platform.h, for the development server and tests.
// Pairs with sockets.cpp.
#pragma once

#include <cstdint>  // Required for: uint16_t
#include <string>   // Required for: std::string

#include "platform/platform.h"

namespace posix {

// The port a socket is bound to (TcpListen with port 0 picks a free one); 0 on error.
uint16_t SocketLocalPort(plat::Socket s);
// Makes a send that the peer does not read fail after this many seconds instead of blocking.
void SetSendTimeout(plat::Socket s, int seconds);
// Ends only the sending side: what was sent still arrives, then the end of the stream.
void SocketShutdownSend(plat::Socket s);
// Makes the socket's close reset the connection, dropping what is still queued for the peer
// (a peer that stopped reading would otherwise hold that memory in the system after the close).
void SocketResetOnClose(plat::Socket s);
// Sends what the socket takes at once without waiting; bytes sent, <= 0 when none went out.
long SocketSendNoWait(plat::Socket s, const void* data, size_t length);
// Waits at most waitMs for room, then sends what the socket takes at once: bytes sent, 0 when no
// room came in time, < 0 on an error (a shutdown included). For a sender that watches its progress.
long SocketSendWithin(plat::Socket s, const void* data, size_t length, int waitMs);
// The IPv4 address (dotted) and port of the other end; false when the socket has none.
bool SocketPeerAddress(plat::Socket s, std::string& address, uint16_t& port);
// True when the other end has closed or reset, without waiting or consuming anything.
bool SocketPeerGone(plat::Socket s);
// Connects from a chosen local IPv4 address (any of 127.0.0.0/8 on loopback), e.g. so that a load
// generator appears as many peers; kNoSocket on failure.
plat::Socket TcpConnectFrom(const std::string& source, const std::string& ipv4, uint16_t port);
// Raises this process's limit of open descriptors towards `wanted`, as far as the hard limit
// allows (further when privileged); returns the limit in force afterwards.
long RaiseDescriptorLimit(long wanted);
// Descriptors this process has open now (-1 when it cannot tell).
long OpenDescriptors();
// Fills `length` bytes from the system's random source; false when it cannot.
bool RandomBytes(void* out, size_t length);
// Hands freed heap memory back to the system; the server calls it when its last session ends.
void ReleaseFreeMemory();
// Lets at most this many heaps serve all threads. With a thread per connection, a heap of its own
// for each thread would keep memory long after the connection ended.
void LimitHeapArenas(int count);

}  // namespace posix
