// Shared by the libFuzzer targets of this folder: a private scratch folder for the files with
// fixed names, a fresh world model per input, and checks that stop the run with a reason.
#pragma once

#include <cstdio>      // Required for: std::fprintf
#include <cstdlib>     // Required for: std::abort, std::atexit
#include <filesystem>  // Required for: the scratch folder
#include <fstream>     // Required for: writing and reading the input files
#include <iterator>    // Required for: std::istreambuf_iterator
#include <random>      // Required for: a folder name no parallel run shares
#include <string>      // Required for: std::string

#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "support/world_reset.h"

namespace fuzz {

// A broken property is a finding like a crash: libFuzzer keeps the input that aborted.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                   \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

inline std::filesystem::path& ScratchFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The client's files have fixed names in the current folder, and several targets run at once.
inline void EnterScratchFolder(const char* target) {
    std::random_device seed;
    ScratchFolder() = std::filesystem::temp_directory_path() /
                      (std::string("kestrava-fuzz-") + target + "-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(ScratchFolder());
    std::filesystem::current_path(ScratchFolder());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(ScratchFolder(), ignored);
    });
}

inline void WriteBytes(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The state a fresh process has, so that each input is judged on its own.
inline void ResetWorld() { testsupport::ResetWorldModel(); }

// A small table whose star numbers repeat, so that lookups by number meet duplicates.
inline void SmallStarTable() {
    MapTables.Stars.assign(8, sStarRec{});
    for (int i = 1; i < 8; ++i) {
        MapTables.Stars[i].Number = static_cast<uint16_t>(i % 4);
        MapTables.Stars[i].X = static_cast<uint16_t>(1000 * i);
        MapTables.Stars[i].Y = static_cast<uint16_t>(500 * i);
    }
}

// The fixed clock of the unit tests: the 17th, 12:00:00.
inline void FixClock() {
    SetLocalClock([] { return LocalClockReading{17, 12, 0, 0, 0}; });
}

// No handler may return with one of the three locks held, nor leave the map flagged as parsing.
inline void CheckLocksFree() {
    FUZZ_CHECK(MapLock.try_lock());
    MapLock.unlock();
    FUZZ_CHECK(FleetLock.try_lock());
    FleetLock.unlock();
    FUZZ_CHECK(ProcessingLock.try_lock());
    ProcessingLock.unlock();
    FUZZ_CHECK(ReadMapProcessing() == 0);
}

}  // namespace fuzz
