// Win32 backend: native edit fields over the drawn dialogs, modal message boxes, Windows-1251 text.
// Pairs with win32_state.h; the dialogs (dialogs/*.cpp) use these through platform/platform.h.
//
// Supports: the bold 11-pixel "MS Sans Serif" edit font; "Edit" children of the main window with
// WS_EX_CLIENTEDGE and WS_CHILD | WS_VISIBLE | WS_BORDER (ES_PASSWORD when masked, no
// ES_AUTOHSCROLL: typing stops at the visible width); text set and read as Windows-1251 through
// UTF-16 so that Cyrillic is right on every locale; Ctrl+A (with Alt up, so AltGr+A stays a letter)
// selecting the whole text, which the control of the older common controls lacks; focus; destroy;
// OK and Yes/No message boxes owned by the main window, callable from any thread, their text cut
// into lines beforehand (box_text.h).
// Does not support: edit fields on another thread than the main one, any other control class.
#include <windows.h>  // Required for: CreateWindowExW, SendMessageW, MessageBoxW, CreateFontW, GetTextExtentPoint32W

#include <string>  // Required for: std::string, std::wstring

#include "platform/platform.h"
#include "platform/common/cp1251.h"
#include "platform/common/report.h"
#include "platform/win32/box_text.h"
#include "platform/win32/field_keys.h"
#include "platform/win32/win32_state.h"

using plat::win32::Win32;

namespace plat::win32 {

wchar_t UnicodeOf1251(unsigned char c) { return static_cast<wchar_t>(cp1251::ToUnicode(c)); }

std::wstring Widen1251(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) wide.push_back(UnicodeOf1251(static_cast<unsigned char>(c)));
    return wide;
}

std::string Narrow1251(const std::wstring& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t ch : text) {
        const int code = cp1251::FromUnicode(static_cast<char32_t>(ch));
        narrow.push_back(code < 0 ? '?' : static_cast<char>(code));
    }
    return narrow;
}

}  // namespace plat::win32

namespace {

WNDPROC editProc = nullptr;  // the class's own procedure, the same for every field

// Ctrl+A selects all, as the player knows it from newer fields; its character (0x01) would only beep.
// AltGr+A (Ctrl and Alt down) stays a letter.
LRESULT CALLBACK FieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    if (message == WM_KEYDOWN && plat::win32::SelectsAll(static_cast<uint32_t>(wParam), ctrl, alt)) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
    }
    if (message == WM_CHAR && plat::win32::SwallowedChar(static_cast<uint32_t>(wParam))) return 0;
    return CallWindowProcW(editProc, edit, message, wParam, lParam);
}

// The box's text in lines measured with the font the box writes in (box_text.h says why).
std::wstring BoxText(const std::wstring& text) {
    constexpr int kLineWidth = 220;  // narrower than any box wraps by itself
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        plat::common::Report("SystemParametersInfoW(SPI_GETNONCLIENTMETRICS) failed: %lu", GetLastError());
        return text;
    }
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(nullptr);
    if (!font || !dc) {
        plat::common::Report("no font or screen DC to measure a message box's text: %lu", GetLastError());
        if (font) DeleteObject(font);
        if (dc) ReleaseDC(nullptr, dc);
        return text;
    }
    HGDIOBJ before = SelectObject(dc, font);
    const std::wstring lines = plat::win32::BoxLines(
        text,
        [dc](const std::wstring& line) {
            SIZE size{};
            GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
            return static_cast<int>(size.cx);
        },
        kLineWidth);
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return lines;
}

}  // namespace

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
    if (edit) {
        // Refused, the field keeps its own procedure and edits without Ctrl+A.
        const LONG_PTR own = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc));
        if (own == 0) plat::common::Report("SetWindowLongPtrW on an edit field failed: %lu", GetLastError());
        if (!editProc) editProc = reinterpret_cast<WNDPROC>(own);
    }
    // lParam 0: no redraw of its own; the field is drawn when it is first shown.
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(Win32.editFont), 0);
    // Under Wine a new child makes the window show black until the next frame, which with a field
    // open is up to a second away, and a frame drawn at once is blacked out again: frames every
    // 50 ms until that second is over keep the scene on screen, however late Wine blanks it
    // on a busy machine (window.cpp's WM_TIMER).
    InvalidateRect(Win32.window, nullptr, FALSE);
    Win32.fieldRepaints = 20;
    SetTimer(Win32.window, plat::win32::kFieldRepaintTimer, 50, nullptr);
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
    if (Win32.closing) {
        // The stop must not wait for a player, nor show a box over a window that is going.
        plat::common::Report("message box not shown, the client is stopping: %s", text.c_str());
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    const UINT type = buttons == MsgButtons::YesNo ? MB_YESNO : MB_OK;
    const int answer = MessageBoxW(Win32.window, BoxText(plat::win32::Widen1251(text)).c_str(),
                                   plat::win32::Widen1251(caption).c_str(), type);
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    return answer == IDYES ? MsgResult::Yes : MsgResult::No;
}

}  // namespace plat
