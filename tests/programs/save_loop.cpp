// The child of the crash-safe save test: saves usermap.bin, alliances.bin and client.bin for ever
// in the folder given, the two contents of save_contents.h in turn from the one named, until it is
// killed. It writes "R" to standard output when it is about to start and "." after each round of
// the three saves, so that the test can time a round and kill it among them.
// Pairs with tests/game/crash_save_test.cpp.
#include <cstdio>      // Required for: std::fputc, std::fflush
#include <filesystem>  // Required for: std::filesystem::current_path

#include "support/save_contents.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;  // save_loop FOLDER FIRST_CONTENT
    std::filesystem::current_path(argv[1]);
    const savetest::SaveContents contents[2] = {savetest::MakeContents(0), savetest::MakeContents(1)};
    std::fputc('R', stdout);
    std::fflush(stdout);
    // Each run starts with the content it is told, so runs killed within their first round still
    // write both contents in turn.
    for (unsigned round = argv[2][0] == '1' ? 1 : 0;; ++round) {
        savetest::SaveAll(contents[round % 2]);
        std::fputc('.', stdout);
        std::fflush(stdout);
    }
}
