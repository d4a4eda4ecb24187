/*
 * Plays the three-day gift cycle by moving GameData::runningTime and opening the pop-up again at
 * each moment of interest. Day buttons and the take button both claim the day that is due, which
 * pays coins, sets the day's task bit, may move a cycle counter and asks for a sync. Whether a day
 * is due follows from the current time, the stored times of earlier gifts and the task bits, so
 * tests set these before opening the dialog. A time of -1 means that no server time is known and
 * nothing may be claimed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EconomyDialogFixture.h"
#include "content/GameData.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GiftDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/ui/Button.h"

using testsupport::advance;
using testsupport::tap;

namespace {

// Times are in seconds. The start lies well above two days, 172800, so that the earlier gift times
// computed from it stay positive.
constexpr int kDay = 86400;
constexpr int kStart = 1'000'000;
constexpr int kTakeButton = 21004;
constexpr int kCycleCounter = 38;

class GiftDialogTest : public EconomyDialogFixture {
protected:
    GiftDialog* openGift() { return open<GiftDialog>(DialogTag::GiftDialog); }
    // The day buttons are direct children of the dialog with tags 21001 to 21003, unlike the take
    // button, which sits in the panel.
    engine::ui::Button* day(GiftDialog* dialog, int d) {
        return dynamic_cast<engine::ui::Button*>(dialog->getChildByTag(21000 + d));
    }
    engine::ui::Button* take(GiftDialog* dialog) {
        return dynamic_cast<engine::ui::Button*>(
            testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, kTakeButton}));
    }
    // The tick carries the same tag as the day button that holds it, so it is looked up from that
    // button. A tick that is absent counts as not shown.
    bool tickShown(GiftDialog* dialog, int d) {
        engine::Node* tick = day(dialog, d)->getChildByTag(21000 + d);
        return tick && tick->isVisible();
    }
    bool isOpen() const { return holder()->getChildByTag(DialogTag::GiftDialog) != nullptr; }
    // Takes whichever day is due with the take button and lets the pop-up close itself.
    void takeDueGift(GiftDialog* dialog) {
        tap(take(dialog));
        advance(2.5f);
    }
};

TEST_F(GiftDialogTest, AFullCycleTakenDayAfterDayPaysEachDayOnceAndCountsTheCycle) {
    GameData::runningTime = kStart;
    UserProgressManager* progress = UserProgressManager::getInstance();
    CoinsManager* coins = CoinsManager::getInstance();
    const struct {
        int day;
        int coins;
    } days[] = {{1, 100}, {2, 150}, {3, 300}};

    for (const auto& expected : days) {
        SCOPED_TRACE(expected.day);
        GiftDialog* dialog = openGift();
        ASSERT_NE(dialog, nullptr);
        for (int d = 1; d <= 3; ++d) {
            // Exactly one day is open at a time: in the second round day 1 is ticked, day 2 can be
            // taken and day 3 is still closed.
            EXPECT_EQ(day(dialog, d)->isEnabled(), d == expected.day) << "day " << d;
            EXPECT_EQ(tickShown(dialog, d), d < expected.day) << "day " << d;
        }
        ASSERT_TRUE(take(dialog)->isEnabled());
        const int before = coins->getCoins();
        // The recorded notifications are not emptied in this loop, so the sync is checked as one
        // more than before.
        const size_t synced = static_cast<size_t>(countPosted("_force_sync"));
        platform().clearCalls();

        takeDueGift(dialog);
        EXPECT_EQ(coins->getCoins(), before + expected.coins);
        // The three gift bits follow each other, so day 3 is kDayGift1 + 2.
        EXPECT_TRUE(progress->isTaskCompleted(UserProgressManager::kDayGift1 + expected.day - 1));
        EXPECT_EQ(progress->getProgressValue(kCycleCounter), expected.day);
        EXPECT_EQ(static_cast<size_t>(countPosted("_force_sync")), synced + 1);
        const auto gifts = events("NameGiftReward");
        ASSERT_EQ(gifts.size(), 1u);
        EXPECT_EQ(gifts[0].texts.at(1), "{\"day\":" + std::to_string(expected.day) + "}");
        EXPECT_EQ(gifts[0].numbers.at(0), expected.coins);
        EXPECT_FALSE(isOpen()) << "the pop-up closes itself after the shine";

        // The same day cannot be taken again before the next day begins.
        GameData::runningTime += kDay - 10;
        // The pop-up is opened ten seconds before the next day begins, when the gift just taken
        // still blocks all three days.
        GiftDialog* again = openGift();
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(take(again)->isEnabled());
        for (int d = 1; d <= 3; ++d)
            EXPECT_FALSE(day(again, d)->isEnabled());
        // Both ways to claim are tried on the closed day, and neither may pay or close the pop-up.
        tap(day(again, expected.day));
        tap(take(again));
        advance(0.5f);
        EXPECT_EQ(coins->getCoins(), before + expected.coins);
        EXPECT_TRUE(isOpen());
        tap(testsupport::findByTagPath(again, {NodeTag::DialogPanel, ButtonTag::Close}));
        advance(1.f);
        EXPECT_FALSE(isOpen());
        // The last ten seconds complete one full day since the gift, so each round starts exactly
        // 86400 seconds after the one before.
        GameData::runningTime += 10;
    }
    // The audio log was not emptied during the cycle, so this finds the gift sound anywhere in it.
    const std::vector<int> sounds = playedSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 55009), sounds.end());
}

TEST_F(GiftDialogTest, WithoutAServerTimeNothingIsDueAndNothingIsPaid) {
    GameData::runningTime = -1;
    const int before = CoinsManager::getInstance()->getCoins();
    GiftDialog* dialog = openGift();
    ASSERT_NE(dialog, nullptr);
    // The buttons must look unavailable as well as refuse taps, so both states are checked.
    for (int d = 1; d <= 3; ++d) {
        EXPECT_FALSE(day(dialog, d)->isEnabled());
        EXPECT_FALSE(day(dialog, d)->isBright());
    }
    EXPECT_FALSE(take(dialog)->isEnabled());
    EXPECT_FALSE(take(dialog)->isBright());
    tap(take(dialog));
    advance(0.5f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), before);
    EXPECT_EQ(countPosted("_force_sync"), 0);
}

TEST_F(GiftDialogTest, ARefusedClaimNeitherCountsNorSyncs) {
    GameData::runningTime = kStart;
    GiftDialog* dialog = openGift();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(day(dialog, 1)->isEnabled());
    // The server time is lost while the pop-up shows: the claim is refused.
    GameData::runningTime = -1;
    const int before = CoinsManager::getInstance()->getCoins();
    _posted.clear();
    // The button was enabled when the pop-up opened and still takes the tap. The claim must
    // therefore look at the time again instead of trusting the button.
    tap(day(dialog, 1));
    advance(2.5f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), before);
    EXPECT_EQ(UserProgressManager::getInstance()->getProgressValue(kCycleCounter), 0);
    EXPECT_EQ(countPosted("_force_sync"), 0);
    EXPECT_FALSE(day(dialog, 1)->isEnabled()) << "nothing is due any more";
}

TEST_F(GiftDialogTest, TheCycleCounterMovesOnlyWhenTheDaysAreTakenInOrder) {
    // A cycle whose day 2 was taken before the counter existed: day 3 leaves the counter at 1.
    GameData::runningTime = kStart;
    UserProgressManager* progress = UserProgressManager::getInstance();
    // Values 7 and 8 hold the times at which days 1 and 2 were taken. Day 2 lies exactly one day
    // back, so day 3 is due now.
    progress->setProgressValue(7, kStart - 2 * kDay);
    progress->setProgressValue(8, kStart - kDay);
    progress->setTaskCompleted(UserProgressManager::kDayGift1, true);
    progress->setTaskCompleted(UserProgressManager::kDayGift2, true);
    // In an unbroken cycle the counter would be 2 by now. Since it is 1, taking day 3 pays its 300
    // coins but must not move the counter to 3.
    progress->setProgressValue(kCycleCounter, 1);
    progress->save();

    GiftDialog* dialog = openGift();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(day(dialog, 3)->isEnabled());
    EXPECT_TRUE(tickShown(dialog, 1));
    EXPECT_TRUE(tickShown(dialog, 2));
    const int before = CoinsManager::getInstance()->getCoins();
    tap(day(dialog, 3));
    advance(2.5f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), before + 300);
    EXPECT_EQ(progress->getProgressValue(kCycleCounter), 1);
}

TEST_F(GiftDialogTest, AMissedDayRestartsTheCycleWithNothingDueUntilTheButtonsAreSetAgain) {
    GameData::runningTime = kStart;
    UserProgressManager* progress = UserProgressManager::getInstance();
    // Day 1 was taken two days and one second ago, so the day on which day 2 could be taken has
    // passed.
    progress->setProgressValue(7, kStart - 2 * kDay - 1);
    progress->setTaskCompleted(UserProgressManager::kDayGift1, true);
    progress->save();
    // The main menu has a gift button of its own that must follow the same state. It is checked
    // only when the menu is there to be searched and has it.
    auto* menuGift = dynamic_cast<engine::ui::Button*>(
        testsupport::findByTag(holder()->getChildByTag(DialogTag::MainDialog), 20216));

    GiftDialog* dialog = openGift();
    ASSERT_NE(dialog, nullptr);
    // Opening the dialog is what clears the bit; nothing else runs between the save and this
    // check.
    EXPECT_FALSE(progress->isTaskCompleted(UserProgressManager::kDayGift1)) << "cycle restarted";
    for (int d = 1; d <= 3; ++d)
        EXPECT_FALSE(day(dialog, d)->isEnabled());
    EXPECT_FALSE(take(dialog)->isEnabled());
    if (menuGift) {
        EXPECT_FALSE(menuGift->isEnabled());
        EXPECT_FALSE(menuGift->isBright());
    }

    // The first pass restarted the cycle and left the buttons off. A second pass starts from the
    // cleared bits and finds day 1 due, which then pays its usual 100 coins.
    dialog->updateTaskButton();
    EXPECT_TRUE(day(dialog, 1)->isEnabled());
    EXPECT_TRUE(take(dialog)->isEnabled());
    const int before = CoinsManager::getInstance()->getCoins();
    takeDueGift(dialog);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), before + 100);
}

TEST_F(GiftDialogTest, LooksRightWithDayOneDue) {
    // A fixed time with no gift taken yet makes day 1 due, so the picture shows the same state on
    // every run.
    GameData::runningTime = kStart;
    GiftDialog* dialog = openGift();
    ASSERT_NE(dialog, nullptr);
    advance(1.f);  // the header has sprung in
    const char* env = std::getenv("PAWPAIRS_GIFT_SHOT");
    EXPECT_TRUE(renderTo(env ? env : writableDir() + "gift.png"));
}

}  // namespace
