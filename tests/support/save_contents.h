// The two alternating contents of the three saved files, shared by the save loop (the child the
// crash test kills) and the test itself, which makes the same saves to know the expected bytes.
#pragma once

#include <algorithm>  // Required for: std::min
#include <cstdint>    // Required for: uint64_t
#include <cstring>    // Required for: std::memcpy
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "game/sGameUnit.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"

namespace savetest {

constexpr int kStarCount = 65535;  // the largest table a map can make: 14.4 MB in usermap.bin

struct SaveContents {
    std::vector<sStarRec> stars;
    std::vector<sAllianceRec> alliances;  // entries 1..500 at 0..499
    std::string login, password;
};

// Every byte depends on the variant and its position, so two variants differ everywhere and a
// file made of parts of both is told from either.
inline SaveContents MakeContents(int variant) {
    SaveContents c;
    uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(variant + 1);
    // Eight bytes a step: the child makes both contents each time it starts, a few hundred times.
    auto fill = [&state](void* data, size_t size) {
        auto* bytes = static_cast<unsigned char*>(data);
        for (size_t i = 0; i < size; i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(bytes + i, &state, std::min<size_t>(8, size - i));
        }
    };
    c.stars.assign(kStarCount + 1, sStarRec{});
    fill(&c.stars[1], size_t{kStarCount} * sizeof(sStarRec));
    c.alliances.assign(kAllianceCount, sAllianceRec{});
    fill(c.alliances.data(), c.alliances.size() * sizeof(sAllianceRec));
    c.login = variant == 0 ? "first-login" : "second-login-longer";
    c.password = variant == 0 ? "pass-one" : "password-two";
    return c;
}

// The program's own saves of all three files, in the order the program makes them at exit.
inline void SaveAll(const SaveContents& c) {
    {
        LockGuard guard(MapLock);
        MapTables.Stars = c.stars;
        std::memcpy(&MapTables.Alliances[1], c.alliances.data(), c.alliances.size() * sizeof(sAllianceRec));
    }
    PlayerLogin = c.login;
    PlayerPassword = c.password;
    ClientSettings.SavePassword = -1;
    SaveStarCache();
    SaveSettings();  // alliances.bin, then client.bin
}

constexpr const char* kFiles[] = {"usermap.bin", "alliances.bin", "client.bin"};

}  // namespace savetest
