// client.bin and alliances.bin: exact layouts, round trips, short files and the safe write.
#include <sys/stat.h>   // Required for: stat, chmod, umask
#include <sys/types.h>  // Required for: pid_t
#include <sys/wait.h>   // Required for: waitpid
#include <unistd.h>     // Required for: fork, setresuid, setresgid, _exit

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support/game_test_support.h"
#include "game/sGameUnit.h"
#include "platform/files.h"  // Required for: OpenFileForWriting

namespace settings_files_test {

using gametest::GameFilesTest;
using gametest::ReadBytes;
using gametest::WriteBytes;

TEST_F(GameFilesTest, SettingsRoundTripByteForByte) {
    PlayerLogin = "pilot";
    PlayerPassword = "Secret9";
    ClientSettings.SavePassword = -1;
    MapTables.MapDay = 23;
    MapTables.Alliances[1].Name.Assign("First");
    MapTables.Alliances[500].Stamp = 123456;
    SaveSettings();

    const std::string settings = ReadBytes("client.bin");
    ASSERT_EQ(settings.size(), 68u);
    EXPECT_EQ(settings[0], 23);
    EXPECT_EQ(settings[1], 10);
    EXPECT_EQ(settings.substr(2, 10), ScrambleText("pilot"));
    EXPECT_EQ(settings[32], 14);
    EXPECT_EQ(settings.substr(33, 14), ScrambleText("Secret9"));
    int32_t savePassword = 0;
    std::memcpy(&savePassword, settings.data() + 64, 4);
    EXPECT_EQ(savePassword, -1);
    const std::string alliances = ReadBytes("alliances.bin");
    ASSERT_EQ(alliances.size(), 16000u);
    EXPECT_EQ(std::memcmp(alliances.data(), &MapTables.Alliances[1], 16000), 0);
    EXPECT_FALSE(std::filesystem::exists("client.bin.tmp"));

    gametest::ResetWorld();
    LoadSettings();
    EXPECT_EQ(PlayerLogin, "pilot");
    EXPECT_EQ(PlayerPassword, "Secret9");
    EXPECT_EQ(MapTables.MapDay, 23);
    EXPECT_EQ(ClientSettings.SavePassword, -1);
    EXPECT_EQ(MapTables.Alliances[1].Name.Str(), "First");
    EXPECT_EQ(MapTables.Alliances[500].Stamp, 123456);

    SaveSettings();
    EXPECT_EQ(ReadBytes("client.bin"), settings);
    EXPECT_EQ(ReadBytes("alliances.bin"), alliances);
}

TEST_F(GameFilesTest, WithoutSavePasswordThePasswordFieldIsEmpty) {
    PlayerLogin = "pilot";
    PlayerPassword = "Secret9";
    SaveSettings();
    EXPECT_EQ(ReadBytes("client.bin")[32], 0);

    gametest::ResetWorld();
    LoadSettings();
    EXPECT_EQ(PlayerLogin, "pilot");
    EXPECT_TRUE(PlayerPassword.empty());
}

// The login field holds 30 scrambled characters, two for each typed one, so 15 fit and the
// sixteenth, "P", is lost.
TEST_F(GameFilesTest, ASixteenCharacterLoginComesBackAsFifteen) {
    PlayerLogin = "ABCDEFGHIJKLMNOP";
    SaveSettings();
    EXPECT_EQ(ReadBytes("client.bin")[1], 30);
    gametest::ResetWorld();
    LoadSettings();
    EXPECT_EQ(PlayerLogin, "ABCDEFGHIJKLMNO");
}

// Byte 63 lies between the end of the password text (33 to 62) and the flag at 64. It belongs to
// no field, yet a load followed by a save has to carry it through.
TEST_F(GameFilesTest, ThePaddingByteIsWrittenBackAsItWasRead) {
    std::string record(68, '\0');
    record[63] = '\x5A';
    // The text after the 68th byte must not stop the load, and the saved file is back to 68 bytes.
    WriteBytes("client.bin", record + "extra bytes after the record");
    LoadSettings();
    SaveSettings();
    const std::string saved = ReadBytes("client.bin");
    ASSERT_EQ(saved.size(), 68u);
    EXPECT_EQ(saved[63], '\x5A');
}

// A short client.bin loads the fields it holds whole; the rest keep their defaults.
struct ShortSettingsCase {
    // A field counts as whole once its last byte is there: 1 byte for the day, 32 for the login,
    // 63 for the password and 68 for the flag.
    size_t length;
    bool mapDay, login, password, savePassword;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct.
void PrintTo(const ShortSettingsCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class ShortSettingsTest : public GameFilesTest, public ::testing::WithParamInterface<ShortSettingsCase> {};

TEST_P(ShortSettingsTest, LoadsWhatIsWhole) {
    const ShortSettingsCase& c = GetParam();
    std::string record(68, '\0');
    record[0] = 9;
    const std::string login = ScrambleText("pilot"), password = ScrambleText("pw");
    record[1] = static_cast<char>(login.size());
    record.replace(2, login.size(), login);
    record[32] = static_cast<char>(password.size());
    record.replace(33, password.size(), password);
    record.replace(64, 4, "\xFF\xFF\xFF\xFF");
    WriteBytes("client.bin", record.substr(0, c.length));

    LoadSettings();
    EXPECT_EQ(MapTables.MapDay, c.mapDay ? 9 : 0) << c.length;
    EXPECT_EQ(PlayerLogin, c.login ? "pilot" : "") << c.length;
    EXPECT_EQ(PlayerPassword, c.password ? "pw" : "") << c.length;
    EXPECT_EQ(ClientSettings.SavePassword, c.savePassword ? -1 : 0) << c.length;
}

// The lengths sit on both sides of the field ends: 31 is one byte short of the login and 32
// completes it, 67 is one short of the flag and 68 completes it. The lambda builds test names such
// as "Bytes32", which GoogleTest requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ShortSettingsTest,
    ::testing::Values(ShortSettingsCase{0, false, false, false, false}, ShortSettingsCase{1, true, false, false, false},
                      ShortSettingsCase{31, true, false, false, false}, ShortSettingsCase{32, true, true, false, false},
                      ShortSettingsCase{63, true, true, true, false}, ShortSettingsCase{67, true, true, true, false},
                      ShortSettingsCase{68, true, true, true, true}),
    [](const auto& info) { return "Bytes" + std::to_string(info.param.length); });

TEST_F(GameFilesTest, AShortAlliancesFileLoadsItsWholeEntries) {
    std::string bytes(100, '\0');  // three entries and four bytes of a fourth
    for (int n = 0; n < 4 && n * 32 + 28 < 100; ++n) bytes[static_cast<size_t>(n) * 32 + 28] = static_cast<char>(n + 1);
    bytes.replace(96, 4,
                  "\x03"
                  "ABC");  // the partial entry: a name length and characters
    WriteBytes("alliances.bin", bytes);
    LoadAlliances();
    EXPECT_EQ(MapTables.Alliances[1].Stamp, 1);
    EXPECT_EQ(MapTables.Alliances[3].Stamp, 3);
    const sAllianceRec blank{};
    EXPECT_EQ(std::memcmp(&MapTables.Alliances[4], &blank, sizeof blank), 0) << "the partial entry was loaded";
}

TEST_F(GameFilesTest, MissingFilesKeepTheDefaults) {
    LoadSettings();
    EXPECT_TRUE(PlayerLogin.empty());
    EXPECT_EQ(MapTables.MapDay, 0);
    EXPECT_EQ(ClientSettings.SavePassword, 0);
    EXPECT_TRUE(MapTables.Alliances[1].Name.Empty());
}

// A folder already has the temporary name, so no file can be opened under it. The save then has to
// replace the old 0x11 bytes directly and leave that folder alone.
TEST_F(GameFilesTest, WhenTheTemporaryFileCannotBeMadeTheFileIsWrittenInPlace) {
    WriteBytes("client.bin", std::string(68, '\x11'));
    std::filesystem::create_directory("client.bin.tmp");  // the temporary file cannot be made
    PlayerLogin = "new";
    SaveSettings();
    const std::string saved = ReadBytes("client.bin");
    ASSERT_EQ(saved.size(), 68u);
    EXPECT_EQ(saved.substr(2, saved[1]), ScrambleText("new"));
    EXPECT_TRUE(std::filesystem::is_directory("client.bin.tmp"));
}

TEST_F(GameFilesTest, AFolderThatTakesNoNewEntryIsStillSavedTo) {
    MapTables.MapDay = 4;
    MapTables.Alliances[2].Stamp = 99;
    MapTables.Stars.assign(3, sStarRec{});
    MapTables.Stars[2].Number = 777;
    SaveSettings();
    SaveStarCache();
    const std::string oldStars = ReadBytes("usermap.bin");
    using std::filesystem::perms;
    for (const char* name : {"client.bin", "alliances.bin", "usermap.bin"})
        std::filesystem::permissions(name,
                                     perms::owner_all | perms::group_all | perms::others_read | perms::others_write);
    const std::filesystem::path folder = std::filesystem::current_path();
    std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);

    // In a child that drops root (which ignores the folder's mode) so that the folder refuses it.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(3);
        if (std::FILE* probe = std::fopen("probe", "wb")) {
            std::fclose(probe);
            ::_exit(4);  // the folder takes new entries: this case could not be seen
        }
        MapTables.MapDay = 21;
        MapTables.Alliances[2].Stamp = 1234;
        MapTables.Stars[2].Number = 4242;
        SaveSettings();
        SaveStarCache();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::permissions(folder, perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "the child could not drop root";
    ASSERT_NE(WEXITSTATUS(status), 4) << "the folder took a new file, so it does not show the fallback";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(ReadBytes("client.bin")[0], 21);
    const std::string alliances = ReadBytes("alliances.bin");
    ASSERT_EQ(alliances.size(), 16000u);
    int32_t stamp = 0;
    std::memcpy(&stamp, alliances.data() + 32 + 28, 4);
    EXPECT_EQ(stamp, 1234);
    const std::string stars = ReadBytes("usermap.bin");
    ASSERT_EQ(stars.size(), oldStars.size());
    uint16_t number = 0;
    std::memcpy(&number, stars.data() + sizeof(sStarRec) + 10, 2);
    EXPECT_EQ(number, 4242);
    for (const char* name : {"client.bin.tmp", "alliances.bin.tmp", "usermap.bin.tmp", "probe"})
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

// Each of the three saves, with what a hostile hand may leave at its temporary file's name or at
// the file's own: the bytes reach the program's own file and nothing else.
enum class ePlanted { LinkAtTemporary, DanglingLinkAtTemporary, StaleTemporary, LinkAtFileAndFolderNoTemporary };

struct sPlantedCase {
    const char* file;
    ePlanted planted;
};

void PrintTo(const sPlantedCase& c, std::ostream* os) { *os << c.file << " " << static_cast<int>(c.planted); }

class PlantedSaveTest : public GameFilesTest, public ::testing::WithParamInterface<sPlantedCase> {};

void SaveAll() {
    SaveSettings();
    SaveStarCache();
}

TEST_P(PlantedSaveTest, TheSaveNeverWritesThroughALink) {
    const std::string file = GetParam().file;
    const std::string temporary = file + ".tmp";
    MapTables.MapDay = 9;
    MapTables.Stars.assign(3, sStarRec{});
    MapTables.Stars[2].Number = 4321;
    WriteBytes("victim", "not the game's");
    switch (GetParam().planted) {
    case ePlanted::LinkAtTemporary: std::filesystem::create_symlink("victim", temporary); break;
    case ePlanted::DanglingLinkAtTemporary: std::filesystem::create_symlink("made-by-the-save", temporary); break;
    case ePlanted::StaleTemporary: WriteBytes(temporary, std::string(5000, 's')); break;
    case ePlanted::LinkAtFileAndFolderNoTemporary:
        // The swap cannot happen (the temporary name is a folder), so the file is written in place:
        // not through the link at its name either.
        std::filesystem::create_symlink("victim", file);
        std::filesystem::create_directory(temporary);
        break;
    }
    SaveAll();
    EXPECT_EQ(ReadBytes("victim"), "not the game's");
    EXPECT_FALSE(std::filesystem::exists("made-by-the-save"));
    if (GetParam().planted == ePlanted::LinkAtFileAndFolderNoTemporary) {
        EXPECT_TRUE(std::filesystem::is_symlink(file)) << "refused, the link stays as it was";
        return;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary))) << "the temporary file stays";
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    // What was saved reads back.
    MapTables.MapDay = 0;
    MapTables.Stars.clear();
    LoadSettings();
    LoadStarCache();
    EXPECT_EQ(MapTables.MapDay, 9);
    ASSERT_EQ(MapTables.Stars.size(), 3u);
    EXPECT_EQ(MapTables.Stars[2].Number, 4321);
}

std::vector<sPlantedCase> PlantedCases() {
    std::vector<sPlantedCase> cases;
    for (const char* file : {"client.bin", "alliances.bin", "usermap.bin"})
        for (ePlanted planted : {ePlanted::LinkAtTemporary, ePlanted::DanglingLinkAtTemporary, ePlanted::StaleTemporary,
                                 ePlanted::LinkAtFileAndFolderNoTemporary})
            cases.push_back(sPlantedCase{file, planted});
    return cases;
}

std::string PlantedCaseName(const ::testing::TestParamInfo<sPlantedCase>& info) {
    static const char* const kPlanted[] = {"LinkAtTemporary", "DanglingLinkAtTemporary", "StaleTemporary",
                                           "LinkAtFileAndFolderNoTemporary"};
    std::string name = info.param.file;
    return name.substr(0, name.find('.')) + "_" + kPlanted[static_cast<int>(info.param.planted)];
}

// client.bin holds the login and may hold the password: it is written readable by its owner alone,
// whatever the umask lets through, and a mode the player made stricter is kept. The temporary copy
// is the owner's alone from the moment it is made.
TEST_F(GameFilesTest, ClientBinAndItsTemporaryCopyAreTheOwnersAlone) {
    struct Case {
        const char* name;
        int before;  // the mode of an existing client.bin, -1 for none
        int after;
    };
    const Case cases[] = {{"NoFile", -1, 0600}, {"ReadableByAll", 0644, 0600}, {"Stricter", 0400, 0400}};
    const mode_t umaskBefore = ::umask(0);  // a 0666 creation would show as 0666
    for (const Case& c : cases) {
        std::filesystem::remove("client.bin");
        if (c.before >= 0) {
            WriteBytes("client.bin", std::string(68, '\0'));
            ::chmod("client.bin", static_cast<mode_t>(c.before));
        }
        PlayerLogin = "pilot";
        SaveSettings();
        struct stat info {};
        ASSERT_EQ(::stat("client.bin", &info), 0) << c.name;
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.after)) << c.name;
        EXPECT_EQ(ReadBytes("client.bin").substr(2, 10), ScrambleText("pilot")) << c.name;
    }
    std::filesystem::remove("client.bin.tmp");
    std::FILE* temp = plat::OpenFileForWriting("client.bin.tmp", plat::FileOpen::CreateNew, nullptr,
                                               plat::FileReaders::OwnerOnly, "client.bin");
    ASSERT_NE(temp, nullptr);
    struct stat info {};
    ASSERT_EQ(::fstat(::fileno(temp), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0400u) << "the temporary copy keeps the stricter mode of the file it replaces";
    std::fclose(temp);
    ::umask(umaskBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, PlantedSaveTest, ::testing::ValuesIn(PlantedCases()), PlantedCaseName);

}  // namespace settings_files_test
