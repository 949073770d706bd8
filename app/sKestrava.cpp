// The program unit: start-up, the main window's events, the two timers and the shutdown.
#include "app/sKestrava.h"

#include <cstdio>   // Required for: std::fflush
#include <cstdlib>  // Required for: std::_Exit

#include "app/sWiring.h"
#include "config/sSettings.h"
#include "data/sLog.h"
#include "gfx/uGLDrive.h"
#include "gfx/uInputRouter.h"  // Required for: RouterWindowEvents
#include "net/sNetTread.h"
#include "platform/platform.h"

namespace {

plat::TimerId SecondTimer = 0;
plat::TimerId FrameTimer = 0;
// The title bar's close posts a destroy request while the window lives on, so a system close
// could still arrive after it; the shutdown and any late paint must not run a second time.
bool ShutDown = false;

void OnCreate() {
    GLStart();
    SecondTimer = plat::StartPeriodicTimer(1000, SecondTick);
    FrameTimer = plat::StartPeriodicTimer(30, FrameTick);
}

void OnDestroy() {
    if (ShutDown) return;
    ShutDown = true;
    plat::KillPeriodicTimer(SecondTimer);
    plat::KillPeriodicTimer(FrameTimer);
    SecondTimer = FrameTimer = 0;
    // The link ends first: a connection that ends while the files are saved would otherwise ask
    // for its box in the middle of the stop, and a map parsed now would race the save.
    StopSocketThread();
    GLStop();
    plat::PostQuit(0);
}

void OnPaint() {
    if (!ShutDown) RenderFrame();
}

// The platform cannot include the log (it sits below data/), so what it reports comes here.
void ReportToLog(const char* line) { LogEvent("platform: %s", line); }

}  // namespace

void SecondTick() {
    FramesPerSecond = FrameCounter.exchange(0);
    if (EditActive != 0) plat::InvalidateMainWindow();
}

void FrameTick() {
    if (EditActive == 0) plat::InvalidateMainWindow();
}

int KestravaMain() {
    // The log sits in the current folder, beside client.bin, so a player finds both in one place.
    SetLogEcho(plat::StderrIsTerminal());
    OpenLog();  // a log that cannot be opened says why on the terminal

    plat::SetReportHook(ReportToLog);
    LogEvent("client started");
    WireProgram();
    LoadAppSettings();
    if (!plat::SocketsStartup()) LogEvent("sockets cannot start: no connection is possible");
    // The three locks are objects with static storage: they exist before this line runs.

    plat::WindowEvents events = RouterWindowEvents();
    events.OnCreate = OnCreate;
    events.OnDestroy = OnDestroy;
    events.OnPaint = OnPaint;
    if (!plat::RegisterWindowClass("Kestrava", events)) return 255;

    const WindowPos pos = CenteredWindowPos(plat::VirtualScreenWidth(), plat::VirtualScreenHeight());
    plat::CreateMainWindow("Kestrava", pos.x, pos.y, WindowWidth, WindowHeight);
    plat::CreateEditFont();
    plat::ShowMainWindow();
    const int exitCode = plat::RunMessageLoop();

    StopSocketThread();  // done in OnDestroy already, unless the loop ended without a destroy
    // GLStop has saved every file by now. A socket thread that could not be joined (it may sit
    // in a message box) still uses the world model's tables and locks, so the process must end
    // without running the destructors of those globals: _Exit skips them, stdio is flushed first.
    LogEvent("client stopped, exit code %d", exitCode);
    CloseLog();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
