/*
 * Checks a cycle of three daily gifts, driven by a server time that the tests set by hand. A claim
 * sets the gift's task bit, stores the time, pays coins, saves and reports an event. The next gift
 * opens one day after the claim before it and stays open up to and including two days after it; a
 * missed window clears the whole cycle. That clearing happens while availability is being asked,
 * so the order of the questions shapes the answers.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/GameData.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "framework/ZUNUserData.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/support/FakePlatformSide.h"

namespace {

// The gift numbers are also the numbers of the task bits, and a gift's claim time is kept in the
// progress value three higher: 4 in 7, 5 in 8, 6 in 9.
constexpr int kGift1 = 4;
constexpr int kGift2 = 5;
constexpr int kGift3 = 6;
constexpr int kDay = 86400;
constexpr int kStart = 1700000000;

class DayGiftTest : public economytest::EconomyFixture {
protected:
    // Answers for gifts 4, 5 and 6 asked in this order, as the gift dialog asks.
    std::string ask() {
        std::string out;
        // Asking can change state: a question about a later gift may reset the cycle after gift 4
        // has been answered from the old one. A different order would give different strings.
        for (int gift : {kGift1, kGift2, kGift3})
            out += p->isDayGiftAvailable(gift) ? '1' : '0';
        return out;
    }
    void at(int seconds) { GameData::runningTime = seconds; }
    // The claim stores the current server time, so the clock has to be set first. It stays at that
    // time afterwards.
    void claim(int gift, int seconds) {
        at(seconds);
        p->completeDayGiftTask(gift);
    }
    // Reads the stored bits only, so unlike ask() it can't reset the cycle.
    std::string giftBits() const {
        std::string out;
        for (int bit : {kGift1, kGift2, kGift3})
            out += p->isTaskCompleted(bit) ? '1' : '0';
        return out;
    }

    UserProgressManager* p = UserProgressManager::getInstance();
    CoinsManager* cm = CoinsManager::getInstance();
    testsupport::FakePlatformSide platform;
};

TEST_F(DayGiftTest, WithoutAServerTimeNothingIsAvailableOrClaimed) {
    for (int gift : {kGift1, kGift2, kGift3}) {
        SCOPED_TRACE(gift);
        at(-1);
        EXPECT_FALSE(p->isDayGiftAvailable(gift));
        p->completeDayGiftTask(gift);
        EXPECT_EQ(cm->getCoins(), 0);
        EXPECT_EQ(giftBits(), "000");
        EXPECT_EQ(p->getProgressValue(7), 0);
    }
    EXPECT_EQ(platform.countOf("logEvent"), 0);
    // Even a claimed cycle is not reset while the time is unknown.
    claim(kGift1, kStart);
    // The clock is unknown again, and the claim must survive the questions: its bit and its stored
    // time are both still there.
    at(-5);
    EXPECT_EQ(ask(), "000");
    EXPECT_EQ(giftBits(), "100");
    EXPECT_EQ(p->getProgressValue(7), kStart);
}

TEST_F(DayGiftTest, ClaimsPayStoreTheTimeSaveAndReport) {
    struct Case {
        int gift;
        int offset;
        int valueIndex;
        const char* bits;
        int paid;
        int coins;
        const char* params;
    };
    // The rows build on each other within one cycle, so the coins add up: 100, then 100 + 150 =
    // 250, then 250 + 300 = 550.
    const Case cases[] = {
        {kGift1, 0, 7, "100", 100, 100, R"({"day":1})"},
        {kGift2, kDay, 8, "110", 150, 250, R"({"day":2})"},
        {kGift3, 2 * kDay, 9, "111", 300, 550, R"({"day":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        at(kStart + c.offset);
        ASSERT_TRUE(p->isDayGiftAvailable(c.gift));
        // Drops the events of earlier rows, so that the count of 1 below belongs to this claim
        // alone.
        platform.clearCalls();
        p->completeDayGiftTask(c.gift);
        EXPECT_EQ(p->getProgressValue(c.valueIndex), kStart + c.offset);
        EXPECT_EQ(giftBits(), c.bits);
        EXPECT_EQ(cm->getCoins(), c.coins);
        ASSERT_EQ(platform.countOf("logEvent"), 1);
        const testsupport::PlatformCall* event = platform.lastCall("logEvent");
        ASSERT_EQ(event->texts.size(), 2u);
        EXPECT_EQ(event->texts[0], "NameGiftReward");
        EXPECT_EQ(event->texts[1], c.params);
        ASSERT_EQ(event->numbers.size(), 1u);
        EXPECT_EQ(event->numbers[0], c.paid);
        // Saved at once: a restart reads it back.
        restart();
        // The next row carries on from the record just read back, so a claim that wasn't saved
        // would also break the rows after it.
        EXPECT_EQ(giftBits(), c.bits);
        EXPECT_EQ(cm->getCoins(), c.coins);
    }
}

TEST_F(DayGiftTest, OtherGiftNumbersDoNothing) {
    at(kStart);
    // 3 and 7 are the direct neighbours of the valid range 4 to 6.
    for (int gift : {3, 7, 0, -1}) {
        SCOPED_TRACE(gift);
        EXPECT_FALSE(p->isDayGiftAvailable(gift));
        p->completeDayGiftTask(gift);
    }
    EXPECT_EQ(cm->getCoins(), 0);
    EXPECT_EQ(giftBits(), "000");
    EXPECT_EQ(platform.countOf("logEvent"), 0);
}

TEST_F(DayGiftTest, GiftTwoWindowAfterGiftOne) {
    struct Case {
        int offset;
        const char* answers;  // gifts 4, 5, 6
        const char* bitsAfter;
    };
    const Case cases[] = {
        {0, "000", "100"},        {kDay - 1, "000", "100"},     {kDay, "010", "100"},
        {2 * kDay, "010", "100"}, {2 * kDay + 1, "000", "000"},  // missed: the cycle restarts while
                                                                 // answering gift 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Starts each row from a claim at kStart. Only the last row resets the cycle, so the
        // earlier ones merely store the same time again.
        claim(kGift1, kStart);
        at(kStart + c.offset);
        // Must come before the check of the bits, since asking is what resets a missed cycle. In
        // the last row gift 4 is answered while its bit is still set, hence "000" and not "100".
        EXPECT_EQ(ask(), c.answers);
        EXPECT_EQ(giftBits(), c.bitsAfter);
    }
    // After the restart gift 1 is available again and the claim times are gone.
    EXPECT_EQ(ask(), "100");
    EXPECT_EQ(p->getProgressValue(7), 0);
}

TEST_F(DayGiftTest, GiftThreeWindowAfterGiftTwo) {
    struct Case {
        int offset;
        const char* answers;
        const char* bitsAfter;
    };
    const Case cases[] = {
        {kDay - 1, "000", "110"},
        {kDay, "001", "110"},
        {2 * kDay, "001", "110"},
        {2 * kDay + 1, "000", "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        claim(kGift1, kStart);
        claim(kGift2, kStart + kDay);
        // The offset counts from the claim of gift 2, so the last row is three days and one second
        // after gift 1. The age of gift 1 no longer matters once gift 2 is taken.
        at(kStart + kDay + c.offset);
        EXPECT_EQ(ask(), c.answers);
        EXPECT_EQ(giftBits(), c.bitsAfter);
    }
    EXPECT_EQ(p->getProgressValue(8), 0);
    EXPECT_EQ(ask(), "100");
}

TEST_F(DayGiftTest, AfterGiftThreeTheCycleRestartsTwoDaysLater) {
    claim(kGift1, kStart);
    claim(kGift2, kStart + kDay);
    const int t3 = kStart + 2 * kDay;
    claim(kGift3, t3);
    // With all three gifts taken nothing is on offer, and the cycle holds up to and including the
    // second day.
    for (int offset : {0, kDay, 2 * kDay}) {
        SCOPED_TRACE(offset);
        at(t3 + offset);
        EXPECT_EQ(ask(), "000");
        EXPECT_EQ(giftBits(), "111");
    }
    // One second past the two days is enough to end the cycle.
    at(t3 + 2 * kDay + 1);
    EXPECT_EQ(ask(), "000");  // gift 1 was asked before gift 6 reset the cycle
    EXPECT_EQ(giftBits(), "000");
    EXPECT_EQ(ask(), "100");
    // The whole record of the cycle is cleared, on disk too.
    restart();
    EXPECT_EQ(giftBits(), "000");
    for (int index : {7, 8, 9})
        EXPECT_EQ(p->getProgressValue(index), 0);
}

// A server time of 0 or less is no time: nothing can be claimed at it, and a cycle whose claims
// have no time or lie in the future (the server clock moved back) restarts instead of locking.
TEST_F(DayGiftTest, AnUnknownOrEarlierServerTimeNeverLocksTheCycle) {
    // 0 has to be refused like a negative time, because a claim stored with 0 would look like one
    // without a time.
    at(0);
    EXPECT_EQ(ask(), "000");
    p->completeDayGiftTask(kGift1);
    EXPECT_EQ(cm->getCoins(), 0);
    EXPECT_EQ(giftBits(), "000");
    at(kStart);
    EXPECT_EQ(ask(), "100");

    const struct {
        const char* what;
        int claimed;  // gifts claimed one day apart from kStart
        int now;
    } cases[] = {
        {"clock back after gift 1", 1, kStart - 1000},
        {"clock back after gift 2", 2, kStart + kDay - 1},
        {"clock back after gift 3", 3, kStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before left behind, so each row starts its claims from an empty
        // cycle.
        p->resetDayGiftTasks();
        for (int g = 0; g < c.claimed; ++g)
            claim(kGift1 + g, kStart + g * kDay);
        at(c.now);
        // Here gift 4 is available in the same round of questions, unlike after a missed window:
        // asking about gift 4 already notices a claim that lies in the future. In the second row
        // the clock is just one second before the claim of gift 2.
        EXPECT_EQ(ask(), "100");
        EXPECT_EQ(giftBits(), "000");
    }

    // A record written before a time was known (gift 1 taken, no time kept) restarts too.
    p->resetDayGiftTasks();
    // Sets the bit directly, so progress value 7 keeps its 0 and the claim has no time to measure
    // from.
    p->setTaskCompleted(kGift1, true);
    at(kStart);
    EXPECT_EQ(ask(), "100");
    EXPECT_EQ(giftBits(), "000");
}

TEST_F(DayGiftTest, ClaimingGiftOneClearsTheLaterBits) {
    p->setTaskCompleted(kGift2, true);
    p->setTaskCompleted(kGift3, true);
    claim(kGift1, kStart);
    EXPECT_EQ(giftBits(), "100");
    // Claiming a gift clears the bits after it and keeps those before it: gift 2 leaves "110". The
    // repeated claim below removes the bit of gift 3 in the same way.
    claim(kGift2, kStart + kDay);
    p->setTaskCompleted(kGift3, true);
    claim(kGift2, kStart + kDay);
    EXPECT_EQ(giftBits(), "110");
}

TEST_F(DayGiftTest, ResetClearsOnlyTheCycle) {
    claim(kGift1, kStart);
    claim(kGift2, kStart + kDay);
    claim(kGift3, kStart + 2 * kDay);
    // Task bits 3 and 7 and progress values 6 and 10 lie just outside the ranges being cleared,
    // bits 4 to 6 and values 7 to 9. Task bit 7 and progress value 7 are separate things, so the
    // one stays while the other becomes 0.
    p->setTaskCompleted(3, true);
    p->setTaskCompleted(7, true);
    p->setProgressValue(6, 11);
    p->setProgressValue(10, 12);
    p->resetDayGiftTasks();
    // Reading the record back shows that the reset itself was saved.
    restart();
    EXPECT_EQ(giftBits(), "000");
    EXPECT_TRUE(p->isTaskCompleted(3));
    EXPECT_TRUE(p->isTaskCompleted(7));
    for (int index : {7, 8, 9})
        EXPECT_EQ(p->getProgressValue(index), 0);
    EXPECT_EQ(p->getProgressValue(6), 11);
    EXPECT_EQ(p->getProgressValue(10), 12);
    EXPECT_EQ(cm->getCoins(), 550);  // gifts paid stay paid
}

}  // namespace
