// Windows-1251 <-> Unicode conversion at the edge of every backend (texts inside the program stay CP1251).
// Pairs with cp1251.cpp; used by the glyph lists, edit fields and message boxes of all backends.
#pragma once

#include <cstdint>  // Required for: uint8_t, char32_t
#include <string>   // Required for: std::string

namespace cp1251 {

char32_t ToUnicode(uint8_t code);  // every byte maps (0x98, unassigned, maps to U+0098)
int FromUnicode(char32_t cp);      // the byte, or -1 when CP1251 has no such character

std::string ToUtf8(const std::string& text);
// Characters CP1251 lacks, and malformed UTF-8, become '?'.
std::string FromUtf8(const std::string& utf8);

}  // namespace cp1251
