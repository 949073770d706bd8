// The whole program on the offscreen backend, in a child process: start, frames, a close request,
// then the exit code and the files it leaves, also with a socket thread still waiting for the server.
#include <gtest/gtest.h>

#include <atomic>      // Required for: std::atomic
#include <chrono>      // Required for: std::chrono::milliseconds
#include <cstdlib>     // Required for: std::exit, std::getenv, setenv, unsetenv
#include <filesystem>  // Required for: std::filesystem::exists, current_path
#include <fstream>     // Required for: std::ifstream (the child's log)
#include <optional>    // Required for: std::optional
#include <string>      // Required for: std::string, std::getline
#include <thread>      // Required for: std::thread, std::this_thread::sleep_for
#include <vector>      // Required for: std::vector

#include "app/sKestrava.h"
#include "gfx/uFrameLayers.h"  // Required for: GLMapHooks, where the child plants its step in the stop
#include "support/gfx_test_support.h"
#include "net/sNetTread.h"
#include "platform/platform.h"

namespace shutdown_test {

void WaitForFirstFrame() {
    while (FrameCounter == 0 && FramesPerSecond == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Runs in the child: the program until a close request that arrives once a frame is on screen.
[[noreturn]] void RunUntilClosed() {
    std::thread([] {
        WaitForFirstFrame();
        plat::PostDestroy();
    }).detach();
    std::exit(KestravaMain());  // as main() does when it returns
}

// In the child: a listener on the first free port of [from, to), which the client is pointed at;
// a child that cannot set up exits with a code of its own (the parent expects 0).
plat::Socket ListenForTheClient(uint16_t from, uint16_t to) {
    for (uint16_t port = from; port < to; ++port) {
        const plat::Socket listener = plat::TcpListen("127.0.0.1", port);
        if (listener == plat::kNoSocket) continue;
        SetServerPortForTest(port);
        return listener;
    }
    std::exit(3);
}

// Runs in the child: as above, but a connection is open to a server that never answers, so the
// socket thread is blocked in its receive when the close arrives.
[[noreturn]] void RunUntilClosedWhileConnected() {
    // A child that cannot set up exits with a code of its own; the parent expects 0.
    if (!plat::SocketsStartup()) std::exit(3);
    const plat::Socket listener = ListenForTheClient(43100, 43400);
    static std::atomic<bool> accepted{false};
    std::thread([listener] {
        const plat::Socket peer = plat::TcpAccept(listener);
        accepted = true;
        char byte;
        while (plat::SocketRecv(peer, &byte, 1) > 0) {}
    }).detach();
    std::thread([] {
        WaitForFirstFrame();
        StartSocketThread();
        while (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the login request is out
        plat::PostDestroy();
    }).detach();
    std::exit(KestravaMain());
}

// Runs in the child: connected as above, and the stop itself (the star cache's part of it) makes
// the server end the connection and gives the socket thread time to see it. A link still open
// then would ask for its lost-connection box in the middle of the stop.
[[noreturn]] void RunUntilClosedAsTheServerLeaves() {
    if (!plat::SocketsStartup()) std::exit(3);
    const plat::Socket listener = ListenForTheClient(43400, 43700);
    static std::atomic<plat::Socket> peer{plat::kNoSocket};
    std::thread([listener] {
        peer = plat::TcpAccept(listener);
        char byte;
        while (plat::SocketRecv(peer, &byte, 1) > 0) {}
    }).detach();
    std::thread([] {
        WaitForFirstFrame();
        StartSocketThread();
        while (peer == plat::kNoSocket) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the login request is out
        static void (*saveMap)() = GLMapHooks.Stop;
        GLMapHooks.Stop = [] {
            plat::SocketShutdown(peer);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            saveMap();
        };
        plat::PostDestroy();
    }).detach();
    std::exit(KestravaMain());
}

// Runs in the child: a box asked for in the middle of the stop, as a fault planted there would.
[[noreturn]] void RunUntilClosedWithABoxPlantedInTheStop() {
    std::thread([] {
        WaitForFirstFrame();
        static void (*saveMap)() = GLMapHooks.Stop;
        GLMapHooks.Stop = [] {
            plat::ShowMessageBox("planted", "planted", plat::MsgButtons::Ok);
            saveMap();
        };
        plat::PostDestroy();
    }).detach();
    std::exit(KestravaMain());
}

// The child runs in a fresh process (OSMesa's worker threads do not survive a fork) and runs the
// test again from its start; it finds the parent's folder in the environment and works there.
constexpr const char* kFolderVariable = "KESTRAVA_SHUTDOWN_TEST_DIR";

class ProgramShutdown : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (std::getenv(kFolderVariable) == nullptr) {
            folder_.emplace();
            setenv(kFolderVariable, folder_->Path().c_str(), 1);
        } else {
            std::filesystem::current_path(std::getenv(kFolderVariable));
        }
    }
    void TearDown() override {
        if (folder_) unsetenv(kFolderVariable);
    }

    void ExpectFilesSaved() {
        for (const char* name : {"usermap.bin", "client.bin", "alliances.bin"}) {
            EXPECT_TRUE(std::filesystem::exists(folder_->Path() / name)) << name;
        }
    }

    // The lines of the boxes the backend did not show because the program was stopping.
    std::vector<std::string> BoxesAskedDuringTheStop() {
        std::ifstream log(folder_->Path() / "kestrava.log");
        std::vector<std::string> found;
        for (std::string line; std::getline(log, line);)
            if (line.find("message box not shown, the client is stopping") != std::string::npos) found.push_back(line);
        return found;
    }

    std::optional<gfxtest::PictureFolder> folder_;  // only in the parent
};

TEST_F(ProgramShutdown, ACloseRequestEndsWithExitCodeZeroAndTheFilesSaved) {
    EXPECT_EXIT(RunUntilClosed(), ::testing::ExitedWithCode(0), "");
    ExpectFilesSaved();
}

TEST_F(ProgramShutdown, ARunningSocketThreadDoesNotChangeTheShutdown) {
    EXPECT_EXIT(RunUntilClosedWhileConnected(), ::testing::ExitedWithCode(0), "");
    ExpectFilesSaved();
}

TEST_F(ProgramShutdown, AConnectionThatEndsDuringTheStopAsksForNoBox) {
    EXPECT_EXIT(RunUntilClosedAsTheServerLeaves(), ::testing::ExitedWithCode(0), "");
    ExpectFilesSaved();
    EXPECT_EQ(BoxesAskedDuringTheStop(), std::vector<std::string>{});
}

// What the test above relies on: a box asked while the program stops is seen (and not shown, so
// the stop goes on to its end).
TEST_F(ProgramShutdown, ABoxAskedDuringTheStopIsSeenAndDoesNotHoldTheStop) {
    EXPECT_EXIT(RunUntilClosedWithABoxPlantedInTheStop(), ::testing::ExitedWithCode(0), "");
    ExpectFilesSaved();
    const std::vector<std::string> asked = BoxesAskedDuringTheStop();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("planted"), std::string::npos) << asked[0];
}

}  // namespace shutdown_test
