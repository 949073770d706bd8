// The message catalogue of the server link: one name per (type, subtype) and what its payload
// holds, for the client (net/, game/, dialogs/, map/) and kestrava-server alike. The frame that
// carries them is in sFraming.h.
//
// A pair means different things in the two directions ((1,2) is the login reply going up and
// "unknown login" coming down), so each direction has names of its own. "Compressed" means one
// complete zlib stream that InflatePayload turns into the text described; "records r, fields f"
// means text cut with SplitBySeparator, every record (the last included) followed by r.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: uint8_t

struct MessageId {
    uint8_t type;
    uint8_t subtype;
    // One number per pair, for switch labels and handler tables.
    constexpr int Key() const { return type * 256 + subtype; }
    constexpr bool operator==(const MessageId&) const = default;
};

constexpr int MessageKey(uint8_t type, uint8_t subtype) { return MessageId{type, subtype}.Key(); }

namespace msg {

// Client to server.
inline constexpr MessageId kLoginRequest{1, 1};  // plain "3"; sent right after connecting
inline constexpr MessageId kLoginReply{1, 2};    // plain login "#" MD5(password ":" login "=" challenge "-" salt) "#0"
inline constexpr MessageId kOwnPlanetsRequest{2, 3};  // empty
inline constexpr MessageId kMapRequest{2, 5};         // empty
inline constexpr MessageId kPlanetListRequest{2, 7};  // plain decimal star number
inline constexpr MessageId kSearchRequest{2, 16};     // plain "5": the paid server-side search
inline constexpr MessageId kAllianceRequest{3, 3};    // plain decimal alliance number
inline constexpr MessageId kProbeOrder{
    5, 1};  // plain, five fields by "#": own star, own planet, target star, target planet (0 for a star), count
inline constexpr MessageId kOwnFleetsRequest{5, 3};       // empty
inline constexpr MessageId kAnFleetsRequest{5, 5};        // empty
inline constexpr MessageId kStandingFleetsRequest{5, 7};  // empty
inline constexpr MessageId kZondesRequest{5, 11};         // empty
inline constexpr MessageId kKeepAliveAnswer{255, 2};      // empty; the answer to kKeepAlive

// Server to client.
inline constexpr MessageId kLoginAccepted{1, 0};   // ignored
inline constexpr MessageId kLoginChallenge{1, 1};  // plain challenge text, any bytes, may be empty
inline constexpr MessageId kUnknownLogin{1, 2};    // ignored; the server closes the connection
inline constexpr MessageId kWrongDigest{1, 4};     // ignored; the server closes the connection
inline constexpr MessageId kLoginBlocked{1, 5};    // ignored; the server closes the connection
// Plain (the one uncompressed list): records ";", fields ":": 1 star number, 2 Aux2, 3 name.
inline constexpr MessageId kOwnPlanets{2, 3};
// Compressed map text (star entries back to back, see game/sMapDownload.cpp); one download is
// many chunks, each a stream of its own, and an empty payload ends it.
inline constexpr MessageId kMapChunk{2, 5};
// Compressed; records byte 1, fields byte 7; one record per planet slot: 1 star number, 2 slot
// 1..5, 3 Aux3, 4 atmosphere, 5 temperature, 6 amount, 7 owner, 8 rating, 9 badge, 10 alliance,
// 11 war rating, 12-13 unused, 14 Aux14, 15 Aux15.
inline constexpr MessageId kPlanetList{2, 7};
// Compressed, binary: byte 0 "5" (else nothing more is read), byte 1 unused, then star numbers
// as big-endian 16-bit pairs; an odd last byte is not read.
inline constexpr MessageId kSearchReply{2, 16};
// Compressed; records byte 1, fields byte 7; the first record only, at least 6 fields:
// 1 alliance number 1..500, 2 Aux2, 3 Aux3, 4 Aux4, 5 name.
inline constexpr MessageId kAlliance{3, 3};
// Plain: a first byte "e" means refused, anything else sent; empty is ignored.
inline constexpr MessageId kProbeReply{5, 1};
// Compressed; records byte 1, fields byte 7; one record per fleet, at least 17 fields: 1 id,
// 2 Aux2, 3 mission, 4-8 from (number, sub, name, x, y), 9-13 destination (the same five),
// 14 remaining seconds, 15 duration, 16 Text16, 17 Text17.
inline constexpr MessageId kOwnFleets{5, 3};
// As kOwnFleets; field 17 is the number Aux17.
inline constexpr MessageId kAnFleets{5, 5};
// Compressed; records byte 1, fields byte 7: 1 id, 2 Aux2, 3 x, 4 y, 5 name, 6 Aux6, 7 Aux7.
inline constexpr MessageId kStandingFleets{5, 7};
// Compressed; records byte 1, fields byte 7: 1 from x, 2 from y, 3 to x, 4 to y, 5-8 unused,
// 9 remaining seconds to arrival.
inline constexpr MessageId kZondes{5, 11};
inline constexpr MessageId kAuthFailure{255, 0};   // ignored; the server drops the connection
inline constexpr MessageId kRepeatedAuth{255, 1};  // ignored; another login took the account
inline constexpr MessageId kKeepAlive{255, 2};     // ignored; answered at once with kKeepAliveAnswer

// One readable name per pair and direction, for every log line that names a message.
struct MessageName {
    MessageId id;
    const char* name;
};
inline constexpr MessageName kNamesFromClient[] = {
    {kLoginRequest, "login request"},
    {kLoginReply, "login reply"},
    {kOwnPlanetsRequest, "own planets request"},
    {kMapRequest, "map request"},
    {kPlanetListRequest, "planet list request"},
    {kSearchRequest, "search request"},
    {kAllianceRequest, "alliance request"},
    {kProbeOrder, "probe order"},
    {kOwnFleetsRequest, "own fleets request"},
    {kAnFleetsRequest, "other fleets request"},
    {kStandingFleetsRequest, "standing fleets request"},
    {kZondesRequest, "probes request"},
    {kKeepAliveAnswer, "keep-alive answer"},
};
inline constexpr MessageName kNamesFromServer[] = {
    {kLoginAccepted, "login accepted"},
    {kLoginChallenge, "login challenge"},
    {kUnknownLogin, "unknown login"},
    {kWrongDigest, "wrong digest"},
    {kLoginBlocked, "login blocked"},
    {kOwnPlanets, "own planets"},
    {kMapChunk, "map chunk"},
    {kPlanetList, "planet list"},
    {kSearchReply, "search reply"},
    {kAlliance, "alliance"},
    {kProbeReply, "probe reply"},
    {kOwnFleets, "own fleets"},
    {kAnFleets, "other fleets"},
    {kStandingFleets, "standing fleets"},
    {kZondes, "probes"},
    {kAuthFailure, "authentication failure"},
    {kRepeatedAuth, "repeated authentication"},
    {kKeepAlive, "keep-alive"},
};
template <size_t N>
constexpr const char* NameIn(const MessageName (&names)[N], MessageId id) {
    for (const MessageName& n : names) {
        if (n.id == id) return n.name;
    }
    return "unknown";
}
// What the client receives, and what the server receives.
constexpr const char* NameFromServer(MessageId id) { return NameIn(kNamesFromServer, id); }
constexpr const char* NameFromClient(MessageId id) { return NameIn(kNamesFromClient, id); }

// The separators of the "records r, fields f" texts above.
inline constexpr char kRecordSep = '\x01';
inline constexpr char kFieldSep = '\x07';

// Before the login is accepted the server answers only messages of these types.
inline constexpr uint8_t kLoginType = 1;
inline constexpr uint8_t kLinkType = 255;

}  // namespace msg
