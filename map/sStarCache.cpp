// usermap.bin: the star table between runs, a plain sequence of 220-byte sStarRec records in the
// order of their index (entry 0 is not written). The record count is the file size div 220; a
// remainder shorter than one record is ignored.
#include "map/sMapUnit.h"

#include <cstdio>  // Required for: std::fopen, std::fread, std::fseek, std::ftell
#include <memory>  // Required for: std::unique_ptr (the file closes on every way out)
#include <new>     // Required for: std::bad_alloc

#include "game/sSafeFile.h"
#include "game/sWorldModel.h"

bool MinimapListValid = false;

namespace {
constexpr const char* kStarCacheFile = "usermap.bin";
}  // namespace

void LoadStarCache()
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(kStarCacheFile, "rb"), &std::fclose);
    if (!file) return;  // no cache: Stars stays as it is, and the login asks for the map

    LockGuard guard(MapLock);
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    const size_t records = size > 0 ? static_cast<size_t>(size) / sizeof(sStarRec) : 0;

    // The records are packed and contiguous in the vector, so one read fills the whole table; a
    // read error keeps the records that did arrive.
    Stars.assign(1, sStarRec{});
    try {
        if (records > 0) {
            Stars.resize(records + 1);
            const size_t got = std::fread(&Stars[1], sizeof(sStarRec), records, file.get());
            Stars.resize(got + 1);
        }
    } catch (const std::bad_alloc&) {
        Stars.assign(1, sStarRec{});  // a file too large for memory loads as an empty cache
    }
    MinimapListValid = false;
}

void SaveStarCache()
{
    LockGuard guard(MapLock);
    const int count = HighIndex(Stars);
    WriteFileSafely(kStarCacheFile, count > 0 ? &Stars[1] : nullptr, static_cast<size_t>(count) * sizeof(sStarRec));
    MinimapListValid = false;
}
