// kestrava-server's wiring: which handler answers each client message, and what runs at startup,
// filled in one place by name, as the client's app/sWiring.cpp fills its own. Pairs with
// sHandlers.h (the handlers) and sServer.h (the table).
#include "net/sMessages.h"  // Required for: msg::
#include "server/sHandlers.h"
#include "server/sServer.h"  // Required for: RegisterHandler, RegisterStartupHook

namespace server {

void WireServer() {
    RegisterHandler(msg::kLoginRequest, OnLoginRequest);
    RegisterHandler(msg::kLoginReply, OnLoginReply);
    RegisterHandler(msg::kKeepAliveAnswer, OnKeepAliveAnswer);
    RegisterHandler(msg::kMapRequest, OnMapRequest);
    RegisterHandler(msg::kOwnPlanetsRequest, OnOwnPlanets);
    RegisterHandler(msg::kPlanetListRequest, OnPlanetList);
    RegisterHandler(msg::kAllianceRequest, OnAlliance);
    RegisterHandler(msg::kOwnFleetsRequest, OnOwnFleets);
    RegisterHandler(msg::kAnFleetsRequest, OnOtherFleets);
    RegisterHandler(msg::kStandingFleetsRequest, OnStandingFleets);
    RegisterHandler(msg::kZondesRequest, OnProbes);
    RegisterHandler(msg::kSearchRequest, OnServerSearch);
    RegisterHandler(msg::kProbeOrder, OnProbeOrder);
    RegisterStartupHook(MakeGalaxy);
}

}  // namespace server
