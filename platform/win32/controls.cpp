// Win32 backend: native edit fields over the drawn dialogs, modal message boxes, Windows-1251 text.
// Pairs with win32_state.h; the dialogs (dialogs/*.cpp) use these through platform/platform.h.
//
// Supports: the bold 11-pixel "MS Sans Serif" edit font; "Edit" children of the main window with
// WS_EX_CLIENTEDGE and WS_CHILD | WS_VISIBLE | WS_BORDER (ES_PASSWORD when masked, no
// ES_AUTOHSCROLL: typing stops at the visible width); text set and read as Windows-1251 through
// UTF-16 so that Cyrillic is right on every locale; focus; destroy; OK and Yes/No message boxes
// owned by the main window, callable from any thread.
// Does not support: edit fields on another thread than the main one, any other control class.
#include <windows.h>  // Required for: CreateWindowExW, SendMessageW, MessageBoxW, CreateFontW

#include <string>  // Required for: std::string, std::wstring

#include "platform/platform.h"
#include "platform/win32/win32_state.h"

using plat::win32::Win32;

namespace plat::win32 {

namespace {
// Windows-1251 0x80..0xFF; 0x98 has no character and maps to itself, as Windows does.
constexpr wchar_t kUpper1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

char CodeOf(wchar_t ch) {
    if (ch < 0x80) return static_cast<char>(ch);
    for (int i = 0; i < 128; ++i) {
        if (kUpper1251[i] == ch) return static_cast<char>(0x80 + i);
    }
    return '?';
}
}  // namespace

wchar_t UnicodeOf1251(unsigned char c) { return c < 0x80 ? static_cast<wchar_t>(c) : kUpper1251[c - 0x80]; }

std::wstring Widen1251(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) wide.push_back(UnicodeOf1251(static_cast<unsigned char>(c)));
    return wide;
}

std::string Narrow1251(const std::wstring& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t ch : text) narrow.push_back(CodeOf(ch));
    return narrow;
}

}  // namespace plat::win32

namespace plat {

void CreateEditFont() {
    Win32.editFont = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, L"MS Sans Serif");
}

EditHandle CreateEdit(int x, int y, int width, int height, bool password) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    if (password) style |= ES_PASSWORD;
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", style, x, y, width, height, Win32.window, nullptr,
                                Win32.instance, nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(Win32.editFont), TRUE);
    return reinterpret_cast<EditHandle>(edit);
}

void SetEditText(EditHandle edit, const std::string& text) {
    SetWindowTextW(reinterpret_cast<HWND>(edit), plat::win32::Widen1251(text).c_str());
}

std::string GetEditText(EditHandle edit) {
    HWND window = reinterpret_cast<HWND>(edit);
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, wide.data(), length + 1);
    wide.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return plat::win32::Narrow1251(wide);
}

void FocusEdit(EditHandle edit) { SetFocus(reinterpret_cast<HWND>(edit)); }

void DestroyEdit(EditHandle edit) {
    if (edit != 0) DestroyWindow(reinterpret_cast<HWND>(edit));
}

MsgResult ShowMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons) {
    const UINT type = buttons == MsgButtons::YesNo ? MB_YESNO : MB_OK;
    const int answer = MessageBoxW(Win32.window, plat::win32::Widen1251(text).c_str(),
                                   plat::win32::Widen1251(caption).c_str(), type);
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    return answer == IDYES ? MsgResult::Yes : MsgResult::No;
}

}  // namespace plat
