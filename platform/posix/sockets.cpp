// POSIX TCP sockets (IPv4) behind the plat::Socket* calls of platform/platform.h.
// Pairs with platform/platform.h; shared by the SDL and offscreen backends and the development server.
// Supports: blocking connect (with a time limit)/send/recv/accept on IPv4 dotted addresses, host
// names through the system's resolver (IPv4 only), keep-alive and the limit of unacknowledged data,
// waiting for a readable socket, SO_REUSEADDR listeners, shutdown that wakes a blocked recv, send
// timeouts, one send that does not wait or waits a while, peer addresses, connecting from a chosen
// local address, the descriptor limit and count, the random source, the heap (posix::). Does not
// support: IPv6.
#include "platform/platform.h"
#include "platform/posix/sockets.h"

#include <arpa/inet.h>     // Required for: inet_pton, htons
#include <cerrno>          // Required for: errno, EINTR
#include <chrono>          // Required for: the connect's deadline
#include <dirent.h>        // Required for: opendir (the open descriptors)
#include <fcntl.h>         // Required for: fcntl, O_NONBLOCK (a connect with a time limit)
#include <malloc.h>        // Required for: malloc_trim, mallopt (M_ARENA_MAX)
#include <netdb.h>         // Required for: getaddrinfo, gai_strerror
#include <netinet/in.h>    // Required for: sockaddr_in
#include <netinet/tcp.h>   // Required for: TCP_KEEPIDLE, TCP_KEEPINTVL, TCP_KEEPCNT, TCP_USER_TIMEOUT
#include <poll.h>          // Required for: poll (a connect with a time limit, a send that waits a while)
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

// Connects the blocking socket s, giving up after timeoutMs (> 0): the connect runs non-blocking
// and is waited for with poll. Returns 0 or the errno of the failure.
int ConnectWithin(int s, const sockaddr_in& address, unsigned timeoutMs) {
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
    int error = 0;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            using Clock = std::chrono::steady_clock;
            const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            while (true) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) {
                    error = ETIMEDOUT;
                    break;
                }
                pollfd wait{s, POLLOUT, 0};
                const int ready = ::poll(&wait, 1, static_cast<int>(left));
                if (ready < 0 && errno == EINTR) continue;
                if (ready < 0) {
                    error = errno;
                    break;
                }
                if (ready == 0) continue;  // the deadline decides
                socklen_t size = sizeof error;
                if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) < 0) error = errno;
                break;
            }
        }
    }
    if (error == 0 && ::fcntl(s, F_SETFL, flags) < 0) error = errno;
    return error;
}

}  // namespace

bool SocketsStartup() { return true; }

Socket TcpConnect(const std::string& ipv4, uint16_t port, unsigned timeoutMs) {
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
    int error = 0;
    if (timeoutMs > 0) {
        error = ConnectWithin(s, address, timeoutMs);
    } else {
        int result;
        do {
            result = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        } while (result < 0 && errno == EINTR);
        if (result < 0) error = errno;
    }
    if (error != 0) {
        ::close(s);
        if (error == ETIMEDOUT && timeoutMs > 0)
            common::Report("connect to %s:%u failed: no answer within %u ms", ipv4.c_str(), port, timeoutMs);
        else
            common::Report("connect to %s:%u failed: %s", ipv4.c_str(), port,
                           std::generic_category().message(error).c_str());
        return kNoSocket;
    }
    return s;
}

bool ResolveIPv4(const std::string& host, std::string& ipv4) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        common::Report("resolving %s failed: %s", host.c_str(),
                       error == EAI_SYSTEM ? std::generic_category().message(errno).c_str() : ::gai_strerror(error));
        if (found != nullptr) ::freeaddrinfo(found);
        return false;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    if (ok) ipv4 = text;
    return ok;
}

bool SetKeepAlive(Socket s, const KeepAlive& keepAlive) {
    if (s < 0) return false;
    const int fd = static_cast<int>(s);
    auto set = [fd](int level, int option, int value, const char* name) {
        if (::setsockopt(fd, level, option, &value, sizeof value) == 0) return true;
        common::Report("setsockopt %s = %d refused: %s", name, value, std::generic_category().message(errno).c_str());
        return false;
    };
    set(SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE");
    set(IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(keepAlive.idleS), "TCP_KEEPIDLE");
    set(IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(keepAlive.intervalS), "TCP_KEEPINTVL");
    set(IPPROTO_TCP, TCP_KEEPCNT, static_cast<int>(keepAlive.probes), "TCP_KEEPCNT");
    // Bounds the retransmission of unacknowledged data, and a keep-alive round left unanswered
    // this long after the last byte came.
    return set(IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(keepAlive.unackedS * 1000), "TCP_USER_TIMEOUT");
}

int SocketWaitReady(Socket s, bool forWrite, unsigned timeoutMs) {
    if (s < 0) return -1;
    pollfd wait{static_cast<int>(s), static_cast<short>(forWrite ? POLLIN | POLLOUT : POLLIN), 0};
    int ready;
    do {
        ready = ::poll(&wait, 1, static_cast<int>(timeoutMs));
    } while (ready < 0 && errno == EINTR);  // a signal ends the wait early; the caller's clock decides
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    // An error, a hang-up or a descriptor that is no socket is for recv to report: readable in
    // that sense, so no caller takes it for a quiet socket and polls again at once.
    int found = (wait.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0 ? kSocketReadable : 0;
    if ((wait.revents & POLLOUT) != 0) found |= kSocketWritable;
    return found;
}

int SocketWaitReadable(Socket s, unsigned timeoutMs) {
    const int ready = SocketWaitReady(s, false, timeoutMs);
    return ready < 0 ? ready : (ready & kSocketReadable) != 0 ? 1 : 0;
}

long SocketSendNow(Socket s, const void* data, size_t length) {
    if (s < 0) return -1;
    ssize_t sent;
    do {
        sent = ::send(static_cast<int>(s), data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return static_cast<long>(sent);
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
