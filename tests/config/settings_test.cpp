// kestrava.ini: parsing, defaults for a missing file or a bad value, and the login salt.
#include <gtest/gtest.h>

#include <filesystem>  // Required for: std::filesystem::temp_directory_path
#include <fstream>     // Required for: std::ofstream
#include <iterator>    // Required for: std::size
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "support/test_log.h"

namespace settings_test {

// Settings are process-wide: LoadAppSettings and SetAppSettingsForTest replace what AppSettings,
// ScrambleText and LoginSaltPlain then use. Tests either parse text into a value of their own,
// which leaves that state alone, or install settings and look at the result through those
// functions. The teardown puts the defaults back, so a key or address from one test can't reach
// the next.
class Settings : public ::testing::Test {
protected:
    void TearDown() override { SetAppSettingsForTest(sAppSettings()); }
};

TEST_F(Settings, DefaultsAreConsistent) {
    const sAppSettings d;
    EXPECT_EQ(d.ServerAddress, "127.0.0.1");
    EXPECT_EQ(d.ScrambleKey.size(), 21u);
    EXPECT_EQ(d.ScrambleKey.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
              std::string::npos);
    // The stored salt was made independently by scrambling "Vt4kQ9rZe" twice with the default key.
    EXPECT_EQ(d.LoginSalt, "7A7345016C430C755D0D66320C154B077E48");
    // ScrambleText and LoginSaltPlain work from the installed settings, not from d, so the
    // defaults have to be in force before the round trip is checked.
    SetAppSettingsForTest(d);
    EXPECT_EQ(LoginSaltPlain(), "Vt4kQ9rZe");
    EXPECT_EQ(ScrambleText(ScrambleText("Vt4kQ9rZe")), d.LoginSalt);
}

TEST_F(Settings, ParsesKeysCommentsAndWindowsLineEnds) {
    const sAppSettings s = ParseAppSettings("# development server\r\n"
                                            "server = 127.0.0.2\r\n"
                                            "  scramble_key=abcdefghij0123456789Z   # a comment after the value\r\n"
                                            "login_salt =\t0123456789abcdefABCDEF0123456789abcd\r\n"
                                            "unknown = value\r\n");
    EXPECT_EQ(s.ServerAddress, "127.0.0.2");
    EXPECT_EQ(s.ScrambleKey, "abcdefghij0123456789Z");
    EXPECT_EQ(s.LoginSalt, "0123456789abcdefABCDEF0123456789abcd");
}

TEST_F(Settings, ValuesOfTheWrongFormKeepTheDefault) {
    const sAppSettings d;
    const char* lines[] = {
        "server = 256.0.0.1",
        "server = 127.0.0",
        "server = 127.0.0.1.5",
        "server = -leading.hyphen",
        "server = trailing-.hyphen",
        "server = two..dots",
        "server = .starts.with.a.dot",
        "server = under_score.example",
        "server = space in.name",
        "server = 1..2.3",
        "server = 1234.0.0.1",
        "server =",
        "server 127.0.0.3",
        "server = 010.000.000.001",
        "server = 127.0.0.01",
        "server = 127.00.0.1",
        "scramble_key = short",
        "scramble_key = abcdefghij0123456789ZZ",
        "scramble_key = abcdefghij 123456789Z",
        "scramble_key = abcdefghij01234567-9Z",
        "login_salt = 7A7345016C430C755D0D66320C154B077E4",
        "login_salt = 7A7345016C430C755D0D66320C154B077E4G",
        "Server = 127.0.0.9",
    };
    for (const char* line : lines) {
        const sAppSettings s = ParseAppSettings(line);
        EXPECT_EQ(s.ServerAddress, d.ServerAddress) << line;
        EXPECT_EQ(s.ScrambleKey, d.ScrambleKey) << line;
        EXPECT_EQ(s.LoginSalt, d.LoginSalt) << line;
    }
}

// Each refused value, and each line that is not a setting, says so in the log: its line number, the
// key, and the value only where it is no secret.
TEST_F(Settings, EveryRefusedValueHasItsLogLine) {
    testsupport::TestLog log("settings");
    const std::string text = "server = 256.0.0.1\n"
                             "scramble_key = secretbutshort\n"
                             "login_salt = 0123\n"
                             "login_timeout = 0\n"
                             "download_timeout = 10s\n"
                             "connect_timeout = 3601\n"
                             "colour = blue\n"
                             "just words\n"
                             "\n"
                             "# a comment\n"
                             "server = game.example.org\n";
    const sAppSettings s = ParseAppSettings(text);
    EXPECT_EQ(s.ServerAddress, "game.example.org");
    const std::vector<std::string> lines = log.Lines();
    const char* expected[] = {
        "settings: line 1: server \"256.0.0.1\" is neither a dotted IPv4 address nor a host name; 127.0.0.1 is used",
        "settings: line 2: scramble_key is not 21 letters and digits; the default key is used",
        "settings: line 3: login_salt is not 36 hexadecimal digits; the default salt is used",
        "settings: line 4: login_timeout \"0\" is not a whole number of seconds from 1 to 3600; 30 is used",
        "settings: line 5: download_timeout \"10s\" is not a whole number of seconds from 1 to 3600; 60 is used",
        "settings: line 6: connect_timeout \"3601\" is not a whole number of seconds from 1 to 3600; 15 is used",
        "settings: line 7: unknown key \"colour\" is ignored",
        "settings: line 8 is not \"key = value\" and is ignored",
    };
    ASSERT_EQ(lines.size(), std::size(expected)) << log.Text();
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_NE(lines[k].find(expected[k]), std::string::npos) << lines[k];
    EXPECT_EQ(log.Text().find("secretbutshort"), std::string::npos);
}

TEST_F(Settings, HostNamesAreTakenAsTheyAreWritten) {
    for (const char* name : {"localhost", "game.example.org", "a-b.c0", "x", "1.2.3.example", "GAME.Example.ORG"})
        EXPECT_EQ(ParseAppSettings(std::string("server = ") + name).ServerAddress, name);
    EXPECT_EQ(ParseAppSettings("server = " + std::string(63, 'a') + ".org").ServerAddress,
              std::string(63, 'a') + ".org");
    EXPECT_EQ(ParseAppSettings("server = " + std::string(64, 'a') + ".org").ServerAddress, "127.0.0.1");
}

TEST_F(Settings, TheWaitsAreWholeSecondsFromOneToAnHour) {
    struct Case {
        const char* line;
        int connect, login, download;
    };
    const Case cases[] = {
        {"", 15, 30, 60},
        {"connect_timeout = 5", 5, 30, 60},
        {"login_timeout = 1", 15, 1, 60},
        {"download_timeout = 3600", 15, 30, 3600},
        {"download_timeout = 3601", 15, 30, 60},
        {"login_timeout = 0", 15, 30, 60},
        {"login_timeout = -5", 15, 30, 60},
        {"login_timeout = 2.5", 15, 30, 60},
        {"connect_timeout = 99999999999", 15, 30, 60},
        {"connect_timeout =", 15, 30, 60},
    };
    for (const Case& c : cases) {
        const sAppSettings s = ParseAppSettings(c.line);
        EXPECT_EQ(s.ConnectTimeout, c.connect) << c.line;
        EXPECT_EQ(s.LoginTimeout, c.login) << c.line;
        EXPECT_EQ(s.DownloadTimeout, c.download) << c.line;
    }
}

// The counterpart of the leading-zero cases above: "0" as a whole part is valid, while "00" and
// "01" are not.
TEST_F(Settings, PartsOfALoneZeroAreAccepted) {
    for (const char* address : {"10.0.0.0", "0.0.0.0", "100.200.250.1"})
        EXPECT_EQ(ParseAppSettings(std::string("server = ") + address).ServerAddress, address);
}

TEST_F(Settings, LoadsTheFileAndFallsBackWhenItIsMissing) {
    const auto path = std::filesystem::temp_directory_path() / "kestrava_settings_test.ini";
    {
        // The inner scope closes the stream, so the text is on disk before the load reads it.
        std::ofstream file(path, std::ios::binary);
        file << "server = 127.0.0.7\n";
    }
    LoadAppSettings(path.string());
    EXPECT_EQ(AppSettings().ServerAddress, "127.0.0.7");
    EXPECT_EQ(AppSettings().ScrambleKey, sAppSettings().ScrambleKey);

    std::filesystem::remove(path);
    LoadAppSettings(path.string());
    EXPECT_EQ(AppSettings().ServerAddress, "127.0.0.1");
}

// The scrambler keeps its own copy of the key: reading a file must replace it, and so must
// falling back to the defaults.
TEST_F(Settings, LoadingHandsTheKeyToTheScrambler) {
    const std::string withDefault = ScrambleText("PlayerOne");
    const auto path = std::filesystem::temp_directory_path() / "kestrava_settings_key_test.ini";
    {
        std::ofstream file(path, std::ios::binary);
        // With '0' at all 21 positions, the expected result doesn't depend on which key character
        // is used first.
        file << "scramble_key = 000000000000000000000\n";
    }
    LoadAppSettings(path.string());
    // 0x41 XOR 0x30 is 0x71, written as two hex digits.
    EXPECT_EQ(ScrambleText("A"), "71");  // 'A' XOR '0'

    std::filesystem::remove(path);
    LoadAppSettings(path.string());
    EXPECT_EQ(ScrambleText("PlayerOne"), withDefault);
}

TEST_F(Settings, SaltFollowsTheKey) {
    sAppSettings s;
    s.ScrambleKey = "ZYXWVUTSRQPONMLKJIHGF";
    // Installed twice on purpose: the first call puts the new key in force so that ScrambleText
    // builds the salt with it, the second installs that salt. Without the first, the salt would be
    // made with the default key and would not unscramble to "pepper123".
    SetAppSettingsForTest(s);
    s.LoginSalt = ScrambleText(ScrambleText("pepper123"));
    SetAppSettingsForTest(s);
    EXPECT_EQ(LoginSaltPlain(), "pepper123");
}

// Every row: its default is a value it accepts and reads back, a line writing it changes nothing,
// and a whole number is taken at both ends of its range and refused one past each.
TEST_F(Settings, EachRowTakesItsDefaultAndTheEndsOfItsRange) {
    const sAppSettings d;
    for (const sSettingRow& row : SettingRows()) {
        SCOPED_TRACE(row.Key);
        EXPECT_TRUE(row.Accepts(row.Read(d)));
        EXPECT_TRUE(ParseAppSettings(std::string(row.Key) + " = " + row.Read(d)) == d);
        if (row.Kind != eSettingKind::Whole) continue;
        for (int value : {row.Least, row.Most}) {
            const sAppSettings s = ParseAppSettings(std::string(row.Key) + " = " + std::to_string(value));
            EXPECT_EQ(row.Read(s), std::to_string(value));
        }
        for (int value : {row.Least - 1, row.Most + 1}) EXPECT_FALSE(row.Accepts(std::to_string(value))) << value;
    }
}

}  // namespace settings_test
