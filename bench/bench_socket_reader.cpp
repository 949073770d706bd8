// How fast a map download is received over loopback: a bare recv loop (the machine's limit),
// the socket thread's reader delivering every message, and a reader that receives one byte
// per call. Prints the three throughputs and their ratios, all measured in this one run.
#include <algorithm>  // Required for: std::max
#include <chrono>     // Required for: steady_clock
#include <cstdio>     // Required for: std::printf
#include <string>     // Required for: std::string
#include <thread>     // Required for: the sending side

#include "net/sFraming.h"            // Required for: BuildFrame, SendAll, FrameReader, ReadFrames
#include "platform/platform.h"       // Required for: loopback sockets
#include "platform/posix/sockets.h"  // Required for: SocketLocalPort

namespace {

constexpr size_t kChunkPayload = 60000;  // a map chunk as the server sends it
constexpr size_t kDownload = 4u << 20;   // one download: 4 MiB of payload
constexpr int kBulkRepeats = 32;         // downloads per connection for the fast readers
constexpr int kRounds = 7;               // best of, for the fast readers

struct Result {
    double seconds = 0;
    uint64_t bytes = 0;
    uint64_t messages = 0;
    double MBps() const { return seconds > 0 ? bytes / seconds / 1e6 : 0; }
};

std::string MakeDownload() {
    std::string stream;
    for (size_t done = 0; done < kDownload; done += kChunkPayload) {
        std::string payload(std::min(kChunkPayload, kDownload - done), '\0');
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((done + i) * 131 >> 3);
        stream += BuildFrame(2, 5, payload);
    }
    stream += BuildFrame(2, 5, "");  // the end of the download
    return stream;
}

// Streams `repeats` copies of the download over a fresh loopback connection to `receive`,
// which returns what it counted; times only the receiving.
template <class Receiver>
Result Measure(const std::string& download, int repeats, Receiver receive) {
    const plat::Socket listener = plat::TcpListen("127.0.0.1", 0);
    const uint16_t port = posix::SocketLocalPort(listener);
    std::thread sender([&] {
        const plat::Socket s = plat::TcpAccept(listener);
        for (int r = 0; r < repeats; ++r)
            if (!SendAll(s, download)) break;
        plat::SocketClose(s);
    });
    const plat::Socket s = plat::TcpConnect("127.0.0.1", port);
    const auto start = std::chrono::steady_clock::now();
    Result result = receive(s);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sender.join();
    plat::SocketClose(s);
    plat::SocketClose(listener);
    return result;
}

Result BareRecv(plat::Socket s) {
    static char buffer[kReceiveBuffer];
    Result r;
    long got;
    while ((got = plat::SocketRecv(s, buffer, sizeof buffer)) > 0) r.bytes += static_cast<uint64_t>(got);
    return r;
}

Result SocketThreadReader(plat::Socket s) {
    Result r;
    FrameReader reader;
    uint64_t payloadBytes = 0;
    r.bytes = ReadFrames(s, reader, [&](uint8_t, uint8_t, const std::string& payload) {
        ++r.messages;
        payloadBytes += payload.size();
    });
    return r;
}

// The state machine with one recv per byte and one append per payload byte.
Result OneByteReader(plat::Socket s) {
    Result r;
    std::string payload;
    uint32_t length = 0;
    unsigned n = 0;
    uint8_t type = 0, subtype = 0;
    unsigned char byte;
    while (plat::SocketRecv(s, &byte, 1) > 0) {
        ++r.bytes;
        ++n;
        bool complete = false;
        if (n == 1)
            length = byte * 256u;
        else if (n == 2)
            length += byte;
        else if (n == 3)
            type = byte;
        else if (n == 4) {
            subtype = byte;
            complete = length == 0;
        } else {
            payload.push_back(static_cast<char>(byte));
            complete = payload.size() == length;
        }
        if (complete) {
            ++r.messages;
            payload.clear();
            length = 0;
            n = 0;
        }
    }
    (void)type;
    (void)subtype;
    return r;
}

// Best of several rounds, the two fast readers taking turns so that a busy moment of the machine
// falls on both alike.
void BestOfRounds(const std::string& download, Result& bare, Result& reader) {
    for (int round = 0; round < kRounds; ++round) {
        const Result b = Measure(download, kBulkRepeats, BareRecv);
        const Result r = Measure(download, kBulkRepeats, SocketThreadReader);
        if (round == 0 || b.MBps() > bare.MBps()) bare = b;
        if (round == 0 || r.MBps() > reader.MBps()) reader = r;
    }
}

}  // namespace

int main() {
    plat::SocketsStartup();
    const std::string download = MakeDownload();
    const uint64_t framesPerDownload = (kDownload + kChunkPayload - 1) / kChunkPayload + 1;
    std::printf("download: %zu bytes in %llu frames of up to %zu payload bytes, loopback\n", download.size(),
                static_cast<unsigned long long>(framesPerDownload), kChunkPayload);

    Result bare, reader;
    BestOfRounds(download, bare, reader);
    const Result oneByte = Measure(download, 1, OneByteReader);

    const bool complete = bare.bytes == download.size() * kBulkRepeats &&
                          reader.messages == framesPerDownload * kBulkRepeats && oneByte.messages == framesPerDownload;
    std::printf("bare recv into 64 KiB        %10.1f MB/s  (%llu bytes)\n", bare.MBps(),
                static_cast<unsigned long long>(bare.bytes));
    std::printf("socket thread reader         %10.1f MB/s  (%llu messages)\n", reader.MBps(),
                static_cast<unsigned long long>(reader.messages));
    std::printf("one-byte recv reader         %10.1f MB/s  (%llu messages)\n", oneByte.MBps(),
                static_cast<unsigned long long>(oneByte.messages));
    const double toBare = reader.MBps() / std::max(bare.MBps(), 1e-9);
    const double toOneByte = reader.MBps() / std::max(oneByte.MBps(), 1e-9);
    std::printf("reader / bare recv           %10.2f  (wanted >= 0.5)\n", toBare);
    std::printf("reader / one-byte reader     %10.1f  (wanted >= 100)\n", toOneByte);
    std::printf("every message delivered: %s\n", complete ? "yes" : "NO");
    return complete ? 0 : 1;
}
