// The drawing entry points of one frame, back to front. Tests replace them with recorders to see
// which layers a frame draws; the program keeps the defaults. Pairs with uGLDrive.cpp.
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

sFrameLayers DefaultFrameLayers();  // the real drawing of the chrome, map, panel, dialogs and status line
extern sFrameLayers FrameLayers;
