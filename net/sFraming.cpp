// Frame building and the receiving state machine of the server link.
// Pairs with sFraming.h; used by sNetTread.cpp, the development server and bench/.
//
// Frame layout, both directions, nothing else on the connection (no checksum):
//
//   offset 0   length, high byte   payload length, big-endian
//   offset 1   length, low byte
//   offset 2   type                message type 0..255
//   offset 3   subtype             message subtype 0..255
//   offset 4   payload             `length` bytes of any value; may be empty
//
// A message is named by its pair (type,subtype). The payload is Windows-1251 text or a zlib
// stream depending on the message; framing only counts bytes.
#include "net/sFraming.h"

#include <algorithm>  // Required for: std::min
#include <memory>     // Required for: std::unique_ptr

std::string BuildFrame(uint8_t type, uint8_t subtype, std::string_view payload) {
    // A longer payload would wrap the length field and desynchronise the whole stream.
    if (payload.size() > kMaxPayload) return std::string();
    std::string frame;
    frame.reserve(kFrameHeaderSize + payload.size());
    frame.push_back(static_cast<char>(payload.size() >> 8));
    frame.push_back(static_cast<char>(payload.size() & 0xFF));
    frame.push_back(static_cast<char>(type));
    frame.push_back(static_cast<char>(subtype));
    frame.append(payload);
    return frame;
}

bool SendAll(plat::Socket socket, std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const long n = plat::SocketSend(socket, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void FrameReader::Reset() {
    Payload.clear();
    Length = 0;
    HeaderBytes = 0;
}

void FrameReader::Feed(const char* data, size_t size, const Handler& handler) {
    size_t pos = 0;
    while (pos < size) {
        if (HeaderBytes < kFrameHeaderSize) {
            const uint8_t byte = static_cast<uint8_t>(data[pos++]);
            switch (++HeaderBytes) {
            case 1: Length = byte * 256u; break;
            case 2: Length += byte; break;
            case 3: MsgType = byte; break;
            default: MsgSubtype = byte; break;
            }
            if (HeaderBytes == kFrameHeaderSize && OnBytes) OnBytes(MsgType, MsgSubtype, kFrameHeaderSize);
            // An empty payload is complete with its fourth byte.
            if (HeaderBytes < kFrameHeaderSize || Length != 0) continue;
        } else {
            // Payload bytes are appended as one run per receive, never one at a time: a map
            // download is megabytes of them.
            const size_t take = std::min<size_t>(size - pos, Length - Payload.size());
            Payload.append(data + pos, take);
            pos += take;
            if (OnBytes) OnBytes(MsgType, MsgSubtype, take);
            if (Payload.size() < Length) continue;
        }
        handler(MsgType, MsgSubtype, Payload);
        Reset();
    }
}

uint64_t ReadFrames(plat::Socket socket, FrameReader& reader, const FrameReader::Handler& handler, ReadEnd* end) {
    const std::unique_ptr<char[]> buffer(new char[kReceiveBuffer]);
    uint64_t total = 0;
    long got = 0;
    while (true) {
        got = plat::SocketRecv(socket, buffer.get(), kReceiveBuffer);
        if (got <= 0) break;
        total += static_cast<uint64_t>(got);
        reader.Feed(buffer.get(), static_cast<size_t>(got), handler);
    }
    if (end != nullptr) {
        *end = ReadEnd{got < 0,           reader.InsideFrame(),  reader.HeaderWhole(),  reader.MsgType,
                       reader.MsgSubtype, reader.Payload.size(), reader.PayloadLength()};
    }
    reader.Reset();
    return total;
}
