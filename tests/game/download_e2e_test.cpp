// End to end without a window: the client's socket thread logs in to the real kestrava-server
// with no usermap.bin, downloads, parses and writes the map; a second run loads the cache and
// asks for no map.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <signal.h>    // Required for: kill
#include <spawn.h>     // Required for: posix_spawn
#include <sys/wait.h>  // Required for: waitpid

#include "game/game_test_support.h"
#include "game/sGameUnit.h"
#include "net/sDispatch.h"

extern char** environ;

namespace {

using gametest::GameFilesTest;
using gametest::ReadBytes;

constexpr auto kPatience = std::chrono::seconds(60);  // bounds a hang; nothing is timed

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int CountLines(const std::string& log, const std::string& start)
{
    int count = 0;
    for (size_t at = 0; (at = log.find(start, at)) != std::string::npos; at += start.size())
        if (at == 0 || log[at - 1] == '\n') ++count;
    return count;
}

// The development server on a port it picks, logging to a file in the test folder.
class ServerProcess {
public:
    ServerProcess(const std::string& stars, const std::string& log) : log_(log)
    {
        const std::string binary = KESTRAVA_BINARY_DIR "/kestrava-server";
        std::vector<std::string> args = {binary, "--listen", "127.0.0.1", "--port", "0", "--stars", stars,
                                         "--seed", "42", "--keepalive-ms", "0", "--log", log};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~ServerProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The port from the line "listening 127.0.0.1:PORT"; 0 when the server did not come up.
    uint16_t Port()
    {
        uint16_t port = 0;
        WaitUntil([&] {
            const std::string text = Log();
            const size_t at = text.find("listening 127.0.0.1:");
            if (at == std::string::npos || text.find('\n', at) == std::string::npos) return pid_ <= 0;
            port = static_cast<uint16_t>(std::stoi(text.substr(at + 20)));
            return true;
        });
        return port;
    }
    std::string Log() const { return ReadBytes(log_); }

private:
    pid_t pid_ = -1;
    std::string log_;
};

class DownloadEndToEnd : public GameFilesTest {
protected:
    void SetUp() override
    {
        GameFilesTest::SetUp();
        SetSendHookForTest(nullptr);  // the real socket this time
        SetLocalClock(nullptr);
        // Every message is recorded on its way into the dispatcher.
        SetDeliverHookForTest([this](uint8_t type, uint8_t subtype, const std::string& payload) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                received_.push_back({type, subtype, payload});
            }
            ProcessServerMessage(type, subtype, payload);
        });
    }
    void TearDown() override
    {
        StopSocketThread();
        ResetSocketThreadForTest();
        SetDeliverHookForTest(nullptr);
        SetServerPortForTest(0);
        GameFilesTest::TearDown();
    }

    // Logs in as the built-in account and waits until the login's requests have been answered.
    void Session(uint16_t port)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            received_.clear();
        }
        PlayerLogin = "demo";
        PlayerPassword = "demo";
        SetServerPortForTest(port);
        StartSocketThread();
        // (5,11) is the last of the five requests; the map, when asked for, comes after it.
        ASSERT_TRUE(WaitUntil([&] { return Count(5, 11) == 1; }));
        ASSERT_TRUE(WaitUntil([&] { return BusyState == 0 && ReadMapProcessing() == 0; }));
        StopSocketThread();
        ResetSocketThreadForTest();
    }

    int Count(uint8_t type, uint8_t subtype)
    {
        std::lock_guard<std::mutex> guard(lock_);
        int n = 0;
        for (const Sent& m : received_) n += m.type == type && m.subtype == subtype;
        return n;
    }
    std::vector<Sent> Received()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return received_;
    }

private:
    std::mutex lock_;
    std::vector<Sent> received_;
};

TEST_F(DownloadEndToEnd, FirstRunDownloadsTheMapAndTheSecondLoadsIt)
{
    ASSERT_FALSE(std::filesystem::exists("usermap.bin"));
    ServerProcess server("65535", (std::filesystem::current_path() / "server.log").string());
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0) << server.Log();

    Session(port);
    int chunks = 0;
    bool ended = false;
    for (const Sent& m : Received()) {
        if (m.type != 2 || m.subtype != 5) continue;
        EXPECT_FALSE(ended) << "a chunk after the end of the download";
        if (m.payload.empty()) {
            ended = true;
            continue;
        }
        ++chunks;
        EXPECT_LE(m.payload.size(), 65535u);
        EXPECT_FALSE(InflatePayload(m.payload).empty()) << "each chunk is a whole zlib stream";
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(chunks, 1);
    ASSERT_EQ(HighIndex(Stars), 65535);
    EXPECT_EQ(Stars[1].Number, 1);
    EXPECT_EQ(Stars[65535].Number, 65535);
    EXPECT_TRUE(MapBuffer.empty());
    EXPECT_EQ(MapDay, DayOfMonth());
    EXPECT_GT(HighIndex(OwnPlanets), 0);
    EXPECT_GT(HighIndex(FloteOwnList), 0);
    EXPECT_GT(HighIndex(Zondes), 0);
    const std::string cache = ReadBytes("usermap.bin");
    ASSERT_EQ(cache.size(), 65535 * sizeof(sStarRec));
    EXPECT_EQ(std::memcmp(cache.data(), &Stars[1], cache.size()), 0);
    const int ownStar = OwnPlanets[1].StarIndex;
    ASSERT_GT(ownStar, 0);
    EXPECT_TRUE(Stars[ownStar].Own);

    // A new start: the world is empty again, and the cache fills it before the login.
    gametest::ResetWorld();
    LoadStarCache();
    ASSERT_EQ(HighIndex(Stars), 65535);
    Session(port);
    EXPECT_EQ(Count(2, 5), 0);
    EXPECT_EQ(CountLines(server.Log(), "request 2,5"), 1);
    EXPECT_EQ(HighIndex(Stars), 65535);
    EXPECT_EQ(std::memcmp(ReadBytes("usermap.bin").data(), &Stars[1], cache.size()), 0);
}

TEST_F(DownloadEndToEnd, TheSameSeedGivesTheSameMap)
{
    std::string maps[2];
    for (int run = 0; run < 2; ++run) {
        ServerProcess server("3000", (std::filesystem::current_path() / ("server" + std::to_string(run) + ".log")).string());
        const uint16_t port = server.Port();
        ASSERT_NE(port, 0) << server.Log();
        gametest::ResetWorld();
        Session(port);
        maps[run] = ReadBytes("usermap.bin");
        std::filesystem::remove("usermap.bin");
    }
    EXPECT_EQ(maps[0].size(), 3000 * sizeof(sStarRec));
    EXPECT_TRUE(maps[0] == maps[1]);
}

}  // namespace
