// The one contract between the client and the operating system.
// Backends: platform/win32 (the product), platform/sdl (Linux stand-in), platform/offscreen (tests).
// Texts crossing this seam are Windows-1251 bytes; each backend converts at its own edge.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: uint8_t, uint16_t, intptr_t
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector (a glyph's rows)

namespace plat {

// What the window procedure hands to the program. Every callback runs on the main thread.
struct WindowEvents {
    void (*OnCreate)() = nullptr;   // during CreateMainWindow, before it returns
    void (*OnDestroy)() = nullptr;  // after PostDestroy or a system close
    void (*OnPaint)() = nullptr;
    void (*OnKeyDown)(uint8_t key) = nullptr;
    void (*OnChar)(uint8_t ch) = nullptr;
    void (*OnMouseMove)(uint16_t x, uint16_t y, bool leftHeld) = nullptr;  // leftHeld: the left button is down
    void (*OnLeftButtonDown)(uint16_t x, uint16_t y) = nullptr;
    void (*OnLeftButtonUp)(uint16_t x, uint16_t y) = nullptr;
    void (*OnRightButtonDown)(uint16_t x, uint16_t y) = nullptr;
    void (*OnRightButtonUp)(uint16_t x, uint16_t y) = nullptr;
    void (*OnMouseWheel)(uint16_t x, uint16_t y,
                         int32_t forward) = nullptr;  // forward: -1 away from the user, 0 toward
};

// ---- Window and message loop (main thread unless noted) ----
bool RegisterWindowClass(const char* className, const WindowEvents& events);    // false: the caller exits with 255
void CreateMainWindow(const char* title, int x, int y, int width, int height);  // WS_POPUP; OnCreate runs inside
void ShowMainWindow();        // show, then draw the first frame at once
int RunMessageLoop();         // blocks until the quit request; returns its exit code
void InvalidateMainWindow();  // any thread; repeated calls merge into one paint
void PostDestroy();           // any thread; OnDestroy runs later on the main thread
void PostMinimize();          // any thread
void PostQuit(int exitCode);  // from OnDestroy: ends RunMessageLoop
int VirtualScreenWidth();     // the bounding box of all monitors
int VirtualScreenHeight();

// ---- Periodic timers: callbacks run on a timer thread, never after KillPeriodicTimer returns ----
using TimerId = intptr_t;
using TimerCallback = void (*)();
TimerId StartPeriodicTimer(unsigned periodMs, TimerCallback callback);  // 0 on failure
void KillPeriodicTimer(TimerId id);

// ---- OpenGL: one context, current on the main thread from GLCreateContext to GLDestroyContext ----
void GLCreateContext();  // double-buffered RGBA on the main window
void GLDestroyContext();
// Which context is current: a number never given before for each context created, 0 while there is
// none. What lives in one context (texture objects) is known to be gone when the number changes.
unsigned GLContextSerial();
void GLSwapBuffers();
// 224 display lists for the codes 32..255 of Windows-1251 in bold 11 px sans-serif (Arial on Windows).
// Each list draws one glyph with glBitmap and advances the raster position by its width.
unsigned GLBuildFontLists();  // returns the base list name (code c is base + c - 32)
// One glyph of those lists in glBitmap's terms: the bitmap's lower-left corner goes to the raster
// position minus (xorig, yorig), then the raster position moves right by advance. Rows bottom
// first, (width + 7) / 8 bytes each, the leftmost pixel in the high bit.
struct FontGlyph {
    int width = 0, height = 0;
    int xorig = 0, yorig = 0;
    int advance = 0;
    std::vector<uint8_t> rows;
};
// The same 224 glyphs as data (codes 32..255), for drawing text from one texture; needs the
// context's window, as GLBuildFontLists does.
std::vector<FontGlyph> FontGlyphs();

// ---- Native edit fields laid over the drawn dialogs (main thread) ----
using EditHandle = intptr_t;  // 0 is no field
void CreateEditFont();        // bold 11 px, given to every edit field
EditHandle CreateEdit(int x, int y, int width, int height, bool password);
void SetEditText(EditHandle edit, const std::string& text);
std::string GetEditText(EditHandle edit);
void FocusEdit(EditHandle edit);
void DestroyEdit(EditHandle edit);

// ---- Modal message boxes (any thread; blocks the caller until closed) ----
// No box appears once the program stops (from the destroy's delivery, a system close or a stop
// signal on): the call returns at once with the answer that changes nothing (Ok, No) and the
// backend reports the box it did not show.
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };
MsgResult ShowMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons);

// ---- TCP sockets (IPv4), usable from any thread ----
using Socket = intptr_t;
constexpr Socket kNoSocket = -1;
bool SocketsStartup();  // once per process; true when usable
// kNoSocket on failure. timeoutMs > 0: gives up once the connection is not made within it;
// 0: waits as long as the system does.
Socket TcpConnect(const std::string& ipv4, uint16_t port, unsigned timeoutMs = 0);
// The first IPv4 address the system's resolver gives for a host name (or a dotted address), as
// dotted text; false when it has none. Blocks for as long as the resolver takes.
bool ResolveIPv4(const std::string& host, std::string& ipv4);
// How a connected socket finds a dead peer or path by itself: keep-alive probes after idleS seconds
// without traffic, then every intervalS seconds, `probes` of them unanswered ending the connection
// (where the system lets the count be set); and data unacknowledged for unackedS seconds ending it
// too (where the system offers that). An ended connection then fails its recv. Each option the
// system refuses is reported; the others stay set. Returns whether unacknowledged data is bounded.
struct KeepAlive {
    unsigned idleS, intervalS, probes, unackedS;
};
bool SetKeepAlive(Socket s, const KeepAlive& keepAlive);
// Waits until s has bytes to read or its end (1), or timeoutMs pass (0); < 0 on error.
int SocketWaitReadable(Socket s, unsigned timeoutMs);
long SocketSend(Socket s, const void* data, size_t length);  // bytes sent, <= 0 on error; never raises SIGPIPE
// What SocketWaitReady found: bytes to read or the end, room to send.
constexpr int kSocketReadable = 1, kSocketWritable = 2;
// Waits until s is readable or, with forWrite, has room to send, or timeoutMs pass (0); the bits
// of what it found; < 0 on error.
int SocketWaitReady(Socket s, bool forWrite, unsigned timeoutMs);
// Sends what the socket takes now and never waits: bytes sent, 0 when it takes none now, < 0 on
// error; never raises SIGPIPE.
long SocketSendNow(Socket s, const void* data, size_t length);
long SocketRecv(Socket s, void* buffer, size_t length);  // bytes read, 0 at the end, < 0 on error
void SocketClose(Socket s);
void SocketShutdown(Socket s);                             // wakes a thread blocked in SocketRecv on s
Socket TcpListen(const std::string& ipv4, uint16_t port);  // for the development server and tests
Socket TcpAccept(Socket listener);

// ---- Diagnostics ----
bool StderrIsTerminal();  // any thread; true only where a line on stderr reaches a person at a terminal
// What a backend could not get from the OS (a pixel format, a GL context, a connection) is said
// here as one line, with the OS's own error code; app/ points it at the client's log. Until it
// is set, and in kestrava-server, such lines are dropped. The hook may be called on any thread.
using ReportHook = void (*)(const char* line);
void SetReportHook(ReportHook hook);  // main thread, before the window and the socket thread

}  // namespace plat
