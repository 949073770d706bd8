// The whole program on the offscreen backend, in a child process: start, frames, a close request,
// then the exit code and the files it leaves, also with a socket thread still waiting for the server.
#include <gtest/gtest.h>

#include <atomic>      // Required for: std::atomic
#include <chrono>      // Required for: std::chrono::milliseconds
#include <cstdlib>     // Required for: std::exit, std::getenv, setenv, unsetenv
#include <filesystem>  // Required for: std::filesystem::exists, current_path
#include <optional>    // Required for: std::optional
#include <thread>      // Required for: std::thread, std::this_thread::sleep_for

#include "app/sKestrava.h"
#include "support/gfx_test_support.h"
#include "net/sNetTread.h"
#include "platform/platform.h"

namespace {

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

// Runs in the child: as above, but a connection is open to a server that never answers, so the
// socket thread is blocked in its receive when the close arrives.
[[noreturn]] void RunUntilClosedWhileConnected() {
    // A child that cannot set up exits with a code of its own; the parent expects 0.
    if (!plat::SocketsStartup()) std::exit(3);
    plat::Socket listener = plat::kNoSocket;
    uint16_t port = 0;
    for (uint16_t candidate = 43100; candidate < 43400 && listener == plat::kNoSocket; ++candidate) {
        listener = plat::TcpListen("127.0.0.1", candidate);
        port = candidate;
    }
    if (listener == plat::kNoSocket) std::exit(3);
    SetServerPortForTest(port);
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

}  // namespace
