// Galaxy generation and the payload texts built from it. Everything comes from the seed through
// GalaxyRandom, in a fixed order, so two servers with the same seed and accounts send the same
// bytes (the remaining times of fleets and probes depend on the clock as well).
#include "server/sGalaxy.h"

#include <algorithm>    // Required for: std::sort, std::min
#include <cmath>        // Required for: the spiral arms (std::log, std::cos, std::sin, std::sqrt, std::hypot)
#include <string>       // Required for: std::to_string
#include <type_traits>  // Required for: std::is_convertible_v
#include <zlib.h>       // Required for: compress2, compressBound

#include "net/sMessages.h"  // Required for: the record and field separators

namespace server {

namespace {

using msg::kFieldSep;
using msg::kRecordSep;
constexpr int32_t kAllianceSlots = 500;
constexpr int32_t kUsedAlliances = 40;
constexpr int32_t kNpcPlayers = 300;
constexpr int32_t kCenter = 32768;

// An account's neighbourhood: this many stars besides the home, within these map units of it
// (the first screen at the starting zoom, left of the star panel), this far apart so that a
// click or a resting pointer picks one.
constexpr size_t kNeighbours = 9;
constexpr int32_t kNearLeft = -450, kNearRight = 250, kNearTop = -250, kNearBottom = 260;
constexpr int64_t kNearSpacing = 70;

// Alliance 1's name, "Северяне" in Windows-1251, as the client keeps and shows it.
constexpr const char* kCyrillicAllianceName = "\xD1\xE5\xE2\xE5\xF0\xFF\xED\xE5";

const char* const kSyllables[] = {"ka",  "ve", "ro",  "an", "tis", "el", "mor", "qua", "zen", "dri",
                                  "ul",  "sy", "pho", "ne", "xa",  "li", "tor", "gam", "ia",  "bel",
                                  "cor", "un", "es",  "vy", "ra",  "do", "kes", "tra", "om",  "ith"};
constexpr uint32_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];

// The structure of a spiral galaxy, drawn from the seed before its stars, in fractions of the
// radius. The populated parts (the core, the arms, the clusters between them) are about evenly
// dense, with sharp edges, and the gaps between them nearly empty: a screen at the starting zoom
// then holds a real galaxy's 20 to 100 stars wherever there are stars, and the minimap, where a
// screen is a few dots, shows the shape.
constexpr uint32_t kCoreShare = 32, kArmShare = 915, kClusterShare = 45;  // of 1000; the rest: thin dust
constexpr double kCoreRadius = 0.17;                                      // the arms leave the core here
constexpr double kArmEnd = 0.95;
constexpr double kArmHalfNear = 0.04, kArmHalfFar = 0.10;  // an arm's half width at its start, added by its end
constexpr double kClusterSigma = 0.025;
constexpr int kClusters = 24, kVoids = 6;
constexpr double kTurn = 6.283185307179586;

struct SpiralPlan {
    int arms = 2;
    double phase = 0, winding = 0;  // radians turned per e-fold of the distance from the middle
    struct Blob {
        double x, y, size;
    };
    std::vector<Blob> clusters, voids;
};

double Unit(GalaxyRandom& rng) { return static_cast<double>(rng.Below(1u << 30)) / (1u << 30); }
// About normal, from the sum of four uniform numbers: no tail past 3.5 spreads.
double Spread(GalaxyRandom& rng) { return (Unit(rng) + Unit(rng) + Unit(rng) + Unit(rng) - 2.0) * 1.7320508; }

// The angle of an arm's middle line at distance r.
double ArmAngle(const SpiralPlan& plan, int arm, double r) {
    return plan.phase + arm * kTurn / plan.arms + plan.winding * std::log(r / kCoreRadius);
}

SpiralPlan MakePlan(GalaxyRandom& rng) {
    SpiralPlan plan;
    plan.arms = 3;
    plan.phase = Unit(rng) * kTurn;
    plan.winding = 2.0 + Unit(rng) * 0.8;
    for (int i = 0; i < kClusters; ++i) {
        // Halfway between two arms, where they leave a gap wide enough.
        const double r = 0.45 + Unit(rng) * 0.47;
        const double a =
            ArmAngle(plan, static_cast<int>(rng.Below(static_cast<uint32_t>(plan.arms))), r) + kTurn / (2 * plan.arms);
        plan.clusters.push_back({r * std::cos(a), r * std::sin(a), kClusterSigma * (0.7 + Unit(rng) * 0.6)});
    }
    for (int i = 0; i < kVoids; ++i) {
        const double r = 0.3 + Unit(rng) * 0.6, a = Unit(rng) * kTurn;
        plan.voids.push_back({r * std::cos(a), r * std::sin(a), 0.05 + Unit(rng) * 0.05});
    }
    return plan;
}

bool InVoid(const SpiralPlan& plan, double x, double y) {
    for (const SpiralPlan::Blob& v : plan.voids)
        if ((x - v.x) * (x - v.x) + (y - v.y) * (y - v.y) < v.size * v.size) return true;
    return false;
}

// One star's place, in fractions of the radius from the middle, within the unit disc. Double
// arithmetic of one build: the same seed gives the same galaxy on the machine that serves it.
void SpiralPlace(GalaxyRandom& rng, const SpiralPlan& plan, double& x, double& y) {
    for (;;) {
        const uint32_t part = rng.Below(1000);
        if (part < kCoreShare) {  // evenly in the core's disc
            x = Unit(rng) * 2 - 1;
            y = Unit(rng) * 2 - 1;
            if (x * x + y * y > 1) continue;
            x *= kCoreRadius;
            y *= kCoreRadius;
        } else if (part < kCoreShare + kArmShare) {
            // Across an arm evenly; along it as many stars as its width holds, so that it is as
            // dense at its wide end as at its start.
            const int arm = static_cast<int>(rng.Below(static_cast<uint32_t>(plan.arms)));
            const double h0 = kArmHalfNear, h1 = kArmHalfFar;
            const double t = (std::sqrt(h0 * h0 + Unit(rng) * (2 * h0 * h1 + h1 * h1)) - h0) / h1;
            const double r = kCoreRadius + (kArmEnd - kCoreRadius) * t;
            const double angle = ArmAngle(plan, arm, r);
            // Across the arm: square to its line, which turns `winding` radians per e-fold.
            const double c = std::cos(angle), s = std::sin(angle);
            const double nx = -(s + plan.winding * c), ny = c - plan.winding * s;
            const double across = (Unit(rng) * 2 - 1) * (h0 + h1 * t) * 3.0 / plan.arms / std::hypot(nx, ny);
            x = r * c + across * nx;
            y = r * s + across * ny;
            if (InVoid(plan, x, y)) continue;
        } else if (part < kCoreShare + kArmShare + kClusterShare) {
            const SpiralPlan::Blob& b = plan.clusters[rng.Below(static_cast<uint32_t>(plan.clusters.size()))];
            x = b.x + Spread(rng) * b.size;
            y = b.y + Spread(rng) * b.size;
        } else {
            x = Unit(rng) * 2 - 1;
            y = Unit(rng) * 2 - 1;
        }
        if (x * x + y * y <= 1) return;
    }
}

std::string MakeName(GalaxyRandom& rng, int minSyllables, int maxSyllables) {
    std::string name;
    const int count = rng.Between(minSyllables, maxSyllables);
    for (int i = 0; i < count; ++i) name += kSyllables[rng.Below(kSyllableCount)];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// FNV-1a: a login's own stream of numbers, the same on every run.
uint64_t HashText(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Fields joined by the byte 7, the record closed by the byte 1.
class RecordWriter {
public:
    template <class T>
    RecordWriter& operator<<(const T& value) {
        if (fields_++ > 0) out_ += kFieldSep;
        if constexpr (std::is_convertible_v<T, std::string>)
            out_ += value;
        else
            out_ += std::to_string(value);
        return *this;
    }
    void EndRecord() {
        out_ += kRecordSep;
        fields_ = 0;
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
    int fields_ = 0;
};

// Seconds left on a route that is flown over and over: arrival, then off again at once.
int64_t RemainingOnLoop(int64_t now, int64_t duration, int64_t phase) { return duration - (now + phase) % duration; }

// A player of the galaxy who is not an account.
struct Npc {
    std::string Name;
    uint16_t Alliance;
    int32_t Rating;
    uint16_t WarRating;
    uint16_t Badge;
};

// A present slot without an owner.
GalaxySlot Body(uint8_t atmosphere, int8_t temperature, int32_t amount) {
    GalaxySlot slot;
    slot.Present = true;
    slot.Atmosphere = atmosphere;
    slot.Temperature = temperature;
    slot.Amount = amount;
    return slot;
}

void Settle(GalaxySlot& slot, const Npc& owner) {
    slot.Owner = owner.Name;
    slot.Rating = owner.Rating;
    slot.Badge = owner.Badge;
    slot.Alliance = owner.Alliance;
    slot.WarRating = owner.WarRating;
}

}  // namespace

uint64_t GalaxyRandom::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t GalaxyRandom::Below(uint32_t bound) { return static_cast<uint32_t>(((Next() >> 32) * bound) >> 32); }

int32_t GalaxyRandom::Between(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(Below(static_cast<uint32_t>(high - low + 1)));
}

std::string CompressText(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::string();
    out.resize(size);
    return out;
}

bool ParseGalaxyShape(const std::string& text, GalaxyShape& shape) {
    if (text == "disc")
        shape = GalaxyShape::Disc;
    else if (text == "spiral")
        shape = GalaxyShape::Spiral;
    else
        return false;
    return true;
}

Galaxy::Galaxy(uint32_t seed, uint32_t starCount, const std::vector<std::string>& accounts, uint32_t radius,
               GalaxyShape shape)
    : seed_(seed) {
    GalaxyRandom rng(seed);
    // Apart from the stars' own numbers, so that the rest of the world comes as from a disc.
    GalaxyRandom places(seed ^ 0x5DEECE66Dull);
    const SpiralPlan plan = shape == GalaxyShape::Spiral ? MakePlan(places) : SpiralPlan{};
    starCount = std::min(starCount, kMaxGalaxyStars);
    const int64_t kRadius = std::min(radius, kMaxGalaxyRadius);

    alliances_.resize(kAllianceSlots + 1);
    for (int32_t n = 1; n <= kUsedAlliances; ++n) {
        GalaxyAlliance& a = alliances_[n];
        a.Name = MakeName(rng, 2, 3);
        a.Tag = a.Name.substr(0, 3);
        a.Aux3 = static_cast<uint8_t>(rng.Below(10));
        a.Aux4 = static_cast<uint16_t>(rng.Below(5000));
    }

    std::vector<Npc> npcs(kNpcPlayers);
    for (Npc& p : npcs) {
        p.Name = MakeName(rng, 2, 3);
        p.Alliance = rng.Percent(60) ? static_cast<uint16_t>(rng.Between(1, kUsedAlliances)) : 0;
        p.Rating = rng.Between(0, 250000);
        p.WarRating = static_cast<uint16_t>(rng.Below(3000));
        p.Badge = rng.Percent(5) ? static_cast<uint16_t>(rng.Between(1, 99)) : 0;
        if (p.Alliance) ++alliances_[p.Alliance].Members;
    }

    stars_.resize(starCount);
    for (uint32_t i = 0; i < starCount; ++i) {
        GalaxyStar& star = stars_[i];
        star.Number = static_cast<uint16_t>(i + 1);
        int64_t dx, dy;
        do {  // a disc, by rejection: integer arithmetic only, the same on every machine
            dx = rng.Between(-kRadius, kRadius);
            dy = rng.Between(-kRadius, kRadius);
        } while (dx * dx + dy * dy > kRadius * kRadius);
        if (shape == GalaxyShape::Spiral) {  // the disc's draws are made all the same, for what follows
            double x = 0, y = 0;
            SpiralPlace(places, plan, x, y);
            dx = std::clamp<int64_t>(std::llround(x * static_cast<double>(kRadius)), -kRadius, kRadius);
            dy = std::clamp<int64_t>(std::llround(y * static_cast<double>(kRadius)), -kRadius, kRadius);
        }
        star.X = static_cast<uint16_t>(kCenter + dx);
        star.Y = static_cast<uint16_t>(kCenter + dy);
        star.Name = MakeName(rng, 1, 4);  // four syllables can pass the client's 10 characters
        star.Flags = static_cast<uint8_t>((rng.Percent(25) ? 1 : 0) | (rng.Percent(2) ? 2 : 0));
        const uint32_t kind = rng.Below(100);
        if (kind < 6)
            star.Flags |= 4;
        else if (kind < 10)
            star.Flags |= 8;
        star.Tag = rng.Percent(3) ? static_cast<uint8_t>(rng.Between(1, 255)) : 0;

        for (int k = 0; k < 5; ++k) {
            GalaxySlot& slot = star.Slots[k];
            const bool gate = k == 4;
            slot.Present = rng.Percent(gate ? 15 : 70);
            if (!slot.Present) continue;
            slot.Aux3 = static_cast<uint8_t>(rng.Below(10));
            slot.Atmosphere = gate || rng.Percent(25) ? 0 : static_cast<uint8_t>(rng.Between(1, 4));
            slot.Temperature = static_cast<int8_t>(rng.Between(-120, 120));
            slot.Amount = gate ? rng.Between(0, 5000) : slot.Atmosphere ? rng.Between(0, 40) : rng.Between(1000, 90000);
            slot.Aux14 = static_cast<uint8_t>(rng.Below(4));
            slot.Aux15 = static_cast<uint8_t>(rng.Below(4));
            if ((slot.Atmosphere != 0 || gate) && rng.Percent(35)) {
                const Npc& owner = npcs[rng.Below(kNpcPlayers)];
                slot.Owner = owner.Name;
                slot.Rating = owner.Rating;
                slot.Badge = owner.Badge;
                slot.Alliance = owner.Alliance;
                slot.WarRating = owner.WarRating;
            }
        }
    }

    // The accounts settle last, in name order, so the list order in the accounts file does not
    // change the world. Each gets a neighbourhood: a home and a few stars moved around it, so
    // that the first screen after login (centred on the home) shows planets, owners, alliances,
    // a hypergate, fleets and probes.
    std::vector<std::string> logins = accounts;
    std::sort(logins.begin(), logins.end());
    const Npc* cyrillicMember = nullptr;  // a player of alliance 1, whose name is Cyrillic
    for (const Npc& p : npcs)
        if (p.Alliance == 1 && !cyrillicMember) cyrillicMember = &p;
    alliances_[1].Name = kCyrillicAllianceName;
    for (const std::string& login : logins) {
        if (stars_.empty()) break;
        GalaxyRandom own(PlayerSeed(login, 1));
        const uint16_t alliance = static_cast<uint16_t>(own.Between(1, kUsedAlliances));
        ++alliances_[alliance].Members;

        std::vector<int32_t> near;
        const size_t wanted = std::min<size_t>(kNeighbours + 1, starCount);
        while (near.size() < wanted) {
            const int32_t i = static_cast<int32_t>(own.Below(starCount));
            if (std::find(near.begin(), near.end(), i) == near.end()) near.push_back(i);
        }
        // The client centres on the own star with the highest index: that one is the home.
        const size_t ownCount = std::min<size_t>(3, near.size());
        std::iter_swap(near.begin(), std::max_element(near.begin(), near.begin() + ownCount));
        const GalaxyStar& home = stars_[near[0]];

        std::vector<std::pair<int32_t, int32_t>> placed{{0, 0}};  // offsets from the home
        for (size_t j = 1; j < near.size(); ++j) {
            int32_t dx = 0, dy = 0;
            for (int attempt = 0; attempt < 200; ++attempt) {
                dx = own.Between(kNearLeft, kNearRight);
                dy = own.Between(kNearTop, kNearBottom);
                bool apart = true;
                for (const auto& [px, py] : placed)
                    apart = apart &&
                            int64_t(dx - px) * (dx - px) + int64_t(dy - py) * (dy - py) >= kNearSpacing * kNearSpacing;
                if (apart) break;
            }
            placed.push_back({dx, dy});
            stars_[near[j]].X = static_cast<uint16_t>(std::clamp<int32_t>(home.X + dx, 0, 65535));
            stars_[near[j]].Y = static_cast<uint16_t>(std::clamp<int32_t>(home.Y + dy, 0, 65535));
        }

        for (size_t j = 0; j < near.size(); ++j) {
            GalaxyStar& star = stars_[near[j]];
            for (int k = 0; k < 4; ++k) {
                GalaxySlot& slot = star.Slots[k];
                slot = GalaxySlot{};
                slot.Present = own.Percent(75);
                if (!slot.Present) continue;
                slot.Atmosphere = own.Percent(25) ? 0 : static_cast<uint8_t>(own.Between(1, 4));
                slot.Temperature = static_cast<int8_t>(own.Between(-60, 60));
                slot.Amount = slot.Atmosphere ? own.Between(5, 60) : own.Between(1000, 90000);
                if (slot.Atmosphere && own.Percent(70)) Settle(slot, npcs[own.Below(kNpcPlayers)]);
            }
            star.Slots[4] = GalaxySlot{};
        }
        // The home shows one of each: another player's planet of the Cyrillic alliance with a
        // badge, an asteroid field, a hypergate with fuel and an owner.
        GalaxyStar& homeStar = stars_[near[0]];
        const Npc& member = cyrillicMember ? *cyrillicMember : npcs[0];
        homeStar.Slots[1] = Body(2, -30, 24);
        Settle(homeStar.Slots[1], member);
        homeStar.Slots[1].Alliance = 1;
        homeStar.Slots[1].Badge = 7;
        homeStar.Slots[2] = Body(0, 0, 150);
        homeStar.Slots[4] = Body(0, 0, 2500);
        Settle(homeStar.Slots[4], member);
        homeStar.Slots[4].Alliance = 1;
        if (near.size() > 3) {  // a second hypergate, and an alliance number beyond the table
            stars_[near[3]].Slots[4] = Body(0, 0, own.Between(100, 5000));
            Settle(stars_[near[3]].Slots[4], npcs[own.Below(kNpcPlayers)]);
            stars_[near[2]].Slots[2] = Body(4, 10, 12);
            Settle(stars_[near[2]].Slots[2], npcs[own.Below(kNpcPlayers)]);
            stars_[near[2]].Slots[2].Alliance = 501;
        }
        for (size_t n = 0; n < ownCount; ++n) {
            GalaxySlot& slot = stars_[near[n]].Slots[0];
            slot = Body(0, 0, 0);  // drawn one at a time: the order of the numbers is part of the world
            slot.Atmosphere = static_cast<uint8_t>(own.Between(1, 4));
            slot.Temperature = static_cast<int8_t>(own.Between(-40, 40));
            slot.Amount = own.Between(5, 40);
            slot.Owner = login;
            slot.Rating = 1000;
            slot.Alliance = alliance;
            slot.WarRating = 10;
        }
        neighbourhood_[login] = near;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(stars_.size()); ++i)
        for (int k = 0; k < 5; ++k)
            if (stars_[i].Slots[k].Present && !stars_[i].Slots[k].Owner.empty())
                owned_[stars_[i].Slots[k].Owner].push_back({i, k + 1});

    mapText_.reserve(stars_.size() * 20);
    for (const GalaxyStar& star : stars_) {
        const uint8_t fixed[8] = {star.Flags,
                                  star.Tag,
                                  static_cast<uint8_t>(star.Number >> 8),
                                  static_cast<uint8_t>(star.Number),
                                  static_cast<uint8_t>(star.X >> 8),
                                  static_cast<uint8_t>(star.X),
                                  static_cast<uint8_t>(star.Y >> 8),
                                  static_cast<uint8_t>(star.Y)};
        mapText_.append(reinterpret_cast<const char*>(fixed), sizeof fixed);
        mapText_ += star.Name;
        mapText_ += '\x07';
    }
    // Cut at fixed byte counts, so entries run across chunk borders as a real download does.
    // Map text never grows under deflate by more than a few bytes per 16 KiB block, so each
    // stream stays far below the 65,535 bytes of a frame.
    static_assert(kMapChunkRaw + kMapChunkRaw / 1000 + 64 < 65535);
    for (size_t at = 0; at < mapText_.size(); at += kMapChunkRaw)
        mapChunks_.push_back(CompressText(mapText_.substr(at, kMapChunkRaw)));
}

uint64_t Galaxy::PlayerSeed(const std::string& login, uint64_t salt) const {
    return HashText(login) ^ (static_cast<uint64_t>(seed_) << 32) ^ (salt * 0x9E3779B97F4A7C15ull);
}

std::vector<int32_t> Galaxy::PlayerStars(const std::string& login) const {
    std::vector<int32_t> result;
    const auto it = owned_.find(login);
    if (it != owned_.end())
        for (const OwnedPlanet& p : it->second) result.push_back(p.StarIndex);
    if (result.empty() && !stars_.empty()) {  // an account without planets still starts somewhere
        GalaxyRandom rng(PlayerSeed(login, 2));
        result.push_back(static_cast<int32_t>(rng.Below(static_cast<uint32_t>(stars_.size()))));
    }
    return result;
}

std::string Galaxy::OwnPlanetList(const std::string& login) const {
    std::string out;
    const auto it = owned_.find(login);
    if (it == owned_.end()) return out;
    for (const OwnedPlanet& p : it->second) {
        const GalaxyStar& star = stars_[p.StarIndex];
        out += std::to_string(star.Number) + ":" + std::to_string(p.Slot) + ":" + star.Name + " " +
               std::to_string(p.Slot) + ";";
    }
    return out;
}

std::string Galaxy::PlanetList(int32_t starNumber) const {
    if (starNumber < 1 || starNumber > static_cast<int32_t>(stars_.size())) return std::string();
    const GalaxyStar& star = stars_[starNumber - 1];
    RecordWriter w;
    for (int k = 0; k < 5; ++k) {
        const GalaxySlot& s = star.Slots[k];
        if (!s.Present) continue;
        w << star.Number << (k + 1) << s.Aux3 << s.Atmosphere << s.Temperature << s.Amount << s.Owner << s.Rating
          << s.Badge << s.Alliance << s.WarRating << 0 << 0 << s.Aux14 << s.Aux15;
        w.EndRecord();
    }
    std::string out = w.Take();
    if (out.empty()) {  // a star without planets still answers with its number
        RecordWriter none;
        none << star.Number << 0;
        none.EndRecord();
        out = none.Take();
    }
    return out;
}

std::string Galaxy::AllianceEntry(int32_t number) const {
    if (number < 1 || number > kAllianceSlots) return std::string();
    const GalaxyAlliance& a = alliances_[number];
    RecordWriter w;
    w << number << a.Tag << a.Aux3 << a.Aux4 << a.Name << a.Members;
    w.EndRecord();
    return w.Take();
}

std::vector<int32_t> Galaxy::Neighbourhood(const std::string& login) const {
    const auto it = neighbourhood_.find(login);
    return it != neighbourhood_.end() ? it->second : PlayerStars(login);
}

// Every fleet and probe flies within the neighbourhood, over and over, fast enough that two
// looks a few seconds apart see it move. Some orders are not travel (missions other than 2 and 6):
// the client must not draw those.
std::string Galaxy::OwnFleets(const std::string& login, int64_t now) const {
    RecordWriter w;
    if (stars_.empty()) return w.Take();
    GalaxyRandom rng(PlayerSeed(login, 3));
    const std::vector<int32_t> near = Neighbourhood(login);
    const uint32_t ownStars = static_cast<uint32_t>(std::min<size_t>(3, near.size()));
    const uint32_t count = 6;
    for (uint32_t n = 0; n < count; ++n) {
        const GalaxyStar& from = stars_[near[rng.Below(ownStars)]];
        const GalaxyStar& dest = stars_[near[(1 + rng.Below(static_cast<uint32_t>(near.size()))) % near.size()]];
        const int mission = n == 0 ? 1 : n == 1 ? 3 : n % 2 ? 6 : 2;  // the first stays at home
        const int64_t duration = rng.Between(60, 240);
        const int64_t phase = rng.Below(static_cast<uint32_t>(duration));
        w << (1000 + n) << rng.Below(4) << mission << from.Number << rng.Between(1, 4) << from.Name << from.X << from.Y
          << dest.Number << rng.Between(1, 4) << dest.Name << dest.X << dest.Y << RemainingOnLoop(now, duration, phase)
          << duration << ("Fleet " + std::to_string(n + 1)) << (rng.Percent(50) ? "cargo" : "");
        w.EndRecord();
    }
    return w.Take();
}

std::string Galaxy::OtherFleets(const std::string& login, int64_t now) const {
    RecordWriter w;
    if (stars_.empty()) return w.Take();
    GalaxyRandom rng(PlayerSeed(login, 4));
    const std::vector<int32_t> near = Neighbourhood(login);
    const uint32_t ownStars = static_cast<uint32_t>(std::min<size_t>(3, near.size()));
    const uint32_t count = 6;
    for (uint32_t n = 0; n < count; ++n) {
        const GalaxyStar& from = stars_[near[near.size() - 1 - rng.Below(static_cast<uint32_t>(near.size()))]];
        const GalaxyStar& dest = stars_[near[rng.Below(ownStars)]];
        const int mission = n == 0 ? 4 : n % 2 ? 2 : 6;
        const int64_t duration = rng.Between(90, 300);
        const int64_t phase = rng.Below(static_cast<uint32_t>(duration));
        w << (5000 + n) << rng.Below(4) << mission << from.Number << rng.Between(1, 4) << from.Name << from.X << from.Y
          << dest.Number << 1 << dest.Name << dest.X << dest.Y << RemainingOnLoop(now, duration, phase) << duration
          << ("Raid " + std::to_string(n + 1)) << rng.Below(1000);
        w.EndRecord();
    }
    return w.Take();
}

std::string Galaxy::StandingFleets(const std::string& login) const {
    RecordWriter w;
    if (stars_.empty()) return w.Take();
    GalaxyRandom rng(PlayerSeed(login, 5));
    const std::vector<int32_t> near = Neighbourhood(login);
    const size_t count = std::min<size_t>(4, near.size());
    for (size_t n = 0; n < count; ++n) {
        const GalaxyStar& at = stars_[near[near.size() - 1 - n]];  // beside a star, not on it
        w << (8000 + n) << rng.Below(4) << (at.X + 25) << (at.Y - 20) << ("Guard " + std::to_string(n + 1))
          << rng.Below(500) << rng.Below(500);
        w.EndRecord();
    }
    return w.Take();
}

std::string Galaxy::Probes(const std::string& login, int64_t now) const {
    RecordWriter w;
    if (stars_.empty()) return w.Take();
    GalaxyRandom rng(PlayerSeed(login, 6));
    const std::vector<int32_t> near = Neighbourhood(login);
    const size_t count = 2;
    for (size_t n = 0; n < count; ++n) {
        const GalaxyStar& from = stars_[near[0]];
        const GalaxyStar& to = stars_[near[(1 + rng.Below(static_cast<uint32_t>(near.size()))) % near.size()]];
        const int64_t duration = rng.Between(300, 1800);
        const int64_t phase = rng.Below(static_cast<uint32_t>(duration));
        w << from.X << from.Y << to.X << to.Y << from.Number << to.Number << 0 << 0
          << RemainingOnLoop(now, duration, phase);
        w.EndRecord();
    }
    return w.Take();
}

}  // namespace server
