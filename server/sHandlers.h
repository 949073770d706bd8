// The handlers of kestrava-server's messages and its startup, each named where the table is
// filled (sWiring.cpp). Pairs with sHandlers.cpp (the login, the keep-alive answer),
// sWorldHandlers.cpp (the galaxy and the world's lists) and sOrderHandlers.cpp (searches, probe
// orders); the payload of each pair is noted in net/sMessages.h.
#pragma once

#include <string>  // Required for: std::string

#include "server/sServer.h"  // Required for: Session, Options

namespace server {

// The login exchange (sHandlers.cpp).
void OnLoginRequest(Session& session, const std::string& payload);
void OnLoginReply(Session& session, const std::string& payload);
void OnKeepAliveAnswer(Session& session, const std::string& payload);

// The world (sWorldHandlers.cpp): the galaxy is made at startup, before the first connection.
void MakeGalaxy(const Options& options);
void OnMapRequest(Session& session, const std::string& payload);
void OnOwnPlanets(Session& session, const std::string& payload);
void OnPlanetList(Session& session, const std::string& payload);
void OnAlliance(Session& session, const std::string& payload);
void OnOwnFleets(Session& session, const std::string& payload);
void OnOtherFleets(Session& session, const std::string& payload);
void OnStandingFleets(Session& session, const std::string& payload);
void OnProbes(Session& session, const std::string& payload);

// Orders (sOrderHandlers.cpp).
void OnServerSearch(Session& session, const std::string& payload);
void OnProbeOrder(Session& session, const std::string& payload);

}  // namespace server
