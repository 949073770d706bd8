// Fuzz target: LoadSettings on any client.bin (no alliances.bin beside it). A whole record loads
// byte for byte, the texts unscramble to at most the field's 30 characters, and saving writes
// both files at their fixed sizes. Pairs with game/sSettingsFiles.cpp.
#include <cstring>  // Required for: std::memcmp
#include <string>   // Required for: std::string

#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("client-settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetWorld();
    std::error_code ignored;
    std::filesystem::remove("alliances.bin", ignored);
    fuzz::WriteBytes("client.bin", data, size);
    LoadSettings();
    fuzz::CheckLocksFree();
    if (size >= sizeof(ClientSettingsRec))
        FUZZ_CHECK(std::memcmp(&ClientSettings, data, sizeof(ClientSettingsRec)) == 0);
    FUZZ_CHECK(PlayerLogin.size() <= 30 && PlayerPassword.size() <= 30);

    SaveSettings();
    fuzz::CheckLocksFree();
    FUZZ_CHECK(fuzz::ReadBytes("client.bin").size() == sizeof(ClientSettingsRec));
    FUZZ_CHECK(fuzz::ReadBytes("alliances.bin").size() == sizeof(sAllianceRec) * kAllianceCount);
    return 0;
}
