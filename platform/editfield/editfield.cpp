// The typing rule and width test of the drawn edit fields. Pairs with editfield.h.
#include "platform/editfield/editfield.h"

#include <cstdint>  // Required for: uint8_t
#include <utility>  // Required for: std::move

#include "platform/glyphs/glyphs.h"

namespace editfield {

bool TextFits(const std::string& shown, int fieldWidth) {
    return glyphs::TextWidth(shown) + 1 <= fieldWidth - 2 * (kBorder + kMargin);
}

void Insert(Field& field, const std::string& cp1251Text) {
    for (char c : cp1251Text) {
        if (static_cast<uint8_t>(c) < 32) continue;
        std::string candidate = field.text;
        candidate.insert(field.caret, 1, c);
        if (!TextFits(Shown(candidate, field.password), field.width)) break;
        field.text = std::move(candidate);
        ++field.caret;
    }
}

}  // namespace editfield
