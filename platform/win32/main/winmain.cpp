// Win32 backend: the process entry of Kestrava.exe, handing over to the program unit.
// Pairs with platform/win32/window.cpp, which uses the instance and the show command kept here.
//
// Supports: the GUI entry point with the show command the process was started with.
// Does not support: command-line arguments (the program takes none).
#include <windows.h>  // Required for: WinMain, HINSTANCE

#include "app/sKestrava.h"
#include "platform/win32/win32_state.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    plat::win32::Win32.instance = instance;
    plat::win32::Win32.showCommand = showCommand;
    return KestravaMain();
}
