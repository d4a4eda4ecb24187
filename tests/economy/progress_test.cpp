/*
 * Drives the coin, energy and trophy balances and the task bits through their managers and checks
 * what ends up in the user record. Balances are numbers in one list of progress values and
 * finished tasks are characters in one text, both stored under their own keys in the ZUNUserData
 * record. The managers are process-wide, so each test begins by loading the settings, reloading
 * the record and clearing the bits held in memory. Tests then write through a manager, or put a
 * hand-made text or list straight into the record, and read the result back through the other
 * side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "framework/BuildSettings.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunConfig.h"
#include "tests/support/Harness.h"

namespace {

class ProgressTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string error;
        ASSERT_TRUE(ZunConfig::getInstance()->loadSettingsFile(
            PAWPAIRS_SOURCE_DIR "config/dev.json", error))
            << error;
        // The reload drops values that an earlier test left in the record in memory. It does not
        // touch the task bits, which UserProgressManager keeps itself, so the loop below clears
        // those one by one.
        ZUNUserData::getInstance()->reload();
        UserProgressManager* p = UserProgressManager::getInstance();
        for (int bit = 0; bit < UserProgressManager::kCount; ++bit)
            p->setTaskCompleted(bit, false);
    }
};

}  // namespace

TEST_F(ProgressTest, BalancesLiveInTheProgressValuesAndSurviveARestart) {
    CoinsManager* cm = CoinsManager::getInstance();
    EXPECT_EQ(cm->getCoins(), 0);  // no list yet reads as 0
    EXPECT_EQ(cm->addCoins(300), 300);
    EXPECT_EQ(cm->substractCoins(50), 250);
    EXPECT_EQ(cm->addEnergy(20), 20);
    EXPECT_EQ(cm->substractEnergy(3), 17);
    EXPECT_EQ(cm->addTrophies(4), 4);
    EXPECT_EQ(cm->substractTrophies(6), -2);  // no lower limit here
    UserProgressManager* p = UserProgressManager::getInstance();
    // The three balances are plain slots of the value list: 21 holds coins, 22 energy and 20
    // trophies. Slot 70 was never written and 500 is outside the list, and both read as 0.
    EXPECT_EQ(p->getProgressValue(21), 250);
    EXPECT_EQ(p->getProgressValue(22), 17);
    EXPECT_EQ(p->getProgressValue(20), -2);
    EXPECT_EQ(p->getProgressValue(70), 0);
    EXPECT_EQ(p->getProgressValue(500), 0);
    p->setTaskCompleted(4, true);
    p->setTaskCompleted(70, true);
    cm->save();

    // A restart reads the encrypted file back.
    ZUNUserData::getInstance()->reload();
    // Clearing bit 4 in memory makes the later check meaningful: it can only be true again because
    // readBitSet took it from the reloaded record.
    p->setTaskCompleted(4, false);
    p->readBitSet();
    EXPECT_EQ(cm->getCoins(), 250);
    EXPECT_TRUE(p->isTaskCompleted(4));
    EXPECT_TRUE(p->isTaskCompleted(70));
    EXPECT_FALSE(p->isTaskCompleted(5));
    // The text holds one character for each bit, 0 to 70, whether set or not.
    EXPECT_EQ(ZUNUserData::getInstance()->getStringForKey("_user_progress_bits", false).size(),
              71u);
}

TEST_F(ProgressTest, ReadBitSetKeepsBitsPastAShortText) {
    UserProgressManager* p = UserProgressManager::getInstance();
    p->setTaskCompleted(10, true);
    ZUNUserData::getInstance()->setStringForKey("_user_progress_bits", "1x1", false);
    p->readBitSet();
    EXPECT_TRUE(p->isTaskCompleted(0));
    EXPECT_FALSE(p->isTaskCompleted(1));  // any character but "1" clears
    EXPECT_TRUE(p->isTaskCompleted(2));
    EXPECT_TRUE(p->isTaskCompleted(10));  // past the text: unchanged
    EXPECT_FALSE(p->isTaskCompleted(-1));
    EXPECT_FALSE(p->isTaskCompleted(71));
}

TEST_F(ProgressTest, SettingTheSameValueLeavesTheRecordClean) {
    UserProgressManager* p = UserProgressManager::getInstance();
    p->setProgressValue(19, 5);
    ZUNUserData::getInstance()->save();
    ZUNLocalData& data = ZUNUserData::getInstance()->getLocalData();
    // The flag is lowered by hand so that both checks start from a known state: writing 5 over 5
    // must leave it down, and writing 6 must raise it.
    data.setIsDirty(false);
    p->setProgressValue(19, 5);
    EXPECT_FALSE(data.getIsDirty());
    p->setProgressValue(19, 6);
    EXPECT_TRUE(data.getIsDirty());
}

TEST_F(ProgressTest, ALongBitsTextSetsEveryBitAndIgnoresTheRest) {
    UserProgressManager* p = UserProgressManager::getInstance();
    // Eighty characters are nine more than there are bits, so reading must stop at bit 70.
    ZUNUserData::getInstance()->setStringForKey("_user_progress_bits", std::string(80, '1'), false);
    p->readBitSet();
    for (int bit = 0; bit < UserProgressManager::kCount; ++bit)
        EXPECT_TRUE(p->isTaskCompleted(bit)) << bit;
    // The next save writes 71 characters back.
    p->save();
    EXPECT_EQ(ZUNUserData::getInstance()->getStringForKey("_user_progress_bits", false),
              std::string(71, '1'));
}

TEST_F(ProgressTest, WritingPastAShortStoredListGrowsItWithZeros) {
    UserProgressManager* p = UserProgressManager::getInstance();
    ZUNUserData::getInstance()->setIntVectorForKey("_user_progress_values", {5, 6}, false);
    p->setProgressValue(30, 9);
    std::vector<int> values =
        ZUNUserData::getInstance()->getIntVectorForKey("_user_progress_values");
    // Writing index 30 to a list of two needs 31 entries: 5 and 6 stay, 2 to 29 become 0.
    ASSERT_EQ(values.size(), 31u);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    EXPECT_EQ(values[29], 0);
    EXPECT_EQ(values[30], 9);
    // Index 40 is past the end and counts as 0, so adding 3 returns 3 and the list grows to 41
    // entries.
    EXPECT_EQ(p->addToProgressValue(40, 3), 3);
    // Indices outside the 71 values are not stored.
    p->setProgressValue(71, 1);
    p->setProgressValue(-1, 1);
    EXPECT_EQ(p->getProgressValue(71), 0);
    // Still 41, so neither 71 nor -1 has grown the list.
    EXPECT_EQ(ZUNUserData::getInstance()->getIntVectorForKey("_user_progress_values").size(), 41u);
}
