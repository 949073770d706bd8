// The frame format of the server link and its reader, shared by the socket thread, the
// development server and the benchmark. Pairs with sFraming.cpp.
#pragma once

#include <cstddef>      // Required for: size_t
#include <cstdint>      // Required for: uint8_t, uint32_t
#include <functional>   // Required for: std::function (message handler)
#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view

#include "platform/platform.h"

constexpr size_t kFrameHeaderSize = 4;
constexpr size_t kMaxPayload = 65535;     // the two length bytes cannot say more
constexpr size_t kReceiveBuffer = 65536;  // one recv fills at most this much

// The whole frame for one message; empty when the payload does not fit the length field.
std::string BuildFrame(uint8_t type, uint8_t subtype, std::string_view payload);

// Sends every byte, looping over partial sends, for the client and the server alike. False when
// the connection failed first (part of the bytes may be out: nothing after them reads right).
bool SendAll(plat::Socket socket, std::string_view bytes);

// Reassembles messages from the byte stream in arrival order. Feed it whatever recv returned;
// it calls the handler once per complete message and never before the previous call returned.
class FrameReader {
public:
    using Handler = std::function<void(uint8_t type, uint8_t subtype, const std::string& payload)>;

    void Feed(const char* data, size_t size, const Handler& handler);
    void Reset();  // drops a partial message
    bool InsideFrame() const { return HeaderBytes != 0; }
    bool HeaderWhole() const { return HeaderBytes >= kFrameHeaderSize; }
    uint32_t PayloadLength() const { return Length; }  // from the header, once it is whole

    // When set, told of the bytes of each frame as they arrive, before the handler sees the whole
    // message: the four header bytes once the pair is known, then every run of payload bytes.
    using Arrival = std::function<void(uint8_t type, uint8_t subtype, size_t bytes)>;
    Arrival OnBytes;

    // The message being assembled.
    std::string Payload;
    uint8_t MsgType = 0;
    uint8_t MsgSubtype = 0;

private:
    uint32_t Length = 0;       // L: payload length from the header
    unsigned HeaderBytes = 0;  // n, capped at the header size
};

// How a receive loop ended (ReadFrames, or the socket thread's own), for the log line about the
// lost connection.
struct ReadEnd {
    bool failed = false;       // the receive reported an error; else the peer closed (or a shutdown)
    bool insideFrame = false;  // a partial message was left, and dropped
    bool headerWhole = false;  // ... with its pair and length known:
    uint8_t type = 0, subtype = 0;
    size_t received = 0, length = 0;  // its payload bytes that came, of the length its header gave
};

// Receives into a 64 KiB buffer and feeds the reader until the peer closes or an error occurs.
// A partial message left at the end is dropped. Returns the number of bytes received; `end`,
// when given, says how the run ended.
uint64_t ReadFrames(plat::Socket socket, FrameReader& reader, const FrameReader::Handler& handler,
                    ReadEnd* end = nullptr);
