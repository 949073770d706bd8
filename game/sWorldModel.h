// The client's copy of the game world: fixed-layout records, 1-based tables and the locks
// that keep the socket thread (writer) and the main thread (reader) apart.
#pragma once

#include <algorithm>    // Required for: std::min
#include <cstddef>      // Required for: offsetof
#include <cstdint>      // Required for: fixed-width integers
#include <cstring>      // Required for: std::memcpy, std::memset
#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view
#include <utility>      // Required for: std::pair
#include <vector>       // Required for: std::vector

#include "data/sLock.h"  // Required for: Mutex, LockGuard, GUARDED_BY

// A 32-bit boolean as stored in the files: 0 false, -1 true; any non-zero value reads as true.
struct LongBool {
    int32_t raw = 0;
    LongBool() = default;
    LongBool(bool b) : raw(b ? -1 : 0) {}
    operator bool() const { return raw != 0; }
};
static_assert(sizeof(LongBool) == 4);

// string[N]: a length byte then N character bytes. A length above N (a corrupt file) reads as N.
template <int N>
struct ShortString {
    uint8_t length = 0;
    char chars[N] = {};

    ShortString() = default;
    ShortString(std::string_view text) { Assign(text); }
    // Bytes past the length are not significant, but zeroing them keeps saved files reproducible.
    void Assign(std::string_view text) {
        length = static_cast<uint8_t>(std::min<size_t>(text.size(), N));
        std::memcpy(chars, text.data(), length);
        std::memset(chars + length, 0, N - length);
    }
    size_t Size() const { return std::min<size_t>(length, N); }
    bool Empty() const { return Size() == 0; }
    std::string Str() const { return std::string(chars, Size()); }
};
static_assert(sizeof(ShortString<10>) == 11);
static_assert(sizeof(ShortString<30>) == 31);

#pragma pack(push, 1)
struct sPlanetSlot {
    LongBool Present;
    uint8_t Aux3 = 0;
    uint8_t Atmosphere = 0;  // 0 asteroid field; 1 Oxygen, 2 Hydrogen, 3 Metan, 4 Vacuum
    int8_t Temperature = 0;
    uint8_t Pad7 = 0;
    int32_t Amount = 0;
    ShortString<10> Owner;
    uint8_t Pad23 = 0;
    int32_t Rating = 0;
    uint16_t Badge = 0;
    uint16_t Alliance = 0;
    uint16_t WarRating = 0;
    uint8_t Aux14 = 0;
    uint8_t Aux15 = 0;
};

struct sStarRec {
    LongBool Known;
    LongBool Flagged;
    uint8_t Kind = 0;  // 0 ordinary, 1 "Rad", 2 "Targon'"
    uint8_t Tag = 0;
    uint16_t Number = 0;
    ShortString<10> Name;
    uint8_t Pad23 = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
    LongBool PlanetsKnown;
    LongBool Own;
    int32_t PlanetsAsked = 0;
    sPlanetSlot Slots[5];  // slots 1..5 at index 0..4; slot 5 is the hypergate
};

struct sAllianceRec {
    ShortString<10> Aux2;
    uint8_t Aux3 = 0;
    uint16_t Aux4 = 0;
    ShortString<10> Name;
    uint8_t Pad25[3] = {};
    int32_t Stamp = 0;
};

// client.bin, one record.
struct ClientSettingsRec {
    uint8_t MapDay = 0;
    ShortString<30> LoginText;
    ShortString<30> PasswordText;
    uint8_t Pad63 = 0;
    int32_t SavePassword = 0;
};
#pragma pack(pop)

static_assert(sizeof(sPlanetSlot) == 36);
static_assert(offsetof(sPlanetSlot, Amount) == 8 && offsetof(sPlanetSlot, Owner) == 12);
static_assert(offsetof(sPlanetSlot, Rating) == 24 && offsetof(sPlanetSlot, Badge) == 28);
static_assert(offsetof(sPlanetSlot, Alliance) == 30 && offsetof(sPlanetSlot, WarRating) == 32);
static_assert(offsetof(sPlanetSlot, Aux14) == 34 && offsetof(sPlanetSlot, Aux15) == 35);
static_assert(sizeof(sStarRec) == 220);
static_assert(offsetof(sStarRec, Kind) == 8 && offsetof(sStarRec, Number) == 10);
static_assert(offsetof(sStarRec, Name) == 12 && offsetof(sStarRec, X) == 24 && offsetof(sStarRec, Y) == 26);
static_assert(offsetof(sStarRec, PlanetsKnown) == 28 && offsetof(sStarRec, Own) == 32);
static_assert(offsetof(sStarRec, PlanetsAsked) == 36 && offsetof(sStarRec, Slots) == 40);
static_assert(sizeof(sAllianceRec) == 32);
static_assert(offsetof(sAllianceRec, Aux3) == 11 && offsetof(sAllianceRec, Aux4) == 12);
static_assert(offsetof(sAllianceRec, Name) == 14 && offsetof(sAllianceRec, Stamp) == 28);
static_assert(sizeof(ClientSettingsRec) == 68);
static_assert(offsetof(ClientSettingsRec, LoginText) == 1 && offsetof(ClientSettingsRec, PasswordText) == 32);
static_assert(offsetof(ClientSettingsRec, SavePassword) == 64);

struct sOwnPlanet {
    uint16_t StarNumber = 0;
    uint8_t Aux2 = 0;
    ShortString<10> Name;
    int32_t StarIndex = 0;
};

struct sCoordInfo {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Number = 0;
    uint8_t Sub = 0;
    std::string Name;
};

struct sFlote_Own_List {
    int32_t Id = 0;
    uint8_t Aux2 = 0;
    uint8_t Mission = 0;  // 2 and 6 are moving fleets
    sCoordInfo From;
    sCoordInfo Dest;
    int32_t Remaining = 0;
    int32_t Duration = 0;
    int32_t ArrivalStamp = 0;
    std::string Text16;
    std::string Text17;
};

struct sFlote_An_List {
    int32_t Id = 0;
    uint8_t Aux2 = 0;
    uint8_t Mission = 0;
    sCoordInfo From;
    sCoordInfo Dest;
    int32_t Remaining = 0;
    int32_t Duration = 0;
    int32_t ArrivalStamp = 0;
    std::string Text16;
    int32_t Aux17 = 0;
};

struct sFlote_Dr_List {
    int32_t Id = 0;
    uint8_t Aux2 = 0;
    int32_t X = 0;
    int32_t Y = 0;
    std::string Name;
    int32_t Aux6 = 0;
    int32_t Aux7 = 0;
};

struct sZondeRoute {
    int32_t FromX = 0;
    int32_t FromY = 0;
    int32_t ToX = 0;
    int32_t ToY = 0;
    int32_t ArrivalStamp = 0;
};

constexpr int kAllianceCount = 500;

// The found stars of the last search (map coordinates), marked on the map until a later search.
struct sSearchResult {
    int32_t X = 0;
    int32_t Y = 0;
};

// Highest index in use of a 1-based table (0 when empty or only element 0).
template <class T>
int HighIndex(const std::vector<T>& table) {
    return table.empty() ? 0 : static_cast<int>(table.size()) - 1;
}

// Shared state sits in one struct per lock, beside its lock. No code holds two of the locks at
// once. A function that expects its caller to hold a lock ends in "Locked" and says so to the
// compiler (REQUIRES); each struct says which lock guards it (data/sLock.h).

// ---- The map tables: MapLock, for every read and write ----
// The socket thread's parsers write them, the main thread draws and searches them. Tables are
// 1-based: element 0 exists whenever a table is non-empty and is never shown.
struct sMapTables {
    std::vector<sStarRec> Stars;
    std::vector<sOwnPlanet> OwnPlanets;
    sAllianceRec Alliances[kAllianceCount + 1];  // entries 1..500, element 0 unused
    std::vector<sSearchResult> SearchResults;
    // Per star index, 1 for a star among SearchResults: each star is a result at most once, and
    // the frame marks the found stars among those in view instead of walking every result. Sized
    // with Stars by the search that fills it and emptied whenever Stars changes; the results are
    // then drawn from their own positions, and no later search adds to them without clearing.
    std::vector<uint8_t> SearchMarks;
    std::string MapBuffer;  // the map download so far
    uint8_t MapDay = 0;     // the day of the month of the last map request
};
extern Mutex MapLock;
extern sMapTables MapTables GUARDED_BY(MapLock);

// ---- The fleet tables: FleetLock, for every read and write ----
// Each list is built apart by its parser and swapped in under the lock; the map draws them.
struct sFleetTables {
    std::vector<sFlote_Own_List> FloteOwnList;
    std::vector<sFlote_An_List> FloteAnList;
    std::vector<sFlote_Dr_List> FloteDrList;
    std::vector<sZondeRoute> Zondes;
};
extern Mutex FleetLock;
extern sFleetTables FleetTables GUARDED_BY(FleetLock);
// The most entries the parsers keep in one of the four lists above: far more than any account
// has, few enough that the frame stays quick. The records past it are ignored, and logged.
constexpr int kListEntryCap = 20000;

// ---- The map parse flag: ProcessingLock, read and written briefly ----
struct sProcessingState {
    int32_t MapProcessing = 0;  // -1 while a downloaded map is parsed
};
extern Mutex ProcessingLock;
extern sProcessingState Processing GUARDED_BY(ProcessingLock);
int32_t ReadMapProcessing();  // the flag, read briefly under ProcessingLock
void SetMapProcessing(int32_t value);

// ---- The login state: no lock ----
// The main thread writes it from client.bin at start and from the login form, which takes input
// only on the login screen. The socket thread reads PlayerLogin and PlayerPassword only to answer
// the challenge, while the screen mode is in game: from its Connected event to its Lost event,
// which is its last touch of them. The screen mode is an atomic, so the form's writes come after
// the Lost event of every earlier thread, and the next thread starts after them. ClientSettings is
// the main thread's alone.
struct sLoginState {
    std::string PlayerLogin;
    std::string PlayerPassword;
    ClientSettingsRec ClientSettings;
};
extern sLoginState LoginState;
inline auto& PlayerLogin = LoginState.PlayerLogin;
inline auto& PlayerPassword = LoginState.PlayerPassword;
inline auto& ClientSettings = LoginState.ClientSettings;

// A text both threads replace and read whole. All of them share one short lock, taken last and
// held only for the copy (a copy of the whole text goes through the same lock).
class SharedText {
public:
    SharedText() = default;
    SharedText(const SharedText& other);
    SharedText& operator=(const SharedText& other);
    void Set(std::string text);
    std::string Get() const;

private:
    static Mutex lock_;  // one short lock shared by every SharedText, never held while another is taken
    std::string text_ GUARDED_BY(lock_);
};
struct sSharedTexts {
    SharedText StatusText;
    SharedText SearchStatus;
    SharedText ProbeStatus;
    SharedText ProbeTargetText;
};
extern sSharedTexts SharedTexts;
inline auto& StatusText = SharedTexts.StatusText;
inline auto& SearchStatus = SharedTexts.SearchStatus;
inline auto& ProbeStatus = SharedTexts.ProbeStatus;
inline auto& ProbeTargetText = SharedTexts.ProbeTargetText;

// The search results: emptied, or one star added unless it is a result already (false then).
void ClearSearchResultsLocked() REQUIRES(MapLock);
bool AddSearchResultLocked(int32_t starIndex) REQUIRES(MapLock);

// Recomputes Own and StarIndex and centres the view on the player's star (takes MapLock).
void LinkOwnPlanets();
void LinkOwnPlanetsLocked() REQUIRES(MapLock);

// LinkOwnPlanets one star at a time, for a caller that builds Stars and links each record while
// it is still in the cache. Built from OwnPlanets under MapLock. Stars are linked in ascending
// index, so the highest match of a number keeps the view; FinishLocked then gives each own planet
// the highest star of its number. A star may be skipped only when its Own is already false and
// Names does not know its number. The whole costs one step per star and per own planet, never
// their product, however many of either share a number.
class OwnPlanetLinks {
public:
    OwnPlanetLinks() REQUIRES(MapLock);
    void LinkLocked(int32_t starIndex) REQUIRES(MapLock);
    void FinishLocked() REQUIRES(MapLock);  // after the last LinkLocked: sets StarIndex
    // Whether some own planet is on a star with this number; nearly every star is someone else's.
    bool Names(uint16_t starNumber) const { return !lastStar_.empty() && lastStar_[starNumber] >= 0; }

private:
    // By star number: -1 when no own planet has it, else the highest star index linked so far (0 none yet).
    std::vector<int32_t> lastStar_;
};
