// usermap.bin: records byte for byte, whole records only, and the minimap flag.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "support/game_test_support.h"

namespace star_cache_test {

using gametest::GameFilesTest;

// Every byte of every record random, padding included, so nothing may be left out or changed.
void FillRandomStars(int count) {
    std::mt19937 rng(7);
    MapTables.Stars.assign(static_cast<size_t>(count) + 1, sStarRec{});
    auto* bytes = reinterpret_cast<unsigned char*>(&MapTables.Stars[1]);
    for (size_t i = 0; i < static_cast<size_t>(count) * sizeof(sStarRec); ++i)
        bytes[i] = static_cast<unsigned char>(rng());
}

TEST_F(GameFilesTest, StarCacheRoundTripsEveryByte) {
    FillRandomStars(300);
    const std::vector<sStarRec> saved = MapTables.Stars;
    SaveStarCache();
    EXPECT_FALSE(MinimapListValid);
    const std::string file = gametest::ReadBytes("usermap.bin");
    ASSERT_EQ(file.size(), 300 * sizeof(sStarRec));
    EXPECT_EQ(std::memcmp(file.data(), &saved[1], file.size()), 0);

    MapTables.Stars.clear();
    MinimapListValid = true;
    LoadStarCache();
    EXPECT_FALSE(MinimapListValid);
    ASSERT_EQ(MapTables.Stars.size(), saved.size());
    EXPECT_EQ(std::memcmp(&MapTables.Stars[1], &saved[1], file.size()), 0);
    const sStarRec zero{};
    EXPECT_EQ(std::memcmp(&MapTables.Stars[0], &zero, sizeof(sStarRec)), 0);
}

TEST_F(GameFilesTest, OnlyWholeRecordsLoad) {
    FillRandomStars(2);
    SaveStarCache();
    const std::string file = gametest::ReadBytes("usermap.bin");
    ASSERT_EQ(file.size(), 440u);

    LoadStarCache();
    EXPECT_EQ(HighIndex(MapTables.Stars), 2);
    gametest::WriteBytes("usermap.bin", file.substr(0, 439));
    LoadStarCache();
    EXPECT_EQ(HighIndex(MapTables.Stars), 1);
    EXPECT_EQ(std::memcmp(&MapTables.Stars[1], file.data(), sizeof(sStarRec)), 0);
}

TEST_F(GameFilesTest, AnEmptyTableGivesAnEmptyFileAndNoStars) {
    SaveStarCache();
    EXPECT_EQ(gametest::ReadBytes("usermap.bin").size(), 0u);
    MapTables.Stars.resize(4);
    LoadStarCache();
    EXPECT_EQ(MapTables.Stars.size(), 1u);
    EXPECT_EQ(HighIndex(MapTables.Stars), 0);
}

TEST_F(GameFilesTest, AMissingCacheChangesNothing) {
    FillRandomStars(3);
    MinimapListValid = true;
    LoadStarCache();
    EXPECT_EQ(HighIndex(MapTables.Stars), 3);
    EXPECT_TRUE(MinimapListValid);
}

// Whether this process has usermap.bin of the current folder open (Linux: /proc/self/fd).
bool CacheFileIsOpen() {
    const std::filesystem::path cache = std::filesystem::current_path() / "usermap.bin";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored) == cache) return true;
    }
    return false;
}

TEST_F(GameFilesTest, LoadingTakesMapLockBeforeItOpensTheFile) {
    ASSERT_TRUE(std::filesystem::is_directory("/proc/self/fd")) << "this check reads the open files from /proc";
    FillRandomStars(2);
    SaveStarCache();
    MapTables.Stars.clear();

    // While another thread holds MapLock (a save replacing the file, say), the load must not have
    // the file open: it could read the copy that save is about to replace.
    std::unique_lock<Mutex> held(MapLock);
    std::thread loader([] { LoadStarCache(); });
    bool openedUnderTheLock = false;
    for (int i = 0; i < 200 && !openedUnderTheLock; ++i) {
        openedUnderTheLock = CacheFileIsOpen();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    held.unlock();
    loader.join();
    EXPECT_FALSE(openedUnderTheLock) << "usermap.bin was opened while MapLock was held elsewhere";
    EXPECT_EQ(HighIndex(MapTables.Stars), 2);
}

}  // namespace star_cache_test
