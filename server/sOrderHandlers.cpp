// kestrava-server's answers to the player's orders: the paid server search and the probe order
// (net/sMessages.h), whose probes then fly in what (5,11) returns. Pairs with sWorld.h (the
// galaxy, the clock, the sent probes), sHandlers.h (their names for the table) and sServer.h (log).
#include <cmath>   // Required for: std::hypot
#include <map>     // Required for: sent probes by account
#include <vector>  // Required for: std::vector

#include "data/sDataUnit.h"  // Required for: SplitBySeparator
#include "data/sLock.h"      // Required for: Mutex, LockGuard, GUARDED_BY
#include "net/sMessages.h"   // Required for: msg::
#include "server/sLimits.h"  // Required for: LogText
#include "server/sHandlers.h"
#include "server/sServer.h"
#include "server/sWorld.h"

namespace {

using server::RequestNumber;
using server::Session;

// The search kind "5": the stars no player owns. Two bytes a star after a two-byte head; the cap
// keeps the compressed reply inside one frame even where deflate cannot shrink it.
constexpr size_t kMaxSearchStars = 30000;

struct SentProbe {
    int32_t FromX, FromY, ToX, ToY;
    int32_t FromNumber, ToNumber, ToPlanet, Count;
    int64_t LaunchedAt, Duration;
};

struct OrderState {
    Mutex lock;                                                             // sessions run on threads of their own
    std::map<std::string, std::vector<SentProbe>> probes GUARDED_BY(lock);  // by account
};
OrderState orders;

// Arrived probes are dropped, so a list holds only what is still under way.
void DropArrived(std::vector<SentProbe>& probes, int64_t now) {
    std::erase_if(probes, [now](const SentProbe& p) { return now > p.LaunchedAt + p.Duration; });
}

const server::GalaxyStar* StarByNumber(int32_t number) {
    const auto& stars = server::WorldGalaxy().Stars();
    if (number < 1 || number > static_cast<int32_t>(stars.size())) return nullptr;
    const server::GalaxyStar& star = stars[static_cast<size_t>(number - 1)];  // index 0 is star 1
    return star.Number == number ? &star : nullptr;
}

bool OwnedByNobody(const server::GalaxyStar& star) {
    for (const server::GalaxySlot& slot : star.Slots)
        if (slot.Present && !slot.Owner.empty()) return false;
    return true;
}

// Why the order cannot fly, or empty when it can.
std::string CheckOrder(const std::string& login, const TSepRec& fields, SentProbe& probe) {
    if (fields.Count != 5) return "not five fields";
    const int32_t fromStar = RequestNumber(fields.Items[1]), fromPlanet = RequestNumber(fields.Items[2]);
    const int32_t toStar = RequestNumber(fields.Items[3]), toPlanet = RequestNumber(fields.Items[4]);
    const int32_t count = RequestNumber(fields.Items[5]);
    if (fromStar < 0 || fromPlanet < 0 || toStar < 0 || toPlanet < 0 || count < 0) return "not numbers";
    // A star has slots 1 to 5; told apart from a slot of someone else's, so the log says which.
    if (fromPlanet < 1 || fromPlanet > 5) return "no such own planet";
    const server::GalaxyStar* from = StarByNumber(fromStar);
    if (from == nullptr || !from->Slots[fromPlanet - 1].Present || from->Slots[fromPlanet - 1].Owner != login)
        return "not own planet";
    const server::GalaxyStar* to = StarByNumber(toStar);
    if (to == nullptr) return "no such star";
    if (toPlanet > 5) return "no such planet";
    if (count < 1) return "no probes";
    if (static_cast<uint32_t>(count) > server::ServerOptions().maxProbes)
        return "over " + std::to_string(server::ServerOptions().maxProbes) + " probes";
    const double distance = std::hypot(double(to->X) - from->X, double(to->Y) - from->Y);
    // Slow enough to be seen on the map for a while, however close the target.
    probe = {from->X,
             from->Y,
             to->X,
             to->Y,
             fromStar,
             toStar,
             toPlanet,
             count,
             server::ServerSeconds(),
             600 + static_cast<int64_t>(distance / 4)};
    return std::string();
}

}  // namespace

namespace server {

void OnServerSearch(Session& session, const std::string& payload) {
    if (payload != "5") {
        server::LogEvent("search unknown kind " + server::LogText(payload) + " " + session.Login());
        return;
    }
    size_t found = 0;
    const std::string reply = server::NoOwnerSearchReply(server::WorldGalaxy().Stars(), found);
    session.Send(msg::kSearchReply, server::CompressText(reply));
    server::LogEvent("search no alive stars " + session.Login() + " " + std::to_string(found) + " stars");
}

// The order: own star "#" own planet "#" target star "#" target planet or 0 "#" count.
void OnProbeOrder(Session& session, const std::string& payload) {
    TSepRec fields;
    SplitBySeparator(payload, '#', fields);
    SentProbe probe{};
    std::string refusal = CheckOrder(session.Login(), fields, probe);
    if (refusal.empty()) {
        // Each account's list is bounded, so it stays small and its (5,11) reply one frame.
        LockGuard guard(orders.lock);
        std::vector<SentProbe>& mine = orders.probes[session.Login()];
        DropArrived(mine, server::ServerSeconds());
        if (mine.size() >= server::ServerOptions().maxOrders)
            refusal = "over " + std::to_string(server::ServerOptions().maxOrders) + " orders under way";
        else
            mine.push_back(probe);
    }
    if (!refusal.empty()) {
        session.Send(msg::kProbeReply, "e " + refusal);
        server::LogSecurityEvent("probe refused " + session.Login() + " " + server::LogText(payload) + " " + refusal);
        return;
    }
    session.Send(msg::kProbeReply, "ok");
    server::LogEvent("probe sent " + session.Login() + " " + payload);
}


std::string NoOwnerSearchReply(const std::vector<GalaxyStar>& stars, size_t& found) {
    std::string reply = "5";
    reply += '\0';  // not read by the client
    found = 0;
    for (const GalaxyStar& star : stars) {
        if (!OwnedByNobody(star)) continue;
        if (found == kMaxSearchStars) break;
        reply += static_cast<char>(star.Number >> 8);
        reply += static_cast<char>(star.Number & 0xFF);
        ++found;
    }
    return reply;
}

std::string SentProbes(const std::string& login, int64_t now, size_t room) {
    LockGuard guard(orders.lock);
    const auto it = orders.probes.find(login);
    if (it == orders.probes.end()) return std::string();
    std::string out;
    DropArrived(it->second, now);
    for (const SentProbe& p : it->second) {
        const int64_t fields[] = {p.FromX,    p.FromY,      p.ToX,
                                  p.ToY,      p.FromNumber, p.ToNumber,
                                  p.ToPlanet, p.Count,      p.LaunchedAt + p.Duration - now};
        std::string record;
        for (size_t k = 0; k < std::size(fields); ++k) {
            if (k > 0) record += msg::kFieldSep;
            record += std::to_string(fields[k]);
        }
        record += msg::kRecordSep;
        if (out.size() + record.size() > room) break;
        out += record;
    }
    return out;
}

}  // namespace server
