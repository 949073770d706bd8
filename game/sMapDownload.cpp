// The map download: the request, the compressed chunks collected in MapBuffer, and the one-pass
// parse of the map text into Stars.
//
// Map text: star entries back to back, no header, count or trailer. One entry:
//   0      flags: bit 0 Known, bit 1 Flagged, bit 2 Kind 1, else bit 3 Kind 2
//   1      Tag
//   2..3   Number, big-endian
//   4..5   X, big-endian
//   6..7   Y, big-endian
//   8..    name bytes (the first one always a character), then the terminator byte 7
// The byte 7 ends an entry only from the second name byte on; in the fixed fields and as the
// first name byte it is ordinary data.
#include "game/sGameUnit.h"

#include <algorithm>  // Required for: std::min
#include <cstdio>     // Required for: std::snprintf (the bytes that have arrived)
#include <cstring>    // Required for: std::memcpy
#include <new>        // Required for: std::bad_alloc
#include <utility>    // Required for: std::move
#include <vector>     // Required for: std::vector (the table given back on a failed walk)

#include "game/sProgramState.h"
#include "data/sDataUnit.h"
#include "data/sLog.h"
#include "game/sMapCamera.h"
#include "game/sStarGrid.h"  // Required for: StarsChangedLocked
#include "game/sWorldModel.h"
#include "net/sMessageLog.h"
#include "net/sMessages.h"
#include "net/sNetTread.h"

namespace {

constexpr uint8_t kNameEnd = 7;
constexpr size_t kNameMax = 10;
// The shortest entry: eight fixed bytes, one name byte and the terminator.
constexpr size_t kShortestEntry = 10;
// A real map has one entry per star number, and the table never holds more (kMapStarCap), so
// reserving for the shortest entries alone never asks more than this.
constexpr size_t kReservedStars = kMapStarCap + 1;  // with entry 0
const sStarRec kBlankStar{};
std::function<void(size_t)> walkAllocHook;
// Constant-initialised, so a registration made while statics are built finds it ready.
using MapParsedHook = void (*)(bool walked);
constinit MapParsedHook mapParsedHook = nullptr;
using MapReadyHook = void (*)();
constinit MapReadyHook mapReadyHook = nullptr;

void ReserveStarsLocked(size_t capacity) REQUIRES(MapLock) {
    if (walkAllocHook) walkAllocHook(capacity);
    MapTables.Stars.reserve(capacity);
}

// MapProcessing is -1 from the start of the parse until it has finished, whichever way it ends:
// left at -1, the frame would hide the map and the mouse would stay dead for good.
struct ProcessingFlag {
    ProcessingFlag() { SetMapProcessing(-1); }
    ~ProcessingFlag() { SetMapProcessing(0); }
    ProcessingFlag(const ProcessingFlag&) = delete;
    ProcessingFlag& operator=(const ProcessingFlag&) = delete;
};

void SetFlags(sStarRec& star, uint8_t flags) {
    star.Known = (flags & 1) != 0;
    star.Flagged = (flags & 2) != 0;
    star.Kind = (flags & 4) ? 1 : (flags & 8) ? 2 : 0;
}

// The entries of a map text's remainder, walked as the parse would walk them (eight fixed bytes,
// a first name byte, then up to the terminator); a last one cut off by the end counts too.
size_t CountEntries(const uint8_t* bytes, size_t size) {
    size_t entries = 0, at = 0;
    while (at < size) {
        ++entries;
        if (size - at < 10) break;
        const void* end = std::memchr(bytes + at + 9, kNameEnd, size - at - 9);
        if (end == nullptr) break;
        at = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes) + 1;
    }
    return entries;
}

// The walk itself, into an emptied Stars; the caller holds MapLock. Whole entries are
// taken a field block and a name at a time (the terminator found with memchr), which gives the
// same stars as going byte by byte with a position counter, in one pass over the text. Each new
// record is linked to the own planets as soon as its fields are set: the table is far larger than
// the caches, and a second pass for LinkOwnPlanets would fetch every record from memory again.
// Returns how many entries past kMapStarCap it dropped (counted by their terminators, a last one
// cut off by the end of the text included).
size_t WalkEntriesLocked(const std::string& text, OwnPlanetLinks& links) REQUIRES(MapLock) {
    // An upper bound of the entry count of a real map, so its table never moves while it grows.
    // The capacity of the last map is kept, so a new download writes into memory the process
    // already has.
    ReserveStarsLocked(std::min(text.size() / kShortestEntry + 2, kReservedStars));
    MapTables.Stars.emplace_back();  // entry 0, never shown

    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t at = 0;
    while (at < size) {
        // The one reservation above holds every entry up to the cap, so the table never moves.
        if (MapTables.Stars.size() > kMapStarCap) return CountEntries(bytes + at, size - at);
        // Copied from a blank record: value-initialising each 220-byte record in place cost
        // measurably more.
        sStarRec& star = MapTables.Stars.emplace_back(kBlankStar);
        const size_t left = size - at;
        if (left < 8) {
            // The text ends inside the fixed fields: they are set as far as they go, big-endian
            // numbers from their high byte.
            const uint8_t* f = bytes + at;
            SetFlags(star, f[0]);
            if (left > 1) star.Tag = f[1];
            if (left > 2) star.Number = static_cast<uint16_t>(f[2] << 8);
            if (left > 3) star.Number = static_cast<uint16_t>(star.Number | f[3]);
            if (left > 4) star.X = static_cast<uint16_t>(f[4] << 8);
            if (left > 5) star.X = static_cast<uint16_t>(star.X | f[5]);
            if (left > 6) star.Y = static_cast<uint16_t>(f[6] << 8);
            if (links.Names(star.Number)) links.LinkLocked(HighIndex(MapTables.Stars));
            return 0;
        }
        const uint8_t* f = bytes + at;
        SetFlags(star, f[0]);
        star.Tag = f[1];
        star.Number = static_cast<uint16_t>(f[2] << 8 | f[3]);
        star.X = static_cast<uint16_t>(f[4] << 8 | f[5]);
        star.Y = static_cast<uint16_t>(f[6] << 8 | f[7]);
        // The blank record's Own is already false; only a star with an own planet needs linking.
        if (links.Names(star.Number)) links.LinkLocked(HighIndex(MapTables.Stars));
        at += 8;
        // The first name byte is a character whatever its value; the terminator is searched
        // from the second on. A name cut off by the end of the text stays empty.
        if (size - at < 2) return 0;
        const void* end = std::memchr(bytes + at + 1, kNameEnd, size - at - 1);
        if (end == nullptr) return 0;
        const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(end) - (bytes + at));
        star.Name.length = static_cast<uint8_t>(std::min(nameLength, kNameMax));
        std::memcpy(star.Name.chars, bytes + at, star.Name.length);
        at += nameLength + 1;  // the new record's planet flags and stamp are already 0
    }
    return 0;
}

size_t WalkMapTextLocked(const std::string& text) REQUIRES(MapLock) {
    MapTables.Stars.clear();
    if (text.empty()) {
        MapTables.Stars.shrink_to_fit();
        return 0;
    }
    OwnPlanetLinks links;
    const size_t dropped = WalkEntriesLocked(text, links);
    links.FinishLocked();
    return dropped;
}

}  // namespace

void SetMapParsedHook(void (*hook)(bool walked)) { mapParsedHook = hook; }

void SetMapReadyHook(void (*hook)()) { mapReadyHook = hook; }

void ClaimMapRequestLocked() {
    MapTables.MapDay = static_cast<uint8_t>(DayOfMonth());
    MapTables.MapBuffer.clear();
}

void SendMapRequest() {
    int held;
    {
        LockGuard guard(MapLock);
        held = HighIndex(MapTables.Stars);
    }
    LogEvent("map download started, %d stars held", held);
    {
        // The loading state goes up before the request leaves: a small map can arrive and be
        // parsed on the socket thread before this thread would get to it, and the idle state set
        // at the end of that parse would then be overwritten, leaving the overlay up for good. It
        // goes up only while connected, in one step with the loss's going back to the login form.
        LockGuard guard(LinkStateLock);
        if (!StartLoadingMapLocked()) {
            LogEvent("map download not started: the connection has ended");
            return;
        }
        StatusText.Set("Loading map... ");
    }
    // Expected before the request, so no byte of the answer is missed; the server may take its time
    // to start, and the wait runs from the first byte.
    AwaitBytes(eLinkWait::MapDownload);
    SendCommand(msg::kMapRequest, std::string());
}

void ShowMapArriving(uint64_t bytes) {
    // Only while the download runs: the end of it is parsed on this same thread after this.
    if (BusyState != eBusyState::LoadingMap) return;
    char text[48];
    std::snprintf(text, sizeof text, "Loading map... %llu KB", static_cast<unsigned long long>(bytes / 1024));
    StatusText.Set(text);
}

void RequestMap() {
    {
        LockGuard guard(MapLock);
        ClaimMapRequestLocked();
    }
    SendMapRequest();
}

bool RequestMapOncePerDay() {
    {
        // Decided and claimed in one section, so two callers never both find the day unclaimed.
        LockGuard guard(MapLock);
        if (MapTables.MapDay == DayOfMonth()) return false;
        ClaimMapRequestLocked();
    }
    SendMapRequest();
    return true;
}

void AppendMapChunk(const std::string& payload) {
    if (payload.empty()) {
        FinishMapDownload();
        return;
    }
    try {
        // Inflated outside the lock: the main thread's frames keep drawing the old map meanwhile.
        std::string text;
        const eInflate outcome = InflatePayloadChecked(payload, text, kMapBufferCap);  // no chunk can add more
        if (text.empty()) {  // a chunk that does not inflate adds nothing
            if (outcome != eInflate::Inflated) ReportMessage("dropped: %s", InflateFailureText(outcome));
            return;
        }
        size_t room;
        {
            LockGuard guard(MapLock);
            // The first chunk reserves the whole cap: address space only until it is written, and
            // the chunks after it are appended without ever moving the text.
            if (MapTables.MapBuffer.capacity() < kMapBufferCap) MapTables.MapBuffer.reserve(kMapBufferCap);
            room = kMapBufferCap - std::min(MapTables.MapBuffer.size(), kMapBufferCap);
            MapTables.MapBuffer.append(text, 0, std::min(room, text.size()));
        }
        if (room < text.size())
            ReportMessage("map text past its %zu-byte cap, %zu bytes of it dropped", kMapBufferCap, text.size() - room);
    } catch (const std::bad_alloc&) {
        ReportMessage("dropped: out of memory for the map text");
    }
}

void ReceiveMapChunk(const std::string& payload) {
    // The loading state stands from the request until the end of its download (or the link's),
    // so a chunk without it was never asked for: a server cannot replace the map unasked.
    if (BusyState != eBusyState::LoadingMap) {
        ReportMessage("dropped: no map download was asked for");
        return;
    }
    AppendMapChunk(payload);
}

void FinishMapDownload() {
    AnswerCame(eLinkWait::MapDownload);
    std::string text;
    {
        LockGuard guard(MapLock);
        text.swap(MapTables.MapBuffer);
    }
    // No map is no reason to lose the one held, in memory or in the star cache: nothing is parsed.
    if (text.empty()) {
        int held;
        {
            LockGuard guard(MapLock);
            held = HighIndex(MapTables.Stars);
        }
        ReportMessage("dropped: the map text is empty, the %d stars held are kept", held);
    } else {
        ParseMap(text);
    }
    BusyState = eBusyState::Idle;
    int stars;
    {
        LockGuard guard(MapLock);
        MapTables.MapDay = static_cast<uint8_t>(DayOfMonth());
        stars = HighIndex(MapTables.Stars);
    }
    LogEvent("map download ended: %zu bytes of map text, %d stars", text.size(), stars);
    if (mapReadyHook != nullptr) mapReadyHook();
}

void SetMapWalkAllocHookForTest(std::function<void(size_t)> hook) { walkAllocHook = std::move(hook); }

void ParseMap(const std::string& mapText) {
    ProcessingFlag processing;
    try {
        bool walked = true;
        size_t dropped = 0;
        {
            LockGuard guard(MapLock);
            BusyState = eBusyState::LoadingMap;
            StatusText.Set("Processing map... ");
            MapCamera.SelectedStar = 0;
            HoverStar = 0;
            try {
                dropped = WalkMapTextLocked(mapText);  // links the own planets as it goes
            } catch (const std::bad_alloc&) {
                // No half-built table, and its memory back before anything else is tried.
                std::vector<sStarRec>().swap(MapTables.Stars);
                walked = false;
            }
            StarsChangedLocked();
        }
        if (dropped > 0)
            LogEvent("map: more than %zu stars; the first %zu kept, %zu entries after them dropped", kMapStarCap,
                     kMapStarCap, dropped);
        if (!walked)
            LogEvent("map parse ran out of memory on %zu bytes: the saved map is loaded instead", mapText.size());
        if (mapParsedHook != nullptr) mapParsedHook(walked);
    } catch (const std::exception& e) {
        // Parsers never raise to the dispatcher; the flag guard still clears MapProcessing.
        LogEvent("map parse failed: %s", e.what());
    } catch (...) {
        LogEvent("map parse failed");
    }
}
