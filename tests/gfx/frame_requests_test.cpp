// The input router asks for a frame as soon as a mouse event may change what the window shows,
// whether or not an edit field is open (with one open the timers repaint only once a second): a
// wheel notch, a press, a release and a move that drags the map; a move that drags nothing and
// an event dropped while a map is processed ask for none.
#include <gtest/gtest.h>

#include <functional>  // Required for: std::function

#include "app/sWiring.h"  // Required for: DefaultRouterTargets
#include "game/sMapCamera.h"
#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "gfx/uGLDrive.h"
#include "gfx/uInputRouter.h"
#include "map/sMapUnit.h"
#include "platform/offscreen/offscreen.h"
#include "platform/platform.h"  // Required for: RegisterWindowClass
#include "support/game_test_support.h"

namespace frame_requests_test {

class FrameRequests : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        gametest::ResetWorld();
        RouterTargets = DefaultRouterTargets();
        ScreenMode = eScreenMode::InGame;
        BusyState = eBusyState::Idle;
        MousePos = {};
    }
    void TearDown() override {
        MapDragEnd();
        SetMapProcessing(0);
        EditActive = 0;
        gametest::ResetWorld();
        MousePos = {};
        offscreen::Reset();
    }
};

TEST_F(FrameRequests, AnEventThatMayChangeTheViewAsksForAFrameAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> before;  // sets the scene, asks for no frame of its own
        std::function<void()> event;
        bool asks;
    };
    const Case cases[] = {
        {"a wheel notch", [] {}, [] { OnMouseWheel(400, 400, 1); }, true},
        {"a press on the map", [] {}, [] { OnLeftButtonDown(400, 400); }, true},
        {"a release on the map", [] { MapButtonDown(400, 400); }, [] { OnLeftButtonUp(400, 400); }, true},
        {"a move that drags the map", [] { MapButtonDown(400, 400); }, [] { OnMouseMove(460, 380, true); }, true},
        {"a move with the button up", [] {}, [] { OnMouseMove(460, 380, false); }, false},
        {"a move of the button held without a drag (the press was on the minimap)",
         [] {
             MapCamera.MinimapVisible = true;
             MapButtonDown(60, 540);
         },
         [] { OnMouseMove(80, 560, true); }, false},
        {"a wheel notch while a map is processed", [] { SetMapProcessing(-1); }, [] { OnMouseWheel(400, 400, 1); },
         false},
        {"a press while a map is processed", [] { SetMapProcessing(-1); }, [] { OnLeftButtonDown(400, 400); }, false},
    };
    for (const int32_t edit : {-1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (edit != 0 ? ", a field open" : ", no field open"));
            EditActive = edit;
            c.before();
            const int before = offscreen::Invalidations();
            c.event();
            EXPECT_EQ(offscreen::Invalidations() > before, c.asks);
            MapDragEnd();
            SetMapProcessing(0);
            MapCamera.MinimapVisible = false;
        }
    }
}

TEST_F(FrameRequests, TheWheelNotchItAsksForIsAlreadyInTheCamera) {
    EditActive = -1;
    const int32_t zoom = MapCamera.MapZoom;
    OnMouseWheel(400, 400, 0);
    EXPECT_LT(MapCamera.MapZoom, zoom) << "the wheel towards the player zooms in";
    EXPECT_EQ(offscreen::Invalidations(), 1);
}

// A drag along one axis alone moves only that part of the view's centre, and the frame it asks for
// must not hang on the other: straight up, straight down and sideways, each with a field open
// (when no timer frame would come for up to a second), through the events a window delivers.
TEST_F(FrameRequests, ADragAlongOneAxisShowsAtOnceWithAFieldOpen) {
    ASSERT_TRUE(plat::RegisterWindowClass("Kestrava", RouterWindowEvents()));
    struct Case {
        const char* name;
        uint16_t toX, toY;
    };
    const Case cases[] = {{"straight up", 400, 330}, {"straight down", 400, 470}, {"sideways", 470, 400}};
    EditActive = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offscreen::InjectLeftButton(400, 400, true);
        const int32_t centerX = MapCamera.ViewCenterX, centerY = MapCamera.ViewCenterY;
        const int before = offscreen::Invalidations();
        offscreen::InjectMouseMove(c.toX, c.toY);
        EXPECT_EQ(MapCamera.ViewCenterX != centerX, c.toX != 400) << "the drag moved the view as it went";
        EXPECT_EQ(MapCamera.ViewCenterY != centerY, c.toY != 400);
        EXPECT_GT(offscreen::Invalidations(), before) << "the dragged view waits for no timer";
        offscreen::InjectLeftButton(c.toX, c.toY, false);
    }
    plat::RegisterWindowClass("Kestrava", plat::WindowEvents{});
}

}  // namespace frame_requests_test
