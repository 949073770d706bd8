// What the dialogs share: the map dialogs (uMapSearchBox, uSendZonde) the drawn frame, the option
// picture and the native edit field that opens on a press in its frame; the login form (uLoginForm)
// the press test, the label grey and the closing of its fields. Pairs with uDialogKit.cpp.
#pragma once

#include <cstdint>  // Required for: int32_t
#include <string>   // Required for: std::string

#include "platform/platform.h"

namespace dialogkit {

constexpr float kTextGrey = 0.6953125f;  // 178 / 256, labels and texts

// Inclusive on every side, as the dialogs test their presses.
inline bool Inside(int32_t mx, int32_t my, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return mx >= left && mx <= right && my >= top && my <= bottom;
}

// An opaque black quad: what a dialog draws first, so that no text of the layers under it shows
// through its fields and labels. Over the black window its translucent fill looks as it always did.
void DrawBacking(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The backing, the dark translucent fill, then the border (width 2) in the frame colour; leaves
// that colour set.
void DrawPanel(int32_t left, int32_t top, int32_t width, int32_t height);
// A closed one-pixel rectangle in the current colour.
void DrawFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void SetFrameColour();
void SetTextGrey();
// Texturing on: window bitmap 20 when lit, else 19, 16 x 16 at (left, top).
void DrawOption(int32_t left, int32_t top, bool lit);
void PrintAt(int32_t x, int32_t y, const std::string& text);

// Opens a field over the drawn frame holding TEXT, with the focus (no-op when EDIT is open).
void OpenField(plat::EditHandle& edit, int32_t left, int32_t top, int32_t width, const std::string& text);
// Closes an open field, keeping what was typed in TEXT (no-op when EDIT is 0).
void CloseField(plat::EditHandle& edit, std::string& text);

}  // namespace dialogkit
