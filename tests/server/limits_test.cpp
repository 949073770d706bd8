// kestrava-server's log cut, log line budget and guessing throttle, driven with a clock of the
// test's own (server/sLimits.h).
#include <gtest/gtest.h>

#include <string>  // Required for: std::string

#include "server/sLimits.h"

namespace limits_test {

using server::GuessThrottle;
using server::LineBudget;
using server::LogText;

TEST(ServerLimits, LogTextKeepsSixtyFourBytesAndNotesTheWholeLength) {
    struct Case {
        std::string text, logged;
    };
    const std::string sixtyFour(64, 'a');
    const Case cases[] = {
        {"", ""},
        {"demo", "demo"},
        {sixtyFour, sixtyFour},
        {sixtyFour + "b", sixtyFour + "...(65 bytes)"},
        {std::string(65500, '\x01'), std::string(64, '\x01') + "...(65500 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(LogText(c.text), c.logged) << c.text.size();
}

TEST(ServerLimits, APeerGetsItsBurstThenItsRateAndHearsOfWhatWasSkipped) {
    LineBudget budget(4, 2, 1000, 1000);  // 4 lines at once, then 2 a second
    uint64_t skipped = 99;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(budget.Take("10.0.0.1", 0, skipped)) << i;
        EXPECT_EQ(skipped, 0u);
    }
    EXPECT_FALSE(budget.Take("10.0.0.1", 0, skipped));
    EXPECT_FALSE(budget.Take("10.0.0.1", 100, skipped));
    EXPECT_FALSE(budget.Take("10.0.0.1", 400, skipped));
    // Another address has a bucket of its own.
    EXPECT_TRUE(budget.Take("10.0.0.2", 400, skipped));
    // Half a second gives one line back, and it tells of the three that were not written.
    EXPECT_TRUE(budget.Take("10.0.0.1", 500, skipped));
    EXPECT_EQ(skipped, 3u);
    EXPECT_FALSE(budget.Take("10.0.0.1", 500, skipped));
}

TEST(ServerLimits, ManyAddressesTogetherShareOneBudget) {
    LineBudget budget(100, 100, 10, 1);
    uint64_t skipped = 0;
    int written = 0;
    for (int peer = 0; peer < 50; ++peer) written += budget.Take("10.0.1." + std::to_string(peer), 0, skipped);
    EXPECT_EQ(written, 10);
    EXPECT_TRUE(budget.Take("10.0.1.10", 1000, skipped));
    EXPECT_EQ(skipped, 1u);  // its one line that found the shared budget empty
}

TEST(ServerLimits, APeerWhoseBucketIsFullAgainIsForgotten) {
    LineBudget budget(4, 2, 1000, 1000);
    uint64_t skipped = 0;
    for (int i = 0; i < 6; ++i) budget.Take("10.0.0.1", 0, skipped);
    budget.Take("10.0.0.2", 0, skipped);
    budget.Prune(1000);  // 10.0.0.2 is full again; 10.0.0.1 still has lines untold
    EXPECT_EQ(budget.Tracked(), 1u);
    EXPECT_TRUE(budget.Take("10.0.0.1", 1000, skipped));
    EXPECT_EQ(skipped, 2u);
    budget.Prune(10000);
    EXPECT_EQ(budget.Tracked(), 0u);
}

TEST(ServerLimits, AddressesSkippedWhileTheSharedBudgetWasEmptyAreToldAndThenForgotten) {
    LineBudget budget(4, 2, 3, 0.001);  // the shared budget runs dry at once and hardly refills
    uint64_t skipped = 0;
    int written = 0;
    for (int peer = 0; peer < 10; ++peer) written += budget.Take("10.0.2." + std::to_string(peer), 0, skipped);
    EXPECT_EQ(written, 3);
    budget.Prune(60000);  // their own buckets are full again, but their lines are untold
    EXPECT_EQ(budget.Tracked(), 7u);
    auto untold = budget.TakeSkipped();
    ASSERT_EQ(untold.size(), 7u);
    for (const auto& [peer, count] : untold) EXPECT_EQ(count, 1u) << peer;
    EXPECT_TRUE(budget.TakeSkipped().empty()) << "told once";
    budget.Prune(60001);
    EXPECT_EQ(budget.Tracked(), 0u);
}

TEST(ServerLimits, FailuresPastTheFreeOnesWaitLongerEachTimeUpToTheCeiling) {
    GuessThrottle throttle(3, 250, 4000, 1000, 30000, 60000);
    const int64_t expected[] = {0, 0, 0, 250, 500, 1000, 2000, 4000, 4000, 4000};
    int64_t now = 0;
    for (const int64_t delay : expected) {
        EXPECT_EQ(throttle.Failed("demo", "10.0.0.1", now), delay) << "failure at " << now;
        now += 10;
    }
}

TEST(ServerLimits, AnAccountTakesTurnsWhateverTheAddressesAndAnAddressIsSlowedForAnyAccount) {
    GuessThrottle throttle(2, 100, 1000, 1000, 5000, 60000);
    throttle.AddAccounts({"demo", "other"});
    // Attempts at one account from ever new addresses, all at once: two free, then one a second,
    // as far as the queue reaches, then none taken.
    const int64_t turns[] = {0, 0, 0, 1000, 2000, 3000, 4000, 5000, -1, -1};
    for (size_t i = 0; i < std::size(turns); ++i)
        EXPECT_EQ(throttle.Turn("demo", "10.0.0." + std::to_string(i + 1), 0), turns[i]) << i;
    // Later, the queue has moved on by as much.
    EXPECT_EQ(throttle.Turn("demo", "10.0.1.1", 3000), 3000);
    // Another account has turns of its own.
    EXPECT_EQ(throttle.Turn("other", "10.0.0.3", 0), 0);
    // Failures from one address at ever new names, known or not.
    EXPECT_EQ(throttle.Failed("", "10.0.0.9", 0), 0);
    EXPECT_EQ(throttle.Failed("other", "10.0.0.9", 0), 0);
    EXPECT_EQ(throttle.Failed("", "10.0.0.9", 0), 100);
    // An unknown name is not kept: only the address and the two accounts count.
    EXPECT_EQ(throttle.Tracked(), 3u);
    EXPECT_EQ(throttle.Turn("nobody", "10.0.0.9", 0), 0) << "not an account: nothing to take turns at";
    EXPECT_EQ(throttle.Tracked(), 3u);
}

TEST(ServerLimits, TheAddressAnAccountLoggedInFromTakesNoTurnUntilItFails) {
    GuessThrottle throttle(1, 100, 1000, 1000, 30000, 5000);
    throttle.AddAccounts({"demo", "other"});
    EXPECT_EQ(throttle.Turn("demo", "10.0.0.1", 0), 0);
    throttle.Succeeded("demo", "10.0.0.1");
    // Others guess: the queue grows, and the player's address passes it.
    for (int i = 0; i < 5; ++i) throttle.Turn("demo", "10.0.9." + std::to_string(i), 0);
    EXPECT_EQ(throttle.Turn("demo", "10.0.0.1", 0), 0);
    // A wrong digest from it: it queues as any other.
    throttle.Failed("demo", "10.0.0.1", 0);
    EXPECT_GT(throttle.Turn("demo", "10.0.0.1", 0), 0);
}

TEST(ServerLimits, ARightPasswordClearsAndQuietForgets) {
    GuessThrottle throttle(1, 100, 1000, 1000, 30000, 5000);
    throttle.AddAccounts({"demo", "other"});
    throttle.Failed("demo", "10.0.0.1", 0);
    EXPECT_EQ(throttle.Failed("demo", "10.0.0.1", 0), 100);
    throttle.Succeeded("demo", "10.0.0.1");
    EXPECT_EQ(throttle.Failed("demo", "10.0.0.1", 0), 0);
    EXPECT_EQ(throttle.Failed("demo", "10.0.0.1", 0), 100);
    // The account's turns go on: the player's login gives guessers elsewhere no free attempts.
    EXPECT_EQ(throttle.Turn("other", "10.0.0.7", 0), 0);
    EXPECT_GE(throttle.Turn("other", "10.0.0.8", 0), 0);
    throttle.Succeeded("other", "10.0.0.7");
    EXPECT_GT(throttle.Turn("other", "10.0.0.9", 0), 0);
    // Five quiet seconds later the count starts again; Prune drops what has gone quiet.
    EXPECT_EQ(throttle.Failed("demo", "10.0.0.1", 5001), 0);
    throttle.Prune(20000);
    EXPECT_EQ(throttle.Tracked(), 0u);
    EXPECT_EQ(throttle.Turn("other", "10.0.0.4", 20000), 0) << "the account's count was forgotten";
}

TEST(ServerLimits, PastALongQueueAnAddressThatHasNotGuessedWrongIsAnsweredAtOnceAFewTimesAnHour) {
    GuessThrottle throttle(0, 0, 0, 1000, 30000, 60000, 4000, 3, 3600000);
    throttle.AddAccounts({"demo"});
    // A guesser keeps the queue ten seconds long.
    throttle.Failed("demo", "10.0.9.1", 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(throttle.Turn("demo", "10.0.9.1", 0), i * 1000) << i;
    // A new address: three attempts at once, then it queues as the guesser does.
    const int64_t fresh[] = {0, 0, 0, 10000};
    for (size_t i = 0; i < std::size(fresh); ++i) EXPECT_EQ(throttle.Turn("demo", "10.0.0.1", 0), fresh[i]) << i;
    // One that guessed wrong queues at once.
    EXPECT_EQ(throttle.Turn("demo", "10.0.0.2", 0), 0);
    throttle.Failed("demo", "10.0.0.2", 0);
    EXPECT_EQ(throttle.Turn("demo", "10.0.0.2", 0), 11000);
    // A short queue is waited for by everyone.
    GuessThrottle shortQueue(0, 0, 0, 1000, 30000, 60000, 4000, 3, 3600000);
    shortQueue.AddAccounts({"demo"});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shortQueue.Turn("demo", "10.0.0." + std::to_string(i), 0), i * 1000) << i;
    // An hour later the allowance is there again, and Prune forgets what is over.
    EXPECT_EQ(throttle.Turn("demo", "10.0.0.1", 3600010), 0);
    throttle.Prune(7300000);
    EXPECT_EQ(throttle.Tracked(), 0u);
}

}  // namespace limits_test
