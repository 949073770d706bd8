// Fleets and probes in flight over the star layer: the two moving lists as sprites on their
// routes, the standing fleets at their points and the probes as blinking lines. Pairs with
// map/sMapUnit.h; the map view calls it between the stars and the status box.
#include "map/sMapUnit.h"

#include <string>  // Required for: std::to_string

#include "data/sDataUnit.h"    // Required for: TimeStamp, ReadLocalClock, RoundEven
#include "game/sWorldModel.h"  // Required for: the fleet lists, Zondes, FleetLock
#include "gfx/sPictures.h"     // Required for: WindowImages
#include "gfx/uGLDrive.h"      // Required for: GLPrint, MousePos
#include "platform/gl.h"

namespace {

constexpr int32_t kLabelZoomLimit = 1500;  // fleet numbers show only closer in than this
constexpr int32_t kLabelReach = 100;       // map units around the pointer for standing fleets

// A 32 x 32 sprite centred on window position (x, y); texturing must be on.
void Sprite(float x, float y) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(x - 16, y - 16);
    glTexCoord2f(0, 0);
    glVertex2f(x - 16, y + 16);
    glTexCoord2f(1, 0);
    glVertex2f(x + 16, y + 16);
    glTexCoord2f(1, 1);
    glVertex2f(x + 16, y - 16);
    glEnd();
}

void Label(int32_t id, float x, float y) {
    glColor4f(1, 0, 0, 1);
    glRasterPos2f(x, y);
    GLPrint(std::to_string(id));
    glColor4f(1, 1, 1, 1);
}

// Window positions go through float: a far point's offset may sit near the int32 limits.
float WindowX(const sViewOffset& o) { return static_cast<float>(kViewportLeft) + static_cast<float>(o.ox); }
float WindowY(const sViewOffset& o) { return static_cast<float>(kViewportTop) + static_cast<float>(o.oy); }

// Own and other fleets: a line from start to destination and the sprite on it, up to and
// including the moment of arrival. Only missions 2 and 6 are fleets under way.
template <class Fleet>
void DrawMovingFleet(const Fleet& fleet, const sMapTransform& view, double now, float lineR, float lineG) {
    if (fleet.Mission != 2 && fleet.Mission != 6) return;
    if (fleet.ArrivalStamp < now) return;
    const sViewOffset from = view.Apply(fleet.From.X, fleet.From.Y);
    const sViewOffset dest = view.Apply(fleet.Dest.X, fleet.Dest.Y);

    glColor4f(lineR, lineG, 0, 0.5f);
    glBegin(GL_LINES);
    glVertex2f(WindowX(from), WindowY(from));
    glVertex2f(WindowX(dest), WindowY(dest));
    glEnd();
    glColor4f(1, 1, 1, 1);

    // Linear from the start (remaining = Duration) to the destination (remaining = 0), in viewport
    // pixels. A fleet without a travel time is shown where it is going: there is no route to divide.
    sViewOffset at = dest;
    if (fleet.Duration != 0) {
        const double r = fleet.ArrivalStamp - now;
        const double dx = double(dest.ox) - from.ox, dy = double(dest.oy) - from.oy;
        at.ox = RoundEven(dx - r * (dx / fleet.Duration) + from.ox);
        at.oy = RoundEven(dy - r * (dy / fleet.Duration) + from.oy);
    }
    glEnable(GL_TEXTURE_2D);
    Sprite(WindowX(at), WindowY(at));
    glDisable(GL_TEXTURE_2D);
    if (MapCamera.MapZoom < kLabelZoomLimit) Label(fleet.Id, WindowX(at), WindowY(at));
}

}  // namespace

void DrawFleetsAndProbes() {
    LockGuard lock(FleetLock);
    // The camera and the clock read once for every list of the frame.
    const sMapTransform view = CurrentMapTransform();
    const double now = TimeStamp();
    const int32_t VW = view.width, VH = view.height;
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, VW - 10, VH - 40);

    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    UploadPicture(WindowImages[14]);  // each list's picture once, before its loop
    glDisable(GL_TEXTURE_2D);
    for (int i = 1; i <= HighIndex(FloteOwnList); ++i) DrawMovingFleet(FloteOwnList[i], view, now, 0, 1);

    glDisable(GL_TEXTURE_2D);
    UploadPicture(WindowImages[15]);
    for (int i = 1; i <= HighIndex(FloteAnList); ++i) DrawMovingFleet(FloteAnList[i], view, now, 1, 0);

    glEnable(GL_TEXTURE_2D);
    UploadPicture(WindowImages[16]);
    const int32_t zoom = MapCamera.MapZoom;
    const double k = view.k;
    // The pointer's map point; this conversion leaves out the viewport's left and top.
    const int32_t mX = RoundEven((MousePos.x - VW / 2) / k + view.centerX);
    const int32_t mY = RoundEven((MousePos.y - VH / 2) / k + view.centerY);
    for (int i = 1; i <= HighIndex(FloteDrList); ++i) {
        const sFlote_Dr_List& fleet = FloteDrList[i];
        const sViewOffset o = view.Apply(fleet.X, fleet.Y);
        if (!view.Passes(o)) continue;
        Sprite(WindowX(o), WindowY(o));
        if (zoom < kLabelZoomLimit && int64_t(mX) - kLabelReach <= fleet.X && fleet.X <= int64_t(mX) + kLabelReach &&
            int64_t(mY) - kLabelReach <= fleet.Y && fleet.Y <= int64_t(mY) + kLabelReach) {
            glDisable(GL_TEXTURE_2D);
            Label(fleet.Id, WindowX(o), WindowY(o));
            glEnable(GL_TEXTURE_2D);
        }
    }

    // Probe lines blink through the colours of the second; the blue of 2 is clamped to 1.
    glDisable(GL_TEXTURE_2D);
    const int s = ReadLocalClock().second;
    glColor4f(static_cast<float>(s % 2), 0, static_cast<float>(s % 3), 0.5f);
    glBegin(GL_LINES);
    for (int i = 1; i <= HighIndex(Zondes); ++i) {
        const sZondeRoute& probe = Zondes[i];
        if (probe.ArrivalStamp < now) continue;
        const sViewOffset from = view.Apply(probe.FromX, probe.FromY);
        const sViewOffset to = view.Apply(probe.ToX, probe.ToY);
        glVertex2f(WindowX(from), WindowY(from));
        glVertex2f(WindowX(to), WindowY(to));
    }
    glEnd();

    glColor4f(1, 1, 1, 1);
    glDisable(GL_SCISSOR_TEST);
}
