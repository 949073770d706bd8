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
#include <cstring>    // Required for: std::memcpy
#include <new>      // Required for: std::bad_alloc

#include "app/sKestrava.h"
#include "data/sDataUnit.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"
#include "net/sNetTread.h"

namespace {

constexpr uint8_t kNameEnd = 7;
constexpr size_t kNameMax = 10;
// The shortest entry: eight fixed bytes, one name byte and the terminator.
constexpr size_t kShortestEntry = 10;

// MapProcessing is -1 from the start of the parse until it has finished, whichever way it ends:
// left at -1, the frame would hide the map and the mouse would stay dead for good.
struct ProcessingFlag {
    ProcessingFlag() { SetMapProcessing(-1); }
    ~ProcessingFlag() { SetMapProcessing(0); }
    ProcessingFlag(const ProcessingFlag&) = delete;
    ProcessingFlag& operator=(const ProcessingFlag&) = delete;
};

// The walk itself; the caller holds MapLock. Stars is rebuilt from nothing.
void WalkMapText(const std::string& text)
{
    Stars.clear();
    if (text.empty()) {
        Stars.shrink_to_fit();
        return;
    }
    // An upper bound of the entry count, so the table never moves while it grows.
    Stars.reserve(text.size() / kShortestEntry + 2);

    sStarRec* star = nullptr;
    char name[kNameMax];
    size_t nameLength = 0;
    int s = 1;
    for (const char c : text) {
        const uint8_t byte = static_cast<uint8_t>(c);
        switch (s) {
        case 1:
            if (Stars.empty()) Stars.emplace_back();  // entry 0, never shown
            star = &Stars.emplace_back();
            star->Known = (byte & 1) != 0;
            star->Flagged = (byte & 2) != 0;
            star->Kind = (byte & 4) ? 1 : (byte & 8) ? 2 : 0;
            break;
        case 2: star->Tag = byte; break;
        case 3: star->Number = static_cast<uint16_t>(byte << 8); break;
        case 4: star->Number = static_cast<uint16_t>(star->Number + byte); break;
        case 5: star->X = static_cast<uint16_t>(byte << 8); break;
        case 6: star->X = static_cast<uint16_t>(star->X + byte); break;
        case 7: star->Y = static_cast<uint16_t>(byte << 8); break;
        case 8: star->Y = static_cast<uint16_t>(star->Y + byte); break;
        case 9:
            name[0] = c;
            nameLength = 1;
            break;
        default:
            if (byte == kNameEnd) {
                // The name is stored only at its terminator: an entry cut off by the end of the
                // text keeps an empty name. The new record's planet flags and stamp are already 0.
                star->Name.length = static_cast<uint8_t>(nameLength);
                std::memcpy(star->Name.chars, name, nameLength);
                s = 0;
            } else if (nameLength < kNameMax) {
                name[nameLength++] = c;
            }
            break;
        }
        ++s;
    }
}

}  // namespace

void RequestMap()
{
    {
        LockGuard guard(MapLock);
        MapDay = static_cast<uint8_t>(DayOfMonth());
        MapBuffer.clear();
    }
    SendCommand(2, 5, std::string());
    BusyState = 2;
    StatusText.Set("Loading map... ");
}

void AppendMapChunk(const std::string& payload)
{
    if (payload.empty()) {
        FinishMapDownload();
        return;
    }
    // Inflated outside the lock: the main thread's frames keep drawing the old map meanwhile.
    const std::string text = InflatePayload(payload);
    if (text.empty()) return;
    try {
        LockGuard guard(MapLock);
        const size_t room = kMapBufferCap - std::min(MapBuffer.size(), kMapBufferCap);
        MapBuffer.append(text, 0, std::min(room, text.size()));
    } catch (const std::bad_alloc&) {
        // Out of memory: this chunk adds nothing, as a chunk that does not inflate.
    }
}

void FinishMapDownload()
{
    std::string text;
    {
        LockGuard guard(MapLock);
        text.swap(MapBuffer);
    }
    ParseMap(text);
    BusyState = 0;
    LockGuard guard(MapLock);
    MapDay = static_cast<uint8_t>(DayOfMonth());
}

void ParseMap(const std::string& mapText)
{
    ProcessingFlag processing;
    try {
        {
            LockGuard guard(MapLock);
            BusyState = 2;
            StatusText.Set("Processing map... ");
            MapCamera.SelectedStar = 0;
            HoverStar = 0;
            try {
                WalkMapText(mapText);
            } catch (const std::bad_alloc&) {
                Stars.clear();  // no half-built table: an empty one, and the next login asks again
            }
        }
        LinkOwnPlanets();
        SaveStarCache();
    } catch (...) {
        // Parsers never raise to the dispatcher; the flag guard still clears MapProcessing.
    }
}
