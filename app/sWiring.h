// The wiring of the layers that meet in the middle: the dispatcher's handlers, the link events,
// the frame's layers, the input router's targets and the map's part of the window's start and
// stop. Pairs with sWiring.cpp; the mechanisms it fills live in net/ and gfx/.
#pragma once

#include "gfx/uFrameLayers.h"  // Required for: sFrameLayers
#include "gfx/uInputRouter.h"  // Required for: sRouterTargets

// Fills every table and hook below with the program's own. Run once at start, before the window
// and the first socket thread; again it only fills the same values.
void WireProgram();

sFrameLayers DefaultFrameLayers();      // the real drawing of the chrome, map, panel, dialogs and status line
sRouterTargets DefaultRouterTargets();  // the real entry points of the dialogs, chrome and map
