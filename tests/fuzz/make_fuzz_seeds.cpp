// Writes the seed inputs of every fuzz target: logs in to a running kestrava-server as the
// client would, asks for everything it serves, and turns the messages it gets back (and the
// client's own requests) into one folder of seeds per target. Run by scripts/fuzz-seeds.sh,
// which starts the server and copies the test fixtures beside these.
#include <cstdio>      // Required for: std::fprintf
#include <filesystem>  // Required for: the seed folders
#include <map>         // Required for: messages by pair
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "data/sDataUnit.h"
#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"
#include "app/sSettings.h"
#include "net/sFraming.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

struct Message {
    uint8_t type, subtype;
    std::string payload;
};

class Link {
public:
    explicit Link(plat::Socket s) : socket_(s) {}
    void Send(uint8_t type, uint8_t subtype, const std::string& payload)
    {
        const std::string frame = BuildFrame(type, subtype, payload);
        sentStream += frame;
        for (size_t sent = 0; sent < frame.size();) {
            const long n = plat::SocketSend(socket_, frame.data() + sent, frame.size() - sent);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    // Reads until a message of this pair has arrived; false when the stream ends first.
    bool WaitFor(uint8_t type, uint8_t subtype)
    {
        char buffer[16384];
        while (true) {
            for (size_t i = seen_; i < received.size(); ++i)
                if (received[i].type == type && received[i].subtype == subtype) {
                    seen_ = i + 1;
                    return true;
                }
            const long got = plat::SocketRecv(socket_, buffer, sizeof buffer);
            if (got <= 0) return false;
            receivedStream.append(buffer, static_cast<size_t>(got));
            reader_.Feed(buffer, static_cast<size_t>(got), [this](uint8_t t, uint8_t s, const std::string& p) {
                received.push_back({t, s, p});
            });
        }
    }

    std::string sentStream, receivedStream;
    std::vector<Message> received;

private:
    plat::Socket socket_;
    FrameReader reader_;
    size_t seen_ = 0;
};

fs::path outRoot;

void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = outRoot / target;
    fs::create_directories(folder);
    fuzz::WriteBytes((folder / name).string(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

const Message* Find(const Link& link, uint8_t type, uint8_t subtype)
{
    for (const Message& m : link.received)
        if (m.type == type && m.subtype == subtype) return &m;
    return nullptr;
}

std::string Frames(const std::vector<Message>& messages)
{
    std::string stream;
    for (const Message& m : messages) stream += BuildFrame(m.type, m.subtype, m.payload);
    return stream;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Fail("usage: make_fuzz_seeds PORT OUTPUT_FOLDER");
    const uint16_t port = static_cast<uint16_t>(std::stoi(argv[1]));
    outRoot = fs::absolute(argv[2]);
    plat::SocketsStartup();
    const plat::Socket s = plat::TcpConnect("127.0.0.1", port);
    if (s == plat::kNoSocket) return Fail("cannot connect to kestrava-server");
    Link link(s);

    // The login exchange and the requests the client makes after it, each answer awaited.
    link.Send(1, 1, "3");
    if (!link.WaitFor(1, 1)) return Fail("no challenge");
    const std::string challenge = link.received.back().payload;
    link.Send(1, 2, "demo#" + MD5String("demo:demo=" + challenge + "-" + LoginSaltPlain()) + "#0");
    if (!link.WaitFor(1, 0)) return Fail("login refused (the seed server runs with the built-in account)");
    const std::string loginSent = link.sentStream;
    const struct { uint8_t type, subtype; const char* payload; } asks[] = {
        {2, 3, ""}, {5, 3, ""}, {5, 5, ""}, {5, 7, ""}, {5, 11, ""}, {3, 3, "1"}, {3, 3, "2"}, {2, 5, ""}};
    for (const auto& ask : asks) {
        link.Send(ask.type, ask.subtype, ask.payload);
        if (!link.WaitFor(ask.type, ask.subtype)) return Fail("a request went unanswered");
    }
    while (Find(link, 2, 5) && !link.received.back().payload.empty())
        if (!link.WaitFor(2, 5)) return Fail("the map download did not end");
    // A star that exists, for the planet list: the first star of the map text has its number at bytes 2..3.
    std::string mapText;
    std::vector<Message> chunks;
    for (const Message& m : link.received)
        if (m.type == 2 && m.subtype == 5 && !m.payload.empty()) {
            chunks.push_back(m);
            mapText += InflatePayload(m.payload);
        }
    if (mapText.size() < 4) return Fail("no map text");
    const int firstStar = static_cast<uint8_t>(mapText[2]) * 256 + static_cast<uint8_t>(mapText[3]);
    link.Send(2, 7, std::to_string(firstStar));
    if (!link.WaitFor(2, 7)) return Fail("no planet list");
    link.Send(255, 2, "");  // the keep-alive answer has no reply of its own
    plat::SocketClose(s);

    // The wire streams.
    std::vector<Message> small;
    for (const Message& m : link.received)
        if (!(m.type == 2 && m.subtype == 5)) small.push_back(m);
    Seed("fuzz_frame_reader", "from-server", Frames(small));
    Seed("fuzz_frame_reader", "from-client", link.sentStream);
    Seed("fuzz_frame_reader", "map-chunks", Frames(chunks));
    Seed("fuzz_server_message", "session", Frames(small));
    std::vector<Message> download = chunks;
    download.push_back({2, 5, ""});
    Seed("fuzz_server_message", "map-download", Frames(download));
    // The last byte chooses whether the harness logs in first (FuzzedDataProvider reads it from the end).
    Seed("fuzz_server_connection", "login-only", loginSent + '\0');
    Seed("fuzz_server_connection", "requests", link.sentStream.substr(loginSent.size()) + '\1');
    Seed("fuzz_server_connection", "refused-before-login", link.sentStream.substr(loginSent.size()) + '\0');

    // The texts of the world messages, inflated where they come compressed.
    const struct { uint8_t type, subtype; bool compressed; const char* parser; } texts[] = {
        {2, 3, false, "ApplyOwnPlanets"},  {2, 7, true, "ApplyPlanetList"},      {3, 3, true, "ApplyAlliance"},
        {5, 3, true, "ApplyOwnFleets"},    {5, 5, true, "ApplyAnFleets"},        {5, 7, true, "ApplyStandingFleets"},
        {5, 11, true, "ApplyZondes"}};
    for (const auto& t : texts) {
        const Message* m = Find(link, t.type, t.subtype);
        if (m == nullptr) return Fail("a world message is missing");
        const std::string text = t.compressed ? InflatePayload(m->payload) : m->payload;
        Seed(std::string("fuzz_") + t.parser, "from-server", text);
        // The two dialogs' replies use the same record and field separators as the fleet lists.
        if (t.type == 5 && t.subtype == 3) {
            Seed("fuzz_ApplySearchReply", "records", text);
            Seed("fuzz_ApplyProbeReply", "records", text);
        }
        if (t.compressed) Seed("fuzz_inflate", "message-" + std::to_string(t.type) + "-" + std::to_string(t.subtype), m->payload);
    }
    Seed("fuzz_inflate", "map-chunk", chunks.front().payload);
    // FuzzedDataProvider takes the chunk lengths from the front and the compress choice from the end.
    Seed("fuzz_map_download", "map-text", mapText.substr(0, 4000) + '\1');

    // The files the client writes, made by the client's own code from what arrived.
    const fs::path scratch = outRoot / ".scratch";
    fs::create_directories(scratch);
    const fs::path previous = fs::current_path();
    fs::current_path(scratch);
    ParseMap(mapText.substr(0, 40 * 12));  // a few dozen stars: a small cache file
    for (const Message& m : link.received)
        if (m.type == 3 && m.subtype == 3) ApplyAlliance(InflatePayload(m.payload));
    PlayerLogin = "demo";
    PlayerPassword = "demo1234";
    ClientSettings.SavePassword = -1;
    SaveSettings();
    Seed("fuzz_star_cache", "usermap.bin", fuzz::ReadBytes("usermap.bin"));
    Seed("fuzz_client_settings", "client.bin", fuzz::ReadBytes("client.bin"));
    Seed("fuzz_alliances", "alliances.bin", fuzz::ReadBytes("alliances.bin"));
    fs::current_path(previous);
    fs::remove_all(scratch);

    Seed("fuzz_settings_file", "kestrava.ini",
         "# Lines are \"key = value\"; '#' starts a comment.\nserver = 127.0.0.1\n"
         "scramble_key = K7q2Xv9Lm4Rt8Wz1Np6Ys\nlogin_salt = 7A7345016C430C755D0D66320C154B077E48\n");
    Seed("fuzz_settings_file", "crlf-and-junk", "server=10.0.0.1\r\nscramble_key = short\r\nlogin_salt\r\n= \n");
    std::printf("make_fuzz_seeds: seeds written to %s\n", outRoot.string().c_str());
    return 0;
}
