// The map camera under both threads at once: the socket thread recentres it (own planets, a
// server search reply) while the main thread drags, zooms, picks and draws. Run by the
// ThreadSanitizer build, where any unguarded access fails; here it checks the camera stays whole.
#include <atomic>  // Required for: the stop flag
#include <string>  // Required for: std::string
#include <thread>  // Required for: the stand-in socket thread

#include "support/dialog_scene.h"
#include "dialogs/uMapSearchBox.h"
#include "support/game_test_support.h"
#include "game/sGameUnit.h"
#include "game/sWorldModel.h"
#include "map/sMapUnit.h"
#include "net/sNetTread.h"

namespace camera_threads_test {

constexpr int kStars = 200;

class MapCameraThreads : public DialogScene {
protected:
    void SetUp() override {
        DialogScene::SetUp();
        gametest::ResetWorld();
        for (auto& picture : StarImages) picture = SolidPicture(16, 16, {200, 200, 200});
        for (auto& picture : WindowImages) picture = SolidPicture(32, 32, {0, 0, 0});
        SetSendHookForTest([](uint8_t, uint8_t, const std::string&) {});
        LockGuard guard(MapLock);
        MapTables.Stars.assign(1, sStarRec{});
        for (int i = 1; i <= kStars; ++i) {
            sStarRec star;
            star.Number = static_cast<uint16_t>(i);
            star.X = static_cast<uint16_t>(32000 + 10 * i);
            star.Y = static_cast<uint16_t>(32000 + 7 * i);
            MapTables.Stars.push_back(star);
        }
    }
    void TearDown() override {
        SetSendHookForTest(nullptr);
        ReleaseMinimapList();
        gametest::ResetWorld();
        MousePos = {};
        DialogScene::TearDown();
    }
};

// A (2,16) reply naming star n: "5", one byte, then its number big-endian.
std::string SearchReplyFor(int n) { return std::string("5x") + char(n >> 8) + char(n & 0xFF); }

TEST_F(MapCameraThreads, SocketThreadRecentresWhileTheMainThreadNavigatesAndDraws) {
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread socketSide([&] {
        for (int i = 0; !stop; ++i) {
            const int n = 1 + i % kStars;
            ApplyOwnPlanets(std::to_string(n) + ":1:Home;");  // links and recentres under MapLock
            ApplySearchReply(SearchReplyFor(n));              // results, selection and centre
            ++rounds;
        }
    });
    for (int frame = 0; frame < 60 || rounds < 20; ++frame) {
        MapWheel(frame % 3 == 0);
        MousePos = {500, 300};
        MapButtonDown(500, 300);
        MousePos = {uint16_t(520 + frame % 7), 310};
        MapMouseMove(520 + frame % 7, 310);
        MapButtonUp(520 + frame % 7, 310);  // a short drag: the release picks a star
        DrawMapView();
    }
    stop = true;
    socketSide.join();

    EXPECT_GE(MapCamera.MapZoom, kMapZoomMin);
    EXPECT_LE(MapCamera.SelectedStar, kStars);
    EXPECT_GT(MapCamera.SelectedStar, 0) << "no star was ever picked or found";
    LockGuard guard(MapLock);
    ASSERT_EQ(MapTables.SearchResults.size(), 2u) << "a search reply keeps exactly one found star";
    const int n = (MapTables.SearchResults[1].X - 32000) / 10;
    ASSERT_TRUE(n >= 1 && n <= kStars) << "the found star's X is not a star's: " << MapTables.SearchResults[1].X;
    EXPECT_EQ(MapTables.Stars[n].X, MapTables.SearchResults[1].X);
    EXPECT_EQ(MapTables.Stars[n].Y, MapTables.SearchResults[1].Y);
}

}  // namespace camera_threads_test
