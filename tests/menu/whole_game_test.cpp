#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"

using testsupport::advance;

namespace {

// A player's whole round: start offline, pick a set and a mode in the menu, find every pair on
// the board, watch the result and go back to the menu.
class WholeGameTest : public testsupport::GameFixture {
protected:
    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }
    MainDialog* menu() const { return dynamic_cast<MainDialog*>(dialog(DialogTag::MainDialog)); }
};

}  // namespace

TEST_F(WholeGameTest, APlayerFindsEveryPairAndReturnsToTheMenu) {
    boot();
    advance(0.2f);
    ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
    advance(3.5f);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(dialog(DialogTag::LoadingDialog), nullptr);

    CoinsManager* cm = CoinsManager::getInstance();
    const int coinsBefore = cm->getCoins();
    const int energyBefore = cm->getEnergy();
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
    advance(0.6f);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(cm->getEnergy(), energyBefore - MainDialog::getModeCost(1, 1));
    advance(1.5f);  // the board slides in

    // Every pair, one after the other, as a player who remembers everything.
    const int pairs = testsupport::findEveryPair(board);
    EXPECT_EQ(pairs, 6);  // a 3 x 4 board

    advance(1.f);
    auto* result = dynamic_cast<WinDialog*>(dialog(DialogTag::WinDialog));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getResult().badMatches, 0);
    advance(8.f);  // the tally counts everything up
    EXPECT_EQ(result->getStarsShown(), 3);
    EXPECT_GT(cm->getCoins(), coinsBefore);
    EXPECT_GT(cm->getTrophies(), 0);
    // The best score of set 0, plain 3 x 4.
    EXPECT_GT(engine::UserDefault::getInstance()->getIntegerForKey("011", 0), 0);

    testsupport::tap(testsupport::findByTag(result, ButtonTag::BackToMenu));
    advance(2.f);
    EXPECT_EQ(dialog(DialogTag::WinDialog), nullptr);
    EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->isVisible());
}
