// The Win32 backend's message arithmetic: mouse halves of lParam, the wheel's sign, a key's repeat
// and the exit code of the message loop. Pairs with platform/win32/message_words.h.
#include <gtest/gtest.h>

#include "platform/win32/message_words.h"

namespace win32_message_words_test {

using namespace plat::win32;

TEST(Win32MessageWords, MouseCoordinatesAreTheUnsignedHalvesOfLParam) {
    struct Case {
        uint32_t lParam;
        uint16_t x, y;
    };
    for (const Case& c : {Case{0x00000000u, 0, 0}, Case{0x02BC03FFu, 1023, 700}, Case{0x0001FFFFu, 0xFFFF, 1},
                          Case{0xFFF60005u, 5, 0xFFF6}, Case{0x80008000u, 0x8000, 0x8000}}) {
        EXPECT_EQ(MouseX(c.lParam), c.x) << std::hex << c.lParam;
        EXPECT_EQ(MouseY(c.lParam), c.y) << std::hex << c.lParam;
    }
}

TEST(Win32MessageWords, TheWheelIsForwardWhenItsDeltaIsPositive) {
    struct Case {
        uint32_t wParam;
        int32_t forward;
    };
    // The delta is the high word, the key flags the low word.
    for (const Case& c : {Case{0x00780000u, -1}, Case{0x00780008u, -1}, Case{0x7FFF0000u, -1}, Case{0xFF880000u, 0},
                          Case{0xFF880004u, 0}, Case{0x80000000u, 0}, Case{0x00000000u, 0}})
        EXPECT_EQ(WheelForward(c.wParam), c.forward) << std::hex << c.wParam;
}

// MK_LBUTTON among the other key flags of WM_MOUSEMOVE (MK_RBUTTON 2, MK_SHIFT 4, MK_CONTROL 8).
TEST(Win32MessageWords, AMoveSaysWhetherTheLeftButtonIsHeld) {
    EXPECT_TRUE(LeftButtonHeld(0x0001));
    EXPECT_TRUE(LeftButtonHeld(0x0001 | 0x0004 | 0x0008));
    EXPECT_FALSE(LeftButtonHeld(0));
    EXPECT_FALSE(LeftButtonHeld(0x0002 | 0x0004 | 0x0008 | 0x0010));
}

// A press's lParam: repeat count in bits 0-15, scan code 16-23, extended 24, context 29, the
// previous key state 30; only bit 30 makes it a repeat. The key is wParam's low byte.
TEST(Win32MessageWords, APressIsARepeatWhenTheKeyWasAlreadyDown) {
    struct Case {
        uint32_t lParam;
        bool repeats;
    };
    for (const Case& c : {Case{0x00210001u, false}, Case{0x40210001u, true}, Case{0x4021000Fu, true},
                          Case{0x21210001u, false}, Case{0x80210001u, false}, Case{0xC0210001u, true}})
        EXPECT_EQ(KeyRepeats(c.lParam), c.repeats) << std::hex << c.lParam;
    EXPECT_EQ(VirtualKeyOf(0x46u), 0x46);
    EXPECT_EQ(VirtualKeyOf(0x1246u), 0x46);
}

TEST(Win32MessageWords, TheLoopEndsWithTheQuitCodeOrOneWhenGetMessageFailed) {
    EXPECT_EQ(LoopExitCode(0, 0), 0);
    EXPECT_EQ(LoopExitCode(0, 7), 7);
    EXPECT_EQ(LoopExitCode(-1, 0), 1);
    EXPECT_EQ(LoopExitCode(-1, 0xCCCCCCCCu), 1);  // the message was never filled in
}

}  // namespace win32_message_words_test
