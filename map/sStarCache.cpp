// usermap.bin: the star table between runs, a plain sequence of 220-byte sStarRec records in the
// order of their index (entry 0 is not written). The record count is the file size div 220; a
// remainder shorter than one record is ignored.
#include "map/sMapUnit.h"

#include <algorithm>    // Required for: std::min
#include <cstdio>       // Required for: std::fopen, std::fread, std::fseek, std::ftell
#include <memory>       // Required for: std::unique_ptr (the file closes on every way out)
#include <new>          // Required for: std::bad_alloc
#include <type_traits>  // Required for: std::is_trivially_copyable_v
#include <vector>       // Required for: the staging block

#include "data/sLog.h"       // Required for: LogEvent
#include "game/sGameUnit.h"  // Required for: SetMapParsedHook
#include "game/sSafeFile.h"
#include "game/sStarGrid.h"  // Required for: StarsChangedLocked
#include "game/sWorldModel.h"


namespace {
constexpr const char* kStarCacheFile = "usermap.bin";
constexpr size_t kStagingRecords = 256;  // 56 KB, stays in the cache between read and copy

// Every downloaded map is kept as soon as it is parsed. After a walk that failed, usermap.bin
// still holds the last good map: saving now, or at exit, would replace it with nothing, so the
// table comes back from it instead, linked to the own planets again.
void AfterMapParse(bool walked) {
    if (walked) {
        SaveStarCache();
        return;
    }
    LoadStarCache();
    LinkOwnPlanets();
}

}  // namespace

void SaveStarCacheAfterParse(bool walked) { AfterMapParse(walked); }

void LoadStarCache() {
    // The lock first: a save on the socket thread replaces the file under it, so a file opened
    // before the lock could be the one that save is about to replace.
    LockGuard guard(MapLock);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(kStarCacheFile, "rb"), &std::fclose);
    if (!file) {  // no cache: Stars stays as it is, and the login asks for the map
        LogEvent("load %s: not there or not readable, the map comes with the login", kStarCacheFile);
        return;
    }

    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    const size_t records = size > 0 ? static_cast<size_t>(size) / sizeof(sStarRec) : 0;
    if (size < 0) LogEvent("load %s: its size cannot be read, loaded as empty", kStarCacheFile);
    if (size > 0 && static_cast<size_t>(size) % sizeof(sStarRec) != 0)
        LogEvent("load %s: %ld bytes, not whole %zu-byte records; the last %zu bytes ignored", kStarCacheFile, size,
                 sizeof(sStarRec), static_cast<size_t>(size) % sizeof(sStarRec));

    // Read through a small staging block and appended from there: each byte is written once into
    // the table, with no zero-filling of the whole table first. A read error keeps the records
    // that did arrive.
    static_assert(std::is_trivially_copyable_v<sStarRec>);
    MapTables.Stars.assign(1, sStarRec{});
    try {
        MapTables.Stars.reserve(records + 1);
        std::vector<sStarRec> block(kStagingRecords);
        for (size_t done = 0; done < records;) {
            const size_t want = std::min(kStagingRecords, records - done);
            const size_t got = std::fread(block.data(), sizeof(sStarRec), want, file.get());
            MapTables.Stars.insert(MapTables.Stars.end(), block.begin(),
                                   block.begin() + static_cast<std::ptrdiff_t>(got));
            done += got;
            if (got < want) {
                LogEvent("load %s: read failed after %zu of %zu records, those kept", kStarCacheFile, done, records);
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        MapTables.Stars.assign(1, sStarRec{});  // a file too large for memory loads as an empty cache
        LogEvent("load %s: out of memory for %zu records, loaded as empty", kStarCacheFile, records);
    }
    LogEvent("load %s: %d stars", kStarCacheFile, HighIndex(MapTables.Stars));
    StarsChangedLocked();
    MinimapListValid = false;
}

void SaveStarCache() {
    LockGuard guard(MapLock);
    const int count = HighIndex(MapTables.Stars);
    WriteFileSafely(kStarCacheFile, count > 0 ? &MapTables.Stars[1] : nullptr,
                    static_cast<size_t>(count) * sizeof(sStarRec));
    MinimapListValid = false;
}
