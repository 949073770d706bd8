// Saves killed at random moments: a child process saves usermap.bin (65,535 stars), alliances.bin
// and client.bin in a loop with two alternating contents and is killed with SIGKILL a few hundred
// times; after each kill every file must be byte for byte the old or the new contents, and the
// overwrite in place (when no temporary file can be made) loses no more than it says.
// The child is tests/programs/save_loop.cpp.
#include <array>       // Required for: the two expected contents of a file
#include <chrono>      // Required for: the kill moments
#include <cstdio>      // Required for: std::fopen, std::fread
#include <cstring>     // Required for: std::strerror
#include <filesystem>  // Required for: the folders
#include <map>         // Required for: expected contents by file name
#include <random>      // Required for: the kill moments
#include <string>      // Required for: std::string
#include <thread>      // Required for: std::this_thread::sleep_for

#include <signal.h>    // Required for: kill, SIGKILL
#include <spawn.h>     // Required for: posix_spawn, the child with its output on a pipe
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: pipe, read, close

#include "config/sSettings.h"  // Required for: SetAppSettingsForTest
#include "support/game_test_support.h"
#include "support/save_contents.h"

extern char** environ;

namespace crash_save_test {

namespace fs = std::filesystem;
using gametest::GameFilesTest;
using Expected = std::map<std::string, std::array<std::string, 2>>;

// The bytes each file holds after the program's own save of each content, made in folders apart.
// The whole file in one read: it is read after every kill, 14.4 MB of it.
std::string ReadWhole(const fs::path& name) {
    std::string bytes;
    std::error_code error;
    const auto size = fs::file_size(name, error);
    if (error) return bytes;
    bytes.resize(size);
    std::FILE* file = std::fopen(name.string().c_str(), "rb");
    if (file == nullptr) return std::string();
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

Expected ExpectedFiles(const fs::path& root) {
    Expected expected;
    const fs::path previous = fs::current_path();
    for (int variant = 0; variant < 2; ++variant) {
        const fs::path folder = root / ("reference-" + std::to_string(variant));
        fs::create_directories(folder);
        fs::current_path(folder);
        savetest::SaveAll(savetest::MakeContents(variant));
        for (const char* name : savetest::kFiles) expected[name][variant] = ReadWhole(name);
        fs::current_path(previous);
    }
    return expected;
}

// One run of the save loop in `folder`, started with the given content first; it is killed at a
// random moment after it says it is about to save.
class SaveLoop {
public:
    SaveLoop(const fs::path& folder, int firstContent) {
        int fds[2];
        if (pipe(fds) != 0) {
            error_ = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string program = KESTRAVA_SAVE_LOOP, where = folder.string(), first = std::to_string(firstContent);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(where.c_str()),
                        const_cast<char*>(first.c_str()), nullptr};
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        output_ = fds[0];
        if (rc != 0) error_ = "cannot start " + program + ": " + std::strerror(rc);
        char ready = 0;
        if (rc == 0 && read(output_, &ready, 1) != 1) error_ = "the save loop ended before it started saving";
    }
    ~SaveLoop() {
        if (pid_ > 0) KillAfter(std::chrono::microseconds(0));
        if (output_ >= 0) close(output_);
    }
    const std::string& Error() const { return error_; }

    // Waits until the loop has finished this many rounds of the three saves.
    bool WaitRounds(int rounds) {
        char dot = 0;
        for (int i = 0; i < rounds; ++i)
            if (read(output_, &dot, 1) != 1) return false;
        return true;
    }

    // Returns whether the child was still running when it was killed (it never ends by itself).
    bool KillAfter(std::chrono::microseconds delay) {
        std::this_thread::sleep_for(delay);
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string error_;
};

// How long one round of the three saves takes here and now (a busy machine is slower), so the
// kills can be spread over about two rounds. It only chooses the moments; nothing is timed.
std::chrono::microseconds RoundTime(const fs::path& folder) {
    SaveLoop loop(folder, 0);
    if (!loop.Error().empty() || !loop.WaitRounds(1)) return std::chrono::microseconds(0);
    const auto start = std::chrono::steady_clock::now();
    if (!loop.WaitRounds(4)) return std::chrono::microseconds(0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 4;
}

struct KillTally {
    std::map<std::string, std::array<int, 2>> seen;  // per file: how often each content was found whole
    std::map<std::string, int> cut;                  // per file: kills that left it a cut-off content
    int leftTemporary = 0;                           // kills that left usermap.bin.tmp: inside a save
};

// Starts the save loop in a folder of its own holding the first content, kills it kKills times
// and sorts what each file holds after each kill. A file that is neither content whole, nor (when
// cutAllowed) the start of one of them, fails the test at once.
class KilledSaves : public GameFilesTest {
protected:
    static constexpr int kKills = 200;

    // The folder the loop saves in, with its first content; `prepare` may change it before the kills.
    KillTally Run(bool cutAllowed, void (*prepare)(const fs::path& live) = nullptr) {
        SetAppSettingsForTest(sAppSettings());  // the child scrambles with the default key
        const fs::path root = fs::current_path();
        const Expected expected = ExpectedFiles(root);
        for (const char* name : savetest::kFiles)
            EXPECT_NE(expected.at(name)[0], expected.at(name)[1]) << name << ": the two contents must differ";
        EXPECT_EQ(expected.at("usermap.bin")[0].size(), size_t{savetest::kStarCount} * sizeof(sStarRec));

        const fs::path live = root / "live";
        fs::create_directories(live);
        for (const char* name : savetest::kFiles) fs::copy_file(root / "reference-0" / name, live / name);
        if (prepare) prepare(live);

        KillTally tally;
        const std::chrono::microseconds round = RoundTime(live);
        if (round.count() <= 0) {
            ADD_FAILURE() << "the save loop did not finish its rounds";
            return tally;
        }
        std::mt19937 rng(20261222);
        // Up to about two rounds of all three saves, so kills fall at every point of a round.
        std::uniform_int_distribution<long> delayUs(0, 2 * round.count());
        for (int k = 0; k < kKills; ++k) {
            SaveLoop loop(live, k % 2);
            if (!loop.Error().empty()) {
                ADD_FAILURE() << loop.Error();
                return tally;
            }
            if (!loop.KillAfter(std::chrono::microseconds(delayUs(rng)))) {
                ADD_FAILURE() << "the save loop ended by itself";
                return tally;
            }
            if (fs::is_regular_file(live / "usermap.bin.tmp")) ++tally.leftTemporary;
            for (const char* name : savetest::kFiles) {
                const std::string bytes = ReadWhole(live / name);
                const auto& both = expected.at(name);
                const int which = bytes == both[0] ? 0 : bytes == both[1] ? 1 : -1;
                if (which >= 0) {
                    ++tally.seen[name][which];
                    continue;
                }
                const bool cut = bytes.size() < both[0].size() && (both[0].compare(0, bytes.size(), bytes) == 0 ||
                                                                   both[1].compare(0, bytes.size(), bytes) == 0);
                if (!cutAllowed || !cut) {
                    ADD_FAILURE() << name << " after kill " << k << " is neither content whole"
                                  << (cutAllowed ? " nor the start of one" : "") << " (" << bytes.size() << " bytes)";
                    return tally;
                }
                ++tally.cut[name];
            }
        }
        std::printf(
            "killed saves: %d kills within two rounds (one round %ld us), %d inside a star cache save, %d left a "
            "cut-off star cache\n",
            kKills, static_cast<long>(round.count()), tally.leftTemporary, tally.cut["usermap.bin"]);
        return tally;
    }
};

// The swap: each save goes to name.tmp and is renamed over the old file, so a kill can only leave
// the old file or the new one, and at worst a stale .tmp beside it that the next save replaces.
TEST_F(KilledSaves, TheSwapLeavesEveryFileWholeOldOrNew) {
    const KillTally tally = Run(false);
    // A run whose kills never met a save in progress, or never saw both contents, proved nothing.
    EXPECT_GT(tally.leftTemporary, 0) << "no kill landed inside the star cache's save";
    for (const char* name : savetest::kFiles) {
        EXPECT_GT(tally.seen.at(name)[0], 0) << name << ": the first content was never found after a kill";
        EXPECT_GT(tally.seen.at(name)[1], 0) << name << ": the second content was never found after a kill";
    }
}

// The overwrite in place, taken when no temporary file can be made (here a folder stands where
// each one would go). What a kill costs: the file is emptied when the write opens it, so a kill
// during the write loses the old content entirely and leaves only the start of the new one; bytes
// of the two contents are never mixed. The next save that completes makes it whole again.
TEST_F(KilledSaves, TheOverwriteInPlaceLosesTheOldContentAndKeepsTheStartOfTheNew) {
    const KillTally tally = Run(true, [](const fs::path& live) {
        for (const char* name : savetest::kFiles) fs::create_directory(live / (std::string(name) + ".tmp"));
    });
    EXPECT_GT(tally.cut.count("usermap.bin") ? tally.cut.at("usermap.bin") : 0, 0)
        << "no kill cut the star cache's write: what it costs was not seen";
    for (const char* name : savetest::kFiles) {
        EXPECT_GT(tally.seen.count(name) ? tally.seen.at(name)[0] : 0, 0)
            << name << ": the first content was never found whole";
        EXPECT_GT(tally.seen.count(name) ? tally.seen.at(name)[1] : 0, 0)
            << name << ": the second content was never found whole";
    }
}

}  // namespace crash_save_test
