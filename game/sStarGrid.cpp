// The star grid: built by counting the stars of each cell, queried by the runs of the cells a box
// covers. Pairs with sStarGrid.h.
#include "game/sStarGrid.h"

#include <algorithm>  // Required for: std::sort, std::max, std::min

namespace {

// The grid of every star: 128 x 128 cells, a few stars each in the fullest galaxy. Its index is
// a quarter of a 256 x 256 grid's, and a cell number fits 16 bits.
constexpr int kFineShift = 9;
static_assert((65536 >> kFineShift) * (65536 >> kFineShift) <= 65536, "a fine cell number fits 16 bits");
constexpr int kFlaggedShift = 10;  // the flagged stars are few: coarser cells, a smaller index

sStarGrid GridOf(int cellShift) {
    sStarGrid grid;
    grid.cellShift = cellShift;
    return grid;
}
sStarGrid allStars GUARDED_BY(MapLock) = GridOf(kFineShift);
sStarGrid flaggedStars GUARDED_BY(MapLock) = GridOf(kFlaggedShift);
uint32_t starsGeneration GUARDED_BY(MapLock) = 1;  // the grids start stale

int32_t CellOf(const sStarGrid& grid, int32_t x, int32_t y) {
    return (y >> grid.cellShift) * grid.CellsPerSide() + (x >> grid.cellShift);
}

// A fine cell (kFineShift) as a cell of the grid, which is as fine or coarser.
uint32_t CellIn(const sStarGrid& grid, uint32_t fine) {
    const int coarser = grid.cellShift - kFineShift;
    const uint32_t fineSide = 65536u >> kFineShift;
    return ((fine / fineSide) >> coarser) * uint32_t(grid.CellsPerSide()) + ((fine % fineSide) >> coarser);
}

// Counting sort of the stars taken (every star, or those whose flag is set), from the compact list
// of fine cells alone. The cursors of the fill are cellStart itself, shifted back by one cell
// afterwards: no second index of the grid's size.
void BuildLocked(sStarGrid& grid, const std::vector<uint16_t>& fineCells, const std::vector<uint8_t>* taken)
    REQUIRES(MapLock) {
    const size_t cells = size_t(grid.CellsPerSide()) * size_t(grid.CellsPerSide());
    grid.cellStart.assign(cells + 1, 0);
    grid.inOrder.clear();
    grid.everyStar = taken == nullptr;
    size_t count = 0;
    for (size_t i = 1; i < fineCells.size(); ++i) {
        if (taken != nullptr && (*taken)[i] == 0) continue;
        if (taken != nullptr) grid.inOrder.push_back(static_cast<int32_t>(i));
        ++grid.cellStart[CellIn(grid, fineCells[i]) + 1];
        ++count;
    }
    for (size_t c = 0; c < cells; ++c) grid.cellStart[c + 1] += grid.cellStart[c];
    grid.members.resize(count);
    // In index order, so each cell's run stays in index order.
    for (size_t i = 1; i < fineCells.size(); ++i) {
        if (taken != nullptr && (*taken)[i] == 0) continue;
        grid.members[static_cast<size_t>(grid.cellStart[CellIn(grid, fineCells[i])]++)] = static_cast<int32_t>(i);
    }
    for (size_t c = cells; c > 0; --c) grid.cellStart[c] = grid.cellStart[c - 1];
    grid.cellStart[0] = 0;
    grid.count = count;
    grid.builtData = MapTables.Stars.data();
    grid.builtSize = MapTables.Stars.size();
    grid.builtGeneration = starsGeneration;
}

bool StaleLocked(const sStarGrid& grid) REQUIRES(MapLock) {
    return grid.builtGeneration != starsGeneration || grid.builtData != MapTables.Stars.data() ||
           grid.builtSize != MapTables.Stars.size();
}

// One walk over the table (its records are 220 bytes, so every walk costs a pass over memory),
// the rest from the compact list of cells, let go once both grids stand.
void RebuildAllLocked() REQUIRES(MapLock) {
    const size_t size = MapTables.Stars.size();
    std::vector<uint16_t> fineCells(size, 0);
    std::vector<uint8_t> flagged(size, 0);
    for (size_t i = 1; i < size; ++i) {
        const sStarRec& star = MapTables.Stars[i];
        fineCells[i] = static_cast<uint16_t>(CellOf(allStars, star.X, star.Y));
        flagged[i] = star.Flagged ? 1 : 0;
    }
    BuildLocked(allStars, fineCells, nullptr);
    BuildLocked(flaggedStars, fineCells, &flagged);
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

void StarsChangedLocked() {
    ++starsGeneration;
    MapTables.SearchMarks.clear();  // the marks name indices of the table that was
}

void StarsInBoxLocked(const sStarGrid& grid, const sStarBox& wanted, std::vector<int32_t>& out) {
    out.clear();
    sStarBox box = wanted;
    box.xLo = std::max(box.xLo, 0);
    box.yLo = std::max(box.yLo, 0);
    box.xHi = std::min(box.xHi, 65535);
    box.yHi = std::min(box.yHi, 65535);
    if (box.Empty() || grid.count == 0) return;

    const int32_t cyLo = box.yLo >> grid.cellShift, cyHi = box.yHi >> grid.cellShift;
    // The cells of row cy from the box's left column to its right one.
    auto runStart = [&](int32_t cy) {
        return grid.cellStart[static_cast<size_t>(CellOf(grid, box.xLo, cy << grid.cellShift))];
    };
    auto runEnd = [&](int32_t cy) {
        return grid.cellStart[static_cast<size_t>(CellOf(grid, box.xHi, cy << grid.cellShift)) + 1];
    };
    size_t candidates = 0;
    for (int32_t cy = cyLo; cy <= cyHi; ++cy) candidates += static_cast<size_t>(runEnd(cy) - runStart(cy));

    // A box over a large share of the stars: one walk in index order costs less than sorting them.
    if (candidates > grid.count / 8) {
        if (grid.everyStar) {
            for (size_t i = 1; i < grid.builtSize; ++i)
                if (Holds(box, MapTables.Stars[i])) out.push_back(static_cast<int32_t>(i));
        } else {
            for (const int32_t i : grid.inOrder)
                if (Holds(box, MapTables.Stars[i])) out.push_back(i);
        }
        return;
    }
    for (int32_t cy = cyLo; cy <= cyHi; ++cy) {
        for (int32_t m = runStart(cy), end = runEnd(cy); m < end; ++m) {
            const int32_t i = grid.members[static_cast<size_t>(m)];
            if (Holds(box, MapTables.Stars[i])) out.push_back(i);
        }
    }
    std::sort(out.begin(), out.end());
}
