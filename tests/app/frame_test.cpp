// The program unit and the frame: window position, the timer rule, the status line, GLStart to GLStop.
#include <gtest/gtest.h>

#include <algorithm>   // Required for: std::min, std::max
#include <filesystem>  // Required for: std::filesystem::exists, file_size
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "app/sKestrava.h"
#include "app/sWiring.h"      // Required for: DefaultFrameLayers
#include "game/sMapCamera.h"  // Required for: MapCamera
#include "game/sWorldModel.h"
#include "dialogs/uMapSearchBox.h"
#include "dialogs/uSendZonde.h"
#include "support/gfx_test_support.h"
#include "gfx/sPictures.h"  // Required for: PictureUpload
#include "gfx/sWindUnit.h"  // Required for: SetBackdropAngle
#include "gfx/uFrameLayers.h"
#include "gfx/uGLDrive.h"
#include "net/sNetTread.h"
#include "platform/offscreen/offscreen.h"

namespace frame_test {

TEST(CenteredWindowPos, CentresOnTheVirtualDesktopWithIntegerHalves) {
    struct Case {
        int width, height, x, y;
    };
    const Case cases[] = {
        {3840, 1080, 1408, 190},  // two 1920 x 1080 monitors side by side: straddles both
        {1920, 1080, 448, 190},  {1024, 700, 0, 0},
        {1366, 768, 171, 34},    {1025, 701, 0, 0},      // odd sizes: each half is truncated on its own
        {1023, 699, -1, -1},     {800, 600, -112, -50},  // a desktop smaller than the window
    };
    for (const Case& c : cases) {
        const WindowPos pos = CenteredWindowPos(c.width, c.height);
        EXPECT_EQ(pos.x, c.x) << c.width << " x " << c.height;
        EXPECT_EQ(pos.y, c.y) << c.width << " x " << c.height;
    }
}

class Ticks : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        FrameCounter = 0;
        FramesPerSecond = 0;
    }
    void TearDown() override { EditActive = 0; }
};

TEST_F(Ticks, RepaintEvery30MsWithoutAnEditFieldAndOnceASecondWithOne) {
    struct Case {
        int32_t editActive;
        int afterFrameTick, afterSecondTick;
    };
    const Case cases[] = {{0, 1, 0}, {-1, 0, 1}};
    for (const Case& c : cases) {
        offscreen::Reset();
        EditActive = c.editActive;
        FrameTick();
        EXPECT_EQ(offscreen::Invalidations(), c.afterFrameTick) << "EditActive " << c.editActive;
        offscreen::Reset();
        SecondTick();
        EXPECT_EQ(offscreen::Invalidations(), c.afterSecondTick) << "EditActive " << c.editActive;
    }
}

TEST_F(Ticks, SecondTickTakesTheFrameCountAndStartsANewSecond) {
    FrameCounter = 33;
    SecondTick();
    EXPECT_EQ(FramesPerSecond.load(), 33);
    EXPECT_EQ(FrameCounter.load(), 0);
    SecondTick();
    EXPECT_EQ(FramesPerSecond.load(), 0);
}

TEST(StatusLine, ShowsFramesPerSecondAndTraffic) {
    FramesPerSecond = 0;
    TrafficBytes = 0;
    EXPECT_EQ(StatusLineText(), "Kestrava - ( 0 FPS 0 Bytes )");
    FramesPerSecond = 33;
    TrafficBytes = 5120;
    EXPECT_EQ(StatusLineText(), "Kestrava - ( 33 FPS 5120 Bytes )");
    FramesPerSecond = 0;
    TrafficBytes = 0;
}

// A frame between the real GLStart and GLStop, in a folder of its own with the picture tree.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        ScreenMode = eScreenMode::InGame;  // connected: no login form over the picture
        BusyState = eBusyState::Idle;
        EditActive = 0;
        FrameCounter = 0;
        FramesPerSecond = 0;
        TrafficBytes = 0;
        GLStart();
    }
    void TearDown() override {
        FrameLayers = DefaultFrameLayers();
        SetMapProcessing(0);
        SearchBoxVisible = false;
        ProbeDialogVisible = false;
        BusyState = eBusyState::Idle;
        GLStop();
        ScreenMode = eScreenMode::Login;
    }

    // Pixels of the last frame that are white, as only the status line draws them, in a box.
    static int WhiteIn(const std::vector<uint8_t>& frame, int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const gfxtest::Rgba p = gfxtest::FrameAt(frame, x, y);
                if (p.r >= 240 && p.g >= 240 && p.b >= 240) ++count;
            }
        }
        return count;
    }

    gfxtest::PictureFolder folder_;
};

TEST_F(Frame, StatusLineStandsInTheTopLeftCorner) {
    EXPECT_EQ(StatusLineText(), "Kestrava - ( 0 FPS 0 Bytes )");
    RenderFrame();
    const std::vector<uint8_t> frame = offscreen::ReadPixels();
    ASSERT_EQ(frame.size(), 1024u * 700u * 4u);

    // The text starts at x = 5 on the baseline y = 13: 11-pixel capitals, descenders below.
    int left = 1024, right = -1, top = 700, bottom = -1;
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const gfxtest::Rgba p = gfxtest::FrameAt(frame, x, y);
            if (p.r < 240 || p.g < 240 || p.b < 240) continue;
            if (y > 20 || x > 400) continue;  // counted below as stray pixels
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    EXPECT_GE(WhiteIn(frame, 0, 0, 400, 20), 150);
    EXPECT_GE(left, 5);
    EXPECT_LE(left, 7);
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 16);
    // 28 characters of about 6 pixels each.
    EXPECT_GT(right, 120);
    EXPECT_LT(right, 260);
    EXPECT_EQ(WhiteIn(frame, right + 1, 0, 1023 - 120, 20), 0);  // beside the text, left of the buttons
    EXPECT_EQ(WhiteIn(frame, 0, 21, 1023, 699), 0);              // below the title bar
}

TEST_F(Frame, EachFrameCountsAndTheSecondTickShowsTheCount) {
    RenderFrame();
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(FrameCounter.load(), 3);
    SecondTick();
    EXPECT_EQ(StatusLineText(), "Kestrava - ( 3 FPS 0 Bytes )");
}

std::vector<std::string> drawnLayers;

// Every layer replaced by a recorder of its name.
sFrameLayers RecordingLayers() {
    return sFrameLayers{
        .DrawWindowChrome = [] { drawnLayers.push_back("chrome"); },
        .DrawMapView = [] { drawnLayers.push_back("map"); },
        .DrawStarInfoPanel = [] { drawnLayers.push_back("star panel"); },
        .DrawSearchBox = [] { drawnLayers.push_back("search box"); },
        .DrawProbeDialog = [] { drawnLayers.push_back("probe dialog"); },
        .DrawLoginForm = [] { drawnLayers.push_back("login form"); },
        .DrawMessageOverlay = [] { drawnLayers.push_back("overlay"); },
        .DrawStatusLine = [] { drawnLayers.push_back("status line"); },
    };
}

TEST_F(Frame, AMapBeingProcessedSkipsTheMapAndThePanelButNothingElse) {
    using Layers = std::vector<std::string>;
    struct Case {
        int32_t processing;
        eScreenMode screen;
        eBusyState busy;
        Layers layers;
    };
    const Case cases[] = {
        {0, eScreenMode::InGame, eBusyState::LoadingMap,
         Layers{"chrome", "map", "star panel", "search box", "probe dialog", "overlay", "status line"}},
        {-1, eScreenMode::InGame, eBusyState::LoadingMap,
         Layers{"chrome", "search box", "probe dialog", "overlay", "status line"}},
        {-1, eScreenMode::Login, eBusyState::Idle,
         Layers{"chrome", "search box", "probe dialog", "login form", "status line"}},
    };
    FrameLayers = RecordingLayers();
    SearchBoxVisible = true;
    ProbeDialogVisible = true;
    for (const Case& c : cases) {
        drawnLayers.clear();
        SetMapProcessing(c.processing);
        ScreenMode = c.screen;
        BusyState = c.busy;
        RenderFrame();
        EXPECT_EQ(drawnLayers, c.layers) << "MapProcessing " << c.processing;
    }
    EXPECT_EQ(FrameCounter.load(), 3);
}

// Every picture of the program drawn from its texture object gives the pixels of the same
// picture uploaded at every draw: the chrome and its turning glow, the stars, the search markers,
// the fleets, the panels, both dialogs and, on the login screen, the form. The textures made by
// the first frame are bound again by the second.
// A map full of what the frame draws: 400 stars in view, a selected one, search markers, a fleet
// and the search box.
void FillTheMap() {
    {
        LockGuard lock(MapLock);
        MapTables.Stars.assign(1, sStarRec{});
        for (int i = 0; i < 400; ++i) {
            sStarRec star;
            star.X = static_cast<uint16_t>(32500 + (i * 37) % 1000);
            star.Y = static_cast<uint16_t>(31980 + (i * 53) % 640);
            star.Kind = static_cast<uint8_t>(i % 3);
            star.Known = i % 2 == 0;
            star.Own = i % 17 == 0;
            MapTables.Stars.push_back(star);
        }
        MapTables.SearchResults = {sSearchResult{}, sSearchResult{33000, 32300}, sSearchResult{32700, 32100}};
        MapCamera.SelectedStar = 5;
    }
    {
        LockGuard lock(FleetLock);
        FleetTables.FloteDrList.assign(2, sFlote_Dr_List{});
        FleetTables.FloteDrList[1].X = 33100;
        FleetTables.FloteDrList[1].Y = 32400;
    }
    SearchBoxVisible = true;
}

TEST_F(Frame, PicturesFromTextureObjectsDrawWhatUploadsAtEveryDrawDraw) {
    FillTheMap();
    auto frameWith = [](ePictureUpload upload, float angle) {
        PictureUpload = upload;
        SetBackdropAngle(angle);
        RenderFrame();
        return offscreen::ReadPixels();
    };
    for (const eScreenMode mode : {eScreenMode::InGame, eScreenMode::Login}) {
        ScreenMode = mode;
        // The login form's first frame opens its fields and closes the map's dialogs: the frames
        // compared come after it.
        if (mode == eScreenMode::Login) frameWith(ePictureUpload::EveryDraw, 30);
        const auto uploaded = frameWith(ePictureUpload::EveryDraw, 30);
        const auto bound = frameWith(ePictureUpload::TextureObjects, 30);
        const auto boundAgain = frameWith(ePictureUpload::TextureObjects, 30);
        const auto uploadedAfter = frameWith(ePictureUpload::EveryDraw, 30);
        int differing = 0, differingAgain = 0, differingAfter = 0, coloured = 0;
        for (size_t i = 0; i < uploaded.size(); ++i) {
            differing += uploaded[i] != bound[i];
            differingAgain += uploaded[i] != boundAgain[i];
            differingAfter += uploaded[i] != uploadedAfter[i];
        }
        for (size_t i = 0; i < uploaded.size(); i += 4)
            coloured += uploaded[i] != uploaded[i + 1] || uploaded[i + 1] != uploaded[i + 2];
        EXPECT_EQ(differing, 0) << "screen mode " << int(mode);
        EXPECT_EQ(differingAgain, 0) << "screen mode " << int(mode);
        EXPECT_EQ(differingAfter, 0) << "screen mode " << int(mode);
        EXPECT_GT(coloured, 50000) << "the frame must show its pictures to compare";
    }
    PictureUpload = ePictureUpload::TextureObjects;
    ScreenMode = eScreenMode::InGame;
}

TEST(FrameLifecycle, GLStopSavesTheThreeFilesAndEmptiesTheStarTable) {
    gfxtest::PictureFolder folder;
    offscreen::Reset();
    ScreenMode = eScreenMode::InGame;
    GLStart();
    {
        LockGuard lock(MapLock);
        MapTables.Stars.resize(3);  // entry 0 and two stars
    }
    RenderFrame();
    GLStop();
    for (const char* name : {"usermap.bin", "client.bin", "alliances.bin"}) {
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / name)) << name;
    }
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "client.bin"), 68u);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "alliances.bin"), 16000u);
    LockGuard lock(MapLock);
    EXPECT_TRUE(MapTables.Stars.empty());
    ScreenMode = eScreenMode::Login;
}

// Every text of a frame drawn from the glyph texture gives the pixels the glyph lists give: the
// status line, star names, the panels, the search box, the probe dialog, the waiting box and the
// login form. Two frames each way: the second draws from what the first made.
TEST_F(Frame, TextFromTheGlyphTextureDrawsWhatTheGlyphListsDraw) {
    FillTheMap();
    MapCamera.SelectedStar = 7;  // the star panel's text
    struct Case {
        eScreenMode screen;
        eBusyState busy;
        bool probeDialog;
    };
    const Case cases[] = {
        {eScreenMode::InGame, eBusyState::Idle, false},
        {eScreenMode::InGame, eBusyState::Idle, true},
        {eScreenMode::InGame, eBusyState::LoadingMap, false},
        {eScreenMode::Login, eBusyState::Idle, false},
    };
    auto frameWith = [](eTextDrawing way) {
        TextDrawing = way;
        SetBackdropAngle(30);
        RenderFrame();
        return offscreen::ReadPixels();
    };
    for (const Case& c : cases) {
        ScreenMode = c.screen;
        BusyState = c.busy;
        ProbeDialogVisible = c.probeDialog;
        frameWith(eTextDrawing::BitmapLists);  // the login form's first frame opens its fields
        const auto lists = frameWith(eTextDrawing::BitmapLists);
        const auto texture = frameWith(eTextDrawing::GlyphTexture);
        const auto textureAgain = frameWith(eTextDrawing::GlyphTexture);
        TextDrawing = eTextDrawing::BitmapLists;
        const auto listsAgain = frameWith(eTextDrawing::BitmapLists);
        int differing = 0, differingAgain = 0, listsChanged = 0;
        for (size_t i = 0; i < lists.size(); ++i) {
            differing += lists[i] != texture[i];
            differingAgain += lists[i] != textureAgain[i];
            listsChanged += lists[i] != listsAgain[i];
        }
        const std::string name = "screen " + std::to_string(int(c.screen)) + ", busy " + std::to_string(int(c.busy)) +
                                 ", probe dialog " + std::to_string(c.probeDialog);
        EXPECT_EQ(differing, 0) << name;
        EXPECT_EQ(differingAgain, 0) << name;
        ASSERT_EQ(listsChanged, 0) << name << ": the frames differ by more than their text";
        EXPECT_GT(WhiteIn(texture, 0, 0, 400, 20), 100) << name << ": the status line must show to compare";
    }
    TextDrawing = eTextDrawing::GlyphTexture;
    ScreenMode = eScreenMode::InGame;
}

// The login form's picture is drawn on the login screen only: its texture object goes with the
// first frame after it, while the pictures that frame drew keep theirs; the next login screen
// reads it from its file again and shows the same form.
TEST_F(Frame, LeavingTheLoginScreenLetsGoOfTheLoginFormsPicture) {
    ScreenMode = eScreenMode::Login;
    RenderFrame();  // the form's first frame opens its fields
    SetBackdropAngle(30);
    RenderFrame();
    const std::vector<uint8_t> form = offscreen::ReadPixels();
    const unsigned formTexture = WindowImages[9].Texture, backdrop = WindowImages[7].Texture;
    ASSERT_NE(formTexture, 0u);
    ASSERT_TRUE(glIsTexture(formTexture));

    ScreenMode = eScreenMode::InGame;
    RenderFrame();
    EXPECT_EQ(WindowImages[9].Texture, 0u);
    EXPECT_FALSE(glIsTexture(formTexture));
    EXPECT_EQ(WindowImages[7].Texture, backdrop);
    EXPECT_TRUE(glIsTexture(backdrop));
    RenderFrame();
    EXPECT_EQ(WindowImages[7].Texture, backdrop) << "only the frame after the login screen lets go";

    ScreenMode = eScreenMode::Login;
    RenderFrame();
    SetBackdropAngle(30);
    RenderFrame();
    EXPECT_NE(WindowImages[9].Texture, 0u);
    const std::vector<uint8_t> again = offscreen::ReadPixels();
    int differing = 0;
    for (size_t i = 0; i < form.size(); ++i) differing += form[i] != again[i];
    EXPECT_EQ(differing, 0);
    ScreenMode = eScreenMode::InGame;
}

// The llvmpipe cost the glyph texture removes: no display list per glyph, in either build. The
// frame's only list is the minimap's.
TEST_F(Frame, TextOfAFrameBuildsNoGlyphLists) {
    RenderFrame();
    EXPECT_GT(WhiteIn(offscreen::ReadPixels(), 0, 0, 400, 20), 100) << "the status line must show";
    int lists = 0;
    for (GLuint name = 1; name <= 512; ++name) lists += glIsList(name) ? 1 : 0;
    EXPECT_LE(lists, 1);
}

class Print : public ::testing::TestWithParam<eTextDrawing> {
protected:
    void SetUp() override {
        gfxtest::StartWindowGL();
        TextDrawing = GetParam();
    }
    void TearDown() override {
        ReleaseText();
        plat::GLDestroyContext();
        TextDrawing = eTextDrawing::GlyphTexture;
    }

    // Where the raster position stands after printing the text from (5, 13).
    static float AdvanceOf(const std::string& text) {
        glColor4f(1, 1, 1, 1);
        glRasterPos2i(5, 13);
        GLPrint(text);
        GLfloat position[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        return position[0] - 5;
    }
};

TEST_P(Print, BytesBelow32DrawNothingAndDoNotAdvance) {
    EXPECT_EQ(AdvanceOf(""), 0);
    EXPECT_EQ(AdvanceOf(std::string("\x01\x1f\n", 3)), 0);
    EXPECT_EQ(AdvanceOf(std::string("A\x07"
                                    "B",
                                    3)),
              AdvanceOf("AB"));
    EXPECT_GT(AdvanceOf("AB"), AdvanceOf("A"));
    EXPECT_GT(AdvanceOf("A B"), AdvanceOf("AB"));  // the space advances
}

INSTANTIATE_TEST_SUITE_P(BothWays, Print, ::testing::Values(eTextDrawing::GlyphTexture, eTextDrawing::BitmapLists),
                         [](const ::testing::TestParamInfo<eTextDrawing>& info) {
                             return info.param == eTextDrawing::GlyphTexture ? "GlyphTexture" : "GlyphLists";
                         });

// Every glyph of the code page, from either way, lands on the same pixels: at whole and fractional
// raster positions, in a translucent colour set before a later glColor, cut by a scissor box and
// by the window's right edge, and after a moved raster position (a second GLPrint).
TEST(PrintBothWays, EveryGlyphLightsThePixelsOfItsList) {
    std::string codePage;
    for (int code = 32; code <= 255; ++code) codePage.push_back(static_cast<char>(code));
    auto draw = [&codePage](eTextDrawing way) {
        gfxtest::StartWindowGL();
        TextDrawing = way;
        glClearColor(0.2f, 0.3f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        struct Line {
            float x, y;
            float r, g, b, a;
        };
        const Line lines[] = {
            {5, 20, 1, 1, 1, 1},         {5.5f, 40.25f, 1, 0.5f, 0, 1}, {5.75f, 60.6f, 0, 1, 1, 0.5f},
            {4.99f, 80.01f, 1, 1, 0, 1}, {900, 100, 1, 1, 1, 1},        {300.3f, 699.5f, 1, 1, 1, 1},
        };
        for (const Line& line : lines) {
            for (size_t from = 0; from < codePage.size(); from += 56) {
                glColor4f(line.r, line.g, line.b, line.a);
                glRasterPos2f(line.x, line.y + float(from / 56) * 120);
                glColor4f(0, 0, 1, 1);  // the bitmap keeps the colour of its glRasterPos
                GLPrint(codePage.substr(from, 28));
                GLPrint(codePage.substr(from + 28, 28));
            }
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(100, 200, 90, 5);
        glColor4f(1, 1, 1, 1);
        glRasterPos2i(95, 500);
        GLPrint(codePage);
        glDisable(GL_SCISSOR_TEST);
        // Unblended, a translucent colour writes its pixels whole.
        glDisable(GL_BLEND);
        glColor4f(1, 0.8f, 0.2f, 0.3f);
        glRasterPos2i(5, 520);
        GLPrint(codePage.substr(0, 100));
        glEnable(GL_BLEND);
        // What the text changed for its drawing is as it was.
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_EQ(current[1], 0.8f);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        auto frame = offscreen::ReadPixels();
        ReleaseText();
        plat::GLDestroyContext();
        return frame;
    };
    const auto lists = draw(eTextDrawing::BitmapLists);
    const auto texture = draw(eTextDrawing::GlyphTexture);
    TextDrawing = eTextDrawing::GlyphTexture;
    int differing = 0, lit = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const gfxtest::Rgba a = gfxtest::FrameAt(lists, x, y), b = gfxtest::FrameAt(texture, x, y);
            if (a != b && differing++ == 0) firstX = x, firstY = y;
            lit += a != gfxtest::FrameAt(lists, 1023, 0);
        }
    }
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
    EXPECT_GT(lit, 20000) << "the glyphs must show to compare";
}

}  // namespace frame_test
