// A uniform grid over the star positions, so that what the map draws or hit-tests near the view
// or the pointer visits the stars of a few cells instead of the whole table. Pairs with
// sStarGrid.cpp; the map view's passes in map/ query it, everything that replaces Stars rebuilds it.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: int32_t
#include <vector>   // Required for: std::vector

#include "game/sWorldModel.h"  // Required for: Stars, HighIndex

// Star coordinates in 0..65535, both ends included.
struct sStarBox {
    int32_t xLo = 0, xHi = -1, yLo = 0, yHi = -1;
    bool Empty() const { return xLo > xHi || yLo > yHi; }
};

// Square cells of 2^cellShift map units a side: 128 x 128 cells for every star, 64 x 64 for the
// few flagged ones. A cell's stars are kept in index order, the cells row by row, so the cells of
// one row inside a box are one run of the list.
struct sStarGrid {
    int cellShift = 9;
    int CellsPerSide() const { return 65536 >> cellShift; }
    std::vector<int32_t> cellStart;  // CellsPerSide()^2 + 1: cell c holds members[cellStart[c] .. cellStart[c + 1])
    std::vector<int32_t> members;    // star indices
    // The same stars in index order, for a box that covers most of them; left empty in the grid of
    // every star, whose stars in index order are simply 1 .. Stars.size() - 1.
    std::vector<int32_t> inOrder;
    bool everyStar = false;
    size_t count = 0;  // stars in the grid
    // What the grid was built from, so a table replaced behind its back is noticed at the next use.
    const sStarRec* builtData = nullptr;
    size_t builtSize = 0;
    uint32_t builtGeneration = 0;
};

// The grid of every star and the grid of the flagged ones (the status box's nearest flagged system).
// Both follow Stars; call either only while holding MapLock. A stale grid is rebuilt first, so the
// grids are rebuilt under MapLock after every change of the table, at their next use: a parse or a
// load of the star cache does not pay for them, the next frame does (one pass over the table).
const sStarGrid& StarGridLocked() REQUIRES(MapLock);
const sStarGrid& FlaggedStarGridLocked() REQUIRES(MapLock);

// Says that Stars has changed (a new map, the star cache, the table freed, positions or flags
// changed in place). The caller holds MapLock. A table replaced by one of another size or place in
// memory is noticed without it.
void StarsChangedLocked() REQUIRES(MapLock);

// The stars of the grid whose X and Y lie in the box, in index order, into out (emptied first).
void StarsInBoxLocked(const sStarGrid& grid, const sStarBox& box, std::vector<int32_t>& out) REQUIRES(MapLock);
