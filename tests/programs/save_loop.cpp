// The child of the crash-safe save test: saves usermap.bin, alliances.bin and client.bin for ever
// in the folder given, the two contents of save_contents.h in turn, until it is killed. It writes
// one byte to standard output once it is about to start, so the kill lands among the saves.
// Pairs with tests/game/crash_save_test.cpp.
#include <cstdio>      // Required for: std::fputc, std::fflush
#include <filesystem>  // Required for: std::filesystem::current_path

#include "programs/save_contents.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    std::filesystem::current_path(argv[1]);
    const savetest::SaveContents contents[2] = {savetest::MakeContents(0), savetest::MakeContents(1)};
    std::fputc('R', stdout);
    std::fflush(stdout);
    for (unsigned round = 1;; ++round) savetest::SaveAll(contents[round % 2]);
}
