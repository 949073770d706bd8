// The stop signals of the SDL backend: SIGTERM and SIGINT always end the process.
// Pairs with sdl_window.cpp, whose EnsureVideo installs the watch after SDL_Init, and sdl_state.h.
// SDL's own handlers turn the signals into SDL_QUIT, which the main loop runs as a system close: the
// files are saved and the program ends as from the close area. That needs the main thread; should
// it be held (a lock, a wait that does not end), the watch started here ends the process itself,
// kStopSignalGraceMs after the first signal or at once at a second one, with a line in the log.
// Supports: SIGTERM, SIGINT. Does not: SIGHUP, SIGQUIT (their default actions stay).
#include <fcntl.h>   // Required for: O_CLOEXEC
#include <poll.h>    // Required for: poll
#include <unistd.h>  // Required for: pipe2, read, write

#include <atomic>   // Required for: std::atomic
#include <cerrno>   // Required for: errno, EINTR
#include <chrono>   // Required for: the report's deadline
#include <csignal>  // Required for: sigaction
#include <cstdio>   // Required for: std::fflush
#include <cstdlib>  // Required for: std::_Exit
#include <thread>   // Required for: std::thread

#include "platform/common/report.h"
#include "platform/sdl/sdl_state.h"

namespace sdl {

namespace {

struct SignalWatch {
    int pipe[2] = {-1, -1};             // the handler writes the signal's number, the watch reads it
    std::atomic<bool> received{false};  // set by the handler (lock-free, so async-signal-safe)
    std::atomic<bool> reported{false};  // set by the watch once the log has its line
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
    struct sigaction own {};
};
SignalWatch watch;

void CallPrevious(const struct sigaction& previous, int signal, siginfo_t* info, void* context) {
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction != nullptr) previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
    }
}

void OnStopSignal(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    watch.received = true;
    [[maybe_unused]] const ssize_t written = ::write(watch.pipe[1], &number, 1);  // async-signal-safe
    CallPrevious(signal == SIGTERM ? watch.previousTerm : watch.previousInt, signal, info, context);
    // SDL's handler puts itself back with signal(), over this one: the next signal must reach the watch too.
    ::sigaction(signal, &watch.own, nullptr);
    errno = saved;
}

const char* SignalName(unsigned char number) { return number == SIGTERM ? "SIGTERM" : "SIGINT"; }

bool ReadSignal(int timeoutMs, unsigned char& number) {
    for (;;) {
        pollfd wait{watch.pipe[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;  // the next wait starts the grace again, which only lengthens it by a signal
        if (ready <= 0) return false;
        if (::read(watch.pipe[0], &number, 1) == 1) return true;
        if (errno != EINTR) return false;
    }
}

void Watch() {
    unsigned char first = 0, second = 0;
    if (!ReadSignal(-1, first)) return;
    plat::common::Report("%s received: the client stops", SignalName(first));
    watch.reported = true;
    const bool again = ReadSignal(kStopSignalGraceMs, second);
    if (again) {
        plat::common::Report("a second %s: the client ends now, exit code %d", SignalName(second),
                             kDisplayLostExitCode);
    } else {
        plat::common::Report("the stop did not end within %d ms of %s: the client ends now, exit code %d",
                             kStopSignalGraceMs, SignalName(first), kDisplayLostExitCode);
    }
    std::fflush(nullptr);
    std::_Exit(kDisplayLostExitCode);
}

}  // namespace

void AwaitStopSignalReport() {
    if (!watch.received) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!watch.reported && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void InstallStopSignalWatch() {
    if (watch.pipe[0] >= 0 || ::pipe2(watch.pipe, O_CLOEXEC) != 0) return;
    watch.own.sa_sigaction = OnStopSignal;
    watch.own.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&watch.own.sa_mask);
    ::sigaction(SIGTERM, &watch.own, &watch.previousTerm);
    ::sigaction(SIGINT, &watch.own, &watch.previousInt);
    std::thread(Watch).detach();
}

}  // namespace sdl
