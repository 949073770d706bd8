// The map search box.
#pragma once

#include <atomic>  // Required for: SearchBoxVisible
#include <string>  // Required for: std::string

extern std::atomic<bool> SearchBoxVisible;
void DrawSearchBox();
bool SearchBoxMouseDown();
bool SearchBoxMouseUp();
void ApplySearchReply(const std::string& text);
