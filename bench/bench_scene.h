// What the drawing benchmarks share: the offscreen context with the program's drawing conventions,
// glyph texture and pictures, and the seeded table of 65,535 stars they draw. Header only; pairs
// with bench_timing.h.
#pragma once

#include <cstdint>     // Required for: uint16_t
#include <filesystem>  // Required for: the folder with the picture tree
#include <random>      // Required for: the star scatter
#include <string>      // Required for: std::to_string

#include "data/sDataUnit.h"
#include "game/sWorldModel.h"
#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "map/sMapUnit.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace bench {

constexpr int kStars = 65535;

// The same scatter every run: a third known, one in 5,000 the player's own.
inline void MakeStars() {
    std::mt19937 random(2024);
    LockGuard guard(MapLock);
    MapTables.Stars.assign(1, sStarRec{});
    for (int i = 1; i <= kStars; ++i) {
        sStarRec star;
        star.X = static_cast<uint16_t>(random());
        star.Y = static_cast<uint16_t>(random());
        star.Known = random() % 3 == 0;
        star.Kind = static_cast<uint8_t>(random() % 3);
        star.Own = i % 5000 == 0;
        star.Number = static_cast<uint16_t>(i);
        star.Name.Assign("Star" + std::to_string(i));
        MapTables.Stars.push_back(star);
    }
}

// The pass of a star's picture in the bare loops, 1..7 (StarImages[pass - 1]), worked out here
// rather than by the renderer's own sprite kinds: a yardstick shares none of the code it measures.
inline int BarePass(const sStarRec& star) {
    if (star.Own) return 2;
    if (star.Kind == 0) return star.Known ? 3 : 1;
    if (star.Kind == 1) return star.Known ? 5 : 4;
    return star.Known ? 7 : 6;
}

// From the build folder, where the generated picture tree is: the frame's real pictures.
inline void OpenScene() {
    std::filesystem::current_path(KESTRAVA_BINARY_DIR);
    plat::GLCreateContext();
    SetDrawingConventions();
    PrepareText();
    LoadTextures();
}

inline void CloseScene() {
    ReleaseMinimapList();
    ReleaseText();
    plat::GLDestroyContext();
    FreeTextures();
}

}  // namespace bench
