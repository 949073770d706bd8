// Definitions of the camera state of game/sMapCamera.h.
#include "game/sMapCamera.h"

// Defines the camera, hover and minimap state shared between threads, and resets the camera alone,
// leaving HoverStar and MinimapListValid untouched.
sMapCamera MapCamera;
std::atomic<int32_t> HoverStar{0};
std::atomic<bool> MinimapListValid{false};

void ResetMapCamera() {
    // Defaults come from the header's member initialisers, such as zoom 1000; atomics rule out
    // whole-struct assignment, so a new field needs its own line below.
    const sMapCamera start;
    MapCamera.ViewCenterX = start.ViewCenterX.load();
    MapCamera.ViewCenterY = start.ViewCenterY.load();
    MapCamera.MapZoom = start.MapZoom.load();
    MapCamera.SelectedStar = start.SelectedStar.load();
    MapCamera.MinimapVisible = start.MinimapVisible.load();
    MapCamera.ViewportWidth = start.ViewportWidth.load();
    MapCamera.ViewportHeight = start.ViewportHeight.load();
    // The drag fields are not atomic, so this must run on the main thread.
    MapCamera.DragActive = start.DragActive;
    MapCamera.DragMoved = start.DragMoved;
    MapCamera.DragStartX = start.DragStartX;
    MapCamera.DragStartY = start.DragStartY;
    MapCamera.DragStartCenterX = start.DragStartCenterX;
    MapCamera.DragStartCenterY = start.DragStartCenterY;
}
