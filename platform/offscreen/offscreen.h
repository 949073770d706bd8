// Test-only view into the offscreen backend: what the program drew and asked of the system.
// Pairs with offscreen.cpp; only tests include it.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "platform/platform.h"

namespace offscreen {

void Reset();  // forget every recorded request, box and edit field

// The last frame: RGBA, WindowWidth x WindowHeight (1024 x 700), top row first.
std::vector<uint8_t> ReadPixels();

struct RecordedBox {
    std::string text;     // Windows-1251, as the program passed it
    std::string caption;
    plat::MsgButtons buttons;
};
std::vector<RecordedBox> MessageBoxes();
void SetMessageBoxAnswer(plat::MsgResult answer);  // what the next boxes return (default Ok / Yes)

int DestroyRequests();
int MinimizeRequests();
int Invalidations();

struct EditState {
    plat::EditHandle handle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool password = false;
    std::string text;
    bool focused = false;
};
std::vector<EditState> OpenEdits();  // fields created and not yet destroyed
void TypeIntoEdit(plat::EditHandle edit, const std::string& text);  // as if the player typed it

}  // namespace offscreen
