// The login form drawn on the login screen, with its two native edit fields.
#pragma once

#include <cstdint>  // Required for: int32_t

#include "platform/platform.h"

// Window position of the form's top-left corner; every position of the form is relative to it.
constexpr int32_t kLoginFormX = 260;
constexpr int32_t kLoginFormY = 170;

// The form's fields, main thread only; each 0 while the form is not on screen.
struct sLoginFormState {
    plat::EditHandle LoginEdit = 0;
    plat::EditHandle PasswordEdit = 0;
};
extern sLoginFormState LoginFormState;

void DrawLoginForm();
void LoginFormClick(int32_t x, int32_t y);

// What a connect click starts; StartSocketThread unless a test puts a stand-in there.
using ConnectStarter = void (*)();
void SetConnectStarterForTest(ConnectStarter starter);  // nullptr restores StartSocketThread
