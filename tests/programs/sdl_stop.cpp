// A window and a waiting message box on the SDL backend, for tests/platform/sdl_stop_test.cpp,
// which takes the display away or sends SIGTERM. Prints what the backend reports and how it ends.
// sdl_stop box: a second thread waits in a box, as the socket thread does; the destroy quits.
// sdl_stop stuck: the same, but the destroy never returns, as a stop held on a lock would.
#include <unistd.h>  // Required for: pause

#include <atomic>   // Required for: std::atomic
#include <chrono>   // Required for: the answer's deadline
#include <cstdio>   // Required for: std::printf, std::fflush
#include <cstdlib>  // Required for: std::_Exit
#include <cstring>  // Required for: std::strcmp
#include <thread>   // Required for: std::thread

#include "platform/platform.h"

int main(int argc, char** argv) {
    const bool stuck = argc > 1 && std::strcmp(argv[1], "stuck") == 0;
    plat::SetReportHook([](const char* line) {
        std::printf("report: %s\n", line);
        std::fflush(stdout);
    });
    plat::WindowEvents events;
    events.OnDestroy = stuck ? [] {
        for (;;) ::pause();
    } : [] { plat::PostQuit(0); };
    if (!plat::RegisterWindowClass("sdl_stop", events)) return 2;
    plat::CreateMainWindow("sdl_stop", 0, 0, 200, 100);
    plat::ShowMainWindow();
    static std::atomic<bool> answered{false};
    std::thread([] {
        std::printf("box\n");
        std::fflush(stdout);
        const plat::MsgResult answer = plat::ShowMessageBox("waiting", "sdl_stop box", plat::MsgButtons::Ok);
        std::printf("answered %d\n", static_cast<int>(answer));
        std::fflush(stdout);
        answered = true;
    }).detach();
    const int code = plat::RunMessageLoop();
    // The answered box's thread runs on its own: a second for its line before the process ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!answered && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("loop ended %d\n", code);
    std::fflush(stdout);
    std::_Exit(code);  // as the client does: the box's thread may still be there
}
