// Modal message boxes of the SDL backend: small windows of their own, drawn in software on the main thread.
// Pairs with platform/platform.h (ShowMessageBox) and sdl_window.cpp (whose loop runs them); the text is
// laid out, wrapped and smoothed by platform/editfield/control_text.h in its regular box face.
// SDL_ShowMessageBox is not used: it must run on the main thread and blocks it, but the program shows boxes
// from its socket thread while the main window keeps drawing, and its Yes/No box comes from the main thread
// with frames going on behind it. So a box is a window handled by the main loop (or, for a caller on the
// main thread, by a loop of its own, as a Windows modal box runs one) while the caller waits.
// Supports: OK and Yes/No boxes from any thread, the caption as the window title (UTF-8), Windows-1251
// text wrapped into lines that fit the box, glyphs that never run into each other, buttons by mouse, Enter/Space for
// the first button, Escape for OK, Y and N; while a box is open the main window gets no input but keeps repainting.
// Does not support: icons, sounds, Tab between buttons, closing a Yes/No box with its window's close button (as on
// Windows).
#include <algorithm>  // Required for: std::max, std::find_if

#include "platform/common/cp1251.h"
#include "platform/common/report.h"
#include "platform/editfield/control_text.h"
#include "platform/sdl/sdl_state.h"

namespace sdl {

namespace {

constexpr int kPadding = 14;
constexpr int kMaxTextWidth = 220;  // the lines the Win32 build hands its boxes (win32/controls.cpp)
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 8;

using controltext::Face;

int LineHeight() { return controltext::LineHeight(Face::Box) + 2; }

void FillRect(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(s, &rect, SDL_MapRGB(s->format, r, g, b));
}

// The text in the box face, each glyph's coverage blended from the paper to black.
void DrawText(SDL_Surface* s, int x, int baseline, const std::string& text) {
    const std::vector<int> pens = controltext::Pens(Face::Box, text);
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return;
    for (size_t k = 0; k < text.size(); ++k) {
        const controltext::Glyph& g = controltext::GlyphOf(Face::Box, static_cast<uint8_t>(text[k]));
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                const uint8_t cover = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (cover == 0) continue;
                const int px = x + pens[k] + g.left + col, py = baseline - g.top + row;
                if (px < 0 || py < 0 || px >= s->w || py >= s->h) continue;
                Uint8 r, gr, b;
                Uint32* pixel = static_cast<Uint32*>(s->pixels) + static_cast<ptrdiff_t>(py) * (s->pitch / 4) + px;
                SDL_GetRGB(*pixel, s->format, &r, &gr, &b);
                auto mix = [cover](Uint8 paper) { return static_cast<Uint8>(paper * (255 - cover) / 255); };
                *pixel = SDL_MapRGB(s->format, mix(r), mix(gr), mix(b));
            }
        }
    }
    SDL_UnlockSurface(s);
}

void Draw(const OpenBox& box) {
    SDL_Surface* s = SDL_GetWindowSurface(box.window);
    if (!s) return;
    FillRect(s, 0, 0, s->w, s->h, 240, 240, 240);
    int baseline = kPadding + controltext::Ascent(Face::Box);
    for (const std::string& line : box.lines) {
        DrawText(s, kPadding, baseline, line);
        baseline += LineHeight();
    }
    for (size_t k = 0; k < box.buttons.size(); ++k) {
        const SDL_Rect& r = box.buttons[k].rect;
        const bool sunk = box.pressed == static_cast<int>(k);
        FillRect(s, r.x, r.y, r.w, r.h, 0, 0, 0);
        FillRect(s, r.x + 1, r.y + 1, r.w - 2, r.h - 2, sunk ? 160 : 255, sunk ? 160 : 255, sunk ? 160 : 255);
        FillRect(s, r.x + 2, r.y + 2, r.w - 3, r.h - 3, sunk ? 255 : 160, sunk ? 255 : 160, sunk ? 255 : 160);
        FillRect(s, r.x + 2, r.y + 2, r.w - 4, r.h - 4, 225, 225, 225);
        const std::string label = box.buttons[k].label;
        const int ascent = controltext::Ascent(Face::Box), descent = controltext::Descent(Face::Box);
        DrawText(s, r.x + (r.w - controltext::TextWidth(Face::Box, label)) / 2 + (sunk ? 1 : 0),
                 r.y + (r.h + ascent - descent) / 2 + (sunk ? 1 : 0), label);
    }
    SDL_UpdateWindowSurface(box.window);
    if (state.gl) SDL_GL_MakeCurrent(state.window, state.gl);  // the frames' context, whatever SDL did
}

plat::MsgResult DefaultAnswer(plat::MsgButtons buttons) {
    // With no one to ask, the answer that changes nothing.
    return buttons == plat::MsgButtons::Ok ? plat::MsgResult::Ok : plat::MsgResult::No;
}

void Finish(size_t index, plat::MsgResult result) {
    OpenBox box = std::move(state.boxes[index]);
    state.boxes.erase(state.boxes.begin() + static_cast<ptrdiff_t>(index));
    SDL_DestroyWindow(box.window);
    {
        std::lock_guard<std::mutex> lock(state.boxMutex);
        box.request->result = result;
        box.request->done = true;
        for (auto it = state.waiting.begin(); it != state.waiting.end(); ++it) {
            if (it->second == box.request) {
                state.waiting.erase(it);
                break;
            }
        }
    }
    state.boxDone.notify_all();
    if (state.boxes.empty() && state.window && !state.destroyed) {
        // The keyboard focus went to the box; without a window manager nothing would give it back.
        SDL_RaiseWindow(state.window);
        SDL_SetWindowInputFocus(state.window);
        plat::InvalidateMainWindow();
    }
}

int ButtonAt(const OpenBox& box, int x, int y) {
    for (size_t k = 0; k < box.buttons.size(); ++k) {
        const SDL_Rect& r = box.buttons[k].rect;
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return static_cast<int>(k);
    }
    return -1;
}


}  // namespace

void OpenBoxWindow(uintptr_t id) {
    std::shared_ptr<BoxRequest> request;
    {
        std::lock_guard<std::mutex> lock(state.boxMutex);
        auto it = state.waiting.find(id);
        if (it == state.waiting.end() || it->second->done) return;
        request = it->second;
    }
    OpenBox box;
    box.request = request;
    box.lines = controltext::WrapLines(Face::Box, request->text, kMaxTextWidth);
    if (request->buttons == plat::MsgButtons::Ok) {
        box.buttons.push_back({{}, "OK", plat::MsgResult::Ok});
    } else {
        box.buttons.push_back({{}, "Yes", plat::MsgResult::Yes});
        box.buttons.push_back({{}, "No", plat::MsgResult::No});
    }
    int textWidth = 0;
    for (const std::string& line : box.lines) textWidth = std::max(textWidth, controltext::TextWidth(Face::Box, line));
    // A blank's width after the widest line, as the Win32 build's box keeps one (win32/box_text.h).
    textWidth += controltext::Advance(Face::Box, ' ');
    const int count = static_cast<int>(box.buttons.size());
    const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    const int width = std::max({textWidth, buttonsWidth, 160}) + 2 * kPadding;
    const int textHeight = static_cast<int>(box.lines.size()) * LineHeight();
    const int height = kPadding + textHeight + kPadding + kButtonHeight + kPadding;
    int x = kPadding + (width - 2 * kPadding - buttonsWidth) / 2;
    for (BoxButton& b : box.buttons) {
        b.rect = {x, height - kPadding - kButtonHeight, kButtonWidth, kButtonHeight};
        x += kButtonWidth + kButtonGap;
    }

    // Centred over the main window, which owns it; the window manager is told it is a dialog.
    int left = SDL_WINDOWPOS_CENTERED, top = SDL_WINDOWPOS_CENTERED;
    if (state.window) {
        int mx, my, mw, mh;
        SDL_GetWindowPosition(state.window, &mx, &my);
        SDL_GetWindowSize(state.window, &mw, &mh);
        left = mx + (mw - width) / 2;
        top = my + (mh - height) / 2;
    }
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    box.window = SDL_CreateWindow(cp1251::ToUtf8(request->caption).c_str(), left, top, width, height,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_SKIP_TASKBAR);
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_NORMAL");
    if (!box.window) {
        SDL_Log("kestrava: cannot open a message box: %s", SDL_GetError());
        state.boxes.push_back(std::move(box));
        Finish(state.boxes.size() - 1, DefaultAnswer(request->buttons));
        return;
    }
    box.windowId = SDL_GetWindowID(box.window);
    if (state.window) SDL_SetWindowModalFor(box.window, state.window);
    SDL_RaiseWindow(box.window);
    SDL_SetWindowInputFocus(box.window);
    state.boxes.push_back(std::move(box));
    Draw(state.boxes.back());
}

bool BoxEvent(const SDL_Event& event) {
    const Uint32 windowId = WindowOfEvent(event);
    if (windowId == 0) return false;
    auto it = std::find_if(state.boxes.begin(), state.boxes.end(),
                           [windowId](const OpenBox& b) { return b.windowId == windowId; });
    if (it == state.boxes.end()) return false;
    const size_t index = static_cast<size_t>(it - state.boxes.begin());
    OpenBox& box = *it;
    const bool yesNo = box.request->buttons == plat::MsgButtons::YesNo;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(box);
        if (event.window.event == SDL_WINDOWEVENT_CLOSE && !yesNo) Finish(index, plat::MsgResult::Ok);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            box.pressed = ButtonAt(box, event.button.x, event.button.y);
            Draw(box);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            const int hit = ButtonAt(box, event.button.x, event.button.y);
            const int pressed = box.pressed;
            box.pressed = -1;
            if (hit >= 0 && hit == pressed) {
                Finish(index, box.buttons[static_cast<size_t>(hit)].result);
            } else {
                Draw(box);
            }
        }
        break;
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: Finish(index, box.buttons.front().result); break;
        case SDLK_ESCAPE:
            if (!yesNo) Finish(index, plat::MsgResult::Ok);
            break;
        case SDLK_y:
            if (yesNo) Finish(index, plat::MsgResult::Yes);
            break;
        case SDLK_n:
            if (yesNo) Finish(index, plat::MsgResult::No);
            break;
        default: break;
        }
        break;
    default: break;
    }
    return true;
}

void AnswerAllBoxes() {
    if (SDL_ThreadID() == state.mainThread) {
        while (!state.boxes.empty()) {
            Finish(state.boxes.size() - 1, DefaultAnswer(state.boxes.back().request->buttons));
        }
    }
    {
        std::lock_guard<std::mutex> lock(state.boxMutex);
        for (auto& [id, request] : state.waiting) {
            request->result = DefaultAnswer(request->buttons);
            request->done = true;
        }
        state.waiting.clear();
    }
    state.boxDone.notify_all();
}

}  // namespace sdl

namespace plat {

using sdl::state;

MsgResult ShowMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons) {
    auto request = std::make_shared<sdl::BoxRequest>();
    request->text = text;
    request->caption = caption;
    request->buttons = buttons;
    uintptr_t id;
    {
        std::lock_guard<std::mutex> lock(state.boxMutex);
        // After the shutdown began nobody would answer: the caller must not wait for ever.
        if (!state.videoReady) return sdl::DefaultAnswer(buttons);
        if (state.closing) {
            plat::common::Report("message box not shown, the client is stopping: %s", text.c_str());
            return sdl::DefaultAnswer(buttons);
        }
        id = state.nextBox++;
        state.waiting.emplace(id, request);
    }
    if (SDL_ThreadID() == state.mainThread) {
        // The main thread runs the box's loop itself, and frames go on behind it as under a modal box.
        sdl::OpenBoxWindow(id);
        ++state.modalDepth;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(state.boxMutex);
                if (request->done) break;
            }
            SDL_Event event;
            if (!SDL_WaitEvent(&event)) break;
            sdl::Dispatch(event);
        }
        --state.modalDepth;
        if (state.destroyDeferred && state.modalDepth == 0) {
            state.destroyDeferred = false;
            sdl::PushUser(sdl::UserCode::Destroy);
        }
    } else {
        const bool queued = sdl::PushUser(sdl::UserCode::ShowBox, reinterpret_cast<void*>(id));
        std::unique_lock<std::mutex> lock(state.boxMutex);
        if (!queued && !request->done) {
            state.waiting.erase(id);
            return sdl::DefaultAnswer(buttons);
        }
        state.boxDone.wait(lock, [&request] { return request->done; });
    }
    std::lock_guard<std::mutex> lock(state.boxMutex);
    return request->done ? request->result : sdl::DefaultAnswer(buttons);
}

}  // namespace plat
