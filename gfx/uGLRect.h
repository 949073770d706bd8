// Axis-aligned rectangles at window pixels, filled or outlined, in the current colour and line
// width; shared by every drawing unit. Pairs with gfx/uGLRect.cpp.
#pragma once

#include <cstdint>  // Required for: int32_t

void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// A closed strip back to the first corner (not a line loop), so the corner pixels match the
// strips drawn before this helper existed.
void OutlineRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
