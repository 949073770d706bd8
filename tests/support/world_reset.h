// The world model as a fresh process has it, for the unit tests and the fuzz targets alike: no
// GoogleTest here, since the fuzz targets do not link it. Pairs with game/sWorldModel.h.
#pragma once

#include "data/sDataUnit.h"
#include "game/sMapCamera.h"
#include "game/sProgramState.h"
#include "game/sStarGrid.h"
#include "game/sWorldModel.h"
#include "net/sDispatch.h"  // Required for: ResetConnectionEndForTest

namespace testsupport {

inline void ResetWorldModel() {
    // Whole structs, so a field added to one is reset with it.
    {
        // The fresh table may take the old one's place and size: the star grid must hear of it.
        LockGuard guard(MapLock);
        MapTables = sMapTables{};
        StarsChangedLocked();
    }
    FleetTables = sFleetTables{};
    LoginState = sLoginState{};
    SharedTexts = sSharedTexts{};
    {
        LockGuard guard(ProcessingLock);
        Processing = sProcessingState{};
    }
    HoverStar = 0;
    ResetMapCamera();
    BusyState = eBusyState::Idle;
    ScreenMode = eScreenMode::Login;
    ResetConnectionEndForTest();  // a verdict heard by an earlier test is not this one's connection
}

}  // namespace testsupport
