// The heap calls of platform/platform.h on glibc: a fixed mmap threshold and malloc_trim.
// Pairs with platform/platform.h.
#include <malloc.h>  // Required for: mallopt, M_MMAP_THRESHOLD, malloc_trim

#include "platform/common/report.h"
#include "platform/platform.h"

namespace plat {

namespace {
// glibc's own default, held fixed: left to itself it rises to the largest block freed so far (a
// decoded picture, a texture), and every block below that then stays in the heap once freed.
constexpr int kMmapThreshold = 1024 * 1024;
constexpr int kTrimThreshold = 4 * 1024 * 1024;
}  // namespace

void KeepHeapLean() {
    if (mallopt(M_MMAP_THRESHOLD, kMmapThreshold) != 1) common::Report("mallopt(M_MMAP_THRESHOLD) refused");
    if (mallopt(M_TRIM_THRESHOLD, kTrimThreshold) != 1) common::Report("mallopt(M_TRIM_THRESHOLD) refused");
}

void ReturnFreeMemory() { malloc_trim(0); }

}  // namespace plat
