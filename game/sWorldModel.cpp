// The world model's tables, values and locks, and the linking of own planets to stars.
#include "game/sWorldModel.h"

#include <algorithm>  // Required for: std::sort, std::equal_range
#include <utility>    // Required for: std::pair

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

OwnPlanetLinks::OwnPlanetLinks() {
    // Sorted by star number, so a star finds its entries without a scan of the list.
    for (int32_t j = 1; j <= HighIndex(MapTables.OwnPlanets); ++j)
        byNumber_.emplace_back(MapTables.OwnPlanets[j].StarNumber, j);
    std::sort(byNumber_.begin(), byNumber_.end());
    if (!byNumber_.empty()) {
        hasNumber_.assign(size_t{1} << 16, false);  // one bit per possible star number
        for (const auto& entry : byNumber_) hasNumber_[entry.first] = true;
    }
}

void OwnPlanetLinks::LinkLocked(int32_t starIndex) {
    sStarRec& star = MapTables.Stars[starIndex];
    star.Own = false;
    // One bit settles nearly every star, so linking a whole map costs one step per star plus one
    // per own planet.
    if (!Names(star.Number)) return;
    const auto range =
        std::equal_range(byNumber_.begin(), byNumber_.end(), std::pair<uint16_t, int32_t>(star.Number, 0),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    // Called in ascending star index: a later match overwrites the links and the view centre of an
    // earlier one.
    for (auto it = range.first; it != range.second; ++it) {
        star.Own = true;
        MapTables.OwnPlanets[it->second].StarIndex = starIndex;
        MapCamera.ViewCenterX = star.X;
        MapCamera.ViewCenterY = star.Y;
    }
}

void LinkOwnPlanetsLocked() {
    OwnPlanetLinks links;
    for (int32_t i = 1; i <= HighIndex(MapTables.Stars); ++i) {
        MapTables.Stars[i].Own = false;
        if (links.Names(MapTables.Stars[i].Number)) links.LinkLocked(i);  // the call only for a star with an own planet
    }
}

void LinkOwnPlanets() {
    LockGuard guard(MapLock);
    LinkOwnPlanetsLocked();
}
