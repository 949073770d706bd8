// The offscreen backend: its GL context and glyph lists draw real pixels, and it records the program's requests.
#include <gtest/gtest.h>

#include <atomic>  // Required for: std::atomic
#include <thread>  // Required for: std::thread, std::this_thread

#include "gfx/uGLDrive.h"  // Required for: SetDrawingConventions
#include "platform/gl.h"
#include "platform/offscreen/offscreen.h"
#include "platform/editfield/editfield.h"
#include "platform/glyphs/glyphs.h"

namespace offscreen_test {

// Checks the backend that draws into memory and records requests in place of a real desktop. The
// GL tests share a fixture that makes a context, builds the font lists and prints text, then read
// the frame back and look for lit pixels. The other tests call the platform functions as the
// program would and read the outcome through the offscreen functions. Those records outlive a
// single test, so tests that count or list them call Reset first. These constants are the frame
// size that the pixel arithmetic and the window test rely on.
constexpr int kW = 1024, kH = 700;

// The starting bounds are inverted, so the first lit pixel replaces all four through min and max.
// A right edge still at -1 means no pixel was lit.
struct Box {
    int left = kW, top = kH, right = -1, bottom = -1;  // inclusive bounds of the lit pixels
    bool Empty() const { return right < 0; }
};

Box LitBox(const std::vector<uint8_t>& pixels) {
    Box box;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Four bytes make a pixel and rows follow each other from the top, so pixel x, y
            // starts at (y * 1024 + x) * 4. Only its first byte, red, is tested, which is enough
            // for white text on a dark ground.
            if (pixels[(static_cast<size_t>(y) * kW + x) * 4] > 128) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

class OffscreenGL : public ::testing::Test {
protected:
    // The order matters: GL calls need a current context, and the lists must be the first ones
    // made in it to get base 1. The white colour is set before any Print because glRasterPos
    // latches the colour current at that moment.
    void SetUp() override {
        plat::GLCreateContext();
        SetDrawingConventions();  // the program's own: window pixels, y downward
        base = plat::GLBuildFontLists();
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override {
        // 224 lists cover the bytes 32 to 255, one for each.
        glDeleteLists(base, 224);
        plat::GLDestroyContext();
    }
    void Print(int x, int y, const std::string& text) {
        glRasterPos2i(x, y);
        // The lists start at the space, byte 32, so the list base is shifted down by that much:
        // with base 1, the byte 65 calls list 1 - 32 + 65 = 34. Text must hold no byte below 32,
        // since that would call a number below the first list.
        glListBase(base - 32);
        glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    }
    unsigned base = 0;
};

TEST_F(OffscreenGL, FontListsAreTheFirstListsOfAFreshContext) {
    EXPECT_EQ(base, 1u);  // the map's fixed list 225 comes right after them
    EXPECT_EQ(glyphs::LastListBase(), base);
}

TEST_F(OffscreenGL, TextSitsOnTheBaselineRightOfTheRasterPosition) {
    const std::string text = "Kestrava";
    Print(5, 13, text);
    plat::GLSwapBuffers();
    const Box box = LitBox(offscreen::ReadPixels());
    ASSERT_FALSE(box.Empty());
    // No descenders in "Kestrava": the lowest lit row is the one just above the raster position's y.
    EXPECT_EQ(box.bottom, 12);
    // The face is 11 pixels high, so with the baseline at y 13 nothing may be lit above row 2.
    EXPECT_GE(box.top, 13 - 11);
    EXPECT_GE(box.left, 5);
    EXPECT_LE(box.left, 6);
    EXPECT_LT(box.right, 5 + glyphs::TextWidth(text));
    // The query fills four values, x, y, z and w, so the array must hold four even though only x
    // is checked.
    GLint raster[4];
    glGetIntegerv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_EQ(raster[0], 5 + glyphs::TextWidth(text));  // each glyph advanced the raster position
}

TEST_F(OffscreenGL, GlyphsOfEveryKindLightPixels) {
    struct Case {
        std::string text;
        bool lit;
    };
    const Case cases[] = {
        {"W", true},    {"\xC6", true},  // Cyrillic capital zhe
        {"\xB9", true},                  // numero sign
        {"g", true},    {" ", false},
    };
    for (const Case& c : cases) {
        // Every case prints at the same spot, so the pixels of the case before must go first, or
        // the space would seem lit.
        glClear(GL_COLOR_BUFFER_BIT);
        Print(100, 100, c.text);
        EXPECT_EQ(!LitBox(offscreen::ReadPixels()).Empty(), c.lit) << c.text;
        // The cast keeps bytes such as 0xC6 from turning negative where char is signed. The space
        // lights nothing but must still advance.
        EXPECT_GT(glyphs::Advance(static_cast<uint8_t>(c.text[0])), 0) << c.text;
    }
}

TEST_F(OffscreenGL, DescendersReachBelowTheBaseline) {
    Print(100, 100, "g");
    // The baseline is at y 100, so row 99 is the last one above it and any lit row beyond that
    // belongs to the tail of the g.
    EXPECT_GT(LitBox(offscreen::ReadPixels()).bottom, 99);
}

TEST(OffscreenGLLifetime, ContextCanBeMadeAgainInOneProcess) {
    for (int round = 0; round < 2; ++round) {
        plat::GLCreateContext();
        // Base 1 in the second round as well shows that no list of the destroyed context is left
        // over.
        EXPECT_EQ(plat::GLBuildFontLists(), 1u);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        plat::GLSwapBuffers();
        plat::GLDestroyContext();
        const auto pixels = offscreen::ReadPixels();  // the last frame survives the context
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kW) * kH * 4);
        EXPECT_EQ(pixels[1], 255);
        // The last pixel fills the final four bytes, so its green is third from the end. With the
        // check on byte 1, the green of the first pixel, this covers both corners of the frame.
        EXPECT_EQ(pixels[pixels.size() - 3], 255);
    }
}

// A YesNo box answers Yes until told otherwise. The answer set to No leaves Ok boxes alone, as the
// fourth call shows, and Reset brings Yes back along with an empty record.
TEST(OffscreenBoxes, RecordedAndAnsweredAsTold) {
    offscreen::Reset();
    EXPECT_EQ(plat::ShowMessageBox("a", "b", plat::MsgButtons::Ok), plat::MsgResult::Ok);
    EXPECT_EQ(plat::ShowMessageBox("q", "c", plat::MsgButtons::YesNo), plat::MsgResult::Yes);
    offscreen::SetMessageBoxAnswer(plat::MsgResult::No);
    EXPECT_EQ(plat::ShowMessageBox("q2", "c", plat::MsgButtons::YesNo), plat::MsgResult::No);
    EXPECT_EQ(plat::ShowMessageBox("a2", "b", plat::MsgButtons::Ok), plat::MsgResult::Ok);
    std::thread other([] { plat::ShowMessageBox("from a thread", "t", plat::MsgButtons::Ok); });
    // Joining before the record is read makes the thread's box certain to be there, as the fifth
    // entry.
    other.join();
    const auto boxes = offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[1].text, "q");
    EXPECT_EQ(boxes[1].caption, "c");
    EXPECT_EQ(boxes[1].buttons, plat::MsgButtons::YesNo);
    EXPECT_EQ(boxes[4].text, "from a thread");
    offscreen::Reset();
    EXPECT_TRUE(offscreen::MessageBoxes().empty());
    EXPECT_EQ(plat::ShowMessageBox("q3", "c", plat::MsgButtons::YesNo), plat::MsgResult::Yes);
}

TEST(OffscreenEdits, CreatedFocusedTypedAndDestroyed) {
    offscreen::Reset();
    const plat::EditHandle login = plat::CreateEdit(331, 430, 122, 21, false);
    const plat::EditHandle password = plat::CreateEdit(331, 458, 122, 21, true);
    ASSERT_NE(login, 0);
    ASSERT_NE(login, password);
    plat::SetEditText(login, "pilot");
    plat::FocusEdit(login);
    offscreen::TypeIntoEdit(login, "7");
    // This field does not have the focus: typing goes to the handle given, not to the focused
    // field.
    offscreen::TypeIntoEdit(password, "secret");
    EXPECT_EQ(plat::GetEditText(login), "pilot7");
    EXPECT_EQ(plat::GetEditText(password), "secret");
    auto edits = offscreen::OpenEdits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_TRUE(edits[0].focused);
    EXPECT_FALSE(edits[1].focused);
    EXPECT_TRUE(edits[1].password);
    EXPECT_EQ(edits[1].y, 458);
    plat::FocusEdit(password);
    edits = offscreen::OpenEdits();
    EXPECT_FALSE(edits[0].focused);
    EXPECT_TRUE(edits[1].focused);
    plat::DestroyEdit(login);
    EXPECT_EQ(offscreen::OpenEdits().size(), 1u);
    // Asking for the text of a destroyed field is allowed and gives an empty string.
    EXPECT_EQ(plat::GetEditText(login), "");
}

TEST(OffscreenEdits, TypingStopsWhenTheFieldIsFull) {
    offscreen::Reset();
    const plat::EditHandle edit = plat::CreateEdit(0, 0, 122, 21, false);
    const plat::EditHandle masked = plat::CreateEdit(0, 30, 122, 21, true);
    const std::string many(100, 'W');
    offscreen::TypeIntoEdit(edit, many);
    offscreen::TypeIntoEdit(masked, many);
    const std::string text = plat::GetEditText(edit);
    EXPECT_FALSE(text.empty());
    EXPECT_LT(text.size(), many.size());
    // The two checks bracket the stop: what was kept fits in 122 pixels and one more W would not.
    EXPECT_TRUE(editfield::TextFits(text, 122));
    EXPECT_FALSE(editfield::TextFits(text + "W", 122));
    // Stars are narrower than W: the masked field takes more characters.
    EXPECT_GT(plat::GetEditText(masked).size(), text.size());
}

// Atomic because the count rises while the test thread itself only yields or sleeps.
std::atomic<int> ticks{0};
void CountTick() { ++ticks; }

TEST(OffscreenTimers, NoCallbackAfterKill) {
    ticks = 0;
    const plat::TimerId id = plat::StartPeriodicTimer(1, CountTick);
    ASSERT_NE(id, 0);
    while (ticks < 3) std::this_thread::yield();
    plat::KillPeriodicTimer(id);
    // The count is read after the kill has returned, so a callback still running then would raise
    // it during the sleep and fail the test. The kill therefore has to wait for a callback under
    // way.
    const int after = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ticks, after);
    plat::KillPeriodicTimer(id);  // a second kill is harmless
}

std::atomic<int> destroyed{0};
std::atomic<int> painted{0};

TEST(OffscreenLoop, PostedDestroyEndsTheLoopWithTheQuitCode) {
    offscreen::Reset();
    destroyed = 0;
    painted = 0;
    plat::WindowEvents events;
    events.OnCreate = [] {};
    events.OnPaint = [] { ++painted; };
    // Quitting from here is what ends the loop: the posted destroy request leads to this handler,
    // and the 7 it posts becomes the return value of RunMessageLoop.
    events.OnDestroy = [] {
        ++destroyed;
        plat::PostQuit(7);
    };
    ASSERT_TRUE(plat::RegisterWindowClass("Kestrava", events));
    plat::CreateMainWindow("Kestrava", 0, 0, kW, kH);
    plat::ShowMainWindow();
    EXPECT_EQ(painted, 1);  // the first frame comes at once
    // The requests come from another thread, as these two calls must work from outside the loop's
    // thread. Whether they arrive before or after the loop starts makes no difference to the
    // checks.
    std::thread other([] {
        plat::InvalidateMainWindow();
        plat::PostDestroy();
    });
    const int code = plat::RunMessageLoop();
    other.join();
    EXPECT_EQ(code, 7);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(offscreen::DestroyRequests(), 1);
    EXPECT_EQ(offscreen::Invalidations(), 1);
    plat::PostMinimize();
    EXPECT_EQ(offscreen::MinimizeRequests(), 1);
    EXPECT_EQ(plat::VirtualScreenWidth(), kW);
    EXPECT_EQ(plat::VirtualScreenHeight(), kH);
}

}  // namespace offscreen_test
