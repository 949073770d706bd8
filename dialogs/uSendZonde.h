// The probe dispatch dialog.
#pragma once

#include <atomic>  // Required for: ProbeDialogVisible
#include <string>  // Required for: std::string

extern std::atomic<bool> ProbeDialogVisible;
void DrawProbeDialog();
bool ProbeDialogMouseDown();
bool ProbeDialogMouseUp();
void ApplyProbeReply(const std::string& text);
