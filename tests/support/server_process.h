// Runs the real kestrava-server for a test: a fresh directory with its accounts file, a free
// loopback port, and the event log read back line by line. The server's end is checked too: a
// sanitizer report on its stderr, or an end other than by the harness's SIGTERM, fails the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>      // Required for: the wait limit
#include <filesystem>  // Required for: the test directory
#include <fstream>     // Required for: writing the accounts file, reading the log
#include <string>      // Required for: std::string
#include <thread>      // Required for: sleep between log reads
#include <vector>      // Required for: the arguments and the log lines

#include <fcntl.h>     // Required for: O_WRONLY (the server's stderr)
#include <signal.h>    // Required for: kill
#include <spawn.h>     // Required for: posix_spawn
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: getpid

#include "support/net_test_support.h"

extern char** environ;

namespace servertest {

// Asks for the challenge and answers it; returns what the server says to that.
inline std::optional<nettest::Message> LogIn(nettest::Peer& peer, const std::string& login, const std::string& password,
                                             const std::string& salt = LoginSaltPlain()) {
    // A server with a short keep-alive period may put one before either answer.
    const auto next = [&peer] {
        auto m = peer.Next();
        while (m && *m == nettest::Message{255, 2, ""}) m = peer.Next();
        return m;
    };
    peer.Send(1, 1, "3");
    const auto challenge = next();
    if (!challenge || challenge->type != 1 || challenge->subtype != 1) return challenge;
    peer.Send(1, 2, nettest::LoginReply(login, password, challenge->payload, salt));
    return next();
}

// Accounts of every server test: a usable one, a blocked one, and one with Windows-1251 bytes.
const char kAccounts[] = "# login password [blocked]\n"
                         "demo Secret\n"
                         "banned Secret blocked\n"
                         "\xC8\xE2\xE0\xED p\xE0ss\n";

class ServerProcess {
public:
    // `wrapper`: a command the server runs under, e.g. {"prlimit", "--nofile=64:64", "--"}.
    explicit ServerProcess(std::vector<std::string> extra = {}, const std::string& settings = "",
                           std::vector<std::string> wrapper = {}) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("kestrava-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_);
        log_ = (dir_ / "server.log").string();
        // A later --log wins, as the server reads its options in order.
        for (size_t i = 0; i + 1 < extra.size(); ++i)
            if (extra[i] == "--log") log_ = extra[i + 1];
        const size_t before = CountStarting("listening 127.0.0.1:");
        std::ofstream(dir_ / "accounts.txt", std::ios::binary) << kAccounts;
        stderr_ = (dir_ / "server.stderr").string();
        std::vector<std::string> args = wrapper;
        for (const std::string& a :
             {std::string(KESTRAVA_BINARY_DIR "/kestrava-server"), std::string("--listen"), std::string("127.0.0.1"),
              std::string("--port"), std::string("0"), std::string("--accounts"), (dir_ / "accounts.txt").string(),
              std::string("--log"), LogPath(), std::string("--shape"), std::string("disc")})
            args.push_back(a);  // the even disc the tests were written for; a later --shape wins
        if (!settings.empty()) {
            std::ofstream(dir_ / "kestrava.ini", std::ios::binary) << settings;
            args.push_back("--settings");
            args.push_back((dir_ / "kestrava.ini").string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        // A log appended to across runs holds the earlier runs' lines too: this run's is the next one.
        std::string line;
        if (pid_ > 0 && nettest::WaitUntil([&] { return CountStarting("listening 127.0.0.1:") > before; })) {
            for (const std::string& l : LogLines())
                if (l.rfind("listening 127.0.0.1:", 0) == 0) line = l;
            port_ = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            int status = 0;
            // Gone before its end: a crash, an abort or a sanitizer's exit.
            const bool endedEarly = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!endedEarly) {
                ::kill(pid_, SIGTERM);
                ::waitpid(pid_, &status, 0);
            }
            const bool byUs = !endedEarly && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
            if (!byUs)
                ADD_FAILURE() << "kestrava-server ended by itself: "
                              << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                      : "exit status " + std::to_string(WEXITSTATUS(status)))
                              << "\n"
                              << Stderr();
        }
        const std::string errors = Stderr();
        for (const char* mark : {"Sanitizer", "runtime error:"})
            if (errors.find(mark) != std::string::npos) {
                ADD_FAILURE() << "kestrava-server reported on its stderr:\n" << errors.substr(0, 4000);
                break;
            }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // What the server wrote on its stderr so far.
    std::string Stderr() const {
        std::ifstream in(stderr_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    uint16_t Port() const { return port_; }  // 0 when the server did not start
    int Pid() const { return static_cast<int>(pid_); }
    std::string LogPath() const { return log_; }
    size_t CountStarting(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : LogLines()) n += line.rfind(prefix, 0) == 0;
        return n;
    }

    // The lines as written: "TIME PEER EVENT".
    std::vector<std::string> RawLogLines() const {
        std::vector<std::string> lines;
        std::ifstream log(LogPath(), std::ios::binary);
        std::string line;
        while (std::getline(log, line)) lines.push_back(line);
        return lines;
    }
    // The events alone, without the time and the peer.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines = RawLogLines();
        for (std::string& line : lines) {
            const size_t time = line.find(' '), peer = time == std::string::npos ? time : line.find(' ', time + 1);
            line = peer == std::string::npos ? std::string() : line.substr(peer + 1);
        }
        return lines;
    }
    // Waits until a line starting with `prefix` is in the log.
    bool WaitForLine(const std::string& prefix, std::string* found = nullptr) const {
        return nettest::WaitUntil([&] {
            for (const std::string& line : LogLines())
                if (line.rfind(prefix, 0) == 0) {
                    if (found != nullptr) *found = line;
                    return true;
                }
            return false;
        });
    }
    // The lines of the log that start with "request ", in order.
    std::vector<std::string> Requests() const {
        std::vector<std::string> requests;
        for (const std::string& line : LogLines())
            if (line.rfind("request ", 0) == 0) requests.push_back(line.substr(8));
        return requests;
    }

private:
    std::filesystem::path dir_;
    std::string log_, stderr_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

}  // namespace servertest
