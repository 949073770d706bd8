// The input format of the drawing fuzz target (fuzz_drawing.cpp), shared with the seed writer
// (make_fuzz_seeds.cpp): records of a kind byte, a big-endian 16-bit length and that many bytes.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string

namespace fuzzdrawing {

// Every kind but the last two is the inflated text of one message, applied by its parser.
enum Kind : uint8_t {
    kOwnPlanets,
    kPlanetList,
    kAlliance,
    kOwnFleets,
    kAnFleets,
    kStandingFleets,
    kZondes,
    kSearchReply,
    kProbeReply,
    kMap,     // a map text, parsed as a finished download
    kCamera,  // 4 bytes centre X, 4 centre Y, 4 zoom, 2 pointer x, 2 pointer y, big-endian
    kKinds
};

// One record; a text longer than the length field can say is cut to 65,535 bytes.
inline std::string Record(Kind kind, const std::string& text) {
    const size_t n = text.size() < 65535 ? text.size() : 65535;
    return std::string{static_cast<char>(kind), static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} +
           text.substr(0, n);
}

}  // namespace fuzzdrawing
