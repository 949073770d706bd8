// kestrava-server's answers about the world: the map download, own planets, the planets of a
// star, an alliance entry, the three fleet lists and the probes in flight (net/sMessages.h).
// Pairs with sGalaxy.h (the world), sHandlers.h (their names for the table), sServer.h (log) and
// sWorld.h (what the order handlers share with these).
#include <atomic>   // Required for: the clock a test sets, read by the session threads
#include <chrono>   // Required for: the server clock of fleets and probes
#include <memory>   // Required for: std::unique_ptr
#include <set>      // Required for: the accounts whose map went out (--map-once)
#include <sstream>  // Required for: the own planets' log line

#include "net/sMessages.h"  // Required for: msg::
#include "server/sGalaxy.h"
#include "server/sLimits.h"  // Required for: LogText
#include "server/sHandlers.h"
#include "server/sServer.h"
#include "server/sWorld.h"

namespace {

using server::RequestNumber;
using server::Session;

struct WorldState {
    std::unique_ptr<server::Galaxy> galaxy;  // made before the first connection, read-only after
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::atomic<int64_t> testSeconds{-1};  // set by a test that runs the clock itself; -1 the real clock
};
WorldState world;

using server::ServerSeconds;

void SendCompressed(Session& session, MessageId id, const std::string& text) {
    session.Send(id, server::CompressText(text));
}

// The accounts whose map has gone out (--map-once), from any session thread.
struct MapsServed {
    Mutex lock;
    std::set<std::string> logins GUARDED_BY(lock);
};

}  // namespace

namespace server {

void MakeGalaxy(const server::Options& options) {
    server::GalaxyShape shape = server::GalaxyShape::Spiral;
    server::ParseGalaxyShape(options.shape, shape);  // checked with the options
    // The accounts own the planets of the galaxy, so it is made from the same list the login checks.
    const std::vector<std::string> logins = server::AccountLogins();
    world.galaxy = std::make_unique<server::Galaxy>(options.seed, options.stars, logins, options.radius, shape);
    world.start = std::chrono::steady_clock::now();
    server::LogEvent("galaxy seed " + std::to_string(options.seed) + " stars " +
                     std::to_string(world.galaxy->Stars().size()) + " radius " + std::to_string(options.radius) +
                     " map " + std::to_string(world.galaxy->MapText().size()) + " bytes in " +
                     std::to_string(world.galaxy->MapChunks().size()) + " chunks shape " + options.shape);
    // Each account's own planets as the probe dialog takes them ("star:planet"), so that a new
    // player of the demo galaxy knows where to send from.
    for (const std::string& login : logins) {
        std::string line = "planets " + login;
        std::istringstream entries(world.galaxy->OwnPlanetList(login));
        for (std::string entry; std::getline(entries, entry, ';');) {
            const size_t second = entry.find(':', entry.find(':') + 1);
            line += " " + entry.substr(0, second);
        }
        server::LogEvent(line);
    }
}

void OnMapRequest(Session& session, const std::string&) {
    if (server::ServerOptions().mapOnce) {
        // As a server that allows one map a day: a later request waits for tomorrow, unanswered.
        static MapsServed served;
        LockGuard guard(served.lock);
        if (!served.logins.insert(session.Login()).second) {
            server::LogEvent("unanswered 2,5 map once " + session.Login());
            return;
        }
    }
    size_t bytes = 0;
    for (const std::string& chunk : world.galaxy->MapChunks()) {
        session.Send(msg::kMapChunk, chunk);
        bytes += chunk.size();
    }
    session.Send(msg::kMapChunk, std::string());  // the end of the download
    server::LogEvent("map " + session.Login() + " " + std::to_string(world.galaxy->MapChunks().size()) + " chunks " +
                     std::to_string(bytes) + " bytes");
}

void OnOwnPlanets(Session& session, const std::string&) {
    session.Send(msg::kOwnPlanets, world.galaxy->OwnPlanetList(session.Login()));  // the one plain list
    server::LogEvent("own planets " + session.Login());
}

void OnPlanetList(Session& session, const std::string& payload) {
    const int32_t number = RequestNumber(payload);
    const std::string text = world.galaxy->PlanetList(number);
    if (text.empty()) {
        server::LogEvent("planets unknown star " + server::LogText(payload));
        return;
    }
    SendCompressed(session, msg::kPlanetList, text);
    server::LogEvent("planets star " + std::to_string(number));
}

void OnAlliance(Session& session, const std::string& payload) {
    const int32_t number = RequestNumber(payload);
    const std::string text = world.galaxy->AllianceEntry(number);
    if (text.empty()) {
        server::LogEvent("alliance unknown " + server::LogText(payload));
        return;
    }
    SendCompressed(session, msg::kAlliance, text);
    server::LogEvent("alliance " + std::to_string(number));
}

void OnOwnFleets(Session& session, const std::string&) {
    SendCompressed(session, msg::kOwnFleets, world.galaxy->OwnFleets(session.Login(), ServerSeconds()));
    server::LogEvent("own fleets " + session.Login());
}

void OnOtherFleets(Session& session, const std::string&) {
    SendCompressed(session, msg::kAnFleets, world.galaxy->OtherFleets(session.Login(), ServerSeconds()));
    server::LogEvent("other fleets " + session.Login());
}

void OnStandingFleets(Session& session, const std::string&) {
    SendCompressed(session, msg::kStandingFleets, world.galaxy->StandingFleets(session.Login()));
    server::LogEvent("standing fleets " + session.Login());
}

void OnProbes(Session& session, const std::string&) {
    const int64_t now = ServerSeconds();
    const std::string own = world.galaxy->Probes(session.Login(), now);
    // The orders fill what is left of a list that, compressed, still fits one frame.
    const size_t room = own.size() < server::kMaxProbeListText ? server::kMaxProbeListText - own.size() : 0;
    SendCompressed(session, msg::kZondes, own + server::SentProbes(session.Login(), now, room));
    server::LogEvent("probes " + session.Login());
}


const Galaxy& WorldGalaxy() { return *world.galaxy; }

int32_t RequestNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return -1;
    int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int64_t ServerSeconds() {
    const int64_t fixed = world.testSeconds;
    if (fixed >= 0) return fixed;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - world.start).count();
}

void SetServerSecondsForTest(int64_t seconds) { world.testSeconds = seconds; }

}  // namespace server
