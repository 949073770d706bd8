// The log of data/sLog.h: one timed line per event, appending, the bound with its one older copy
// (also where the rename is refused), never through a link, and whole lines from many threads.
#include <gtest/gtest.h>

#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: fork, setresuid, setresgid, _exit

#include <filesystem>  // Required for: std::filesystem::temp_directory_path, file_size
#include <fstream>     // Required for: std::ifstream, std::ofstream
#include <regex>       // Required for: std::regex_match
#include <sstream>     // Required for: std::stringstream
#include <string>      // Required for: std::string, std::getline
#include <thread>      // Required for: std::thread
#include <vector>      // Required for: std::vector

#include "data/sDataUnit.h"
#include "data/sLog.h"

namespace log_test {

// Runs the log against a real file and judges it by what is left on disk. The fixture gives each
// test a folder and a path; the test may inject a clock, then opens the log, sends events and
// closes it before reading back. ReadAll reads in binary so that line breaks compare exactly, and
// Lines splits the result. The clock and the open log outlive a test object, so TearDown resets
// both.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The break ending the last line adds no empty entry: "a\nb\n" gives two lines, and empty text
// gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("kestrava_log_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by a run that stopped early must go, as the log would append to its old
        // file.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        path_ = folder_ / kLogFileName;
    }
    void TearDown() override {
        // A test that reached its end has already closed the log, so this relies on a second
        // CloseLog being harmless.
        CloseLog();
        // An empty clock brings back the real one; otherwise a fixed time would carry over into
        // the next test.
        SetLocalClock({});
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_, path_;
};

TEST_F(Log, EachEventIsOneLineThatStartsWithTheLocalTime) {
    SetLocalClock([] { return LocalClockReading{24, 9, 5, 7, 42, 2026, 12}; });
    ASSERT_TRUE(OpenLog(path_.string()));
    LogEvent("connect to %s:%d", "127.0.0.1", 443);
    LogEvent("server text: %s", "two\r\nlines");
    CloseLog();
    EXPECT_EQ(ReadAll(path_), "2026-12-24 09:05:07.042 connect to 127.0.0.1:443\n"
                              "2026-12-24 09:05:07.042 server text: two  lines\n");
}

TEST_F(Log, TheRealClockGivesAFullDateAndTime) {
    ASSERT_TRUE(OpenLog(path_.string()));
    LogEvent("event");
    CloseLog();
    const std::vector<std::string> lines = Lines(ReadAll(path_));
    ASSERT_EQ(lines.size(), 1u);
    // Checks the shape, not the right time; [0-6] for the seconds lets a leap second's 60 pass.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(20\d\d-[01]\d-[0-3]\d [0-2]\d:[0-5]\d:[0-6]\d\.\d{3} event)")))
        << lines[0];
}

TEST_F(Log, OpeningAppendsToWhatIsThere) {
    { std::ofstream(path_, std::ios::binary) << "earlier run\n"; }
    ASSERT_TRUE(OpenLog(path_.string()));
    LogEvent("this run");
    CloseLog();
    const std::vector<std::string> lines = Lines(ReadAll(path_));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_NE(lines[1].find("this run"), std::string::npos);
}

TEST_F(Log, PastTheLimitTheFileBecomesTheOneOlderCopy) {
    SetLocalClock([] { return LocalClockReading{1, 0, 0, 0, 0, 2026, 1}; });
    // Each line is the 24-byte time, 5 digits and a line break: 30 bytes, so three fit in 100.
    ASSERT_TRUE(OpenLog(path_.string(), 100));
    for (int i = 0; i < 8; ++i) LogEvent("%05d", i);
    CloseLog();
    const std::filesystem::path older = folder_ / (std::string(kLogFileName) + ".1");
    EXPECT_EQ(Lines(ReadAll(older)),
              (std::vector<std::string>{"2026-01-01 00:00:00.000 00003", "2026-01-01 00:00:00.000 00004",
                                        "2026-01-01 00:00:00.000 00005"}));
    EXPECT_EQ(Lines(ReadAll(path_)),
              (std::vector<std::string>{"2026-01-01 00:00:00.000 00006", "2026-01-01 00:00:00.000 00007"}));
    EXPECT_FALSE(std::filesystem::exists(folder_ / (std::string(kLogFileName) + ".2")));
}

TEST_F(Log, AFileAlreadyAtTheLimitIsRotatedOnItsFirstNewLine) {
    { std::ofstream(path_, std::ios::binary) << std::string(99, 'x') << '\n'; }
    // The file holds exactly 100 bytes, so the size already on disk must count: "after" alone
    // takes only 30 and would not rotate.
    ASSERT_TRUE(OpenLog(path_.string(), 100));
    LogEvent("after");
    CloseLog();
    EXPECT_EQ(std::filesystem::file_size(folder_ / (std::string(kLogFileName) + ".1")), 100u);
    const std::vector<std::string> lines = Lines(ReadAll(path_));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("after"), std::string::npos);
}

TEST_F(Log, ALongEventIsCutAndStaysOneLine) {
    ASSERT_TRUE(OpenLog(path_.string()));
    LogEvent("%s", std::string(5 * kLogLineCap, 'y').c_str());
    CloseLog();
    const std::vector<std::string> lines = Lines(ReadAll(path_));
    ASSERT_EQ(lines.size(), 1u);
    // The 40 spare bytes leave room for the 24-byte time and the three dots.
    EXPECT_LT(lines[0].size(), kLogLineCap + 40);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "...");
}

// At the cap an event is still whole: the cut and its mark start one byte past it.
TEST_F(Log, AnEventUpToTheCapIsLoggedWholeWithoutTheCutMark) {
    struct Case {
        size_t length, kept;
        bool marked;
    };
    for (const Case c : {Case{kLogLineCap - 1, kLogLineCap - 1, false}, Case{kLogLineCap, kLogLineCap, false},
                         Case{kLogLineCap + 1, kLogLineCap, true}}) {
        std::filesystem::remove(path_);
        ASSERT_TRUE(OpenLog(path_.string()));
        LogEvent("%s", (std::string(c.length - 1, 'z') + "E").c_str());
        CloseLog();
        const std::vector<std::string> lines = Lines(ReadAll(path_));
        ASSERT_EQ(lines.size(), 1u) << c.length;
        const size_t first = lines[0].find('z');
        ASSERT_NE(first, std::string::npos) << c.length;
        const std::string text = lines[0].substr(first);
        EXPECT_EQ(text.size(), c.kept + (c.marked ? 3 : 0)) << c.length;
        EXPECT_EQ(text.substr(text.size() - 3) == "...", c.marked) << c.length;
        EXPECT_EQ(text.find('E') != std::string::npos, !c.marked) << "the event's last byte, " << c.length;
    }
}

TEST_F(Log, LinesFromManyThreadsArriveWhole) {
    ASSERT_TRUE(OpenLog(path_.string()));
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) LogEvent("thread %d line %d %s", t, i, "abcdefghijklmnopqrstuvwxyz");
        });
    // Joining before CloseLog ensures that no thread is still logging when the log closes.
    for (std::thread& thread : threads) thread.join();
    CloseLog();
    const std::vector<std::string> lines = Lines(ReadAll(path_));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kEach));
    // The 23 characters are the time without its space. With the count of 800 this shows no line
    // lost or mixed; the order is not checked.
    const std::regex whole(R"(.{23} thread \d line \d+ abcdefghijklmnopqrstuvwxyz)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

TEST_F(Log, ALinkAtTheLogsNameIsNotFollowed) {
    const std::filesystem::path target = folder_ / "elsewhere";
    { std::ofstream(target, std::ios::binary) << "someone else's file\n"; }
    std::filesystem::create_symlink(target, path_);
    EXPECT_FALSE(OpenLog(path_.string()));
    LogEvent("a line that must not reach the target");
    CloseLog();
    EXPECT_EQ(ReadAll(target), "someone else's file\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
}

// Where the current file cannot become the older copy, it starts again from empty with a line that
// says so, once per limit: not on every line, and the two files stay under twice the limit.
enum class eRenameFault { OlderCopyIsAFolder, FolderTakesNoNewEntry };

class LogRotationRefused : public Log, public ::testing::WithParamInterface<eRenameFault> {};

constexpr size_t kSmallLimit = 1000;
constexpr int kLinesWritten = 2000;

// Writes the lines; in a child that drops root for the folder's mode to bind. Returns the child's
// exit code, or -1 for a failure to run it.
int WriteLinesUnder(eRenameFault fault, const std::filesystem::path& folder, const std::filesystem::path& path) {
    using std::filesystem::perms;
    if (fault == eRenameFault::FolderTakesNoNewEntry) {
        std::filesystem::permissions(path,
                                     perms::owner_all | perms::group_all | perms::others_read | perms::others_write);
        std::filesystem::permissions(folder,
                                     perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec);
    }
    const pid_t child = ::fork();
    if (child == -1) return -1;
    if (child == 0) {
        if (fault == eRenameFault::FolderTakesNoNewEntry) {
            if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(3);
            if (std::FILE* probe = std::fopen((folder / "probe").c_str(), "wb")) {
                std::fclose(probe);
                ::_exit(4);
            }
        }
        if (!OpenLog(path.string(), kSmallLimit)) ::_exit(5);
        for (int i = 0; i < kLinesWritten; ++i) LogEvent("line %05d", i);
        CloseLog();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::permissions(folder, perms::owner_all);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(LogRotationRefused, TheFileStartsAgainOncePerLimit) {
    SetLocalClock([] { return LocalClockReading{1, 0, 0, 0, 0, 2026, 1}; });
    const std::filesystem::path older = folder_ / (std::string(kLogFileName) + ".1");
    { std::ofstream(path_, std::ios::binary) << "earlier run\n"; }
    if (GetParam() == eRenameFault::OlderCopyIsAFolder) {
        std::filesystem::create_directories(older / "keep");  // a rename onto a folder fails, root or not
    } else {
        { std::ofstream(older, std::ios::binary) << std::string(kSmallLimit - 1, 'o') << '\n'; }
    }
    const int code = WriteLinesUnder(GetParam(), folder_, path_);
    ASSERT_NE(code, 3) << "the child could not drop root";
    ASSERT_NE(code, 4) << "the folder took a new file, so it does not refuse the rename";
    ASSERT_EQ(code, 0);

    const std::string text = ReadAll(path_);
    const std::vector<std::string> lines = Lines(text);
    EXPECT_LE(text.size(), kSmallLimit);
    const uintmax_t olderSize = std::filesystem::is_regular_file(older) ? std::filesystem::file_size(older) : 0;
    EXPECT_EQ(olderSize, GetParam() == eRenameFault::OlderCopyIsAFolder ? 0u : kSmallLimit) << "the older copy changed";
    EXPECT_LT(text.size() + olderSize, 2 * kSmallLimit);
    // The file that started again: the line that says why, then the newest lines in order. Each
    // line is 35 bytes; started again only when the next line would pass the limit, the file holds
    // the lines since the last such point, which this walk over the sizes finds.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("log: cannot rename"), std::string::npos) << lines[0];
    const size_t whyLine = lines[0].size() + 1;
    size_t size = std::string("earlier run\n").size();
    int lastStart = 0;
    for (int i = 0; i < kLinesWritten; ++i) {
        if (size + 35 > kSmallLimit) {
            size = whyLine;
            lastStart = i;
        }
        size += 35;
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLinesWritten - lastStart + 1)) << text;
    for (int i = lastStart; i < kLinesWritten; ++i)
        EXPECT_EQ(lines[static_cast<size_t>(i - lastStart + 1)],
                  "2026-01-01 00:00:00.000 line " + std::to_string(i + 100000).substr(1));
}

INSTANTIATE_TEST_SUITE_P(BothFaults, LogRotationRefused,
                         ::testing::Values(eRenameFault::OlderCopyIsAFolder, eRenameFault::FolderTakesNoNewEntry),
                         [](const ::testing::TestParamInfo<eRenameFault>& info) {
                             return info.param == eRenameFault::OlderCopyIsAFolder ? "OlderCopyIsAFolder"
                                                                                   : "FolderTakesNoNewEntry";
                         });

}  // namespace log_test
