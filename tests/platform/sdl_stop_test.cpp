// The SDL backend's stop in every state, with tests/programs/sdl_stop.cpp under a private Xvfb: the
// X server going away while a thread waits in a box ends the process with its line and exit code 1
// (Xlib's own handler would call exit and hang in the static destructors); SIGTERM with the box up
// answers it and ends as a close does; a stop that stalls, or a second SIGTERM, ends it as well.
// A display lost while SDL_Init still talks to it ends the process the same way. Under the same
// Xvfb, tests/programs/sdl_keys.cpp: Ctrl with AltGr and a letter is no shortcut in an edit field,
// whether AltGr comes as right Alt or as Mode (a layout's Level3 Shift).
#include <gtest/gtest.h>

#include <fcntl.h>       // Required for: O_CLOEXEC
#include <netinet/in.h>  // Required for: sockaddr_in
#include <poll.h>        // Required for: poll
#include <signal.h>      // Required for: kill, SIGTERM
#include <sys/socket.h>  // Required for: socket, bind, listen, accept
#include <sys/un.h>      // Required for: sockaddr_un
#include <sys/wait.h>    // Required for: waitpid
#include <unistd.h>      // Required for: fork, execlp, pipe2, dup2, read

#include <atomic>   // Required for: std::atomic
#include <chrono>   // Required for: the deadlines
#include <cstdlib>  // Required for: std::system
#include <cstring>  // Required for: std::memcpy
#include <string>   // Required for: std::string
#include <thread>   // Required for: std::thread

namespace sdl_stop_test {

using Clock = std::chrono::steady_clock;

struct sChild {
    pid_t pid = -1;
    int out = -1;  // its stdout
    std::string text;
};

// Starts a program with its stdout (and, with `withDisplayFd`, the file descriptor 3) on pipes.
// The pipes close on exec, so no other child of this process (a server of a later test counts its
// descriptors) inherits them; dup2 gives the child its own ends without the flag (both ends it
// moves are above 3, since 0..2 are open and the pipes are made before either is moved).
sChild Start(const char* program, const char* const* args, const std::string& display, int* displayFd = nullptr) {
    int out[2], fd3[2];
    sChild child;
    if (::pipe2(out, O_CLOEXEC) != 0 || (displayFd != nullptr && ::pipe2(fd3, O_CLOEXEC) != 0)) return child;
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

class SdlUnderXvfb : public ::testing::Test {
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
        if (xvfb_.out >= 0) ::close(xvfb_.out);
    }
    sChild xvfb_;
    std::string display_;
};

class SdlStop : public SdlUnderXvfb, public ::testing::WithParamInterface<sStopCase> {};

bool ReadAll(int fd, uint8_t* into, size_t size) {
    for (size_t got = 0; got < size;) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// A TCP display in front of the Xvfb that passes each connection's setup through, the client's
// request and the server's whole reply, and then hangs up: the client has its display open, and
// its next request finds the connection lost, while SDL_Init is still asking its questions.
class CutAfterSetup {
public:
    explicit CutAfterSetup(const std::string& xvfbDisplay) : socketPath_("/tmp/.X11-unix/X" + xvfbDisplay.substr(1)) {
        for (int number = 90; number < 200 && display_.empty(); ++number) {
            listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(static_cast<uint16_t>(6000 + number));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(listener_, 4) == 0) {
                display_ = "127.0.0.1:" + std::to_string(number);
            } else {
                ::close(listener_);
                listener_ = -1;
            }
        }
        if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
    }
    ~CutAfterSetup() {
        stop_ = true;
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    const std::string& Display() const { return display_; }
    int Cut() const { return cut_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            PassSetupThenHangUp(client);
            ::close(client);
        }
    }
    void PassSetupThenHangUp(int client) {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::memcpy(at.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
        if (::connect(server, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(server);
            return;
        }
        // The request: 12 bytes, then the authorisation's name and data, each padded to 4.
        uint8_t head[12];
        if (ReadAll(client, head, sizeof head)) {
            const bool little = head[0] == 'l';
            auto word = [&](const uint8_t* p) { return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; };
            const size_t name = (word(head + 6) + 3u) / 4 * 4, data = (word(head + 8) + 3u) / 4 * 4;
            std::string rest(name + data, '\0');
            uint8_t reply[8];
            if (ReadAll(client, reinterpret_cast<uint8_t*>(rest.data()), rest.size()) &&
                ::write(server, head, sizeof head) == sizeof head &&
                ::write(server, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size()) &&
                ReadAll(server, reply, sizeof reply)) {
                // The reply: 8 bytes, then as many 4-byte units as its bytes 6 and 7 say.
                std::string body(size_t(word(reply + 6)) * 4, '\0');
                if (ReadAll(server, reinterpret_cast<uint8_t*>(body.data()), body.size()) &&
                    ::write(client, reply, sizeof reply) == sizeof reply &&
                    ::write(client, body.data(), body.size()) == static_cast<ssize_t>(body.size())) {
                    ++cut_;
                }
            }
        }
        ::close(server);
    }

    std::string socketPath_, display_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> cut_{0};
    std::thread thread_;
};

// The loss of the display comes to the handler that ends the process with its line even while
// SDL_Init runs: Xlib's own would call exit without a word in the log.
TEST_F(SdlUnderXvfb, ADisplayLostDuringSdlInitEndsWithItsLine) {
    CutAfterSetup cut(display_);
    ASSERT_FALSE(cut.Display().empty()) << "no free TCP display number from 90 to 199";
    const char* const args[] = {KESTRAVA_SDL_STOP, "box", nullptr};
    sChild child = Start(KESTRAVA_SDL_STOP, args, cut.Display());
    ASSERT_GT(child.pid, 0);
    const int code = WaitExit(child.pid, std::chrono::seconds(15));
    ReadUntil(child.out, child.text, "\xff", std::chrono::milliseconds(200));
    ::close(child.out);
    EXPECT_GE(cut.Cut(), 1) << "no connection's setup passed";
    EXPECT_EQ(code, 1) << "(-1: still running after 15 s) " << child.text;
    EXPECT_NE(child.text.find("report: the connection to the display 127.0.0.1:"), std::string::npos) << child.text;
    EXPECT_EQ(child.text.find("box\n"), std::string::npos) << "the window opened: " << child.text;
}

// Ctrl+A and Ctrl+X take the text away; with AltGr held they are the layout's characters, as a
// Windows Edit control has them, and the field keeps "abc".
TEST_F(SdlUnderXvfb, CtrlWithAltGrAndALetterIsNoShortcut) {
    const char* const args[] = {KESTRAVA_SDL_KEYS, nullptr};
    sChild child = Start(KESTRAVA_SDL_KEYS, args, display_);
    ASSERT_GT(child.pid, 0);
    const bool done = ReadUntil(child.out, child.text, "done\n", std::chrono::seconds(20));
    ::close(child.out);
    EXPECT_EQ(WaitExit(child.pid, std::chrono::seconds(5)), 0) << child.text;
    ASSERT_TRUE(done) << child.text;
    for (const char* line :
         {"select all ctrl: []", "cut ctrl: []", "select all ctrl+altgr-mode: [abc]", "cut ctrl+altgr-mode: [abc]",
          "select all ctrl+right-alt: [abc]", "cut ctrl+right-alt: [abc]"}) {
        EXPECT_NE(child.text.find(std::string(line) + "\n"), std::string::npos) << line << " in:\n" << child.text;
    }
}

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

}  // namespace sdl_stop_test
