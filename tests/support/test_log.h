// A kestrava.log of one test's own, in a fresh folder, and its lines read back. Pairs with
// data/sLog.h; the log is closed and the folder removed when the object goes.
#pragma once

#include <unistd.h>  // Required for: getpid (a folder per test process)

#include <algorithm>   // Required for: std::min
#include <cstddef>     // Required for: std::ptrdiff_t
#include <filesystem>  // Required for: the folder
#include <fstream>     // Required for: reading the file back
#include <sstream>     // Required for: std::stringstream
#include <string>      // Required for: std::string
#include <vector>      // Required for: the lines

#include "data/sLog.h"

namespace testsupport {

class TestLog {
public:
    explicit TestLog(const std::string& name) {
        folder_ = std::filesystem::temp_directory_path() / ("kestrava-log-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        opened_ = OpenLog((folder_ / kLogFileName).string());
    }
    ~TestLog() {
        CloseLog();
        std::filesystem::remove_all(folder_);
    }
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    bool Opened() const { return opened_; }
    std::string Text() const {
        std::ifstream in(folder_ / kLogFileName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::stringstream in(Text());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The lines written from here on: what one step of a test left.
    std::vector<std::string> LinesSince(size_t& mark) const {
        std::vector<std::string> all = Lines();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())),
                                       all.end());
        mark = all.size();
        return fresh;
    }

private:
    std::filesystem::path folder_;
    bool opened_ = false;
};

}  // namespace testsupport
