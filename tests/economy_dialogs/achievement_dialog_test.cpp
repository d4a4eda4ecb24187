/*
 * Opens the achievement list over a prepared progress record, taps its claim buttons and checks
 * the payment, the stored level, the logs and the redrawn card. An achievement based at number n
 * uses value n for its counter, value n + 1 for the levels already claimed, and task bits n to n +
 * 2 for its three levels. Tests set these values before opening the dialog and look the buttons up
 * again after each claim, because a claim changes the list. The badge count from
 * UserProgressManager is compared with the list where both must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EconomyDialogFixture.h"
#include "content/Translation.h"
#include "dialogs/AchievementDialog.h"
#include "dialogs/DialogTags.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "widgets/LabelCounter.h"

using testsupport::advance;
using testsupport::tap;

namespace {

// The claim buttons of all cards share this tag, so they are told apart only by their place in the
// tree.
constexpr int kClaimButton = 21001;
// "Explorer", the first row of the table and so the top card of the list: targets 1, 2, 3;
// coins 30, 50, 100; energy 1, 2, 3.
constexpr int kExplorer = 35;

// Walks the tree depth first, parent before children, and appends every match. An ordinary lookup
// by tag would give one node, while these tests need to know how many there are.
void collectByTag(engine::Node* node, int tag, std::vector<engine::Node*>& out) {
    if (node->getTag() == tag)
        out.push_back(node);
    for (engine::Node* child : node->getChildren())
        collectByTag(child, tag, out);
}

class AchievementDialogTest : public EconomyDialogFixture {
protected:
    AchievementDialog* openList() {
        return open<AchievementDialog>(DialogTag::AchievementDialog, false);
    }
    // The result describes the list at the moment of the call. Call it again after a claim instead
    // of keeping the pointers.
    std::vector<engine::Node*> claimButtons(AchievementDialog* dialog) {
        std::vector<engine::Node*> found;
        collectByTag(dialog->getContent(), kClaimButton, found);
        return found;
    }
    // The list's card of the top row: the scroll page's block holds the cards, last row first.
    engine::Node* topCard(AchievementDialog* dialog) {
        engine::Node* block = testsupport::findByName(dialog->getContent(), "content");
        return block && !block->getChildren().empty() ? block->getChildren().back() : nullptr;
    }
    // Block 25001 shows coins, 25002 trophies and 25003 energy; 25005 is the label inside each
    // block. The result is null when the path does not lead to a LabelCounter.
    LabelCounter* counter(AchievementDialog* dialog, int block) {
        return dynamic_cast<LabelCounter*>(
            testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, block, 25005}));
    }
};

TEST_F(AchievementDialogTest, ACounterPastTheLastTargetTakesThreeClaimsEachPayingItsLevelOnce) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    CoinsManager* balances = CoinsManager::getInstance();
    // A counter of 5 is past all three targets, yet the levels must still be claimed one at a
    // time.
    progress->setProgressValue(kExplorer, 5);
    progress->save();
    AchievementDialog* dialog = openList();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->getContent()->isVisible());

    // Entry i is what the claim of level i + 1 must pay, with the sound it must play.
    const struct Level {
        int coins;
        int energy;
        int sound;
    } levels[] = {{30, 1, 55010}, {50, 2, 55011}, {100, 3, 55012}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const std::vector<engine::Node*> buttons = claimButtons(dialog);
        ASSERT_EQ(buttons.size(), 1u) << "only the reached achievement can be claimed";
        const int coins = balances->getCoins();
        const int energy = balances->getEnergy();
        // Emptying all three logs in each round makes the counts below belong to this one claim.
        platform().clearCalls();
        audio().clearCalls();
        _posted.clear();

        tap(buttons[0]);
        advance(0.5f);
        EXPECT_EQ(balances->getCoins(), coins + levels[i].coins);
        EXPECT_EQ(balances->getEnergy(), energy + levels[i].energy);
        // Value 36 and bit 36 are different things: the value holds the number of claimed levels,
        // while the bit marks level 2 as done. After the second claim value 36 is 2 and bits 35
        // and 36 are set.
        EXPECT_EQ(progress->getProgressValue(kExplorer + 1), i + 1);
        EXPECT_TRUE(progress->isTaskCompleted(kExplorer + i));
        EXPECT_EQ(progress->getProgressValue(kExplorer), 5) << "claims leave the counter alone";
        const std::vector<int> sounds = playedSounds();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), levels[i].sound), sounds.end());
        EXPECT_EQ(countPosted("_force_sync"), 1);
        const auto achieved = events("NameAchievedLevel");
        ASSERT_EQ(achieved.size(), 1u);
        EXPECT_EQ(achieved[0].texts.at(1),
                  "{\"ParameterNameContentType\":\"Explorer\",\"ParameterNameContentID\":35}");
        EXPECT_EQ(achieved[0].numbers.at(0), levels[i].coins);
        // The target is compared, not the text on show, because the label may still be counting
        // towards it.
        EXPECT_EQ(counter(dialog, 25001)->getTargetCount(), balances->getCoins());
        EXPECT_EQ(counter(dialog, 25003)->getTargetCount(), balances->getEnergy());
    }

    EXPECT_TRUE(claimButtons(dialog).empty());
    engine::Node* card = topCard(dialog);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(showsText(card, Translation::text(72)));
    // The tree dump names the sprites, which is how the test recognises the picture for three
    // claimed levels.
    EXPECT_NE(testsupport::dumpTree(card).find("Sprite(star3)"), std::string::npos);
    EXPECT_TRUE(showsText(card, "Visit the shop, the profile and the messages: 3 of 3."));
    EXPECT_EQ(progress->getWaitingAchievementCount(), 0);
}

// Claimed levels outside 0 to 3 in the record (outside data) read as the nearest level: the
// badge and the list agree, and a claim pays its level once and sets that level's bit only.
TEST_F(AchievementDialogTest, AClaimedLevelOutsideItsRangeReadsAsTheNearestLevel) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    CoinsManager* balances = CoinsManager::getInstance();
    progress->setProgressValue(kExplorer, 5);
    // The -1 stands in the slot for claimed levels, so the list must treat level 1 as the next one
    // to claim.
    progress->setProgressValue(kExplorer + 1, -1);
    progress->save();
    EXPECT_EQ(progress->getClaimedLevel(kExplorer), 0);
    AchievementDialog* dialog = openList();
    ASSERT_NE(dialog, nullptr);
    std::vector<engine::Node*> buttons = claimButtons(dialog);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(progress->getWaitingAchievementCount(), 1);

    const int coins = balances->getCoins();
    tap(buttons[0]);
    advance(0.5f);
    EXPECT_EQ(balances->getCoins(), coins + 30);
    // The new level is counted from the corrected 0 and becomes 1; adding to the raw -1 would
    // store 0 and let level 1 be paid again.
    EXPECT_EQ(progress->getProgressValue(kExplorer + 1), 1);
    EXPECT_TRUE(progress->isTaskCompleted(kExplorer));
    // With the raw -1 as an offset the claim would mark bit 35 - 1 = 34, which does not belong to
    // this achievement.
    EXPECT_FALSE(progress->isTaskCompleted(kExplorer - 1)) << "an unrelated task bit";
    // The next claim is level 2's, not level 1's again.
    buttons = claimButtons(dialog);
    ASSERT_EQ(buttons.size(), 1u);
    tap(buttons[0]);
    advance(0.5f);
    // Level 1 paid 30 and level 2 pays 50, so the balance is 80 above its start.
    EXPECT_EQ(balances->getCoins(), coins + 30 + 50);

    // Past the last level: complete, nothing to claim or count.
    progress->setProgressValue(kExplorer + 1, 7);
    EXPECT_EQ(progress->getClaimedLevel(kExplorer), 3);
    EXPECT_EQ(progress->getWaitingAchievementCount(), 0);
}

TEST_F(AchievementDialogTest, AClaimBelowTheNextTargetLeavesAProgressBarInsteadOfAButton) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    // A counter of 1 meets the first target exactly but not the second, which is 2.
    progress->setProgressValue(kExplorer, 1);
    progress->save();
    AchievementDialog* dialog = openList();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(claimButtons(dialog).size(), 1u);
    const int coins = CoinsManager::getInstance()->getCoins();
    tap(claimButtons(dialog)[0]);
    advance(0.5f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), coins + 30);
    EXPECT_TRUE(claimButtons(dialog).empty());
    engine::Node* card = topCard(dialog);
    ASSERT_NE(card, nullptr);
    EXPECT_NE(testsupport::dumpTree(card).find("Sprite(star1)"), std::string::npos);
    // The card now describes level 2: counter 1 of target 2, second of three levels, and a reward
    // of 50 coins.
    EXPECT_TRUE(showsText(card, "1/2"));
    EXPECT_TRUE(showsText(card, "Visit the shop, the profile and the messages: 2 of 3."));
    EXPECT_TRUE(showsText(card, "50"));  // the next level's coins
}

TEST_F(AchievementDialogTest, CountersCountUpFromZeroOnShowAndBackReturnsToTheMenu) {
    AchievementDialog* dialog = openList();
    ASSERT_NE(dialog, nullptr);
    // The labels need time to finish counting, since here the displayed text itself is compared
    // with the balance.
    advance(1.f);
    CoinsManager* balances = CoinsManager::getInstance();
    EXPECT_EQ(counter(dialog, 25001)->getString(), std::to_string(balances->getCoins()));
    EXPECT_EQ(counter(dialog, 25003)->getString(), std::to_string(balances->getEnergy()));
    EXPECT_EQ(counter(dialog, 25002)->getString(), std::to_string(balances->getTrophies()));
    // Set-up emptied the platform log, so this single event comes from opening the list.
    EXPECT_EQ(events("NameViewedContent").size(), 1u);

    tap(testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, ButtonTag::BackToMenu}));
    advance(1.5f);
    // Going back must take the dialog out of the holder, not just hide it.
    EXPECT_EQ(holder()->getChildByTag(DialogTag::AchievementDialog), nullptr);
}

TEST_F(AchievementDialogTest, LooksRight) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    // The picture shows cards in different states: 35 has level 1 ready to claim, while 38 has
    // counter 3 and, in value 39, all three levels claimed.
    progress->setProgressValue(kExplorer, 1);
    progress->setProgressValue(38, 3);
    progress->setProgressValue(39, 3);
    progress->setProgressValue(41, 7);
    progress->save();
    AchievementDialog* dialog = openList();
    ASSERT_NE(dialog, nullptr);
    advance(1.f);
    const char* env = std::getenv("PAWPAIRS_ACHIEVEMENTS_SHOT");
    // Only the writing of the PNG is checked; judging the picture is left to a person. The
    // environment variable chooses another place for it.
    EXPECT_TRUE(renderTo(env ? env : writableDir() + "achievements.png"));
}

}  // namespace
