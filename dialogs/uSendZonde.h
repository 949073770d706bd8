// The probe dispatch dialog.
#pragma once

#include <string>  // Required for: std::string

#include "game/sProgramState.h"  // Required for: ProbeDialogVisible, which the map toolbar toggles

void DrawProbeDialog();
bool ProbeDialogMouseDown();
bool ProbeDialogMouseUp();
void ApplyProbeReply(const std::string& text);
