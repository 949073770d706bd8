// Win32 backend: IPv4 TCP sockets over Winsock 1.1.
// Pairs with platform/platform.h; the socket thread (net/) and the tests are its callers.
//
// Supports: WSAStartup 1.1 once per process; blocking connect (with a time limit), send, recv,
// shutdown, close; host names through the system's resolver (IPv4 only); keep-alive
// (SIO_KEEPALIVE_VALS) and the limit of retransmission (TCP_MAXRT); waiting for a readable socket;
// listen and accept on a loopback address for tests.
// Does not support: IPv6.
#include <winsock2.h>  // Required for: socket, connect, send, recv, closesocket, inet_addr, select
#include <ws2tcpip.h>  // Required for: getaddrinfo
#include <mstcpip.h>   // Required for: SIO_KEEPALIVE_VALS, tcp_keepalive
#include <windows.h>

#include <cstdio>  // Required for: std::snprintf

#include "platform/common/report.h"
#include "platform/platform.h"

namespace {

bool FillAddress(const std::string& ipv4, uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(ipv4.c_str());
    return address.sin_addr.s_addr != INADDR_NONE || ipv4 == "255.255.255.255";
}

// Options of IPPROTO_TCP that newer Windows versions take; older headers do not name them.
#ifndef TCP_MAXRT
#define TCP_MAXRT 5  // seconds a segment is retransmitted before the connection ends (Vista on)
#endif
#ifndef TCP_KEEPCNT
#define TCP_KEEPCNT 16  // keep-alive probes before the connection ends (Windows 10 1703 on)
#endif

// Connects the blocking socket s, giving up after timeoutMs (> 0): the connect runs non-blocking
// and is waited for with select. Returns 0 or the Winsock error of the failure.
int ConnectWithin(SOCKET s, const sockaddr_in& address, unsigned timeoutMs) {
    u_long on = 1;
    if (ioctlsocket(s, FIONBIO, &on) != 0) return WSAGetLastError();
    int error = 0;
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            timeval limit{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000 * 1000)};
            const int ready = select(0, nullptr, &writable, &failed, &limit);
            if (ready == 0) {
                error = WSAETIMEDOUT;
            } else if (ready < 0) {
                error = WSAGetLastError();
            } else if (FD_ISSET(s, &failed)) {
                int size = sizeof error;
                if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 || error == 0)
                    error = WSAECONNREFUSED;
            } else {
                error = 0;
            }
        }
    }
    u_long off = 0;
    if (error == 0 && ioctlsocket(s, FIONBIO, &off) != 0) error = WSAGetLastError();
    return error;
}

}  // namespace

namespace plat {

bool SocketsStartup() {
    WSADATA data;
    const int error = WSAStartup(MAKEWORD(1, 1), &data);
    if (error != 0) common::Report("WSAStartup failed (Winsock error %d)", error);
    return error == 0;
}

Socket TcpConnect(const std::string& ipv4, uint16_t port, unsigned timeoutMs) {
    sockaddr_in address;
    if (!FillAddress(ipv4, port, address)) {
        common::Report("connect: %s is not a dotted IPv4 address", ipv4.c_str());
        return kNoSocket;
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        common::Report("socket failed (Winsock error %d)", WSAGetLastError());
        return kNoSocket;
    }
    int error = 0;
    if (timeoutMs > 0)
        error = ConnectWithin(s, address, timeoutMs);
    else if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        error = WSAGetLastError();
    if (error != 0) {
        closesocket(s);
        if (error == WSAETIMEDOUT && timeoutMs > 0)
            common::Report("connect to %s:%u failed: no answer within %u ms", ipv4.c_str(), port, timeoutMs);
        else
            common::Report("connect to %s:%u failed (Winsock error %d)", ipv4.c_str(), port, error);
        return kNoSocket;
    }
    return static_cast<Socket>(s);
}

bool ResolveIPv4(const std::string& host, std::string& ipv4) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        common::Report("resolving %s failed (Winsock error %d)", host.c_str(), error != 0 ? error : WSAGetLastError());
        if (found != nullptr) freeaddrinfo(found);
        return false;
    }
    const unsigned char* b =
        reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    freeaddrinfo(found);
    ipv4 = text;
    return true;
}

bool SetKeepAlive(Socket s, const KeepAlive& keepAlive) {
    if (s == kNoSocket) return false;
    const SOCKET sock = static_cast<SOCKET>(s);
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = keepAlive.idleS * 1000;
    values.keepaliveinterval = keepAlive.intervalS * 1000;
    DWORD returned = 0;
    if (WSAIoctl(sock, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) != 0)
        common::Report("SIO_KEEPALIVE_VALS refused (Winsock error %d)", WSAGetLastError());
    // Windows sends 10 probes unless told otherwise, where it can be.
    const DWORD probes = keepAlive.probes;
    if (setsockopt(sock, IPPROTO_TCP, TCP_KEEPCNT, reinterpret_cast<const char*>(&probes), sizeof probes) != 0)
        common::Report("setsockopt TCP_KEEPCNT = %u refused (Winsock error %d)", keepAlive.probes, WSAGetLastError());
    const DWORD unacked = keepAlive.unackedS;
    if (setsockopt(sock, IPPROTO_TCP, TCP_MAXRT, reinterpret_cast<const char*>(&unacked), sizeof unacked) != 0) {
        common::Report("setsockopt TCP_MAXRT = %u refused (Winsock error %d)", keepAlive.unackedS, WSAGetLastError());
        return false;
    }
    return true;
}

int SocketWaitReady(Socket s, bool forWrite, unsigned timeoutMs) {
    if (s == kNoSocket) return -1;
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(static_cast<SOCKET>(s), &readable);
    if (forWrite) FD_SET(static_cast<SOCKET>(s), &writable);
    timeval limit{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000 * 1000)};
    const int ready = select(0, &readable, forWrite ? &writable : nullptr, nullptr, &limit);
    if (ready < 0) return -1;
    int found = FD_ISSET(static_cast<SOCKET>(s), &readable) ? kSocketReadable : 0;
    if (forWrite && FD_ISSET(static_cast<SOCKET>(s), &writable)) found |= kSocketWritable;
    return found;
}

int SocketWaitReadable(Socket s, unsigned timeoutMs) {
    const int ready = SocketWaitReady(s, false, timeoutMs);
    return ready < 0 ? ready : (ready & kSocketReadable) != 0 ? 1 : 0;
}

long SocketSendNow(Socket s, const void* data, size_t length) {
    // Winsock has no per-call flag: the socket stays non-blocking from its first such send on, and
    // SocketRecv waits by itself where a blocking recv would have.
    u_long on = 1;
    if (ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &on) != 0) return -1;
    const int sent = send(static_cast<SOCKET>(s), static_cast<const char*>(data), static_cast<int>(length), 0);
    if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
    return sent;
}

long SocketSend(Socket s, const void* data, size_t length) {
    return send(static_cast<SOCKET>(s), static_cast<const char*>(data), static_cast<int>(length), 0);
}

long SocketRecv(Socket s, void* buffer, size_t length) {
    for (;;) {
        const int got = recv(static_cast<SOCKET>(s), static_cast<char*>(buffer), static_cast<int>(length), 0);
        if (got >= 0 || WSAGetLastError() != WSAEWOULDBLOCK) return got;
        // Non-blocking since a SocketSendNow: wait as the blocking recv would.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(static_cast<SOCKET>(s), &readable);
        if (select(0, &readable, nullptr, nullptr, nullptr) < 0) return -1;
    }
}

void SocketClose(Socket s) {
    if (s != kNoSocket) closesocket(static_cast<SOCKET>(s));
}

void SocketShutdown(Socket s) {
    if (s != kNoSocket) shutdown(static_cast<SOCKET>(s), SD_BOTH);
}

Socket TcpListen(const std::string& ipv4, uint16_t port) {
    sockaddr_in address;
    if (!FillAddress(ipv4, port, address)) return kNoSocket;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(s, SOMAXCONN) != 0) {
        closesocket(s);
        return kNoSocket;
    }
    return static_cast<Socket>(s);
}

Socket TcpAccept(Socket listener) {
    const SOCKET s = accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

}  // namespace plat
