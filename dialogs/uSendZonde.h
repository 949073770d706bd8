// The probe dispatch dialog: target, own planet and count fields, star or planet, the (5,1) order
// and its reply. Pairs with uSendZonde.cpp; the frame draws it after the search box, the router
// asks it first for presses, the dispatcher hands it the (5,1) reply. ProbeStatus and
// ProbeTargetText live in game/sWorldModel.h: the socket thread and star picking touch them too.
#pragma once

#include <cstdint>  // Required for: int32_t
#include <string>   // Required for: std::string

#include "game/sProgramState.h"  // Required for: SearchBoxVisible, ProbeDialogVisible (the map toolbar toggles them)
#include "platform/platform.h"

// The dialog's top-left corner in window pixels; every position of the dialog is relative to it.
constexpr int32_t kProbeDialogX = 10;
constexpr int32_t kProbeDialogY = 110;

enum eProbeKind : int32_t {
    kProbeToStar = 1,
    kProbeToPlanet = 2,
};

// The dialog's state, main thread only; a fresh one is the state at start (ProbeDialogState = {}).
struct sProbeDialogState {
    int32_t Kind = kProbeToStar;
    std::string OwnPlanetText;  // star ":" planet
    std::string CountText;      // sent as typed
    // 0 while closed; at most one of the three is open.
    plat::EditHandle TargetEdit = 0;
    plat::EditHandle OwnPlanetEdit = 0;
    plat::EditHandle CountEdit = 0;
};
extern sProbeDialogState ProbeDialogState;

void DrawProbeDialog();
bool ProbeDialogMouseDown();                    // reads MousePos; true when the press lies inside the dialog
bool ProbeDialogMouseUp();                      // true when the release lies inside the dialog
void CloseProbeDialog();                        // hides the dialog, closing its fields with the texts kept
void ApplyProbeReply(const std::string& text);  // socket thread; the payload as received

// The send button: (5,1) "star#planet#target star#target planet or 0#count", or a status line
// saying what is missing.
void SendProbe();
