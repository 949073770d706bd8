// Shared by the game and star cache tests: a fresh temporary working folder per test and a
// world model emptied before and after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>  // Required for: temp_directory_path, current_path
#include <fstream>     // Required for: reading and writing test files
#include <iterator>    // Required for: std::istreambuf_iterator
#include <random>      // Required for: unique folder names
#include <string>      // Required for: std::string

#include "game/sProgramState.h"
#include "data/sDataUnit.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"
#include "net/sNetTread.h"
#include "support/world_reset.h"

namespace gametest {

// The shared reset; the minimap list counts as compiled until a test changes the stars.
inline void ResetWorld() {
    testsupport::ResetWorldModel();
    MinimapListValid = true;
}

inline std::string ReadBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every test runs in a folder of its own, because the files have fixed relative names.
class GameFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::random_device seed;
        folder_ = std::filesystem::temp_directory_path() /
                  ("kestrava-game-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        ResetWorld();
        // A fixed clock: the 17th, 12:00:00.000, so TimeStamp is 17 * 86400 + 43200.
        SetLocalClock([] { return LocalClockReading{17, 12, 0, 0, 0}; });
        SetSendHookForTest([this](uint8_t type, uint8_t subtype, const std::string& payload) {
            sent.push_back({type, subtype, payload});
        });
    }
    void TearDown() override {
        SetSendHookForTest(nullptr);
        SetLocalClock(nullptr);
        ResetWorld();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static constexpr int32_t kNow = 17 * 86400 + 43200;
    struct Sent {
        uint8_t type, subtype;
        std::string payload;
    };
    std::vector<Sent> sent;

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

}  // namespace gametest
