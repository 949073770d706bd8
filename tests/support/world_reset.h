// The world model as a fresh process has it, for the unit tests and the fuzz targets alike: no
// GoogleTest here, since the fuzz targets do not link it. Pairs with game/sWorldModel.h.
#pragma once

#include "data/sDataUnit.h"
#include "game/sMapCamera.h"
#include "game/sProgramState.h"
#include "game/sWorldModel.h"

namespace testsupport {

inline void ResetWorldModel() {
    Stars.clear();
    OwnPlanets.clear();
    for (sAllianceRec& a : Alliances) a = sAllianceRec{};
    FloteOwnList.clear();
    FloteAnList.clear();
    FloteDrList.clear();
    Zondes.clear();
    SearchResults.clear();
    PlayerLogin.clear();
    PlayerPassword.clear();
    MapBuffer.clear();
    MapDay = 0;
    ClientSettings = ClientSettingsRec{};
    SetMapProcessing(0);
    HoverStar = 0;
    ResetMapCamera();
    BusyState = eBusyState::Idle;
    ScreenMode = eScreenMode::Login;
    StatusText.Set("");
}

}  // namespace testsupport
