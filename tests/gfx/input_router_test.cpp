// The input router: which unit receives a press, a release, a move and a wheel turn in each
// state of the client, and what becomes of the stored mouse position.
#include <gtest/gtest.h>

#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

#include "game/sProgramState.h"
#include "dialogs/uMapSearchBox.h"
#include "dialogs/uSendZonde.h"
#include "game/sWorldModel.h"
#include "gfx/uGLDrive.h"
#include "app/sWiring.h"  // Required for: DefaultRouterTargets
#include "gfx/uInputRouter.h"
#include "platform/offscreen/offscreen.h"
#include "platform/platform.h"  // Required for: RegisterWindowClass

namespace input_router_test {

// What the recorders saw, in call order.
struct Record {
    // The recorders capture nothing and write into this one global, which SetUp replaces before
    // each test.
    std::string log;
    // The answers the dialog recorders give: true means the dialog has taken the event and the
    // router must not pass it on.
    bool probeTakes = false, searchTakes = false;
    sMousePos chromeSaw{};
    // Starts at -1, which no unsigned 16-bit event coordinate can produce, so a handler that was
    // not called can be told apart.
    int32_t argX = -1, argY = -1;
    bool zoomOut = false;
} rec;

// Joins the names with single spaces, so the log of one event reads like "chrome map-up" and shows
// the order of the calls.
void Note(const char* what) {
    if (!rec.log.empty()) rec.log += ' ';
    rec.log += what;
}

sRouterTargets Recorders() {
    return sRouterTargets{
        .ProbeDialogMouseDown =
            [] {
                Note("probe-down");
                return rec.probeTakes;
            },
        .ProbeDialogMouseUp =
            [] {
                Note("probe-up");
                return rec.probeTakes;
            },
        .SearchBoxMouseDown =
            [] {
                Note("search-down");
                return rec.searchTakes;
            },
        .SearchBoxMouseUp =
            [] {
                Note("search-up");
                return rec.searchTakes;
            },
        .ChromeClick =
            [] {
                Note("chrome");
                rec.chromeSaw = MousePos;
            },
        .MapMouseMove =
            [](int32_t x, int32_t y) {
                Note("map-move");
                rec.argX = x, rec.argY = y;
            },
        .MapButtonDown =
            [](int32_t x, int32_t y) {
                Note("map-down");
                rec.argX = x, rec.argY = y;
            },
        .MapButtonUp =
            [](int32_t x, int32_t y) {
                Note("map-up");
                rec.argX = x, rec.argY = y;
            },
        .MapDragEnd = [] { Note("drag-end"); },
        .MapWheel =
            [](bool zoomOut) {
                Note("map-wheel");
                rec.zoomOut = zoomOut;
            },
        .LoginFormClick =
            [](int32_t x, int32_t y) {
                Note("login");
                rec.argX = x, rec.argY = y;
            },
    };
}

// The defaults describe an idle client in the game with no dialog open. The cases list the leading
// members and leave out the trailing ones they do not need.
struct State {
    int32_t processing = 0;
    eScreenMode screen = eScreenMode::InGame;
    eBusyState busy = eBusyState::Idle;
    // Shown and takes are separate so that a hidden dialog can be set up that would take the event
    // if it were asked.
    bool probeShown = false, probeTakes = false, searchShown = false, searchTakes = false;
};

class InputRouter : public ::testing::Test {
protected:
    void SetUp() override {
        rec = Record{};
        RouterTargets = Recorders();
        MousePos = {};
    }
    // The router's targets and the state it reads are global, so the default targets and the quiet
    // login state are put back for the tests that follow.
    void TearDown() override {
        RouterTargets = DefaultRouterTargets();
        SetMapProcessing(0);
        ScreenMode = eScreenMode::Login;
        BusyState = eBusyState::Idle;
        ProbeDialogVisible = false;
        SearchBoxVisible = false;
        MousePos = {};
    }
    // Sets the client's state but leaves the log, the recorded coordinates and MousePos alone.
    // Tests that enter two states therefore carry those over from the first.
    static void Enter(const State& s) {
        SetMapProcessing(s.processing);
        ScreenMode = s.screen;
        BusyState = s.busy;
        ProbeDialogVisible = s.probeShown;
        SearchBoxVisible = s.searchShown;
        rec.probeTakes = s.probeTakes;
        rec.searchTakes = s.searchTakes;
    }
    // The log is cleared before the event, so the result names just the handlers this one event
    // reached.
    template <class F>
    static std::string Run(F event) {
        rec.log.clear();
        event();
        return rec.log;
    }
};

TEST_F(InputRouter, EachStateSendsEachEventToItsHandlers) {
    struct Case {
        const char* name;
        State state;
        // Row 42 is the last of the title bar and 43 the first below it, which is why the cases
        // come in pairs with these values.
        uint16_t y;
        const char *press, *release, *move, *wheel;
    };
    // The rows show an order of precedence. Map processing blocks the handlers first, then a shown
    // probe dialog is asked, then a shown search box, and what they pass on goes to the chrome on
    // a release and to the map or the login screen. The dialogs are asked about presses and
    // releases even on the title bar row, but not about moves or wheel turns. The wheel works in
    // the game at any height.
    const Case cases[] = {
        {"in game",
         {0, eScreenMode::InGame, eBusyState::Idle},
         300,
         "map-down",
         "chrome map-up",
         "map-move",
         "map-wheel"},
        {"map processing", {-1, eScreenMode::InGame, eBusyState::Idle}, 300, "", "", "", ""},
        {"map processing, both dialogs shown",
         {-1, eScreenMode::InGame, eBusyState::Idle, true, true, true, true},
         300,
         "",
         "",
         "",
         ""},
        {"map processing, login screen", {-1, eScreenMode::Login, eBusyState::Idle}, 300, "", "", "", ""},
        {"login screen", {0, eScreenMode::Login, eBusyState::Idle}, 300, "", "chrome login", "", ""},
        {"connecting", {0, eScreenMode::Connecting, eBusyState::LoggingIn}, 300, "", "chrome", "", ""},
        {"logging in", {0, eScreenMode::InGame, eBusyState::LoggingIn}, 300, "", "chrome", "", ""},
        {"map loading in game",
         {0, eScreenMode::InGame, eBusyState::LoadingMap},
         300,
         "map-down",
         "chrome map-up",
         "map-move",
         "map-wheel"},
        {"in game at y 42", {0, eScreenMode::InGame, eBusyState::Idle}, 42, "", "chrome", "", "map-wheel"},
        {"in game at y 43",
         {0, eScreenMode::InGame, eBusyState::Idle},
         43,
         "map-down",
         "chrome map-up",
         "map-move",
         "map-wheel"},
        {"login screen at y 42", {0, eScreenMode::Login, eBusyState::Idle}, 42, "", "chrome", "", ""},
        {"login screen at y 43", {0, eScreenMode::Login, eBusyState::Idle}, 43, "", "chrome login", "", ""},
        {"probe dialog takes it",
         {0, eScreenMode::InGame, eBusyState::Idle, true, true},
         300,
         "probe-down",
         "probe-up",
         "map-move",
         "map-wheel"},
        {"probe dialog passes it on",
         {0, eScreenMode::InGame, eBusyState::Idle, true, false},
         300,
         "probe-down map-down",
         "probe-up chrome map-up",
         "map-move",
         "map-wheel"},
        {"search box takes it",
         {0, eScreenMode::InGame, eBusyState::Idle, false, false, true, true},
         300,
         "search-down",
         "search-up",
         "map-move",
         "map-wheel"},
        {"search box passes it on",
         {0, eScreenMode::InGame, eBusyState::Idle, false, false, true, false},
         300,
         "search-down map-down",
         "search-up chrome map-up",
         "map-move",
         "map-wheel"},
        {"probe dialog first where both take it",
         {0, eScreenMode::InGame, eBusyState::Idle, true, true, true, true},
         300,
         "probe-down",
         "probe-up",
         "map-move",
         "map-wheel"},
        {"probe passes to the search box",
         {0, eScreenMode::InGame, eBusyState::Idle, true, false, true, true},
         300,
         "probe-down search-down",
         "probe-up search-up",
         "map-move",
         "map-wheel"},
        {"hidden dialogs are not asked",
         {0, eScreenMode::InGame, eBusyState::Idle, false, true, false, true},
         300,
         "map-down",
         "chrome map-up",
         "map-move",
         "map-wheel"},
        {"search box on the title bar row",
         {0, eScreenMode::InGame, eBusyState::Idle, false, false, true, true},
         10,
         "search-down",
         "search-up",
         "",
         "map-wheel"},
        {"search box while connecting",
         {0, eScreenMode::Connecting, eBusyState::LoggingIn, false, false, true, false},
         300,
         "search-down",
         "search-up chrome",
         "",
         ""},
    };
    for (const Case& c : cases) {
        Enter(c.state);
        EXPECT_EQ(Run([&] { OnLeftButtonDown(500, c.y); }), c.press) << c.name << ": press";
        // Every release, wherever it goes, ends the map's drag last.
        const std::string release = std::string(c.release) + (*c.release ? " " : "") + "drag-end";
        // In the map processing rows c.release is empty, so "drag-end" alone is expected: a
        // release then still ends a drag, although nothing else is called.
        EXPECT_EQ(Run([&] { OnLeftButtonUp(500, c.y); }), release) << c.name << ": release";
        // The button is reported as held, because a move with the button up would add a "drag-end"
        // to the log.
        EXPECT_EQ(Run([&] { OnMouseMove(500, c.y, true); }), c.move) << c.name << ": move";
        EXPECT_EQ(Run([&] { OnMouseWheel(500, c.y, -1); }), c.wheel) << c.name << ": wheel";
    }
}

TEST_F(InputRouter, MapAndLoginReceiveTheEventCoordinates) {
    Enter({0, eScreenMode::InGame, eBusyState::Idle});
    OnMouseMove(640, 480, false);
    EXPECT_EQ(rec.argX, 640);
    EXPECT_EQ(rec.argY, 480);
    // The largest 16-bit value: read as signed it would arrive as -1.
    OnLeftButtonDown(65535, 43);
    EXPECT_EQ(rec.argX, 65535) << "widened as unsigned";
    EXPECT_EQ(rec.argY, 43);
    OnLeftButtonUp(700, 650);
    EXPECT_EQ(rec.argX, 700);
    EXPECT_EQ(rec.argY, 650);
    Enter({0, eScreenMode::Login, eBusyState::Idle});
    // The handlers are called here without Run, so the log of the events above has to be cleared
    // by hand.
    rec.log.clear();
    OnLeftButtonUp(472, 519);
    EXPECT_EQ(rec.log, "chrome login drag-end");
    EXPECT_EQ(rec.argX, 472);
    EXPECT_EQ(rec.argY, 519);
}

// A move with the button up ends a drag whose release the map never saw (it went to another
// window); with the button held it is the drag's own move.
TEST_F(InputRouter, AMoveWithTheButtonUpEndsTheMapsDrag) {
    struct Case {
        const char* name;
        State state;
        uint16_t y;
        bool held;
        const char* log;
    };
    // The drag has to end before the move is passed on, hence "drag-end map-move" in that order.
    // It ends even where the map gets no move, on the title strip or the login screen. While a map
    // is processed the move is dropped whole, including the end of the drag.
    const Case cases[] = {
        {"held over the map", {0, eScreenMode::InGame, eBusyState::Idle}, 300, true, "map-move"},
        {"up over the map", {0, eScreenMode::InGame, eBusyState::Idle}, 300, false, "drag-end map-move"},
        {"up over the title strip", {0, eScreenMode::InGame, eBusyState::Idle}, 10, false, "drag-end"},
        {"up on the login screen", {0, eScreenMode::Login, eBusyState::Idle}, 300, false, "drag-end"},
        {"up while a map is processed", {-1, eScreenMode::InGame, eBusyState::Idle}, 300, false, ""},
    };
    for (const Case& c : cases) {
        Enter(c.state);
        EXPECT_EQ(Run([&] { OnMouseMove(500, c.y, c.held); }), c.log) << c.name;
    }
}

TEST_F(InputRouter, WheelForwardZoomsOut) {
    Enter({0, eScreenMode::InGame, eBusyState::Idle});
    // A negative turn zooms out, and 0 counts as not zooming out. The position 0, 0 lies on the
    // title bar row, which does not hold the wheel back.
    OnMouseWheel(0, 0, -1);
    EXPECT_TRUE(rec.zoomOut);
    OnMouseWheel(0, 0, 0);
    EXPECT_FALSE(rec.zoomOut);
}

TEST_F(InputRouter, MovesStoreThePositionUnlessAMapIsProcessed) {
    Enter({0, eScreenMode::Login, eBusyState::Idle});
    // A move is stored on the title bar row and on the login screen too, although no handler
    // receives it there.
    OnMouseMove(979, 10, false);
    EXPECT_EQ(MousePos.x, 979);
    EXPECT_EQ(MousePos.y, 10);
    SetMapProcessing(-1);
    OnMouseMove(100, 200, false);
    EXPECT_EQ(MousePos.x, 979) << "the lit title-bar button must not change while a map is processed";
    EXPECT_EQ(MousePos.y, 10);
}

// The chrome tests the position of the last move, not the release's own; the release stores its
// position only below the title bar.
TEST_F(InputRouter, ReleaseGivesTheChromeTheLastStoredPosition) {
    Enter({0, eScreenMode::InGame, eBusyState::Idle});
    // Places the stored position on the title bar, away from the release that follows, so the two
    // can be told apart.
    OnMouseMove(979, 10, false);
    OnLeftButtonUp(300, 300);
    // The chrome is called before the release stores its own position. If the store came first, it
    // would see 300, 300 here.
    EXPECT_EQ(rec.chromeSaw.x, 979);
    EXPECT_EQ(rec.chromeSaw.y, 10);
    EXPECT_EQ(MousePos.x, 300);
    EXPECT_EQ(MousePos.y, 300);

    OnMouseMove(979, 10, false);
    OnLeftButtonUp(400, 42);
    EXPECT_EQ(MousePos.x, 979) << "a release on the title bar keeps the stored position";
    EXPECT_EQ(MousePos.y, 10);
}

TEST_F(InputRouter, PressStoresThePositionOnlyBelowTheTitleBarAndOutsideDialogs) {
    Enter({0, eScreenMode::InGame, eBusyState::Idle});
    OnLeftButtonDown(100, 42);
    // Still the 0 from SetUp, as the press on row 42 was not stored.
    EXPECT_EQ(MousePos.y, 0);
    OnLeftButtonDown(100, 43);
    EXPECT_EQ(MousePos.x, 100);
    EXPECT_EQ(MousePos.y, 43);
    // Enter does not touch MousePos, so the 100, 43 of the press before is still there and shows
    // whether the next press overwrites it.
    Enter({0, eScreenMode::InGame, eBusyState::Idle, false, false, true, true});
    OnLeftButtonDown(120, 200);
    EXPECT_EQ(MousePos.x, 100) << "a press the search box took is not stored";
}

TEST_F(InputRouter, RightButtonOnlyStoresThePositionEvenWhileAMapIsProcessed) {
    // Both dialogs are shown and would take an event, so a call to either would appear in the log.
    // Unlike moves, right button events store their position even with the processing flag set.
    Enter({-1, eScreenMode::InGame, eBusyState::Idle, true, true, true, true});
    OnRightButtonDown(11, 22);
    EXPECT_EQ(MousePos.x, 11);
    EXPECT_EQ(MousePos.y, 22);
    OnRightButtonUp(33, 44);
    EXPECT_EQ(MousePos.x, 33);
    EXPECT_EQ(MousePos.y, 44);
    EXPECT_EQ(rec.log, "");
}

TEST_F(InputRouter, KeysReachNoHandler) {
    Enter({0, eScreenMode::InGame, eBusyState::Idle, true, true, true, true});
    OnKey(13, true, false);
    OnChar('a');
    OnKey(13, false, false);
    EXPECT_EQ(rec.log, "");
    EXPECT_EQ(MousePos.x, 0);
}

// Through the offscreen backend's injected events, as a window procedure delivers them: the
// router's rules seen from the events the program registers.
class InjectedInput : public InputRouter {
protected:
    void SetUp() override {
        InputRouter::SetUp();
        offscreen::Reset();
        KeyState = {};
        ASSERT_TRUE(plat::RegisterWindowClass("Kestrava", RouterWindowEvents()));
    }
    void TearDown() override {
        plat::RegisterWindowClass("Kestrava", plat::WindowEvents{});
        offscreen::Reset();
        KeyState = {};
        InputRouter::TearDown();
    }
};

// A key held down arrives as one press and the system's repeats; only the press counts, so a
// toggle bound to the key changes once per press however long the key is held.
TEST_F(InjectedInput, AHeldKeyCountsOncePerPress) {
    Enter({0, eScreenMode::InGame, eBusyState::Idle});
    const uint8_t kF = 0x46;
    struct Step {
        bool down;
        int repeats;  // presses of the held key that follow
        bool heldAfter;
        uint32_t pressesAfter;
    };
    const Step steps[] = {
        {true, 0, true, 1}, {true, 30, true, 1}, {false, 0, false, 1}, {true, 5, true, 2}, {false, 0, false, 2}};
    for (const Step& step : steps) {
        if (step.down) {
            offscreen::InjectKeyDown(kF);
            for (int k = 0; k < step.repeats; ++k) offscreen::InjectKeyDown(kF);
        } else {
            offscreen::InjectKeyUp(kF);
        }
        EXPECT_EQ(KeyIsDown(kF), step.heldAfter);
        EXPECT_EQ(KeyPresses(kF), step.pressesAfter);
    }
    EXPECT_EQ(KeyPresses(0x47), 0u) << "another key was never pressed";
    EXPECT_FALSE(KeyIsDown(0x47));
    EXPECT_EQ(rec.log, "") << "keys go only to the edit fields";
    EXPECT_EQ(offscreen::Invalidations(), 0) << "a key of the main window changes nothing on screen";
}

// The backend's repeat flag, not the router's memory, tells a repeat: a press whose release went
// elsewhere (an edit field took it) is still a press when it comes again unflagged.
TEST_F(InjectedInput, ARepeatIsWhatTheBackendSaysItIs) {
    OnKey(0x20, true, false);
    OnKey(0x20, true, false);
    EXPECT_EQ(KeyPresses(0x20), 2u);
    OnKey(0x21, true, true);
    EXPECT_EQ(KeyPresses(0x21), 0u) << "a repeat of a press the router never saw is no press";
    EXPECT_TRUE(KeyIsDown(0x21));
}

// The mouse through the same door: a press, a move with the button held and a release reach the
// map in order with the backend's held button, and a wheel notch zooms.
TEST_F(InjectedInput, TheMouseReachesTheMapWithTheHeldButton) {
    Enter({0, eScreenMode::InGame, eBusyState::Idle});
    offscreen::InjectLeftButton(300, 300, true);
    offscreen::InjectMouseMove(300, 360);
    offscreen::InjectLeftButton(300, 360, false);
    offscreen::InjectMouseMove(310, 370);
    offscreen::InjectWheel(310, 370, -1);
    offscreen::InjectRightButton(5, 600, true);
    EXPECT_EQ(rec.log, "map-down map-move chrome map-up drag-end drag-end map-move map-wheel");
    EXPECT_TRUE(rec.zoomOut);
    EXPECT_EQ(MousePos.x, 5);
    EXPECT_EQ(MousePos.y, 600);
}

}  // namespace input_router_test
