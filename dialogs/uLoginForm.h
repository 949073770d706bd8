// The login form drawn on the login screen, with its two native edit fields.
#pragma once

#include <cstdint>  // Required for: int32_t

void DrawLoginForm();
void LoginFormClick(int32_t x, int32_t y);
