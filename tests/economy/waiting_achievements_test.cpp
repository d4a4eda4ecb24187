#include <gtest/gtest.h>

#include "content/GameData.h"
#include "economy/UserProgressManager.h"
#include "tests/economy/EconomyFixture.h"

namespace {

class WaitingAchievementsTest : public economytest::EconomyFixture {
protected:
    // base; title; description; targets 1-3; unread 6-8; coins 9-11; energy 12-14
    static engine::ValueVector achievement(const char* base, const char* t1, const char* t2,
                                           const char* t3) {
        return row(
            {base, "Title", "Reach %d", t1, t2, t3, "", "", "", "10", "20", "30", "1", "2", "3"});
    }
    UserProgressManager* p = UserProgressManager::getInstance();
};

TEST_F(WaitingAchievementsTest, TheNextLevelCountsOnceItsTargetIsReached) {
    GameData::achiSets = {achievement("41", "10", "50", "100")};
    struct Case {
        int counter;
        int level;
        int waiting;
    };
    const Case cases[] = {
        {0, 0, 0},    {9, 0, 0},     {10, 0, 1},  {49, 1, 0},
        {50, 1, 1},   {99, 2, 0},    {100, 2, 1}, {5000, 3, 0},  // all levels claimed
        {5000, 4, 0}, {5000, -1, 1},  // levels past 3 read as 3, below 0 as 0
        {10, 1, 0},                   // level 1 claimed: level 2's target applies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counter << " at level " << c.level);
        p->setProgressValue(41, c.counter);
        p->setProgressValue(42, c.level);
        EXPECT_EQ(p->getWaitingAchievementCount(), c.waiting);
    }
}

TEST_F(WaitingAchievementsTest, CountsEveryWaitingRow) {
    EXPECT_EQ(p->getWaitingAchievementCount(), 0);  // no achievements
    GameData::achiSets = {
        achievement("41", "10", "50", "100"),
        achievement("44", "1", "2", "3"),
        achievement("65", "100", "200", "300"),
        row({"59", "Short", "Reach %d"}),  // a row without targets can never be reached
        row({"70", "Past the values", "Reach %d", "0", "0", "0"}),  // its level would be value 71
        achievement("35", "0", "0", "0"),                           // targets of 0 wait at once
    };
    p->setProgressValue(41, 10);  // waiting at level 0
    p->setProgressValue(44, 3);
    p->setProgressValue(45, 3);  // done
    p->setProgressValue(65, 150);
    p->setProgressValue(66, 1);  // 150 < 200
    p->setProgressValue(59, 1000);
    EXPECT_EQ(p->getWaitingAchievementCount(), 2);
    p->setProgressValue(65, 200);
    EXPECT_EQ(p->getWaitingAchievementCount(), 3);
}

}  // namespace
