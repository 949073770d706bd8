// The keys the Win32 edit fields take before the Edit control. Pairs with platform/win32/field_keys.h.
#include <gtest/gtest.h>

#include "platform/win32/field_keys.h"

namespace win32_field_keys_test {

using namespace plat::win32;

// AltGr is Ctrl and Alt held at once: AltGr+A is a letter (Polish, Romanian ...) and goes on.
TEST(Win32FieldKeys, CtrlASelectsAllOnlyWithAltUp) {
    struct Case {
        uint32_t key;
        bool ctrl, alt, selects;
    };
    for (const Case& c :
         {Case{'A', true, false, true}, Case{'A', true, true, false}, Case{'A', false, false, false},
          Case{'A', false, true, false}, Case{'B', true, false, false}, Case{'a', true, false, false}}) {
        EXPECT_EQ(SelectsAll(c.key, c.ctrl, c.alt), c.selects) << c.key << " ctrl " << c.ctrl << " alt " << c.alt;
    }
    EXPECT_TRUE(SwallowedChar(0x01));
    EXPECT_FALSE(SwallowedChar('a'));
}

}  // namespace win32_field_keys_test
