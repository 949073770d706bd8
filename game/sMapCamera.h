// The map camera's state, kept beside the world model because the socket thread moves it too
// (recentring on the player's planets, clearing the selection for a new map, search replies).
// The navigation that changes it and the drawing that reads it are in map/sMapUnit.h.
#pragma once

#include <atomic>   // Required for: fields written by two threads without a lock
#include <cstdint>  // Required for: int32_t

// Each shared field is read and written whole; readers accept an X and a Y from different
// moments. Relaxed order is enough: nothing else is published through these values.
struct sMapCamera {
    std::atomic<int32_t> ViewCenterX{33000};  // map point shown at the middle of the viewport
    std::atomic<int32_t> ViewCenterY{32300};
    std::atomic<int32_t> MapZoom{1000};    // map units across the viewport's width; never below 10
    std::atomic<int32_t> SelectedStar{0};  // index into Stars; 0 none
    std::atomic<bool> MinimapVisible{false};

    // The viewport: left -20 and top 28 are fixed; the size follows the window every map frame.
    std::atomic<int32_t> ViewportWidth{1064};
    std::atomic<int32_t> ViewportHeight{680};

    // The drag, main thread only: from the press to the next release received.
    bool DragActive = false;
    bool DragMoved = false;  // moved more than 10 pixels across; the release then selects nothing
    int32_t DragStartX = 0, DragStartY = 0;
    int32_t DragStartCenterX = 0, DragStartCenterY = 0;
};
extern sMapCamera MapCamera;
// Back to the start values (the camera is not saved between runs); the fields are set one by one.
void ResetMapCamera();

constexpr int32_t kViewportLeft = -20;
constexpr int32_t kViewportTop = 28;

// The star under the resting pointer (planet list panel); 0 none. Cleared by a new map.
extern std::atomic<int32_t> HoverStar;
// False: the minimap's display list must be compiled again from Stars before it is drawn.
extern std::atomic<bool> MinimapListValid;
