/*
 * Drives the dialog that sells a set for coins by tapping its buttons and advancing simulated
 * time, then reads the coin balance, the owned-set bits, the posted notifications and the dialogs
 * still open. openFor fixes the balance and passes the dialog the resulting affordability, which
 * decides whether it offers the buy button or the get-coins button. The managers are singletons,
 * so the balance is set again at each opening. Tests that inspect notifications caused by a tap
 * clear the recorded ones between opening and tapping.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EconomyDialogFixture.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/OpenSetDialog.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/ui/Button.h"

using testsupport::advance;
using testsupport::tap;

namespace {

constexpr int kBuyButton = 20227;
constexpr int kGetCoinsButton = 20220;
// A progress value used as a bit mask: set n is bit n, so owning set 4 means that 1 << 4 = 16 is
// present.
constexpr int kOwnedSets = 30;
constexpr int kSet = 4;  // "Aquarium", 500 coins

class OpenSetDialogTest : public EconomyDialogFixture {
protected:
    // Reaches the wanted balance by subtracting the difference. With 0 coins and 500 wanted it
    // subtracts -500, so this relies on substractCoins taking negative amounts.
    OpenSetDialog* openFor(int setId, int coins, bool fromStore = false) {
        CoinsManager* balances = CoinsManager::getInstance();
        balances->substractCoins(balances->getCoins() - coins);
        balances->save();
        // Must be read after the balance is set. The dialog gets this answer once, before it
        // opens, and coins spent later do not change which button it shows.
        const bool cannotAfford = !balances->canBuySetWithId(setId);
        return open<OpenSetDialog>(DialogTag::OpenSetDialog, true, [&](OpenSetDialog* dialog) {
            dialog->setSetId(setId);
            dialog->setCannotAfford(cannotAfford);
            dialog->setFromStore(fromStore);
        });
    }
    // Gives null when the panel has no such child, which the tests use to prove that a button was
    // left out.
    engine::Node* panelChild(OpenSetDialog* dialog, int tag) {
        return testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, tag});
    }
    // Open dialogs are children of the holder under their own tag, so a missing child means the
    // dialog has closed and been removed.
    bool isOpen(int tag) const { return holder()->getChildByTag(tag) != nullptr; }
};

TEST_F(OpenSetDialogTest, BuyingWithExactlyThePriceUnlocksTheSetAndClosesAfterTheShine) {
    ASSERT_EQ(CoinsManager::getInstance()->getSetPrice(kSet), 500);
    OpenSetDialog* dialog = openFor(kSet, 500);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(panelChild(dialog, kBuyButton), nullptr);
    EXPECT_EQ(panelChild(dialog, kGetCoinsButton), nullptr);
    EXPECT_TRUE(showsText(dialog, "500"));
    EXPECT_TRUE(showsText(dialog, Translation::text(69)));
    // Drops whatever opening the dialog produced, so the names and events below come from the tap.
    _posted.clear();
    platform().clearCalls();

    tap(panelChild(dialog, kBuyButton));
    // Long enough for the purchase to go through but short of the end of the shine, so the dialog
    // can still be inspected.
    advance(0.2f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 0);
    EXPECT_NE(UserProgressManager::getInstance()->getProgressValue(kOwnedSets) & (1 << kSet), 0);
    // The menu hears of the new set before it is asked to sync.
    const std::vector<std::string> names = postedNames();
    auto unlocked = std::find(names.begin(), names.end(), "_set_unlocked");
    auto synced = std::find(names.begin(), names.end(), "_force_sync");
    // Both names must be present before going on: the position of the first is used as an index
    // below, and end() would point past the list.
    ASSERT_NE(unlocked, names.end());
    ASSERT_NE(synced, names.end());
    EXPECT_LT(unlocked - names.begin(), synced - names.begin());
    // The names stand in the same order as the posted entries, so a position in one list is valid
    // in the other.
    EXPECT_EQ(_posted[unlocked - names.begin()].code, kSet);
    const auto spent = events("NameSpentCredits");
    ASSERT_EQ(spent.size(), 1u);
    EXPECT_EQ(spent[0].texts.at(1), "{\"setId\":4,\"from\":\"dialog\"}");
    EXPECT_EQ(spent[0].numbers.at(0), 500);
    auto* close = dynamic_cast<engine::ui::Button*>(panelChild(dialog, ButtonTag::Close));
    ASSERT_NE(close, nullptr);
    // The coins are already gone while the shine runs, and during that time the dialog cannot be
    // closed by hand.
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(panelChild(dialog, 42)->isVisible());
    EXPECT_NE(testsupport::findByTagPath(dialog, {NodeTag::DialogPanel, 8011, 8001}), nullptr);

    advance(3.f);
    EXPECT_FALSE(isOpen(DialogTag::OpenSetDialog));
}

TEST_F(OpenSetDialogTest, WithoutEnoughCoinsItShowsTheMissingCoinsAndLeadsToTheStore) {
    OpenSetDialog* dialog = openFor(kSet, 120);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(panelChild(dialog, kBuyButton), nullptr);
    auto* getCoins = dynamic_cast<engine::ui::Button*>(panelChild(dialog, kGetCoinsButton));
    ASSERT_NE(getCoins, nullptr);
    EXPECT_EQ(getCoins->getTitleText(), Translation::text(67));
    // The missing amount, not the price: 500 - 120 = 380.
    EXPECT_TRUE(showsText(dialog, "380"));
    EXPECT_TRUE(showsText(dialog, Translation::text(68)));
    EXPECT_EQ(panelChild(dialog, 42), nullptr);
    _posted.clear();

    tap(getCoins);
    advance(0.1f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 120);
    EXPECT_EQ(UserProgressManager::getInstance()->getProgressValue(kOwnedSets) & (1 << kSet), 0);
    EXPECT_EQ(countPosted("_set_unlocked"), 0);
    auto* store = dynamic_cast<StoreDialog*>(holder()->getChildByTag(DialogTag::StoreDialog));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getShowContent(), StoreDialog::kPayPage);
    // The store keeps the dialog it was reached from at the front of its post-close tags.
    EXPECT_EQ(store->getPostCloseTags().front(), DialogTag::OpenSetDialog);
    advance(3.f);
    EXPECT_FALSE(isOpen(DialogTag::OpenSetDialog));
}

TEST_F(OpenSetDialogTest, OpenedFromTheStoreItSwitchesTheStoreToItsCoinPacksInPlace) {
    StoreDialog* store = StoreDialog::create(mainLayer(), nullptr, DialogTag::StoreDialog);
    ASSERT_NE(store, nullptr);
    store->setStates(DialogState::Show, DialogState::Show);
    store->setPositions(DialogPosition::Right, DialogPosition::Origin);
    store->run();
    // Lets the store finish coming in before the second dialog opens beside it.
    advance(2.f);
    OpenSetDialog* dialog = openFor(kSet, 120, true);
    ASSERT_NE(dialog, nullptr);

    tap(panelChild(dialog, kGetCoinsButton));
    // Comparing pointers shows that the same store object still sits under the tag; a replacement
    // would carry the tag too.
    EXPECT_EQ(holder()->getChildByTag(DialogTag::StoreDialog), store) << "no second store";
    EXPECT_EQ(store->getShowContent(), StoreDialog::kPayPage);
    EXPECT_EQ(store->getFromState(), DialogState::Activate);
    EXPECT_EQ(store->getPostCloseTags().front(), DialogTag::OpenSetDialog);
    advance(2.f);
    EXPECT_FALSE(isOpen(DialogTag::OpenSetDialog));
    EXPECT_TRUE(isOpen(DialogTag::StoreDialog));
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 120);
}

TEST_F(OpenSetDialogTest, CoinsSpentElsewhereSinceOpeningMakeTheBuyButtonChangeNothing) {
    OpenSetDialog* dialog = openFor(kSet, 600);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(panelChild(dialog, kBuyButton), nullptr);
    // 600 coins covered the price of 500, so the buy button was built. Now 400 remain, so the tap
    // has to check the balance again instead of trusting what the dialog was told when it opened.
    CoinsManager::getInstance()->substractCoins(200);
    _posted.clear();
    platform().clearCalls();

    tap(panelChild(dialog, kBuyButton));
    advance(0.2f);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 400);
    EXPECT_EQ(UserProgressManager::getInstance()->getProgressValue(kOwnedSets) & (1 << kSet), 0);
    EXPECT_EQ(countPosted("_set_unlocked"), 0);
    EXPECT_EQ(countPosted("_force_sync"), 0);
    EXPECT_TRUE(events("NameSpentCredits").empty());
    advance(3.f);
    EXPECT_FALSE(isOpen(DialogTag::OpenSetDialog)) << "it still closes after the shine";
}

TEST_F(OpenSetDialogTest, TheCloseButtonClosesWithoutBuying) {
    OpenSetDialog* dialog = openFor(kSet, 900);
    ASSERT_NE(dialog, nullptr);
    tap(panelChild(dialog, ButtonTag::Close));
    advance(1.f);
    EXPECT_FALSE(isOpen(DialogTag::OpenSetDialog));
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 900);
    EXPECT_EQ(countPosted("_force_sync"), 0);
}

TEST_F(OpenSetDialogTest, LooksRightInBothForms) {
    // The price of 500 lies between the two balances, so the first pass shows the buying form and
    // the second the short one. Each pass closes its dialog before the next opens another under
    // the same tag.
    for (int coins : {900, 120}) {
        OpenSetDialog* dialog = openFor(kSet, coins);
        ASSERT_NE(dialog, nullptr);
        advance(1.f);
        const std::string name = coins == 900 ? "openset_buy.png" : "openset_short.png";
        // The file name is appended as it stands, so a directory given here has to end with a path
        // separator.
        const char* dir = std::getenv("PAWPAIRS_SHOT_DIR");
        EXPECT_TRUE(renderTo((dir ? std::string(dir) : writableDir()) + name));
        tap(panelChild(dialog, ButtonTag::Close));
        advance(1.f);
    }
}

}  // namespace
