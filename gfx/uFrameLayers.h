// The drawing entry points of one frame, back to front, and what the window's start and stop do
// for the map. app/sWiring.cpp fills them with the real ones at start (the layers live in map/ and
// dialogs/, above gfx/); tests replace the layers with recorders to see which a frame draws.
// Pairs with uGLDrive.cpp.
#pragma once

struct sFrameLayers {
    void (*DrawWindowChrome)();
    void (*DrawMapView)();
    void (*DrawStarInfoPanel)();
    void (*DrawSearchBox)();
    void (*DrawProbeDialog)();
    void (*DrawLoginForm)();
    void (*DrawMessageOverlay)();
    void (*DrawStatusLine)();
};

extern sFrameLayers FrameLayers;

// Called by GLStart once the pictures are loaded, and by GLStop first, while the context is current.
struct sGLMapHooks {
    void (*Start)();  // the star cache
    void (*Stop)();   // the star cache saved, the minimap list released
};
extern sGLMapHooks GLMapHooks;
