// What aims the probe dialog: every way a star becomes the selected one (a click, each search
// that finds stars, the server's search reply) writes its number into the target field, so the
// dialog sends to the star the panel shows; what selects nothing (a search that finds nothing, a
// move to coordinates, a minimap jump) leaves the target and the selection as they were.
#include <functional>  // Required for: std::function
#include <string>      // Required for: std::string

#include "support/map_dialog_support.h"

namespace probe_target_test {

using namespace dialogtest;

struct TargetCase {
    const char* name;
    std::function<void()> step;
    std::string target;  // the target field afterwards
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

void Search(int32_t kind, const std::string& text) {
    SearchBoxState.Kind = kind;
    SearchBoxState.Text = text;
    RunSearch();
}

class ProbeTarget : public MapDialogTest, public ::testing::WithParamInterface<TargetCase> {
protected:
    void SetUp() override {
        MapDialogTest::SetUp();
        // Star 777 was clicked earlier: it is selected and the dialog aims at it.
        MapCamera.SelectedStar = IndexOfNumber(777);
        ProbeTargetText.Set("777");
        MapCamera.ViewCenterX = 7000;
        MapCamera.ViewCenterY = 7100;
    }
};

TEST_P(ProbeTarget, FollowsTheSelectedStar) {
    const TargetCase& c = GetParam();
    c.step();
    EXPECT_EQ(ProbeTargetText.Get(), c.target);
    LockGuard guard(MapLock);
    const int32_t selected = MapCamera.SelectedStar;
    ASSERT_GT(selected, 0);
    EXPECT_EQ(std::to_string(MapTables.Stars[selected].Number), ProbeTargetText.Get())
        << "the panel and the dialog disagree";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ProbeTarget,
    ::testing::Values(TargetCase{"ClickOnAStar",
                                 [] {
                                     // Star 123 lies at (1000, 1100): the middle of a view centred there.
                                     MapCamera.ViewCenterX = 1000;
                                     MapCamera.ViewCenterY = 1100;
                                     MousePos = {512, 368};
                                     SelectStarAt();
                                 },
                                 "123"},
                      TargetCase{"SearchByNumber", [] { Search(kSearchByNumber, "124"); }, "124"},
                      TargetCase{"SearchByNameEndsOnTheLastFound", [] { Search(kSearchByName, "sol"); }, "200"},
                      TargetCase{"RadStars", [] { Search(kSearchRadStars, ""); }, "300"},
                      TargetCase{"TargonStars", [] { Search(kSearchTargonStars, ""); }, "200"},
                      TargetCase{"ServerReply", [] { ApplySearchReply(std::string("5x\x00\x7B", 4)); }, "123"},
                      TargetCase{"NumberNotFound", [] { Search(kSearchByNumber, "999"); }, "777"},
                      TargetCase{"MoveToCoordinates", [] { Search(kSearchMoveTo, "100:200"); }, "777"},
                      TargetCase{"MinimapJump",
                                 [] {
                                     MapCamera.MinimapVisible = true;
                                     MousePos = {60, 540};
                                     MapButtonDown(60, 540);
                                     MapButtonUp(60, 540);
                                     EXPECT_EQ(MapCamera.ViewCenterX, (60 - 15) * 340) << "no jump";
                                 },
                                 "777"}),
    [](const auto& info) { return std::string(info.param.name); });

// A paid search's reply comes on the socket thread whenever the server sends it. While the probe
// dialog is open the player is writing its target: the reply selects and centres the found star
// but leaves the target alone; with the dialog closed it aims it as ever.
TEST_F(MapDialogTest, ASearchReplyReAimsTheProbeDialogOnlyWhileItIsClosed) {
    ProbeDialogVisible = true;
    ProbeTargetText.Set("456:4");
    ApplySearchReply(std::string("5x\x00\x7B", 4));
    EXPECT_EQ(ProbeTargetText.Get(), "456:4");
    EXPECT_EQ(MapCamera.SelectedStar, IndexOfNumber(123));

    ProbeDialogVisible = false;
    ApplySearchReply(std::string("5x\x03\x09", 4));
    EXPECT_EQ(ProbeTargetText.Get(), "777");
    EXPECT_EQ(MapCamera.SelectedStar, IndexOfNumber(777));
}

}  // namespace probe_target_test
