// The world model's tables, values and locks, and the linking of own planets to stars.
#include "game/sWorldModel.h"

#include <algorithm>  // Required for: std::sort, std::equal_range
#include <utility>    // Required for: std::pair

#include "map/sMapUnit.h"

std::vector<sStarRec> Stars;
std::vector<sOwnPlanet> OwnPlanets;
sAllianceRec Alliances[kAllianceCount + 1];
std::vector<sFlote_Own_List> FloteOwnList;
std::vector<sFlote_An_List> FloteAnList;
std::vector<sFlote_Dr_List> FloteDrList;
std::vector<sZondeRoute> Zondes;

std::string PlayerLogin;
std::string PlayerPassword;
std::string MapBuffer;
uint8_t MapDay = 0;
ClientSettingsRec ClientSettings;
int32_t MapProcessing = 0;
int32_t HoverStar = 0;

std::mutex MapLock;
std::mutex FleetLock;
std::mutex ProcessingLock;

namespace {
// The one short lock shared by every SharedText; never held while anything else is taken.
std::mutex sharedTextLock;
}  // namespace

int32_t ReadMapProcessing()
{
    LockGuard guard(ProcessingLock);
    return MapProcessing;
}

void SetMapProcessing(int32_t value)
{
    LockGuard guard(ProcessingLock);
    MapProcessing = value;
}

void SharedText::Set(std::string text)
{
    // Swap under the lock so the old text is freed after it is released.
    {
        LockGuard guard(sharedTextLock);
        text_.swap(text);
    }
}

std::string SharedText::Get() const
{
    LockGuard guard(sharedTextLock);
    return text_;
}

SharedText StatusText;
SharedText SearchStatus;
SharedText ProbeStatus;
SharedText ProbeTargetText;

void LinkOwnPlanetsLocked()
{
    // Own planets sorted by star number, so each star finds its entries without a scan of the list.
    std::vector<std::pair<uint16_t, int32_t>> byNumber;
    for (int32_t j = 1; j <= HighIndex(OwnPlanets); ++j) byNumber.emplace_back(OwnPlanets[j].StarNumber, j);
    std::sort(byNumber.begin(), byNumber.end());

    // Ascending star index: a later match overwrites the links and the view centre of an earlier one.
    for (int32_t i = 1; i <= HighIndex(Stars); ++i) {
        sStarRec& star = Stars[i];
        star.Own = false;
        const auto range = std::equal_range(byNumber.begin(), byNumber.end(), std::pair<uint16_t, int32_t>(star.Number, 0),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto it = range.first; it != range.second; ++it) {
            star.Own = true;
            OwnPlanets[it->second].StarIndex = i;
            MapCamera.ViewCenterX = star.X;
            MapCamera.ViewCenterY = star.Y;
        }
    }
}

void LinkOwnPlanets()
{
    LockGuard guard(MapLock);
    LinkOwnPlanetsLocked();
}
