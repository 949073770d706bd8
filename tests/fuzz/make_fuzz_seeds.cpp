// Writes the seed inputs of every fuzz target: logs in to a running kestrava-server as the
// client would, asks for everything it serves, and turns the messages it gets back (and the
// client's own requests) into one folder of seeds per target. Run by scripts/fuzz-seeds.sh,
// which starts the server and copies the test fixtures beside these.
#include <cstdio>      // Required for: std::fprintf
#include <filesystem>  // Required for: the seed folders
#include <map>         // Required for: messages by pair
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "fuzz/fuzz_drawing.h"
#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"
#include "map/sMapUnit.h"  // Required for: SaveStarCacheAfterParse
#include "net/sFraming.h"
#include "net/sLoginDigest.h"
#include "net/sMessages.h"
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
    void Send(MessageId id, const std::string& payload) {
        const std::string frame = BuildFrame(id.type, id.subtype, payload);
        sentStream += frame;
        SendAll(socket_, frame);
    }
    // Reads until a message of this pair has arrived; false when the stream ends first.
    bool WaitFor(MessageId id) {
        const uint8_t type = id.type, subtype = id.subtype;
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

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = outRoot / target;
    fs::create_directories(folder);
    fuzz::WriteBytes((folder / name).string(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

const Message* Find(const Link& link, MessageId id) {
    for (const Message& m : link.received)
        if (MessageId{m.type, m.subtype} == id) return &m;
    return nullptr;
}

bool Is(const Message& m, MessageId id) { return MessageId{m.type, m.subtype} == id; }

std::string Frames(const std::vector<Message>& messages) {
    std::string stream;
    for (const Message& m : messages) stream += BuildFrame(m.type, m.subtype, m.payload);
    return stream;
}

int Fail(const char* what) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: make_fuzz_seeds PORT OUTPUT_FOLDER");
    const uint16_t port = static_cast<uint16_t>(std::stoi(argv[1]));
    outRoot = fs::absolute(argv[2]);
    plat::SocketsStartup();
    const plat::Socket s = plat::TcpConnect("127.0.0.1", port);
    if (s == plat::kNoSocket) return Fail("cannot connect to kestrava-server");
    Link link(s);

    // The login exchange and the requests the client makes after it, each answer awaited.
    link.Send(msg::kLoginRequest, "3");
    if (!link.WaitFor(msg::kLoginChallenge)) return Fail("no challenge");
    const std::string challenge = link.received.back().payload;
    link.Send(msg::kLoginReply, "demo#" + LoginDigest("demo", "demo", challenge, LoginSaltPlain()) + "#0");
    if (!link.WaitFor(msg::kLoginAccepted))
        return Fail("login refused (the seed server runs with the built-in account)");
    const std::string loginSent = link.sentStream;
    const struct {
        MessageId ask, answer;
        const char* payload;
    } asks[] = {
        {msg::kOwnPlanetsRequest, msg::kOwnPlanets, ""},   {msg::kOwnFleetsRequest, msg::kOwnFleets, ""},
        {msg::kAnFleetsRequest, msg::kAnFleets, ""},       {msg::kStandingFleetsRequest, msg::kStandingFleets, ""},
        {msg::kZondesRequest, msg::kZondes, ""},           {msg::kAllianceRequest, msg::kAlliance, "1"},
        {msg::kAllianceRequest, msg::kAlliance, "2"},      {msg::kSearchRequest, msg::kSearchReply, "5"},
        {msg::kProbeOrder, msg::kProbeReply, "1#1#2#0#1"}, {msg::kMapRequest, msg::kMapChunk, ""}};
    for (const auto& ask : asks) {
        link.Send(ask.ask, ask.payload);
        if (!link.WaitFor(ask.answer)) return Fail("a request went unanswered");
    }
    while (!Is(link.received.back(), msg::kMapChunk) || !link.received.back().payload.empty())
        if (!link.WaitFor(msg::kMapChunk)) return Fail("the map download did not end");
    std::string mapText;
    std::vector<Message> chunks;
    for (const Message& m : link.received)
        if (Is(m, msg::kMapChunk) && !m.payload.empty()) {
            chunks.push_back(m);
            mapText += InflatePayload(m.payload);
        }
    if (mapText.size() < 4) return Fail("no map text");
    // A star that exists, for the planet list: the first entry has its number at bytes 2..3.
    const std::string firstNumber = mapText.substr(2, 2);
    const int firstStar = static_cast<uint8_t>(firstNumber[0]) * 256 + static_cast<uint8_t>(firstNumber[1]);
    link.Send(msg::kPlanetListRequest, std::to_string(firstStar));
    if (!link.WaitFor(msg::kPlanetList)) return Fail("no planet list");
    link.Send(msg::kKeepAliveAnswer, "");  // it has no reply of its own
    plat::SocketClose(s);

    // The wire streams.
    std::vector<Message> small;
    for (const Message& m : link.received)
        if (!Is(m, msg::kMapChunk)) small.push_back(m);
    Seed("fuzz_frame_reader", "from-server", Frames(small));
    Seed("fuzz_frame_reader", "from-client", link.sentStream);
    Seed("fuzz_frame_reader", "map-chunks", Frames(chunks));
    Seed("fuzz_server_message", "session", Frames(small));
    std::vector<Message> download = chunks;
    download.push_back({msg::kMapChunk.type, msg::kMapChunk.subtype, ""});
    Seed("fuzz_server_message", "map-download", Frames(download));
    // The last byte chooses whether the harness logs in first (FuzzedDataProvider reads it from the end).
    Seed("fuzz_server_connection", "login-only", loginSent + '\0');
    Seed("fuzz_server_connection", "requests", link.sentStream.substr(loginSent.size()) + '\1');
    Seed("fuzz_server_connection", "refused-before-login", link.sentStream.substr(loginSent.size()) + '\0');

    // The texts of the world messages, inflated where they come compressed.
    const struct {
        MessageId id;
        bool compressed;
        const char* parser;
    } texts[] = {{msg::kOwnPlanets, false, "ApplyOwnPlanets"}, {msg::kPlanetList, true, "ApplyPlanetList"},
                 {msg::kAlliance, true, "ApplyAlliance"},      {msg::kOwnFleets, true, "ApplyOwnFleets"},
                 {msg::kAnFleets, true, "ApplyAnFleets"},      {msg::kStandingFleets, true, "ApplyStandingFleets"},
                 {msg::kZondes, true, "ApplyZondes"}};
    for (const auto& t : texts) {
        const Message* m = Find(link, t.id);
        if (m == nullptr) return Fail("a world message is missing");
        const std::string text = t.compressed ? InflatePayload(m->payload) : m->payload;
        Seed(std::string("fuzz_") + t.parser, "from-server", text);
        if (t.compressed)
            Seed("fuzz_inflate", "message-" + std::to_string(m->type) + "-" + std::to_string(m->subtype), m->payload);
    }
    // The two dialogs' replies as the server sent them, and the short forms it may also send.
    if (const Message* m = Find(link, msg::kSearchReply))
        Seed("fuzz_ApplySearchReply", "from-server", InflatePayload(m->payload));
    if (const Message* m = Find(link, msg::kProbeReply)) Seed("fuzz_ApplyProbeReply", "from-server", m->payload);
    Seed("fuzz_ApplySearchReply", "none", "5");
    Seed("fuzz_ApplyProbeReply", "refused", "e");
    Seed("fuzz_ApplyProbeReply", "sent", "ok");
    Seed("fuzz_inflate", "map-chunk", chunks.front().payload);
    // FuzzedDataProvider takes the chunk lengths from the front and the compress choice from the end.
    Seed("fuzz_map_download", "map-text", mapText.substr(0, 4000) + '\1');

    // The drawing target: the whole session's texts over the served map, then the same lists at
    // the edges of what their fields can say.
    {
        using namespace fuzzdrawing;
        std::string session = Record(kMap, mapText);
        const struct {
            MessageId id;
            bool compressed;
            Kind kind;
        } lists[] = {{msg::kOwnPlanets, false, kOwnPlanets}, {msg::kPlanetList, true, kPlanetList},
                     {msg::kAlliance, true, kAlliance},      {msg::kOwnFleets, true, kOwnFleets},
                     {msg::kAnFleets, true, kAnFleets},      {msg::kStandingFleets, true, kStandingFleets},
                     {msg::kZondes, true, kZondes},          {msg::kSearchReply, true, kSearchReply},
                     {msg::kProbeReply, false, kProbeReply}};
        for (const auto& l : lists)
            for (const Message& m : link.received)
                if (Is(m, l.id)) session += Record(l.kind, l.compressed ? InflatePayload(m.payload) : m.payload);
        Seed("fuzz_drawing", "session", session);
        Seed("fuzz_drawing", "session-close-up",
             session + Record(kCamera, std::string("\0\0\x80\xE8\0\0\x7E\x2C\0\0\0\x0A\x02\0\x01\x70", 16)));

        const std::string f = std::string(1, msg::kFieldSep), r = std::string(1, msg::kRecordSep);
        auto fleet = [&](const std::string& x1, const std::string& y1, const std::string& x2, const std::string& y2,
                         const std::string& remaining, const std::string& duration) {
            return "77" + f + "0" + f + "2" + f + "1" + f + "1" + f + "From" + f + x1 + f + y1 + f + "2" + f + "1" + f +
                   "To" + f + x2 + f + y2 + f + remaining + f + duration + f + "" + f + "" + r;
        };
        const std::string big = "2147483647", small = "-2147483648";
        const std::string moving = fleet("33000", "32300", "2100000000", "32300", "100", "200") +
                                   fleet(small, small, big, big, "2147483647", "1") +
                                   fleet("0", "0", "65535", "65535", "-2147483648", "0") +
                                   fleet("1", "2", "3", "4", "", "");
        std::string edges = Record(kOwnFleets, moving) + Record(kAnFleets, moving);
        edges += Record(kStandingFleets, "1" + f + "0" + f + big + f + small + f + "Far" + f + "0" + f + "0" + r + "2" +
                                             f + "0" + f + "33000" + f + "32300" + f + "Near" + f + "0" + f + "0" + r);
        edges += Record(kZondes, big + f + big + f + small + f + small + f + f + f + f + f + "2147483647" + r +
                                     "33000" + f + "32300" + f + "33010" + f + "32310" + f + f + f + f + f + "0" + r);
        edges += Record(kOwnPlanets, "65535:5:Last;0:1:Zero;36:6:Six;");
        edges += Record(kAlliance, "500" + f + "a" + f + "1" + f + "2" + f + "Five hundred" + f + r);
        edges += Record(kAlliance, "501" + f + "a" + f + "1" + f + "2" + f + "Past the end" + f + r);
        edges +=
            Record(kPlanetList, "36" + f + "5" + f + "0" + f + "1" + f + "-128" + f + big + f + "Owner10chr" + f + big +
                                    f + "65535" + f + "500" + f + "65535" + f + f + f + "255" + f + "255" + r);
        std::string search = "5";
        search += '\0';
        for (int n = 0; n < 30000; ++n) search += {static_cast<char>(n >> 8 & 0xFF), static_cast<char>(n & 0xFF)};
        edges += Record(kSearchReply, search) + Record(kProbeReply, "e");
        Seed("fuzz_drawing", "edges", edges);
        Seed("fuzz_drawing", "edges-far-camera",
             edges + Record(kCamera, std::string("\x7F\xFF\xFF\xFF\x80\0\0\0\0\x0F\x42\x40\x03\xFF\x02\xBB", 16)));
    }

    // The files the client writes, made by the client's own code from what arrived.
    const fs::path scratch = outRoot / ".scratch";
    fs::create_directories(scratch);
    const fs::path previous = fs::current_path();
    fs::current_path(scratch);
    // Saved after a parse as in the program.
    SetMapParsedHook(SaveStarCacheAfterParse);
    ParseMap(mapText.substr(0, 40 * 12));  // a few dozen stars: a small cache file
    for (const Message& m : link.received)
        if (Is(m, msg::kAlliance)) ApplyAlliance(InflatePayload(m.payload));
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
