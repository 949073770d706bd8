// The input router: every mouse and key message of the main window comes here and goes to the
// probe dialog, the search box, the chrome, the map camera or the login form; keys only to the
// key state. Pairs with the window procedure of each platform backend (through plat::WindowEvents).
// An event that may change what the window shows asks for a frame at once: while an edit field is
// open the timers repaint only once a second, and a wheel notch or a drag must not wait for that.
#include "gfx/uInputRouter.h"

#include "game/sMapCamera.h"  // Required for: MapCamera (whether a move dragged the map)
#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "gfx/uGLDrive.h"
#include "platform/platform.h"  // Required for: InvalidateMainWindow

sMousePos MousePos;

sRouterTargets RouterTargets{};
sKeyState KeyState;

namespace {

// While a downloaded map is rebuilt every left-button, move and wheel event is dropped whole. The
// flag is only read under its lock; the lock is not held while another unit runs.
bool MapIsProcessing() { return ReadMapProcessing() != 0; }

bool MapPermitted() { return BusyState != eBusyState::LoggingIn && ScreenMode == eScreenMode::InGame; }

}  // namespace

// A move asks for a frame when it dragged the map; a resting pointer's own changes (the hover,
// the lit title button) come with the next timer frame.
void OnMouseMove(uint16_t x, uint16_t y, bool leftHeld) {
    if (MapIsProcessing()) return;
    MousePos = {x, y};
    // The button came up where the map never heard of it (outside the window, where the release
    // goes to another window): the map stops following the pointer with the first move that says so.
    if (!leftHeld) RouterTargets.MapDragEnd();
    if (y >= kMapTopLine && MapPermitted()) {
        const int32_t centerX = MapCamera.ViewCenterX, centerY = MapCamera.ViewCenterY;
        RouterTargets.MapMouseMove(x, y);
        if (MapCamera.ViewCenterX != centerX || MapCamera.ViewCenterY != centerY) plat::InvalidateMainWindow();
    }
}

namespace {

void RouteLeftButtonDown(uint16_t x, uint16_t y) {
    // Where the two dialogs overlap the probe dialog is on top, so it is asked first.
    if (ProbeDialogVisible && RouterTargets.ProbeDialogMouseDown()) return;
    if (SearchBoxVisible && RouterTargets.SearchBoxMouseDown()) return;
    if (y < kMapTopLine) return;  // a press on the title bar or the logo strip does nothing
    MousePos = {x, y};
    if (MapPermitted()) RouterTargets.MapButtonDown(x, y);
}

}  // namespace

// A press or a release may open or close a field, select a star, toggle a dialog or jump the
// map: each asks for a frame.
void OnLeftButtonDown(uint16_t x, uint16_t y) {
    if (MapIsProcessing()) return;
    RouteLeftButtonDown(x, y);
    plat::InvalidateMainWindow();
}

namespace {

void RouteLeftButtonUp(uint16_t x, uint16_t y) {
    if (MapIsProcessing()) return;
    if (ProbeDialogVisible && RouterTargets.ProbeDialogMouseUp()) return;
    if (SearchBoxVisible && RouterTargets.SearchBoxMouseUp()) return;
    // Tested at the stored position, which the move that brought the pointer here set.
    RouterTargets.ChromeClick();
    if (y < kMapTopLine) return;
    MousePos = {x, y};
    if (BusyState == eBusyState::LoggingIn) return;
    if (ScreenMode == eScreenMode::InGame) {
        RouterTargets.MapButtonUp(x, y);
    } else if (ScreenMode == eScreenMode::Login) {
        RouterTargets.LoginFormClick(x, y);
    }
}

}  // namespace

// Any release ends a drag of the map, also one a dialog or the title strip takes (after the map
// had its own release, this changes nothing).
void OnLeftButtonUp(uint16_t x, uint16_t y) {
    RouteLeftButtonUp(x, y);
    RouterTargets.MapDragEnd();
    if (!MapIsProcessing()) plat::InvalidateMainWindow();
}

// The right button only moves the stored position, even while a map is processed.
void OnRightButtonDown(uint16_t x, uint16_t y) { MousePos = {x, y}; }
void OnRightButtonUp(uint16_t x, uint16_t y) { MousePos = {x, y}; }

// The wheel zooms the map wherever the pointer is, even over an open dialog.
void OnMouseWheel(uint16_t, uint16_t, int32_t forward) {
    if (MapIsProcessing()) return;
    if (!MapPermitted()) return;
    RouterTargets.MapWheel(forward != 0);
    plat::InvalidateMainWindow();
}

// Text goes only to the native edit fields, which receive their keys directly: a key of the main
// window only changes the key state, and asks for no frame. The backend's repeat flag tells a
// held key from a new press, so a key held down counts once.
void OnKey(uint8_t key, bool down, bool repeat) {
    if (down && !repeat) ++KeyState.Presses[key];
    KeyState.Down[key] = down;
}
void OnChar(uint8_t) {}

bool KeyIsDown(uint8_t key) { return KeyState.Down[key]; }
uint32_t KeyPresses(uint8_t key) { return KeyState.Presses[key]; }

plat::WindowEvents RouterWindowEvents() {
    plat::WindowEvents events;
    events.OnKey = OnKey;
    events.OnChar = OnChar;
    events.OnMouseMove = OnMouseMove;
    events.OnLeftButtonDown = OnLeftButtonDown;
    events.OnLeftButtonUp = OnLeftButtonUp;
    events.OnRightButtonDown = OnRightButtonDown;
    events.OnRightButtonUp = OnRightButtonUp;
    events.OnMouseWheel = OnMouseWheel;
    return events;
}
