// The SDL backend's stop in every state, with tests/programs/sdl_stop.cpp under a private Xvfb: the
// X server going away while a thread waits in a box ends the process with its line and exit code 1
// (Xlib's own handler would call exit and hang in the static destructors); SIGTERM with the box up
// answers it and ends as a close does; a stop that stalls, or a second SIGTERM, ends it as well.
#include <gtest/gtest.h>

#include <poll.h>      // Required for: poll
#include <signal.h>    // Required for: kill, SIGTERM
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: fork, execlp, pipe, dup2, read

#include <chrono>   // Required for: the deadlines
#include <cstdlib>  // Required for: std::system
#include <string>   // Required for: std::string

namespace {

using Clock = std::chrono::steady_clock;

struct sChild {
    pid_t pid = -1;
    int out = -1;  // its stdout
    std::string text;
};

// Starts a program with its stdout (and, with `withDisplayFd`, the file descriptor 3) on pipes.
sChild Start(const char* program, const char* const* args, const std::string& display, int* displayFd = nullptr) {
    int out[2], fd3[2];
    sChild child;
    if (::pipe(out) != 0 || (displayFd != nullptr && ::pipe(fd3) != 0)) return child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(out[1], 1);
        if (displayFd != nullptr) ::dup2(fd3[1], 3);
        if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
        ::execvp(program, const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(out[1]);
    child.out = out[0];
    if (displayFd != nullptr) {
        ::close(fd3[1]);
        *displayFd = fd3[0];
    }
    return child;
}

// Reads what the child writes until `wanted` is in it or the time is up.
bool ReadUntil(int fd, std::string& text, const std::string& wanted, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    while (text.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) return text.find(wanted) != std::string::npos;
        text.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// Waits until the display shows a window titled `name`, as xdotool finds it.
bool WindowShows(const std::string& display, const std::string& name, std::chrono::milliseconds within) {
    const std::string command =
        "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + name + "$' >/dev/null 2>&1";
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
        if (std::system(command.c_str()) == 0) return true;
        ::usleep(50000);
    }
    return false;
}

// The exit code, or -1 when it has not ended within the time (it is then killed), or -2 for a signal.
int WaitExit(pid_t pid, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    int status = 0;
    while (Clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

enum class eStop { DisplayGone, Terminate, TerminateTwice };

struct sStopCase {
    const char* name;
    const char* mode;  // the child's: box or stuck
    eStop stop;
    int exitCode;
    const char* line;  // what the child's report says
};

void PrintTo(const sStopCase& c, std::ostream* os) { *os << c.name; }

class SdlStop : public ::testing::TestWithParam<sStopCase> {
protected:
    void SetUp() override {
        int displayFd = -1;
        const char* const args[] = {"Xvfb",       "-displayfd", "3",   "-screen", "0",
                                    "640x480x24", "-nolisten",  "tcp", nullptr};
        xvfb_ = Start("Xvfb", args, "", &displayFd);
        ASSERT_GT(xvfb_.pid, 0);
        std::string number;
        ASSERT_TRUE(ReadUntil(displayFd, number, "\n", std::chrono::seconds(20)))
            << "Xvfb did not start (scripts/install-deps.sh installs it)";
        ::close(displayFd);
        display_ = ":" + number.substr(0, number.find('\n'));
    }
    void TearDown() override {
        if (xvfb_.pid > 0) {
            ::kill(xvfb_.pid, SIGTERM);
            WaitExit(xvfb_.pid, std::chrono::seconds(5));
        }
    }
    sChild xvfb_;
    std::string display_;
};

TEST_P(SdlStop, TheProcessEnds) {
    const sStopCase& c = GetParam();
    const char* const args[] = {KESTRAVA_SDL_STOP, c.mode, nullptr};
    sChild child = Start(KESTRAVA_SDL_STOP, args, display_);
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(ReadUntil(child.out, child.text, "box\n", std::chrono::seconds(20))) << child.text;
    // The box's window opens on the main loop.
    ASSERT_TRUE(WindowShows(display_, "sdl_stop box", std::chrono::seconds(20)))
        << "the box never showed: " << child.text;
    switch (c.stop) {
    case eStop::DisplayGone:
        ::kill(xvfb_.pid, SIGTERM);
        WaitExit(xvfb_.pid, std::chrono::seconds(5));
        xvfb_.pid = -1;
        break;
    case eStop::Terminate: ::kill(child.pid, SIGTERM); break;
    case eStop::TerminateTwice:
        ::kill(child.pid, SIGTERM);
        ::usleep(300000);
        ::kill(child.pid, SIGTERM);
        break;
    }
    const int code = WaitExit(child.pid, std::chrono::seconds(15));
    ReadUntil(child.out, child.text, "\xff", std::chrono::milliseconds(200));  // the rest of its output
    ::close(child.out);
    EXPECT_EQ(code, c.exitCode) << "(-1: still running after 15 s) " << child.text;
    EXPECT_NE(child.text.find(c.line), std::string::npos) << child.text;
    if (c.stop == eStop::Terminate && c.exitCode == 0) {
        EXPECT_NE(child.text.find("answered 0"), std::string::npos) << "the box was not answered: " << child.text;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryState, SdlStop,
                         ::testing::Values(sStopCase{"DisplayGoneWithABoxUp", "box", eStop::DisplayGone, 1,
                                                     "report: the connection to the display :"},
                                           sStopCase{"SigtermWithABoxUp", "box", eStop::Terminate, 0, "loop ended 0"},
                                           sStopCase{"SigtermWhileTheStopIsHeld", "stuck", eStop::Terminate, 1,
                                                     "report: the stop did not end within 5000 ms of SIGTERM"},
                                           sStopCase{"ASecondSigterm", "stuck", eStop::TerminateTwice, 1,
                                                     "report: a second SIGTERM"}),
                         [](const ::testing::TestParamInfo<sStopCase>& info) { return std::string(info.param.name); });

}  // namespace
