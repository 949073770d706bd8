// The program unit: start-up and shutdown entry and the two timer callbacks. The values the
// rest of the program shares (window size, screen and busy states) live in game/sProgramState.h.
#pragma once

#include "game/sProgramState.h"

// Runs the whole program: locks, window class, window, loop. Returns the process exit code.
int KestravaMain();

// Timer callbacks (timer thread).
void SecondTick();
void FrameTick();
