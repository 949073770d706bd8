// Fuzz target: the kestrava.ini reader on any file. Each value is the default or one of the form
// its row allows, reading the file gives what parsing its text gives (every member compared), and
// the salt derived from it can always be computed. Pairs with config/sSettings.cpp.
#include <string>  // Required for: std::string

#include "config/sSettings.h"
#include "fuzz/fuzz_support.h"

namespace {

bool OnlyOf(const std::string& text, const char* allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("settings-file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteBytes("kestrava.ini", data, size);
    LoadAppSettings();
    const sAppSettings& read = AppSettings();
    const sAppSettings parsed = ParseAppSettings(std::string(reinterpret_cast<const char*>(data), size));
    // Every member, the rows' own comparison: a setting added is compared without a line here.
    FUZZ_CHECK(read == parsed);
    // Each value is one its row accepts: the default, or a value of its form within its range.
    for (const sSettingRow& row : SettingRows()) FUZZ_CHECK(row.Accepts(row.Read(read)));

    // A dotted address or a host name: nothing a resolver could take for something else.
    FUZZ_CHECK(!read.ServerAddress.empty() && read.ServerAddress.size() <= 253 &&
               OnlyOf(read.ServerAddress, "0123456789.-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") &&
               read.ServerAddress.front() != '.' && read.ServerAddress.back() != '.' &&
               read.ServerAddress.find("..") == std::string::npos);
    // The forms once more, written out apart from the rows' own checks.
    for (int seconds : {read.ConnectTimeout, read.LoginTimeout, read.DownloadTimeout})
        FUZZ_CHECK(seconds >= 1 && seconds <= kLongestTimeout);
    FUZZ_CHECK(read.ScrambleKey.size() == 21 &&
               OnlyOf(read.ScrambleKey, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    FUZZ_CHECK(read.LoginSalt.size() == 36 && OnlyOf(read.LoginSalt, "0123456789ABCDEFabcdef"));
    (void)LoginSaltPlain();
    SetAppSettingsForTest(sAppSettings());
    return 0;
}
