// Win32 backend: IPv4 TCP sockets over Winsock 1.1.
// Pairs with platform/platform.h; the socket thread (net/) and the tests are its callers.
//
// Supports: WSAStartup 1.1 once per process; blocking connect, send, recv, shutdown, close;
// listen and accept on a loopback address for tests.
// Does not support: name resolution (addresses are dotted decimal), IPv6, non-blocking sockets.
#include <winsock2.h>  // Required for: socket, connect, send, recv, closesocket, inet_addr
#include <windows.h>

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

}  // namespace

namespace plat {

bool SocketsStartup() {
    WSADATA data;
    const int error = WSAStartup(MAKEWORD(1, 1), &data);
    if (error != 0) common::Report("WSAStartup failed (Winsock error %d)", error);
    return error == 0;
}

Socket TcpConnect(const std::string& ipv4, uint16_t port) {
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
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = WSAGetLastError();
        closesocket(s);
        common::Report("connect to %s:%u failed (Winsock error %d)", ipv4.c_str(), port, error);
        return kNoSocket;
    }
    return static_cast<Socket>(s);
}

long SocketSend(Socket s, const void* data, size_t length) {
    return send(static_cast<SOCKET>(s), static_cast<const char*>(data), static_cast<int>(length), 0);
}

long SocketRecv(Socket s, void* buffer, size_t length) {
    return recv(static_cast<SOCKET>(s), static_cast<char*>(buffer), static_cast<int>(length), 0);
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
