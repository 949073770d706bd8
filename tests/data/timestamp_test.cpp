// TimeStamp from an injected clock, and the ties-to-even rounding of reals.
#include <gtest/gtest.h>

#include <cmath>   // Required for: NAN
#include <ctime>   // Required for: std::time, localtime_r (today, read apart from the unit)
#include <limits>  // Required for: std::numeric_limits

#include "data/sDataUnit.h"

namespace timestamp_test {

class FixedClock : public ::testing::Test {
protected:
    void TearDown() override { SetLocalClock({}); }
    static void Fix(int day, int hour, int minute, int second, int ms) {
        SetLocalClock([=] { return LocalClockReading{day, hour, minute, second, ms}; });
    }
};

TEST_F(FixedClock, FirstOfMonthJustAfterMidnight) {
    Fix(1, 0, 0, 1, 500);
    EXPECT_EQ(TimeStamp(), 86401.5f);
    EXPECT_EQ(DayOfMonth(), 1);
}

TEST_F(FixedClock, LastSecondOfThe31st) {
    Fix(31, 23, 59, 59, 0);
    EXPECT_EQ(TimeStamp(), 2764799.0f);
    EXPECT_EQ(DayOfMonth(), 31);
}

TEST_F(FixedClock, MonthChangeMakesStoredTimesLookFarAway) {
    Fix(31, 23, 55, 0, 0);
    const int32_t stored = RoundEven(TimeStamp());
    Fix(1, 0, 0, 30, 0);
    EXPECT_GT(stored - TimeStamp(), 2000000.0f);
}

// Today's day of the month as the C library reads the local clock.
int Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mday;
}

TEST_F(FixedClock, EmptyClockRestoresTheLocalClock) {
    // The injected day is never today's, so a clock left injected cannot pass for the real one.
    const int before = Today();
    Fix(before == 5 ? 6 : 5, 1, 2, 3, 4);
    SetLocalClock({});
    const float now = TimeStamp();
    const int day = DayOfMonth();
    const int after = Today();  // the test may run across midnight
    EXPECT_TRUE(day == before || day == after) << "day " << day << ", today " << before;
    EXPECT_GE(now, 86400.0f * static_cast<float>(before));
    EXPECT_LT(now, 86400.0f * static_cast<float>(after + 1));
}

TEST(RoundEven, TiesGoToTheEvenNeighbour) {
    const struct {
        double value;
        int32_t rounded;
    } cases[] = {
        {0.5, 0},   {1.5, 2},  {2.5, 2},         {-0.5, 0},        {-2.5, -2},           {0.49, 0},
        {-1.5, -2}, {2.51, 3}, {86401.5, 86402}, {86400.5, 86400}, {2764799.0, 2764799}, {2764798.75, 2764799},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundEven(c.value), c.rounded) << c.value;
}

TEST_F(FixedClock, StoredTimeStampsRoundToEven) {
    Fix(1, 0, 0, 1, 500);
    EXPECT_EQ(RoundEven(TimeStamp()), 86402);
    Fix(1, 0, 0, 2, 500);
    EXPECT_EQ(RoundEven(TimeStamp()), 86402);
    Fix(31, 23, 59, 59, 0);
    EXPECT_EQ(RoundEven(TimeStamp()), 2764799);
}

TEST(RoundEven, OutOfRangeIsClampedAndNaNIsZero) {
    EXPECT_EQ(RoundEven(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RoundEven(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RoundEven(NAN), 0);
}

}  // namespace timestamp_test
