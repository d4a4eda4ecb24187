/*
 * Opens the energy pop-up with a chosen coin balance, presses one of its two buy buttons and
 * checks both balances, the bought-energy counter, the sync request and the analytics event. A
 * button either buys or, when the coins do not suffice, opens the store at its coin packs. Its int
 * property tells which: 0 for buying, 1 for the store. The balance has to be set before the dialog
 * opens because the buttons are drawn from it, and one test changes it afterwards to show that
 * buying looks at the balance again.
 */
#include <gtest/gtest.h>

#include "EconomyDialogFixture.h"
#include "content/Translation.h"
#include "dialogs/BuyEnergyDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "widgets/WobleButton.h"

using testsupport::advance;
using testsupport::tap;

namespace {

constexpr int kBuyOne = 21001;
constexpr int kBuyTen = 21003;
// Value 59 counts the energy bought for an achievement, and task bit 61 marks that achievement as
// done.
constexpr int kBoughtEnergy = 59;
constexpr int kBoughtEnergyDone = 61;

class BuyEnergyDialogTest : public EconomyDialogFixture {
protected:
    BuyEnergyDialog* openShop(int coins) {
        CoinsManager* balances = CoinsManager::getInstance();
        // Subtracting the difference sets the balance exactly, upwards as well: from 0 to 200 the
        // difference is -200, and taking that away adds 200.
        balances->substractCoins(balances->getCoins() - coins);
        balances->save();
        return open<BuyEnergyDialog>(DialogTag::BuyEnergyDialog);
    }
    WobleButton* button(BuyEnergyDialog* dialog, int tag) {
        return dynamic_cast<WobleButton*>(
            testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, tag}));
    }
    bool isOpen(int tag) const { return holder()->getChildByTag(tag) != nullptr; }
};

TEST_F(BuyEnergyDialogTest, PricesComeFromTheSettingsTable) {
    // The prices must be readable even when nothing can be afforded.
    BuyEnergyDialog* dialog = openShop(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPriceOne(), 25);
    EXPECT_EQ(dialog->getPriceTen(), 200);
}

TEST_F(BuyEnergyDialogTest, AnAffordablePurchaseTradesCoinsForEnergyAndUpdatesTheButtons) {
    // In the last row 210 - 25 leaves 185, enough for another single energy but not for ten at
    // 200. The rows with an exact price end at 0, which shows that a balance equal to the price is
    // enough.
    const struct Case {
        const char* name;
        int coins;      // before
        int button;     // pressed
        int energy;     // bought
        bool oneAfter;  // buy-one still affordable afterwards
        bool tenAfter;  // buy-ten still affordable afterwards
    } cases[] = {
        {"ten with exactly its price", 200, kBuyTen, 10, false, false},
        {"ten with plenty", 1000, kBuyTen, 10, true, true},
        {"one with exactly its price", 25, kBuyOne, 1, false, false},
        {"one, ten no longer affordable", 210, kBuyOne, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserProgressManager* progress = UserProgressManager::getInstance();
        CoinsManager* balances = CoinsManager::getInstance();
        BuyEnergyDialog* dialog = openShop(c.coins);
        ASSERT_NE(dialog, nullptr);
        const int price = c.button == kBuyTen ? dialog->getPriceTen() : dialog->getPriceOne();
        // The rows share one record, so energy and the bought counter keep growing. Both are read
        // before the tap and compared by difference; only the coins start at a fixed amount.
        const int energy = balances->getEnergy();
        const int bought = progress->getProgressValue(kBoughtEnergy);
        platform().clearCalls();
        audio().clearCalls();
        _posted.clear();

        tap(button(dialog, c.button));
        advance(0.5f);
        EXPECT_EQ(balances->getCoins(), c.coins - price);
        EXPECT_EQ(balances->getEnergy(), energy + c.energy);
        EXPECT_EQ(progress->getProgressValue(kBoughtEnergy), bought + c.energy);
        EXPECT_EQ(countPosted("_force_sync"), 1);
        const auto spent = events("NameSpentCredits");
        ASSERT_EQ(spent.size(), 1u);
        EXPECT_EQ(spent[0].texts.at(1), "{\"energy\":" + std::to_string(c.energy) + "}");
        EXPECT_EQ(spent[0].numbers.at(0), price);
        // Node 8011 in the panel holds the effect started by a purchase. It must be present here
        // for the check after closing to mean something.
        EXPECT_NE(testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, 8011, 8001}), nullptr);
        const std::vector<int> sounds = playedSounds();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), 55008), sounds.end());

        // Both buttons are checked whichever was pressed, since one purchase can make either of
        // them unaffordable.
        EXPECT_EQ(button(dialog, kBuyOne)->getIntProperty(), c.oneAfter ? 0 : 1);
        EXPECT_EQ(button(dialog, kBuyTen)->getIntProperty(), c.tenAfter ? 0 : 1);
        EXPECT_EQ(button(dialog, kBuyTen)->getTitleText(), Translation::text(c.tenAfter ? 20 : 67));
        advance(1.f);
        EXPECT_TRUE(showsText(dialog, std::to_string(balances->getEnergy())));

        // Closing while the effect runs removes it at once.
        tap(testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, ButtonTag::Close}));
        // Checked before time advances, so the effect must be gone in the tap itself and not at
        // the end of the hide transition.
        EXPECT_EQ(testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, 8011}), nullptr);
        advance(1.f);
        // The dialog must be gone before the next row opens another one under the same tag.
        EXPECT_FALSE(isOpen(DialogTag::BuyEnergyDialog));
    }
}

TEST_F(BuyEnergyDialogTest, EnergyBoughtAfterItsAchievementIsDoneIsNotCountedButStillSynced) {
    // The bit is set before the purchase, so the counter must stay at 0 although 25 of the 100
    // coins are spent.
    UserProgressManager::getInstance()->setTaskCompleted(kBoughtEnergyDone, true);
    UserProgressManager::getInstance()->save();
    BuyEnergyDialog* dialog = openShop(100);
    ASSERT_NE(dialog, nullptr);
    tap(button(dialog, kBuyOne));
    advance(0.5f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 75);
    EXPECT_EQ(UserProgressManager::getInstance()->getProgressValue(kBoughtEnergy), 0);
    EXPECT_EQ(countPosted("_force_sync"), 1);
}

TEST_F(BuyEnergyDialogTest, WithoutEnoughCoinsTheButtonsLeadToTheStoreCoinPacks) {
    for (int tag : {kBuyOne, kBuyTen}) {
        SCOPED_TRACE(tag);
        // With 24 coins the player is one short of the cheaper price, so both buttons must lead to
        // the store.
        BuyEnergyDialog* dialog = openShop(24);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(button(dialog, tag)->getIntProperty(), 1);
        EXPECT_EQ(button(dialog, tag)->getTitleText(), Translation::text(67));
        const int energy = CoinsManager::getInstance()->getEnergy();
        _posted.clear();
        tap(button(dialog, tag));
        // A short advance is enough for the store to appear while the pop-up may still be closing;
        // the longer one below waits for the end of that change.
        advance(0.1f);
        EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 24);
        EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), energy);
        EXPECT_EQ(countPosted("_force_sync"), 0);
        auto* store = dynamic_cast<StoreDialog*>(holder()->getChildByTag(DialogTag::StoreDialog));
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getShowContent(), StoreDialog::kPayPage);
        advance(3.f);
        EXPECT_FALSE(isOpen(DialogTag::BuyEnergyDialog)) << "closed once the store is in";
        EXPECT_TRUE(isOpen(DialogTag::StoreDialog));
        // The store is removed by hand so that the second round starts without one and cannot find
        // the first round's store.
        store->removeFromParent();
        advance(0.5f);
    }
}

TEST_F(BuyEnergyDialogTest, CoinsLostSinceTheButtonsWereDrawnAreCheckedAtTheMomentOfBuying) {
    BuyEnergyDialog* dialog = openShop(200);
    ASSERT_NE(dialog, nullptr);
    // The button was drawn as affordable and still says so when tapped, so only a check inside the
    // purchase can refuse it.
    ASSERT_EQ(button(dialog, kBuyTen)->getIntProperty(), 0);
    // The balance drops behind the pop-up's back (a record taken over from the backend).
    CoinsManager* balances = CoinsManager::getInstance();
    // 200 - 190 leaves 10 coins, less than either price.
    balances->substractCoins(190);
    balances->save();
    const int energy = balances->getEnergy();
    _posted.clear();

    tap(button(dialog, kBuyTen));
    advance(0.1f);
    EXPECT_EQ(balances->getCoins(), 10);
    EXPECT_EQ(balances->getEnergy(), energy);
    EXPECT_EQ(countPosted("_force_sync"), 0);
    EXPECT_TRUE(isOpen(DialogTag::StoreDialog)) << "the coin packs are offered instead";
}

TEST_F(BuyEnergyDialogTest, LooksRight) {
    // At 210 coins both prices, 25 and 200, can be paid, so the picture shows the two buttons in
    // their buying state.
    BuyEnergyDialog* dialog = openShop(210);
    ASSERT_NE(dialog, nullptr);
    advance(1.f);
    const char* env = std::getenv("PAWPAIRS_ENERGY_SHOT");
    EXPECT_TRUE(renderTo(env ? env : writableDir() + "energy.png"));
}

}  // namespace
