// kestrava-server's answers about the world: the map download (2,5), own planets (2,3), the
// planets of a star (2,7), an alliance entry (3,3), the fleet lists (5,3), (5,5), (5,7) and the
// probes in flight (5,11). Pairs with sGalaxy.h (the world), sServer.h (registration, log) and
// sWorld.h (what the order handlers share with these).
#include <chrono>   // Required for: the server clock of fleets and probes
#include <fstream>  // Required for: the accounts file
#include <memory>   // Required for: std::unique_ptr
#include <sstream>  // Required for: reading the accounts file

#include "server/sGalaxy.h"
#include "server/sServer.h"
#include "server/sWorld.h"

namespace {

using server::Session;

struct WorldState {
    std::unique_ptr<server::Galaxy> galaxy;  // made before the first connection, read-only after
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
WorldState world;

using server::ServerSeconds;

// The accounts own the planets of the galaxy, so it is made from the same list the login checks.
std::vector<std::string> AccountLogins(const server::Options& options)
{
    std::vector<std::string> logins;
    if (options.accountsFile.empty()) {
        logins.push_back("demo");
        return logins;
    }
    std::ifstream file(options.accountsFile, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    for (const server::Account& account : server::ParseAccounts(text.str())) logins.push_back(account.login);
    return logins;
}

void MakeGalaxy(const server::Options& options)
{
    world.galaxy = std::make_unique<server::Galaxy>(options.seed, options.stars, AccountLogins(options));
    world.start = std::chrono::steady_clock::now();
    server::LogEvent("galaxy seed " + std::to_string(options.seed) + " stars " + std::to_string(world.galaxy->Stars().size()) +
                     " map " + std::to_string(world.galaxy->MapText().size()) + " bytes in " +
                     std::to_string(world.galaxy->MapChunks().size()) + " chunks");
}

// A decimal request payload; anything else asks for nothing.
int32_t RequestNumber(const std::string& payload)
{
    if (payload.empty() || payload.size() > 9) return -1;
    int32_t value = 0;
    for (const char c : payload) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

void SendCompressed(Session& session, uint8_t type, uint8_t subtype, const std::string& text)
{
    session.Send(type, subtype, server::CompressText(text));
}

void OnMapRequest(Session& session, const std::string&)
{
    size_t bytes = 0;
    for (const std::string& chunk : world.galaxy->MapChunks()) {
        session.Send(2, 5, chunk);
        bytes += chunk.size();
    }
    session.Send(2, 5, std::string());  // the end of the download
    server::LogEvent("map " + session.Login() + " " + std::to_string(world.galaxy->MapChunks().size()) + " chunks " +
                     std::to_string(bytes) + " bytes");
}

void OnOwnPlanets(Session& session, const std::string&)
{
    session.Send(2, 3, world.galaxy->OwnPlanetList(session.Login()));  // the one plain list
    server::LogEvent("own planets " + session.Login());
}

void OnPlanetList(Session& session, const std::string& payload)
{
    const int32_t number = RequestNumber(payload);
    const std::string text = world.galaxy->PlanetList(number);
    if (text.empty()) {
        server::LogEvent("planets unknown star " + payload);
        return;
    }
    SendCompressed(session, 2, 7, text);
    server::LogEvent("planets star " + std::to_string(number));
}

void OnAlliance(Session& session, const std::string& payload)
{
    const int32_t number = RequestNumber(payload);
    const std::string text = world.galaxy->AllianceEntry(number);
    if (text.empty()) {
        server::LogEvent("alliance unknown " + payload);
        return;
    }
    SendCompressed(session, 3, 3, text);
    server::LogEvent("alliance " + std::to_string(number));
}

void OnOwnFleets(Session& session, const std::string&)
{
    SendCompressed(session, 5, 3, world.galaxy->OwnFleets(session.Login(), ServerSeconds()));
    server::LogEvent("own fleets " + session.Login());
}

void OnOtherFleets(Session& session, const std::string&)
{
    SendCompressed(session, 5, 5, world.galaxy->OtherFleets(session.Login(), ServerSeconds()));
    server::LogEvent("other fleets " + session.Login());
}

void OnStandingFleets(Session& session, const std::string&)
{
    SendCompressed(session, 5, 7, world.galaxy->StandingFleets(session.Login()));
    server::LogEvent("standing fleets " + session.Login());
}

void OnProbes(Session& session, const std::string&)
{
    const int64_t now = ServerSeconds();
    SendCompressed(session, 5, 11, world.galaxy->Probes(session.Login(), now) + server::SentProbes(session.Login(), now));
    server::LogEvent("probes " + session.Login());
}

server::StartupRegistration galaxyStartup(&MakeGalaxy);
server::HandlerRegistration mapHandler(2, 5, &OnMapRequest);
server::HandlerRegistration ownPlanetsHandler(2, 3, &OnOwnPlanets);
server::HandlerRegistration planetListHandler(2, 7, &OnPlanetList);
server::HandlerRegistration allianceHandler(3, 3, &OnAlliance);
server::HandlerRegistration ownFleetsHandler(5, 3, &OnOwnFleets);
server::HandlerRegistration otherFleetsHandler(5, 5, &OnOtherFleets);
server::HandlerRegistration standingFleetsHandler(5, 7, &OnStandingFleets);
server::HandlerRegistration probesHandler(5, 11, &OnProbes);

}  // namespace

namespace server {

const Galaxy& WorldGalaxy() { return *world.galaxy; }

int64_t ServerSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - world.start).count();
}

}  // namespace server
