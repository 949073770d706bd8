// The star grid: built by counting the stars of each cell, queried by the runs of the cells a box
// covers. Pairs with sStarGrid.h.
#include "game/sStarGrid.h"

#include <algorithm>  // Required for: std::sort, std::max, std::min

namespace {

sStarGrid allStars GUARDED_BY(MapLock);
sStarGrid flaggedStars GUARDED_BY(MapLock);
uint32_t starsGeneration GUARDED_BY(MapLock) = 1;  // the grids start stale

int32_t CellOf(int32_t x, int32_t y) {
    return (y >> sStarGrid::kCellShift) * sStarGrid::kCellsPerSide + (x >> sStarGrid::kCellShift);
}

// Counting sort of the stars whose cell is given (kNoCell: not in this grid), from the compact
// list of cells alone.
constexpr uint32_t kNoCell = ~0u;
void BuildLocked(sStarGrid& grid, const std::vector<uint32_t>& cellOf) REQUIRES(MapLock) {
    constexpr size_t kCells = size_t{sStarGrid::kCellsPerSide} * sStarGrid::kCellsPerSide;
    grid.cellStart.assign(kCells + 1, 0);
    grid.inOrder.clear();
    for (size_t i = 1; i < cellOf.size(); ++i) {
        if (cellOf[i] == kNoCell) continue;
        grid.inOrder.push_back(static_cast<int32_t>(i));
        ++grid.cellStart[cellOf[i] + 1];
    }
    for (size_t c = 0; c < kCells; ++c) grid.cellStart[c + 1] += grid.cellStart[c];
    grid.members.resize(grid.inOrder.size());
    static std::vector<int32_t> next;  // kept, as the lists below: rebuilt under MapLock only
    next.assign(grid.cellStart.begin(), grid.cellStart.end() - 1);
    // In index order, so each cell's run stays in index order.
    for (const int32_t i : grid.inOrder) grid.members[static_cast<size_t>(next[cellOf[size_t(i)]]++)] = i;
    grid.builtData = Stars.data();
    grid.builtSize = Stars.size();
    grid.builtGeneration = starsGeneration;
}

bool StaleLocked(const sStarGrid& grid) REQUIRES(MapLock) {
    return grid.builtGeneration != starsGeneration || grid.builtData != Stars.data() ||
           grid.builtSize != Stars.size();
}

// One walk over the table (its records are 220 bytes, so every walk costs a pass over memory),
// the rest from the compact lists of cells.
void RebuildAllLocked() REQUIRES(MapLock) {
    const size_t size = Stars.size();
    static std::vector<uint32_t> all, flagged;
    all.assign(size, kNoCell);
    flagged.assign(size, kNoCell);
    for (size_t i = 1; i < size; ++i) {
        const sStarRec& star = Stars[i];
        const uint32_t cell = static_cast<uint32_t>(CellOf(star.X, star.Y));
        all[i] = cell;
        if (star.Flagged) flagged[i] = cell;
    }
    BuildLocked(allStars, all);
    BuildLocked(flaggedStars, flagged);
}

bool Holds(const sStarBox& box, const sStarRec& star) {
    return star.X >= box.xLo && star.X <= box.xHi && star.Y >= box.yLo && star.Y <= box.yHi;
}

}  // namespace

const sStarGrid& StarGridLocked() {
    if (StaleLocked(allStars)) RebuildAllLocked();
    return allStars;
}

const sStarGrid& FlaggedStarGridLocked() {
    if (StaleLocked(flaggedStars)) RebuildAllLocked();
    return flaggedStars;
}

void StarsChangedLocked() { ++starsGeneration; }

void StarsInBoxLocked(const sStarGrid& grid, const sStarBox& wanted, std::vector<int32_t>& out) {
    out.clear();
    sStarBox box = wanted;
    box.xLo = std::max(box.xLo, 0);
    box.yLo = std::max(box.yLo, 0);
    box.xHi = std::min(box.xHi, 65535);
    box.yHi = std::min(box.yHi, 65535);
    if (box.Empty() || grid.inOrder.empty()) return;

    const int32_t cyLo = box.yLo >> sStarGrid::kCellShift, cyHi = box.yHi >> sStarGrid::kCellShift;
    // The cells of row cy from the box's left column to its right one.
    auto runStart = [&](int32_t cy) {
        return grid.cellStart[static_cast<size_t>(CellOf(box.xLo, cy << sStarGrid::kCellShift))];
    };
    auto runEnd = [&](int32_t cy) {
        return grid.cellStart[static_cast<size_t>(CellOf(box.xHi, cy << sStarGrid::kCellShift)) + 1];
    };
    size_t candidates = 0;
    for (int32_t cy = cyLo; cy <= cyHi; ++cy) candidates += static_cast<size_t>(runEnd(cy) - runStart(cy));

    // A box over a large share of the stars: one walk in index order costs less than sorting them.
    if (candidates > grid.inOrder.size() / 8) {
        for (const int32_t i : grid.inOrder)
            if (Holds(box, Stars[i])) out.push_back(i);
        return;
    }
    for (int32_t cy = cyLo; cy <= cyHi; ++cy) {
        for (int32_t m = runStart(cy), end = runEnd(cy); m < end; ++m) {
            const int32_t i = grid.members[static_cast<size_t>(m)];
            if (Holds(box, Stars[i])) out.push_back(i);
        }
    }
    std::sort(out.begin(), out.end());
}
