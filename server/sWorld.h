// What the handler files of kestrava-server share: the galaxy made at startup, the server clock
// and the probes sent during this run. Pairs with sWorldHandlers.cpp (galaxy, clock, (5,11))
// and sOrderHandlers.cpp (orders and searches, the sent probes).
#pragma once

#include <cstdint>  // Required for: int64_t
#include <string>   // Required for: std::string

#include "server/sGalaxy.h"

namespace server {

const Galaxy& WorldGalaxy();  // made before the first connection, read-only after
int64_t ServerSeconds();      // since the galaxy was made

// The (5,11) records of the probes this account sent that are still under way, each followed by
// its record separator, so they append to the galaxy's own list.
std::string SentProbes(const std::string& login, int64_t now);

}  // namespace server
