// Test-only view into the offscreen backend: what the program drew and asked of the system.
// Pairs with offscreen.cpp; only tests include it.
#pragma once

#include <cstdint>     // Required for: uint8_t, uint16_t, int32_t
#include <functional>  // Required for: std::function
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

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
// Runs on the showing thread while each box is up, before it is recorded: what the player does
// meanwhile. Reset clears it.
void SetMessageBoxHook(std::function<void(const std::string& text)> hook);

int DestroyRequests();
int MinimizeRequests();
int Invalidations();

// The same field record the SDL backend draws, plus the focus it keeps apart.
struct EditState : editfield::Field {
    bool focused = false;
};
std::vector<EditState> OpenEdits();                                 // fields created and not yet destroyed
void TypeIntoEdit(plat::EditHandle edit, const std::string& text);  // as if the player typed it

// Input as the window procedure delivers it, to the events the program registered, on the calling
// thread (the main thread's part in a test). The backend keeps what the system would: which keys
// and whether the left button are down, so a press of a key already down comes as its repeat, a
// release sets no repeat, and a move says whether the left button is held. Reset lets go of all.
void InjectKeyDown(uint8_t key);
void InjectKeyUp(uint8_t key);
void InjectChar(uint8_t ch);
void InjectMouseMove(uint16_t x, uint16_t y);
void InjectLeftButton(uint16_t x, uint16_t y, bool down);
void InjectRightButton(uint16_t x, uint16_t y, bool down);
void InjectWheel(uint16_t x, uint16_t y, int32_t forward);  // forward: -1 away from the user, 0 toward

}  // namespace offscreen
