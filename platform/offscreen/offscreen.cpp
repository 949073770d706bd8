// Headless backend for tests: an OSMesa 1024x700 RGBA context and a recorder of what the program asks of the OS.
// Pairs with platform/platform.h (the contract) and offscreen.h (what tests read back); glyphs come from
// platform/glyphs, the edit field record and typing rule from platform/editfield, sockets from platform/posix.
// Supports: GL context (fresh on every GLCreateContext, so list names start at 1 again), swap = glFinish,
// pixel read-back, a message loop that runs posted destroys, merged paints and the quit code, real timer
// threads, recorded message boxes with a chosen answer, edit fields with focus and typed text (stopping at
// the field's width like an Edit control without auto-scroll), key and mouse events injected by tests
// (with the held keys and button the system would keep: a press of a held key is its repeat).
// Does not support: a visible window, input of its own, minimizing (only counted), more than one context.
#include "platform/offscreen/offscreen.h"
#include "platform/common/report.h"

#include <GL/osmesa.h>  // Required for: OSMesaCreateContextExt, OSMesaMakeCurrent

#include <algorithm>           // Required for: std::find_if
#include <chrono>              // Required for: std::chrono::steady_clock
#include <condition_variable>  // Required for: std::condition_variable
#include <cstring>             // Required for: std::memcpy
#include <functional>          // Required for: std::function (the box hook)
#include <map>                 // Required for: std::map
#include <memory>              // Required for: std::unique_ptr
#include <mutex>               // Required for: std::mutex, std::lock_guard, std::unique_lock
#include <thread>              // Required for: std::thread
#include <utility>             // Required for: std::move

#include "platform/gl.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 700;

struct Timer {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

struct OffscreenState {
    std::mutex mutex;  // everything below except the GL members, which belong to the main thread
    std::condition_variable loopWake;
    plat::WindowEvents events;
    bool shown = false;
    bool paintPending = false;
    bool destroyPending = false;
    bool stopping = false;  // from the destroy's delivery on: boxes are recorded, not shown
    bool quitPosted = false;
    int quitCode = 0;
    int destroyRequests = 0;
    int minimizeRequests = 0;
    int invalidations = 0;

    std::vector<offscreen::RecordedBox> boxes;
    plat::MsgResult answer = plat::MsgResult::Yes;
    std::function<void(const std::string&)> boxHook;  // runs while a box is "shown", outside the lock

    std::vector<offscreen::EditState> edits;
    plat::EditHandle nextEdit = 1;

    bool keysDown[256] = {};  // what the system would remember of injected input
    bool leftDown = false;

    std::map<plat::TimerId, std::unique_ptr<Timer>> timers;
    plat::TimerId nextTimer = 1;

    OSMesaContext context = nullptr;
    unsigned contextsMade = 0;       // never reset: each context gets a new serial
    unsigned contextSerial = 0;      // the current context's, 0 with none
    std::vector<uint8_t> buffer;     // what OSMesa renders into, bottom row first
    std::vector<uint8_t> lastFrame;  // top row first, copied at every swap
} state;

using Lock = std::lock_guard<std::mutex>;

std::vector<uint8_t> FlippedBuffer() {
    std::vector<uint8_t> out(state.buffer.size());
    const size_t row = kWidth * 4;
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(out.data() + static_cast<size_t>(y) * row,
                    state.buffer.data() + static_cast<size_t>(kHeight - 1 - y) * row, row);
    }
    return out;
}

offscreen::EditState* FindEdit(plat::EditHandle edit) {
    auto it = std::find_if(state.edits.begin(), state.edits.end(),
                           [edit](const offscreen::EditState& e) { return e.handle == edit; });
    return it == state.edits.end() ? nullptr : &*it;
}

void RunTimer(Timer* timer, unsigned periodMs, plat::TimerCallback callback) {
    const auto period = std::chrono::milliseconds(periodMs == 0 ? 1 : periodMs);
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> lock(timer->mutex);
    while (!timer->wake.wait_until(lock, next, [timer] { return timer->stop; })) {
        lock.unlock();
        callback();
        lock.lock();
        next += period;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now + period;  // a slow callback skips beats instead of bursting
    }
}

}  // namespace

namespace plat {

bool RegisterWindowClass(const char*, const WindowEvents& events) {
    Lock lock(state.mutex);
    state.events = events;
    return true;
}

void CreateMainWindow(const char*, int, int, int, int) {
    void (*onCreate)() = nullptr;
    {
        Lock lock(state.mutex);
        onCreate = state.events.OnCreate;
    }
    if (onCreate) onCreate();
}

void ShowMainWindow() {
    void (*onPaint)() = nullptr;
    {
        Lock lock(state.mutex);
        state.shown = true;
        onPaint = state.events.OnPaint;
    }
    if (onPaint) onPaint();
}

int RunMessageLoop() {
    for (;;) {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.loopWake.wait(lock, [] { return state.quitPosted || state.destroyPending || state.paintPending; });
        if (state.quitPosted) {
            state.quitPosted = false;
            return state.quitCode;
        }
        void (*handler)() = nullptr;
        if (state.destroyPending) {
            state.destroyPending = false;
            state.stopping = true;
            handler = state.events.OnDestroy;
        } else {
            state.paintPending = false;
            if (state.shown) handler = state.events.OnPaint;
        }
        lock.unlock();
        if (handler) handler();
    }
}

void InvalidateMainWindow() {
    Lock lock(state.mutex);
    ++state.invalidations;
    state.paintPending = true;
    state.loopWake.notify_all();
}

void PostDestroy() {
    Lock lock(state.mutex);
    ++state.destroyRequests;
    state.destroyPending = true;
    state.loopWake.notify_all();
}

void PostMinimize() {
    Lock lock(state.mutex);
    ++state.minimizeRequests;
}

void PostQuit(int exitCode) {
    Lock lock(state.mutex);
    state.quitPosted = true;
    state.quitCode = exitCode;
    state.loopWake.notify_all();
}

int VirtualScreenWidth() { return kWidth; }
int VirtualScreenHeight() { return kHeight; }
// Tests read the log from its file; a test run at a terminal stays quiet.
bool StderrIsTerminal() { return false; }

TimerId StartPeriodicTimer(unsigned periodMs, TimerCallback callback) {
    if (!callback) return 0;
    auto timer = std::make_unique<Timer>();
    Timer* raw = timer.get();
    Lock lock(state.mutex);
    const TimerId id = state.nextTimer++;
    raw->thread = std::thread(RunTimer, raw, periodMs, callback);
    state.timers.emplace(id, std::move(timer));
    return id;
}

void KillPeriodicTimer(TimerId id) {
    std::unique_ptr<Timer> timer;
    {
        Lock lock(state.mutex);
        auto it = state.timers.find(id);
        if (it == state.timers.end()) return;
        timer = std::move(it->second);
        state.timers.erase(it);
    }
    {
        Lock lock(timer->mutex);
        timer->stop = true;
    }
    timer->wake.notify_all();
    if (timer->thread.get_id() == std::this_thread::get_id()) {
        // Killed from its own callback: the thread ends when the callback returns and still needs the record.
        timer->thread.detach();
        timer.release();
        return;
    }
    timer->thread.join();
}

void GLCreateContext() {
    if (state.context) GLDestroyContext();
    state.context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    state.buffer.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    if (state.context) OSMesaMakeCurrent(state.context, state.buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
    state.contextSerial = state.context ? ++state.contextsMade : 0;
}

unsigned GLContextSerial() { return state.contextSerial; }

void GLDestroyContext() {
    if (!state.context) return;
    glFinish();
    state.lastFrame = FlippedBuffer();
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    OSMesaDestroyContext(state.context);
    state.context = nullptr;
    state.contextSerial = 0;
}

void GLSwapBuffers() {
    if (!state.context) return;
    glFinish();
    state.lastFrame = FlippedBuffer();
}

void CreateEditFont() {}

EditHandle CreateEdit(int x, int y, int width, int height, bool password) {
    Lock lock(state.mutex);
    offscreen::EditState edit;
    edit.handle = state.nextEdit++;
    edit.x = x;
    edit.y = y;
    edit.width = width;
    edit.height = height;
    edit.password = password;
    state.edits.push_back(edit);
    return edit.handle;
}

void SetEditText(EditHandle edit, const std::string& text) {
    Lock lock(state.mutex);
    if (auto* e = FindEdit(edit)) {
        e->text = text;
        e->caret = e->anchor = 0;  // where SetWindowText leaves an Edit control's caret
    }
}

std::string GetEditText(EditHandle edit) {
    Lock lock(state.mutex);
    auto* e = FindEdit(edit);
    return e ? e->text : std::string();
}

void FocusEdit(EditHandle edit) {
    Lock lock(state.mutex);
    if (!FindEdit(edit)) return;
    for (auto& e : state.edits) e.focused = e.handle == edit;
}

void DestroyEdit(EditHandle edit) {
    Lock lock(state.mutex);
    std::erase_if(state.edits, [edit](const offscreen::EditState& e) { return e.handle == edit; });
}

MsgResult ShowMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons) {
    std::function<void(const std::string&)> hook;
    {
        Lock lock(state.mutex);
        hook = state.boxHook;
    }
    if (hook) hook(text);
    Lock lock(state.mutex);
    state.boxes.push_back({text, caption, buttons, state.stopping});
    if (state.stopping) {
        // As the real backends: nothing shown once the program stops, and said so.
        plat::common::Report("message box not shown, the client is stopping: %s", text.c_str());
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    return state.answer == MsgResult::No ? MsgResult::No : MsgResult::Yes;
}

}  // namespace plat

namespace offscreen {

void Reset() {
    Lock lock(state.mutex);
    state.boxes.clear();
    state.answer = plat::MsgResult::Yes;
    state.boxHook = nullptr;
    state.edits.clear();
    state.destroyRequests = 0;
    state.minimizeRequests = 0;
    state.invalidations = 0;
    state.paintPending = false;
    state.destroyPending = false;
    state.stopping = false;
    state.quitPosted = false;
    state.quitCode = 0;
    for (bool& down : state.keysDown) down = false;
    state.leftDown = false;
}

// The handler is read under the lock and run outside it, as the loop runs its handlers: it may
// ask for a frame or a box.
void InjectKeyDown(uint8_t key) {
    void (*handler)(uint8_t, bool, bool) = nullptr;
    bool repeat = false;
    {
        Lock lock(state.mutex);
        repeat = state.keysDown[key];
        state.keysDown[key] = true;
        handler = state.events.OnKey;
    }
    if (handler) handler(key, true, repeat);
}

void InjectKeyUp(uint8_t key) {
    void (*handler)(uint8_t, bool, bool) = nullptr;
    {
        Lock lock(state.mutex);
        state.keysDown[key] = false;
        handler = state.events.OnKey;
    }
    if (handler) handler(key, false, false);
}

void InjectChar(uint8_t ch) {
    void (*handler)(uint8_t) = nullptr;
    {
        Lock lock(state.mutex);
        handler = state.events.OnChar;
    }
    if (handler) handler(ch);
}

void InjectMouseMove(uint16_t x, uint16_t y) {
    void (*handler)(uint16_t, uint16_t, bool) = nullptr;
    bool leftHeld = false;
    {
        Lock lock(state.mutex);
        leftHeld = state.leftDown;
        handler = state.events.OnMouseMove;
    }
    if (handler) handler(x, y, leftHeld);
}

void InjectLeftButton(uint16_t x, uint16_t y, bool down) {
    void (*handler)(uint16_t, uint16_t) = nullptr;
    {
        Lock lock(state.mutex);
        state.leftDown = down;
        handler = down ? state.events.OnLeftButtonDown : state.events.OnLeftButtonUp;
    }
    if (handler) handler(x, y);
}

void InjectRightButton(uint16_t x, uint16_t y, bool down) {
    void (*handler)(uint16_t, uint16_t) = nullptr;
    {
        Lock lock(state.mutex);
        handler = down ? state.events.OnRightButtonDown : state.events.OnRightButtonUp;
    }
    if (handler) handler(x, y);
}

void InjectWheel(uint16_t x, uint16_t y, int32_t forward) {
    void (*handler)(uint16_t, uint16_t, int32_t) = nullptr;
    {
        Lock lock(state.mutex);
        handler = state.events.OnMouseWheel;
    }
    if (handler) handler(x, y, forward);
}

std::vector<uint8_t> ReadPixels() {
    if (state.context) {
        glFinish();
        return FlippedBuffer();
    }
    return state.lastFrame.empty() ? std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4, 0)
                                   : state.lastFrame;
}

std::vector<RecordedBox> MessageBoxes() {
    Lock lock(state.mutex);
    return state.boxes;
}

void SetMessageBoxHook(std::function<void(const std::string& text)> hook) {
    Lock lock(state.mutex);
    state.boxHook = std::move(hook);
}

void SetMessageBoxAnswer(plat::MsgResult answer) {
    Lock lock(state.mutex);
    state.answer = answer;
}

int DestroyRequests() {
    Lock lock(state.mutex);
    return state.destroyRequests;
}

int MinimizeRequests() {
    Lock lock(state.mutex);
    return state.minimizeRequests;
}

int Invalidations() {
    Lock lock(state.mutex);
    return state.invalidations;
}

std::vector<EditState> OpenEdits() {
    Lock lock(state.mutex);
    return state.edits;
}

void TypeIntoEdit(plat::EditHandle edit, const std::string& text) {
    Lock lock(state.mutex);
    EditState* e = FindEdit(edit);
    if (!e) return;
    // Typed after the text already there, as a player clicks behind it first.
    e->caret = e->anchor = e->text.size();
    editfield::Insert(*e, text);
}

}  // namespace offscreen
