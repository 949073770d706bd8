// The development server's world: a galaxy generated from a seed (same seed, same world), with
// the payload texts of the map download and the world data messages. Pairs with sGalaxy.cpp;
// sWorldHandlers.cpp answers the messages from it.
#pragma once

#include <cstdint>  // Required for: fixed-width integers
#include <map>      // Required for: std::map (owners to their planets)
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

namespace server {

// A small deterministic generator (SplitMix64): the same seed gives the same numbers everywhere.
class GalaxyRandom {
public:
    explicit GalaxyRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    uint32_t Below(uint32_t bound);              // 0..bound-1; 0 when bound is 0
    int32_t Between(int32_t low, int32_t high);  // low..high inclusive
    bool Percent(uint32_t chance) { return Below(100) < chance; }

private:
    uint64_t state_;
};

struct GalaxySlot {
    bool Present = false;
    uint8_t Aux3 = 0;
    uint8_t Atmosphere = 0;  // 0 asteroid field, 1..4 a planet
    int8_t Temperature = 0;
    int32_t Amount = 0;
    std::string Owner;  // empty: unowned
    int32_t Rating = 0;
    uint16_t Badge = 0;
    uint16_t Alliance = 0;
    uint16_t WarRating = 0;
    uint8_t Aux14 = 0;
    uint8_t Aux15 = 0;
};

struct GalaxyStar {
    uint8_t Flags = 0;  // bit 0 known, bit 1 flagged, bit 2 "Rad", bit 3 "Targon'"
    uint8_t Tag = 0;
    uint16_t Number = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
    std::string Name;  // may be longer than the client's 10 characters
    GalaxySlot Slots[5];
};

struct GalaxyAlliance {
    std::string Tag;
    uint8_t Aux3 = 0;
    uint16_t Aux4 = 0;
    std::string Name;
    int32_t Members = 0;
};

struct OwnedPlanet {
    int32_t StarIndex = 0;  // into Stars
    int32_t Slot = 0;       // 1..5
};

// How the stars lie: evenly in a disc, or in a galaxy's shape (a core, spiral arms, clusters and
// voids between them), so that the minimap shows the shape and a screen in the populated parts
// holds about as many stars as a real one.
enum class GalaxyShape { Disc, Spiral };
bool ParseGalaxyShape(const std::string& text, GalaxyShape& shape);  // "disc" or "spiral"

constexpr uint32_t kMaxGalaxyStars = 65535;
constexpr uint32_t kDefaultGalaxyRadius = 31000;
constexpr uint32_t kMaxGalaxyRadius = 32767;  // the disc stays inside the map's 0..65535
constexpr size_t kMapChunkRaw = 48000;        // map text per chunk before compression

class Galaxy {
public:
    // starCount is cut to kMaxGalaxyStars. Every account owns planets (its home star first). The
    // stars lie within `radius` map units of the middle of the map, cut to kMaxGalaxyRadius.
    Galaxy(uint32_t seed, uint32_t starCount, const std::vector<std::string>& accounts,
           uint32_t radius = kDefaultGalaxyRadius, GalaxyShape shape = GalaxyShape::Disc);

    const std::vector<GalaxyStar>& Stars() const { return stars_; }  // index 0 is star number 1
    const std::string& MapText() const { return mapText_; }
    // The map as complete zlib streams of at most 65,535 bytes each, in order.
    const std::vector<std::string>& MapChunks() const { return mapChunks_; }

    // Payload texts before compression. `now` is the server's clock in seconds; fleets and probes
    // travel their routes over and over, so every moment has its remaining times.
    std::string OwnPlanetList(const std::string& login) const;           // msg::kOwnPlanets
    std::string PlanetList(int32_t starNumber) const;                    // msg::kPlanetList; empty for an unknown star
    std::string AllianceEntry(int32_t number) const;                     // msg::kAlliance; empty outside 1..500
    std::string OwnFleets(const std::string& login, int64_t now) const;  // msg::kOwnFleets
    std::string OtherFleets(const std::string& login, int64_t now) const;  // msg::kAnFleets
    std::string StandingFleets(const std::string& login) const;            // msg::kStandingFleets
    std::string Probes(const std::string& login, int64_t now) const;       // msg::kZondes

private:
    uint64_t PlayerSeed(const std::string& login, uint64_t salt) const;
    std::vector<int32_t> PlayerStars(const std::string& login) const;  // star indexes it owns or starts from
    // The stars around an account's home (home first), where its fleets and probes fly.
    std::vector<int32_t> Neighbourhood(const std::string& login) const;

    uint32_t seed_;
    std::vector<GalaxyStar> stars_;
    std::vector<GalaxyAlliance> alliances_;  // index 0 unused
    std::map<std::string, std::vector<OwnedPlanet>> owned_;
    std::map<std::string, std::vector<int32_t>> neighbourhood_;
    std::string mapText_;
    std::vector<std::string> mapChunks_;
};

// One complete zlib stream of the text.
std::string CompressText(const std::string& text);

}  // namespace server
