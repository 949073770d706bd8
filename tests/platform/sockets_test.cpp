// POSIX sockets of the Linux backends, over loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>    // Required for: htonl
#include <netinet/in.h>   // Required for: sockaddr_in, IPPROTO_TCP
#include <netinet/tcp.h>  // Required for: TCP_KEEPIDLE, TCP_KEEPINTVL, TCP_KEEPCNT, TCP_USER_TIMEOUT
#include <sys/socket.h>   // Required for: getsockopt, listen with a backlog of 0
#include <unistd.h>       // Required for: close

#include <csignal>  // Required for: std::signal, SIGPIPE
#include <string>   // Required for: std::string
#include <thread>   // Required for: std::thread
#include <vector>   // Required for: std::vector

#include "platform/platform.h"
#include "platform/posix/sockets.h"

namespace sockets_test {

// Runs the socket functions against real loopback connections, with both ends held by one test.
// Pair makes a listener on a port the system picks, connects to it and accepts; one thread is
// enough, since the system completes the connection in the listener's queue before accept is
// called. The destructor closes all three sockets, so a test that closes one early must set it to
// kNoSocket, or the same descriptor would be closed twice.
struct Pair {
    plat::Socket listener = plat::kNoSocket, client = plat::kNoSocket, server = plat::kNoSocket;
    Pair() {
        listener = plat::TcpListen("127.0.0.1", 0);
        const uint16_t port = posix::SocketLocalPort(listener);
        client = plat::TcpConnect("127.0.0.1", port);
        server = plat::TcpAccept(listener);
    }
    ~Pair() {
        plat::SocketClose(client);
        plat::SocketClose(server);
        plat::SocketClose(listener);
    }
};

TEST(Sockets, BytesTravelBothWays) {
    ASSERT_TRUE(plat::SocketsStartup());
    Pair pair;
    ASSERT_NE(pair.client, plat::kNoSocket);
    ASSERT_NE(pair.server, plat::kNoSocket);
    EXPECT_EQ(plat::SocketSend(pair.client, "ping", 4), 4);
    char buffer[8] = {};
    EXPECT_EQ(plat::SocketRecv(pair.server, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    plat::SocketClose(pair.client);
    pair.client = plat::kNoSocket;
    EXPECT_EQ(plat::SocketRecv(pair.server, buffer, sizeof buffer), 0);  // orderly end
}

TEST(Sockets, SendToClosedPeerFailsWithoutKillingTheProcess) {
    std::signal(SIGPIPE, SIG_DFL);  // the default action would end this test binary
    Pair pair;
    ASSERT_NE(pair.server, plat::kNoSocket);
    plat::SocketClose(pair.server);
    pair.server = plat::kNoSocket;
    const char block[4096] = {};
    // Starts above zero so that the loop runs at least once. The bound of 1000 blocks, about 4 MB,
    // ends the test even if no error ever comes.
    long result = 1;
    // The first sends may still be accepted; once the peer's reset arrives, send reports an error.
    for (int k = 0; k < 1000 && result > 0; ++k) result = plat::SocketSend(pair.client, block, sizeof block);
    EXPECT_LE(result, 0);
}

TEST(Sockets, ShutdownWakesABlockedRecv) {
    Pair pair;
    ASSERT_NE(pair.client, plat::kNoSocket);
    long received = 1;
    std::thread reader([&] {
        char byte;
        received = plat::SocketRecv(pair.client, &byte, 1);
    });
    // The reader may not have reached its recv yet. Both orders pass, because a recv begun after
    // the shutdown returns at once too.
    plat::SocketShutdown(pair.client);
    reader.join();
    EXPECT_LE(received, 0);
}

TEST(Sockets, BadAddressesAndRefusedConnections) {
    const plat::Socket listener = plat::TcpListen("127.0.0.1", 0);
    const uint16_t port = posix::SocketLocalPort(listener);
    ASSERT_NE(port, 0);
    plat::SocketClose(listener);  // nothing listens there any more
    EXPECT_EQ(plat::TcpConnect("127.0.0.1", port), plat::kNoSocket);
    // Only a complete dotted address is accepted: a host name is not looked up, and neither an
    // octet above 255 nor a missing one gets through.
    for (const char* address : {"", "localhost", "256.1.1.1", "1.2.3"}) {
        EXPECT_EQ(plat::TcpConnect(address, 443), plat::kNoSocket) << address;
        EXPECT_EQ(plat::TcpListen(address, 0), plat::kNoSocket) << address;
    }
}

TEST(Sockets, KeepAliveAndTheLimitOfUnacknowledgedDataAreSet) {
    Pair pair;
    ASSERT_NE(pair.client, plat::kNoSocket);
    plat::SetKeepAlive(pair.client, plat::KeepAlive{15, 5, 6, 45});
    auto option = [&](int level, int name) {
        int value = -1;
        socklen_t size = sizeof value;
        EXPECT_EQ(::getsockopt(static_cast<int>(pair.client), level, name, &value, &size), 0);
        return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 15);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 5);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 6);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 45000);
}

// A listener whose queue is full drops each new connection's first packet, as a dead path does:
// the connect gives up at its limit and says so.
TEST(Sockets, AConnectWithALimitGivesUpWhenNoAnswerComes) {
    std::vector<std::string> reports;
    static std::vector<std::string>* sink;
    sink = &reports;
    plat::SetReportHook([](const char* line) { sink->push_back(line); });
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    const uint16_t port = posix::SocketLocalPort(listener);
    // The queue of a backlog-0 listener holds one connection; keep connecting until one hangs.
    std::vector<plat::Socket> queued;
    bool gaveUp = false;
    for (int k = 0; k < 8 && !gaveUp; ++k) {
        const plat::Socket s = plat::TcpConnect("127.0.0.1", port, 300);
        if (s == plat::kNoSocket)
            gaveUp = true;
        else
            queued.push_back(s);
    }
    for (plat::Socket s : queued) plat::SocketClose(s);
    ::close(listener);
    plat::SetReportHook(nullptr);
    ASSERT_TRUE(gaveUp) << "every connect to a full queue was answered";
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("no answer within 300 ms"), std::string::npos) << reports.back();
}

TEST(Sockets, NamesAndDottedAddressesResolveToIPv4) {
    std::string address;
    ASSERT_TRUE(plat::ResolveIPv4("127.0.0.5", address));
    EXPECT_EQ(address, "127.0.0.5");
    ASSERT_TRUE(plat::ResolveIPv4("localhost", address));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_FALSE(plat::ResolveIPv4("no-such-host.invalid", address));  // a name that is never given
}

TEST(Sockets, WaitingForBytesEndsWhenTheyComeOrTheTimeIsUp) {
    Pair pair;
    ASSERT_NE(pair.client, plat::kNoSocket);
    EXPECT_EQ(plat::SocketWaitReadable(pair.client, 50), 0);
    EXPECT_EQ(plat::SocketSend(pair.server, "x", 1), 1);
    EXPECT_EQ(plat::SocketWaitReadable(pair.client, 20000), 1);
    char byte;
    EXPECT_EQ(plat::SocketRecv(pair.client, &byte, 1), 1);
    plat::SocketClose(pair.server);
    pair.server = plat::kNoSocket;
    EXPECT_EQ(plat::SocketWaitReadable(pair.client, 20000), 1);  // the end is readable too
    EXPECT_EQ(plat::SocketRecv(pair.client, &byte, 1), 0);
}

TEST(Sockets, ListenerPortCanBeReusedAtOnce) {
    uint16_t port;
    {
        Pair pair;  // leaves a connection in TIME_WAIT on the server side
        ASSERT_NE(pair.server, plat::kNoSocket);
        port = posix::SocketLocalPort(pair.listener);
        // The side that closes first is the one that keeps TIME_WAIT, so the server end must go
        // before the destructor closes the client.
        plat::SocketClose(pair.server);
        pair.server = plat::kNoSocket;
    }
    const plat::Socket again = plat::TcpListen("127.0.0.1", port);
    EXPECT_NE(again, plat::kNoSocket);
    plat::SocketClose(again);
}

}  // namespace sockets_test
