// The world model's tables, values and locks, and the linking of own planets to stars.
#include "game/sWorldModel.h"

#include "game/sMapCamera.h"

Mutex MapLock;
sMapTables MapTables;
Mutex FleetLock;
sFleetTables FleetTables;
Mutex ProcessingLock;
sProcessingState Processing;
sLoginState LoginState;

Mutex SharedText::lock_;

int32_t ReadMapProcessing() {
    LockGuard guard(ProcessingLock);
    return Processing.MapProcessing;
}

void SetMapProcessing(int32_t value) {
    LockGuard guard(ProcessingLock);
    Processing.MapProcessing = value;
}

SharedText::SharedText(const SharedText& other) : text_(other.Get()) {}

SharedText& SharedText::operator=(const SharedText& other) {
    if (this != &other) Set(other.Get());
    return *this;
}

void SharedText::Set(std::string text) {
    // Swap under the lock so the old text is freed after it is released.
    {
        LockGuard guard(lock_);
        text_.swap(text);
    }
}

std::string SharedText::Get() const {
    LockGuard guard(lock_);
    return text_;
}

sSharedTexts SharedTexts;

void ClearSearchResultsLocked() {
    MapTables.SearchResults.clear();
    MapTables.SearchMarks.clear();
}

bool AddSearchResultLocked(int32_t starIndex) {
    std::vector<uint8_t>& marks = MapTables.SearchMarks;
    // Results kept from an earlier table have no marks; they are dropped rather than mixed in.
    if (marks.size() != MapTables.Stars.size()) {
        MapTables.SearchResults.clear();
        marks.assign(MapTables.Stars.size(), 0);
    }
    uint8_t& mark = marks[static_cast<size_t>(starIndex)];
    if (mark != 0) return false;
    mark = 1;
    if (MapTables.SearchResults.empty()) MapTables.SearchResults.emplace_back();  // entry 0, never shown
    MapTables.SearchResults.push_back({MapTables.Stars[starIndex].X, MapTables.Stars[starIndex].Y});
    return true;
}

OwnPlanetLinks::OwnPlanetLinks() {
    if (HighIndex(MapTables.OwnPlanets) <= 0) return;
    lastStar_.assign(size_t{1} << 16, -1);
    for (int32_t j = 1; j <= HighIndex(MapTables.OwnPlanets); ++j) lastStar_[MapTables.OwnPlanets[j].StarNumber] = 0;
}

void OwnPlanetLinks::LinkLocked(int32_t starIndex) {
    sStarRec& star = MapTables.Stars[starIndex];
    star.Own = Names(star.Number);
    if (!star.Own) return;
    // Called in ascending star index: a later match replaces the links and the view centre of an
    // earlier one.
    lastStar_[star.Number] = starIndex;
    MapCamera.ViewCenterX = star.X;
    MapCamera.ViewCenterY = star.Y;
}

void OwnPlanetLinks::FinishLocked() {
    if (lastStar_.empty()) return;
    // An own planet whose star is not found keeps the index it had.
    for (int32_t j = 1; j <= HighIndex(MapTables.OwnPlanets); ++j) {
        const int32_t star = lastStar_[MapTables.OwnPlanets[j].StarNumber];
        if (star > 0) MapTables.OwnPlanets[j].StarIndex = star;
    }
}

void LinkOwnPlanetsLocked() {
    OwnPlanetLinks links;
    for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
        MapTables.Stars[i].Own = false;
        if (links.Names(MapTables.Stars[i].Number)) links.LinkLocked(i);  // the call only for a star with an own planet
    }
    links.FinishLocked();
}

void LinkOwnPlanets() {
    LockGuard guard(MapLock);
    LinkOwnPlanetsLocked();
}
