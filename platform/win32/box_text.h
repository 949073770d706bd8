// Win32 backend: the text a message box is given, cut into lines beforehand. Kept free of
// windows.h so the unit tests can reach it. Used by controls.cpp.
#pragma once

#include <functional>  // Required for: std::function
#include <string>      // Required for: std::wstring

namespace plat::win32 {

// Wine's box measures its text a pixel or two narrower than it draws the widest line, and the last
// letter of that line is cut at the box's edge. So the box gets lines no wider than maxWidth (by
// `width`, the box font's measure), cut at blanks, each closed by a no-break space: the box then
// wraps nothing itself, and the space, which it measures and does not trim, holds those pixels.
// A word wider than maxWidth stays whole on its own line. Line breaks of the text (CR LF, LF, CR)
// are kept as LF.
inline std::wstring BoxLines(const std::wstring& text, const std::function<int(const std::wstring&)>& width,
                             int maxWidth) {
    constexpr wchar_t kHold = L'\u00A0';
    std::wstring out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring paragraph = text.substr(start, end - start);
        std::wstring line;
        size_t k = 0;
        while (k < paragraph.size()) {
            size_t blank = paragraph.find(L' ', k);
            if (blank == std::wstring::npos) blank = paragraph.size();
            const std::wstring word = paragraph.substr(k, blank - k);
            k = blank + 1;
            const std::wstring joined = line.empty() ? word : line + L' ' + word;
            if (line.empty() || width(joined + kHold) <= maxWidth) {
                line = joined;
            } else {
                out += line + kHold + L'\n';
                line = word;
            }
        }
        out += line + kHold;
        if (end >= text.size()) break;
        out += L'\n';
        if (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
        start = end + 1;
    }
    return out;
}

}  // namespace plat::win32
