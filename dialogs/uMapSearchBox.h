// The map search box.
#pragma once

#include <string>  // Required for: std::string

#include "game/sProgramState.h"  // Required for: SearchBoxVisible, which the map toolbar toggles

void DrawSearchBox();
bool SearchBoxMouseDown();
bool SearchBoxMouseUp();
void ApplySearchReply(const std::string& text);
