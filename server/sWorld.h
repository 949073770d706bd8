// What the handler files of kestrava-server share: the galaxy made at startup, the server clock,
// the number parser of the requests and the probes sent during this run. Pairs with sWorldHandlers.cpp (galaxy, clock,
// (5,11)) and sOrderHandlers.cpp (orders and searches, the sent probes).
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: int64_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "server/sGalaxy.h"

namespace server {

const Galaxy& WorldGalaxy();  // made before the first connection, read-only after
int64_t ServerSeconds();      // since the galaxy was made
// A test that serves sessions in-process holds the clock at these seconds; -1 gives the real one back.
void SetServerSecondsForTest(int64_t seconds);

// A decimal number of at most nine digits, as the requests and orders carry them; -1 for
// anything else, so that it names no star, alliance or count.
int32_t RequestNumber(const std::string& text);

// The paid search's answer over these stars: "5", one byte the client does not read, and the
// big-endian numbers of the stars where no planet has an owner, at most 30,000 (found: how many).
std::string NoOwnerSearchReply(const std::vector<GalaxyStar>& stars, size_t& found);

// The longest (5,11) text: deflate grows a text it cannot shrink by a few bytes per 16 KiB block
// at most, so this much stays inside one frame once compressed.
constexpr size_t kMaxProbeListText = 60000;
// The (5,11) records of the probes this account sent that are still under way, each followed by
// its record separator, so they append to the galaxy's own list; at most `room` bytes of them,
// the oldest first.
std::string SentProbes(const std::string& login, int64_t now, size_t room);

}  // namespace server
