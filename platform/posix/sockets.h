// Linux-only additions to the socket calls of platform/platform.h, for the development server and tests.
// Pairs with sockets.cpp.
#pragma once

#include <cstdint>  // Required for: uint16_t

#include "platform/platform.h"

namespace posix {

// The port a socket is bound to (TcpListen with port 0 picks a free one); 0 on error.
uint16_t SocketLocalPort(plat::Socket s);
// Makes a send that the peer does not read fail after this many seconds instead of blocking.
void SetSendTimeout(plat::Socket s, int seconds);
// Ends only the sending side: what was sent still arrives, then the end of the stream.
void SocketShutdownSend(plat::Socket s);

}  // namespace posix
