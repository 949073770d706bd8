// The OpenGL side of the main window: start and stop, the frame in its layer order, text output.
// The input router of the same unit lives in uInputRouter.cpp.
#include "gfx/uGLDrive.h"

#include <string>   // Required for: std::string, std::to_string
#include <utility>  // Required for: std::move

#include "game/sProgramState.h"
#include "game/sGameUnit.h"
#include "game/sStarGrid.h"  // Required for: StarsChangedLocked
#include "game/sWorldModel.h"
#include "gfx/sPictures.h"
#include "gfx/sWindUnit.h"
#include "gfx/uFrameLayers.h"
#include "net/sNetTread.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

PrintHook printHook;  // main thread only, like every GL call

}  // namespace

WindowPos CenteredWindowPos(int virtualWidth, int virtualHeight) {
    return {virtualWidth / 2 - WindowWidth / 2, virtualHeight / 2 - WindowHeight / 2};
}

void SetDrawingConventions() {
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, WindowWidth, WindowHeight, 0, -1, 1);  // window pixels, y downward
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Nearest filtering makes a texture complete without mipmaps; each picture's own texture object
    // is given the same filters when it is made (gfx/sPictures.cpp).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GLStart() {
    // The login form finds its texts ready on the first frame.
    LoadSettings();
    plat::GLCreateContext();

    SetDrawingConventions();

    PrepareText();
    LoadTextures();
    if (GLMapHooks.Start) GLMapHooks.Start();
}

void GLStop() {
    if (GLMapHooks.Stop) GLMapHooks.Stop();
    ReleaseText();
    ReleasePictureTextures();
    plat::GLDestroyContext();
    SaveSettings();
    FreeTextures();
    LockGuard lock(MapLock);
    std::vector<sStarRec>().swap(MapTables.Stars);
    StarsChangedLocked();
}

void SetPrintHookForTest(PrintHook hook) { printHook = std::move(hook); }

void GLPrint(const std::string& text) {
    if (printHook) printHook(text);
    // A byte below 32 has no glyph. It is dropped here rather than left to name a list below the
    // base (another list of the context) or a cell before the texture's first.
    std::string glyphs;
    glyphs.reserve(text.size());
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 32) glyphs.push_back(c);
    }
    PrintGlyphs(glyphs);
}

std::string StatusLineText() {
    return "Kestrava - ( " + std::to_string(FramesPerSecond.load()) + " FPS " + std::to_string(TrafficBytes.load()) +
           " Bytes )";
}

void DrawStatusLine() {
    glColor4f(1, 1, 1, 1);
    glRasterPos2i(5, 13);
    GLPrint(StatusLineText());
}

sFrameLayers FrameLayers{};
sGLMapHooks GLMapHooks{};

namespace {
eScreenMode lastFrameScreen = eScreenMode::Login;  // main thread only
}  // namespace

void RenderFrame() {
    const sFrameLayers& draw = FrameLayers;
    const eScreenMode screen = ScreenMode;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the clear colour stays black
    draw.DrawWindowChrome();

    // The lock is held for the read only: a long map rebuild never blocks a frame.
    if (ReadMapProcessing() == 0) {
        draw.DrawMapView();  // on the login screen too, behind the login form
        draw.DrawStarInfoPanel();
    }
    if (SearchBoxVisible) draw.DrawSearchBox();
    if (ProbeDialogVisible) draw.DrawProbeDialog();
    if (screen == eScreenMode::Login) draw.DrawLoginForm();
    if (BusyState != eBusyState::Idle) draw.DrawMessageOverlay();
    draw.DrawStatusLine();

    plat::GLSwapBuffers();
    // The login form's pictures are not drawn again until the next login screen: their texture
    // objects go with the first frame after it, before the map's data comes in.
    if (lastFrameScreen == eScreenMode::Login && screen != eScreenMode::Login) ReleasePicturesNotInThisFrame();
    lastFrameScreen = screen;
    NextPictureFrame();
    ++FrameCounter;
}
