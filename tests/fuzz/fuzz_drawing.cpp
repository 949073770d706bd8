// Fuzz target: what the parsers accept, drawn. The input is a sequence of world messages (own
// planets, planet lists, alliances, the four fleet lists, search and probe replies, a map), each
// applied as the socket thread applies its inflated text, and camera settings; then the map with
// the fleet overlay, both panels and both dialogs are drawn offscreen at a few camera positions,
// the player picking a star at each. After every layer the frame's conventions hold (colour white,
// line width 1, no scissor, balanced GL stacks, no GL error), no lock is held, and the hovered
// star is one of the table. Pairs with map/ and the two dialogs.
// The input's records are described in fuzz_drawing.h; the last one may be cut short.
#include <algorithm>  // Required for: std::min
#include <cstdint>    // Required for: fixed-width integers
#include <cstdlib>    // Required for: setenv
#include <limits>     // Required for: the int32 extremes
#include <string>     // Required for: std::string
#include <vector>     // Required for: the recorded requests

#include "dialogs/uMapSearchBox.h"  // Required for: DrawSearchBox, ApplySearchReply
#include "dialogs/uSendZonde.h"     // Required for: DrawProbeDialog, ApplyProbeReply
#include "fuzz/fuzz_drawing.h"
#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"
#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "map/sMapUnit.h"
#include "net/sFraming.h"
#include "net/sNetTread.h"
#include "platform/gl.h"
#include "platform/offscreen/offscreen.h"

namespace {

using namespace fuzzdrawing;

struct Camera {
    int32_t x = 0, y = 0, zoom = 0;
    uint16_t mouseX = 0, mouseY = 0;
};

struct Request {
    uint8_t type, subtype;
    std::string payload;
};
std::vector<Request> requests;
int64_t clockMs = 0;  // since the 17th, 12:00:00; every frame moves it on a second

sPicture Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    sPicture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) p.Pixels.insert(p.Pixels.end(), {r, g, b, 255});
    return p;
}

uint32_t BigEndian(const std::string& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | (at + i < bytes.size() ? static_cast<uint8_t>(bytes[at + i]) : 0u);
    return value;
}

Camera ReadCamera(const std::string& bytes) {
    Camera c;
    c.x = static_cast<int32_t>(BigEndian(bytes, 0, 4));
    c.y = static_cast<int32_t>(BigEndian(bytes, 4, 4));
    c.zoom = static_cast<int32_t>(BigEndian(bytes, 8, 4));
    c.mouseX = static_cast<uint16_t>(BigEndian(bytes, 12, 2));
    c.mouseY = static_cast<uint16_t>(BigEndian(bytes, 14, 2));
    return c;
}

// Forty stars over the whole coordinate range, the corners included, of every kind, with numbers
// that repeat and full-length names of high bytes: what a map text could give.
void BaseStars() {
    LockGuard guard(MapLock);
    MapTables.Stars.assign(41, sStarRec{});
    for (int i = 1; i <= 40; ++i) {
        sStarRec& s = MapTables.Stars[i];
        s.Number = static_cast<uint16_t>(i % 37);
        s.X = static_cast<uint16_t>(i == 40 ? 65535 : (i * 1637) % 65536);
        s.Y = static_cast<uint16_t>(i == 40 ? 65535 : (i * 2311) % 65536);
        if (i == 1) s.X = s.Y = 0;
        s.Kind = static_cast<uint8_t>(i % 3);
        s.Name.Assign(std::string(10, static_cast<char>(0xC0 + i)));
    }
    // A few close together near the middle, where the default camera looks.
    for (int i = 30; i < 40; ++i) {
        MapTables.Stars[i].X = static_cast<uint16_t>(33000 + 7 * (i - 30));
        MapTables.Stars[i].Y = static_cast<uint16_t>(32300 + 5 * (i - 30));
    }
}

void Apply(uint8_t kind, const std::string& text, std::vector<Camera>& cameras) {
    switch (kind) {
    case kOwnPlanets: ApplyOwnPlanets(text); break;
    case kPlanetList: ApplyPlanetList(text); break;
    case kAlliance: ApplyAlliance(text); break;
    case kOwnFleets: ApplyOwnFleets(text); break;
    case kAnFleets: ApplyAnFleets(text); break;
    case kStandingFleets: ApplyStandingFleets(text); break;
    case kZondes: ApplyZondes(text); break;
    case kSearchReply: ApplySearchReply(text); break;
    case kProbeReply: ApplyProbeReply(text); break;
    case kMap: ParseMap(text); break;
    case kCamera: cameras.push_back(ReadCamera(text)); break;
    default: break;
    }
    fuzz::CheckLocksFree();
}

// What every drawing leaves behind for the next one.
void CheckConventions() {
    GLfloat colour[4], width = 0;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    FUZZ_CHECK(colour[0] == 1 && colour[1] == 1 && colour[2] == 1 && colour[3] == 1);
    FUZZ_CHECK(width == 1);
    FUZZ_CHECK(!glIsEnabled(GL_SCISSOR_TEST));
    GLint modelview = 0, projection = 0, attributes = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
    FUZZ_CHECK(modelview == 1 && projection == 1 && attributes == 0);
    FUZZ_CHECK(glGetError() == GL_NO_ERROR);
    fuzz::CheckLocksFree();
}

void CheckIndices() {
    LockGuard guard(MapLock);
    // A selection may outlive a smaller table (it then names no star); the hovered star may not.
    FUZZ_CHECK(MapCamera.SelectedStar >= 0);
    FUZZ_CHECK(HoverStar >= 0 && HoverStar <= HighIndex(MapTables.Stars));
}

void DrawFrameAt(const Camera& c) {
    clockMs += 1000;
    MapCamera.ViewCenterX = c.x;
    MapCamera.ViewCenterY = c.y;
    MapCamera.MapZoom = c.zoom < kMapZoomMin ? kMapZoomMin : c.zoom > kMapZoomCap ? kMapZoomCap : c.zoom;
    MousePos = {c.mouseX, c.mouseY};
    SelectStarAt();
    CheckIndices();

    glClear(GL_COLOR_BUFFER_BIT);
    DrawMapView();  // the fleet overlay with it
    CheckConventions();
    DrawStarInfoPanel();  // the planet list panel first
    CheckConventions();
    DrawSearchBox();
    CheckConventions();
    DrawProbeDialog();
    CheckConventions();
    // No swap: nothing reads the pixels back, and the backend's copy of each frame would cost more
    // than drawing it.
    CheckIndices();
}

}  // namespace

// Mesa's software renderer keeps allocations per context and per display list that it never
// frees; the leak checker would report them at every exit (the unit tests suppress them alike).
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\nleak:libLLVM\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("drawing");
    SetLocalClock([] {
        const int64_t total = 43200000 + clockMs;
        return LocalClockReading{17, int(total / 3600000 % 24), int(total / 60000 % 60), int(total / 1000 % 60),
                                 int(total % 1000)};
    });
    SetSendHookForTest([](uint8_t type, uint8_t subtype, const std::string& payload) {
        requests.push_back({type, subtype, payload});
    });
    SetMapParsedHook(nullptr);  // a parsed map is not saved: the star cache has its own target
    // Mesa rasterises on the calling thread unless told otherwise: for frames this small its
    // rasteriser threads cost more in hand-overs than they draw (with them, under half the inputs
    // a second).
    setenv("LP_NUM_THREADS", "0", 0);
    plat::GLCreateContext();
    SetDrawingConventions();
    PrepareText();
    for (sPicture& p : StarImages) p = Solid(16, 16, 220, 220, 255);
    for (int n = 1; n <= 28; ++n) WindowImages[n] = Solid(32, 32, uint8_t(n * 9), 120, uint8_t(255 - n * 9));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetWorld();
    offscreen::Reset();
    requests.clear();
    ResetHoverRest();
    clockMs = 0;
    MinimapListValid = false;
    ScreenMode = eScreenMode::InGame;
    SearchBoxVisible = true;
    ProbeDialogVisible = true;
    BaseStars();

    std::vector<Camera> cameras;
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < input.size();) {
        const uint8_t kind = static_cast<uint8_t>(static_cast<uint8_t>(input[at]) % kKinds);
        const size_t length = BigEndian(input, at + 1, 2);
        at = std::min(input.size(), at + 3);
        const size_t take = std::min(length, input.size() - at);
        Apply(kind, input.substr(at, take), cameras);
        at += take;
    }

    // Where the messages left the view, at the closest zoom, at the widest, at the 32-bit corners,
    // then the input's own cameras (each drawn twice, so that its pointer comes to rest). The
    // pointer rests at the middle of the viewport for the first four, over whatever star is there.
    const int32_t x = MapCamera.ViewCenterX, y = MapCamera.ViewCenterY, zoom = MapCamera.MapZoom;
    const uint16_t midX = kViewportLeft + 532, midY = kViewportTop + 340;
    MapCamera.MinimapVisible = true;
    DrawFrameAt({x, y, zoom, midX, midY});
    DrawFrameAt({x, y, kMapZoomMin, midX, midY});
    DrawFrameAt({32768, 32768, kMapZoomCap, midX, midY});
    DrawFrameAt({std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), kMapZoomMin, midX, midY});
    MapCamera.MinimapVisible = false;
    for (size_t i = 0; i < cameras.size() && i < 3; ++i) {
        DrawFrameAt(cameras[i]);
        DrawFrameAt(cameras[i]);
    }
    // Whatever arrived, every request the drawing made (planets, alliances) fits one frame.
    for (const Request& request : requests)
        FUZZ_CHECK(!BuildFrame(request.type, request.subtype, request.payload).empty());
    return 0;
}
