// POSIX TCP sockets (IPv4) behind the plat::Socket* calls of platform/platform.h.
// Pairs with platform/platform.h; shared by the SDL and offscreen backends and the development server.
// Supports: blocking connect/send/recv/accept on IPv4 dotted addresses, SO_REUSEADDR listeners,
// shutdown that wakes a blocked recv, send timeouts, one send that does not wait or waits a while,
// peer addresses, connecting from a chosen local address, the descriptor limit and count, the
// random source, the heap (posix::). Does not support: host names, IPv6, receive timeouts.
#include "platform/platform.h"
#include "platform/posix/sockets.h"

#include <arpa/inet.h>     // Required for: inet_pton, htons
#include <cerrno>          // Required for: errno, EINTR
#include <malloc.h>        // Required for: malloc_trim, mallopt (M_ARENA_MAX)
#include <dirent.h>        // Required for: opendir (the open descriptors)
#include <netinet/in.h>    // Required for: sockaddr_in
#include <poll.h>          // Required for: poll (a send that waits a while)
#include <sys/random.h>    // Required for: getrandom
#include <sys/resource.h>  // Required for: getrlimit, setrlimit (RLIMIT_NOFILE)
#include <sys/socket.h>    // Required for: socket, connect, send, recv, shutdown, MSG_NOSIGNAL, SOMAXCONN
#include <sys/time.h>      // Required for: timeval (SO_SNDTIMEO)
#include <unistd.h>        // Required for: close

#include <system_error>  // Required for: std::generic_category (the text of an errno)

#include "platform/common/report.h"

namespace plat {

namespace {

bool MakeAddress(const std::string& ipv4, uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) == 1;
}

}  // namespace

bool SocketsStartup() { return true; }

Socket TcpConnect(const std::string& ipv4, uint16_t port) {
    sockaddr_in address;
    if (!MakeAddress(ipv4, port, address)) {
        common::Report("connect: %s is not a dotted IPv4 address", ipv4.c_str());
        return kNoSocket;
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        common::Report("socket failed: %s", std::generic_category().message(errno).c_str());
        return kNoSocket;
    }
    int result;
    do {
        result = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        const int error = errno;
        ::close(s);
        common::Report("connect to %s:%u failed: %s", ipv4.c_str(), port, std::generic_category().message(error).c_str());
        return kNoSocket;
    }
    return s;
}

long SocketSend(Socket s, const void* data, size_t length) {
    if (s < 0) return -1;
    // MSG_NOSIGNAL: a peer that has gone away must give an error here, not kill the process.
    ssize_t sent;
    do {
        sent = ::send(static_cast<int>(s), data, length, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<long>(sent);
}

long SocketRecv(Socket s, void* buffer, size_t length) {
    if (s < 0) return -1;
    ssize_t got;
    do {
        got = ::recv(static_cast<int>(s), buffer, length, 0);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

void SocketClose(Socket s) {
    if (s >= 0) ::close(static_cast<int>(s));
}

void SocketShutdown(Socket s) {
    // shutdown, unlike close, reliably ends a recv blocked on the same descriptor in another thread.
    if (s >= 0) ::shutdown(static_cast<int>(s), SHUT_RDWR);
}

Socket TcpListen(const std::string& ipv4, uint16_t port) {
    sockaddr_in address;
    if (!MakeAddress(ipv4, port, address)) return kNoSocket;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return kNoSocket;
    // Lets a restarted server bind at once while old connections sit in TIME_WAIT.
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The system's longest queue of connections not yet accepted: with a short one, clients that
    // connect together beyond it have their first packet dropped and wait a second or more to retry.
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 || ::listen(s, SOMAXCONN) < 0) {
        ::close(s);
        return kNoSocket;
    }
    return s;
}

Socket TcpAccept(Socket listener) {
    if (listener < 0) return kNoSocket;
    int s;
    do {
        s = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    return s < 0 ? kNoSocket : s;
}

}  // namespace plat

namespace posix {

uint16_t SocketLocalPort(plat::Socket s) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (s < 0 || ::getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&address), &size) < 0) return 0;
    return ntohs(address.sin_port);
}

void SetSendTimeout(plat::Socket s, int seconds) {
    if (s < 0) return;
    const timeval limit{seconds, 0};
    ::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void SocketShutdownSend(plat::Socket s) {
    if (s >= 0) ::shutdown(static_cast<int>(s), SHUT_WR);
}

void SocketResetOnClose(plat::Socket s) {
    if (s < 0) return;
    const linger now{1, 0};
    ::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

long SocketSendNoWait(plat::Socket s, const void* data, size_t length) {
    if (s < 0) return -1;
    ssize_t sent;
    do {
        sent = ::send(static_cast<int>(s), data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    return static_cast<long>(sent);
}

long SocketSendWithin(plat::Socket s, const void* data, size_t length, int waitMs) {
    if (s < 0) return -1;
    pollfd room{static_cast<int>(s), POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&room, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    const long sent = SocketSendNoWait(s, data, length);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return sent;
}

bool SocketPeerAddress(plat::Socket s, std::string& address, uint16_t& port) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (s < 0 || ::getpeername(static_cast<int>(s), reinterpret_cast<sockaddr*>(&peer), &size) < 0 ||
        peer.sin_family != AF_INET)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text) == nullptr) return false;
    address = text;
    port = ntohs(peer.sin_port);
    return true;
}

bool SocketPeerGone(plat::Socket s) {
    if (s < 0) return true;
    char byte;
    const ssize_t got = ::recv(static_cast<int>(s), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

plat::Socket TcpConnectFrom(const std::string& source, const std::string& ipv4, uint16_t port) {
    sockaddr_in address;
    if (!plat::MakeAddress(ipv4, port, address)) return plat::kNoSocket;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return plat::kNoSocket;
    if (!source.empty()) {
        sockaddr_in local;
        if (!plat::MakeAddress(source, 0, local) ||
            ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
            ::close(s);
            return plat::kNoSocket;
        }
    }
    int result;
    do {
        result = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        ::close(s);
        return plat::kNoSocket;
    }
    return s;
}

long RaiseDescriptorLimit(long wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    const rlim_t want = static_cast<rlim_t>(wanted);
    if (limit.rlim_cur < want) {
        rlimit raised{want, limit.rlim_max < want ? want : limit.rlim_max};  // a higher hard limit needs privileges
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
            raised = {limit.rlim_max < want ? limit.rlim_max : want, limit.rlim_max};
            ::setrlimit(RLIMIT_NOFILE, &raised);
        }
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<long>(limit.rlim_cur);
}

long OpenDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    long count = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
    return count - 1;  // the directory's own descriptor
}

bool RandomBytes(void* out, size_t length) {
    auto* bytes = static_cast<unsigned char*>(out);
    while (length > 0) {
        const ssize_t got = ::getrandom(bytes, length, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

void ReleaseFreeMemory() { ::malloc_trim(0); }

void LimitHeapArenas(int count) { ::mallopt(M_ARENA_MAX, count); }

}  // namespace posix
