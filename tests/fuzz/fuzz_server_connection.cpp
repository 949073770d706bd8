// Fuzz target: kestrava-server's handling of one connection, in-process over loopback. The input
// is what a client sends: its first byte says whether the harness logs in first (the world
// handlers answer only a logged-in session), the rest is the byte stream, sent and then ended.
// The server must answer in whole frames and end the connection when the client does.
// Pairs with server/sServer.cpp (ServeConnection), server/sOptions.cpp (Configure) and the handler files.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>  // Required for: std::shared_ptr
#include <string>  // Required for: std::string
#include <thread>  // Required for: the server's and the sender's threads
#include <vector>  // Required for: replies read ahead

#include <sys/socket.h>  // Required for: shutdown(SHUT_WR), the client's half-close

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "fuzz/fuzz_support.h"
#include "net/sFraming.h"
#include "net/sMessages.h"
#include "platform/platform.h"
#include "platform/posix/sockets.h"
#include "server/sServer.h"

namespace {

plat::Socket listener = plat::kNoSocket;
uint16_t port = 0;
int nextId = 1;

struct Reply {
    uint8_t type = 0, subtype = 0;
    std::string payload;
    bool ended = false;  // the server ended the stream instead
};

// The client's end: whole frames in, and what is left when the stream ends.
class ClientEnd {
public:
    explicit ClientEnd(plat::Socket s) : socket_(s) {}
    Reply Next() {
        char buffer[16384];
        while (!have_) {
            const long got = plat::SocketRecv(socket_, buffer, sizeof buffer);
            if (got <= 0) {
                FUZZ_CHECK(!reader_.InsideFrame());  // the server never stops inside a frame
                return Reply{0, 0, "", true};
            }
            reader_.Feed(buffer, static_cast<size_t>(got), [this](uint8_t t, uint8_t s, const std::string& p) {
                pending_.push_back(Reply{t, s, p, false});
                have_ = true;
            });
        }
        Reply r = pending_.front();
        pending_.erase(pending_.begin());
        have_ = !pending_.empty();
        return r;
    }

private:
    plat::Socket socket_;
    FrameReader reader_;
    std::vector<Reply> pending_;
    bool have_ = false;
};

// The client's side of the login exchange, as the real client does it.
bool LogIn(plat::Socket client, ClientEnd& in) {
    SendAll(client, BuildFrame(msg::kLoginRequest.type, msg::kLoginRequest.subtype, "3"));
    const Reply challenge = in.Next();
    if (challenge.ended || MessageId{challenge.type, challenge.subtype} != msg::kLoginChallenge) return false;
    const std::string digest = MD5String("demo:demo=" + challenge.payload + "-" + LoginSaltPlain());
    SendAll(client, BuildFrame(msg::kLoginReply.type, msg::kLoginReply.subtype, "demo#" + digest + "#0"));
    const Reply accepted = in.Next();
    return !accepted.ended && MessageId{accepted.type, accepted.subtype} == msg::kLoginAccepted;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("server-connection");
    char program[] = "kestrava-server", log[] = "--log", devNull[] = "/dev/null", stars[] = "--stars", count[] = "300";
    // Inputs are one wrong login after another: their refusals must not wait out the guessing delay.
    char guess[] = "--guess-delay-ms", none[] = "0";
    char* argv[] = {program, log, devNull, stars, count, guess, none, nullptr};
    FUZZ_CHECK(server::Configure(7, argv) == 0);
    FUZZ_CHECK(plat::SocketsStartup());
    server::RunStartupHooks();
    listener = plat::TcpListen("127.0.0.1", 0);
    FUZZ_CHECK(listener != plat::kNoSocket);
    port = posix::SocketLocalPort(listener);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool logIn = input.ConsumeBool();
    const std::string stream = input.ConsumeRemainingBytesAsString();

    const plat::Socket client = plat::TcpConnect("127.0.0.1", port);
    FUZZ_CHECK(client != plat::kNoSocket);
    const plat::Socket accepted = plat::TcpAccept(listener);
    FUZZ_CHECK(accepted != plat::kNoSocket);
    std::thread serving(server::ServeConnection, std::make_shared<server::Session>(accepted, nextId++));

    ClientEnd in(client);
    if (logIn) FUZZ_CHECK(LogIn(client, in));
    std::thread sender([&] {
        SendAll(client, stream);  // false when the server has gone first, which it may
        ::shutdown(static_cast<int>(client), SHUT_WR);
    });
    // Every answer is read, or a server blocked on a full socket would never see the end.
    while (!in.Next().ended) {}
    sender.join();
    serving.join();
    plat::SocketClose(client);
    return 0;
}
