// Process entry of the Linux client: the whole program runs in KestravaMain on the SDL backend.
// Pairs with platform/sdl (the backend) and app/sKestrava (the program).
// SDL_MAIN_HANDLED: SDL must not rename main; on Linux SDL needs no entry wrapper.
#define SDL_MAIN_HANDLED
#include <SDL.h>  // Required for: SDL_SetMainReady

#include "app/sKestrava.h"

int main() {
    SDL_SetMainReady();
    return KestravaMain();
}
