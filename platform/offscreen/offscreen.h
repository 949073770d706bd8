// Test-only view into the offscreen backend: what the program drew and asked of the system.
// Pairs with offscreen.cpp; only tests include it.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "platform/editfield/editfield.h"
#include "platform/platform.h"

namespace offscreen {

void Reset();  // forget every recorded request, box and edit field

// The last frame: RGBA, WindowWidth x WindowHeight (1024 x 700), top row first.
std::vector<uint8_t> ReadPixels();

struct RecordedBox {
    std::string text;  // Windows-1251, as the program passed it
    std::string caption;
    plat::MsgButtons buttons;
    bool duringStop = false;  // asked after the destroy was delivered: not shown, the default answer given
};
std::vector<RecordedBox> MessageBoxes();
void SetMessageBoxAnswer(plat::MsgResult answer);  // what the next boxes return (default Ok / Yes)

int DestroyRequests();
int MinimizeRequests();
int Invalidations();

// The same field record the SDL backend draws, plus the focus it keeps apart.
struct EditState : editfield::Field {
    bool focused = false;
};
std::vector<EditState> OpenEdits();                                 // fields created and not yet destroyed
void TypeIntoEdit(plat::EditHandle edit, const std::string& text);  // as if the player typed it

}  // namespace offscreen
