// One client session over the wire for the load generator and the map timing: connect, the login
// exchange as the client answers it, the map request, every chunk to the end of the download.
// Uses only the wire library shared with the server. Pairs with load_sessions.cpp, map_alone.cpp
// and server_attacks.cpp.
#pragma once

#include <atomic>  // Required for: the socket handed out for the deadline
#include <string>  // Required for: std::string
#include <vector>  // Required for: the kept chunks

#include "config/sSettings.h"  // Required for: LoginSaltPlain (the server's default salt)
#include "net/sFraming.h"      // Required for: BuildFrame, SendAll, FrameReader
#include "net/sLoginDigest.h"  // Required for: LoginDigest
#include "net/sMessages.h"     // Required for: msg::
#include "platform/platform.h"
#include "platform/posix/sockets.h"  // Required for: TcpConnectFrom

namespace bench {

struct Download {
    bool ok = false;
    std::string problem;
    uint64_t chunks = 0, bytes = 0, checksum = 1469598103934665603ull;  // FNV-1a over the payloads
    std::vector<std::string> payloads;  // the chunks themselves, when asked to keep them
};

inline void Mix(Download& d, const std::string& payload) {
    for (const char c : payload) d.checksum = (d.checksum ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

// One session from connect to the end of the map download; the socket is handed out so that the
// deadline can wake a session blocked in recv. `source` is the local address to connect from
// (empty: the system's choice), as the server limits connections per address.
inline Download RunSession(uint16_t port, const std::string& login, const std::string& password, bool keep,
                           std::atomic<plat::Socket>& slot, const std::string& source = "") {
    Download d;
    const plat::Socket s = posix::TcpConnectFrom(source, "127.0.0.1", port);
    if (s == plat::kNoSocket) {
        d.problem = "connect failed";
        return d;
    }
    slot = s;
    bool done = false;
    FrameReader reader;
    const FrameReader::Handler handler = [&](uint8_t type, uint8_t subtype, const std::string& payload) {
        const MessageId id{type, subtype};
        if (id == msg::kLoginChallenge) {
            const std::string digest = LoginDigest(login, password, payload, LoginSaltPlain());
            SendAll(s, BuildFrame(msg::kLoginReply.type, msg::kLoginReply.subtype, login + "#" + digest + "#0"));
        } else if (id == msg::kLoginAccepted) {
            SendAll(s, BuildFrame(msg::kMapRequest.type, msg::kMapRequest.subtype, ""));
        } else if (id == msg::kMapChunk) {
            if (payload.empty()) {
                done = true;
                return;
            }
            ++d.chunks;
            d.bytes += payload.size();
            Mix(d, payload);
            if (keep) d.payloads.push_back(payload);
        } else if (type == msg::kLoginType || id == msg::kAuthFailure || id == msg::kRepeatedAuth) {
            d.problem = "refused " + std::to_string(type) + "," + std::to_string(subtype);
            done = true;
        }
    };
    SendAll(s, BuildFrame(msg::kLoginRequest.type, msg::kLoginRequest.subtype, "3"));
    static thread_local char buffer[kReceiveBuffer];
    while (!done) {
        const long got = plat::SocketRecv(s, buffer, sizeof buffer);
        if (got <= 0) break;
        reader.Feed(buffer, static_cast<size_t>(got), handler);
    }
    d.ok = done && d.problem.empty();
    if (!done && d.problem.empty()) d.problem = "connection ended before the end of the map";
    slot = plat::kNoSocket;
    plat::SocketClose(s);
    return d;
}

}  // namespace bench
