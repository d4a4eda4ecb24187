/*
 * Checks the purchase of sets with coins and the limits of the stored balances. A purchase looks
 * up the set's last table row, compares its price with the coins, and then takes the coins, sets
 * the set's bit in an ownership mask, updates a counter and saves. The counter is a count of the
 * mask's bits and stands still once a certain task is completed. Other tests check that a changed
 * trophy value drops the cached leaderboard and that sums stop at the int limits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "content/GameData.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "framework/ZUNUserData.h"
#include "tests/economy/EconomyFixture.h"

namespace {

// Index of the progress value that holds the ownership mask: bit n is set when the set with id n
// is owned.
constexpr int kOwnedSets = 30;
// Index of the progress value that holds the number of owned sets.
constexpr int kOwnedSetCounter = 53;

class SetShopTest : public economytest::EconomyFixture {
protected:
    void SetUp() override {
        // Has to come first: it resets the game data, which would throw away the rows assigned
        // below.
        EconomyFixture::SetUp();
        // id; title; price; offered; new; must be bought
        GameData::kqSets = {
            row({"0", "Puppies", "0", "1", "0", "0"}),
            row({"3", "Cats", "200", "1", "0", "1"}),
            row({"5", "Birds", "120", "1", "1", "1"}),
            row({"3", "Cats again", "250", "1", "0", "1"}),  // a repeated id: this row counts
            row({"31", "Fish", "10", "1", "0", "1"}),
            row({"40", "Beyond the mask", "50", "1", "0", "1"}),
            row({"7"}),                                 // a broken row without a price
            row({"8", "Refund", "-5", "1", "0", "1"}),  // a broken negative price
        };
    }

    // Both managers are single shared objects, so state left by one test is cleared by the
    // fixture's SetUp and not by creating new ones.
    CoinsManager* cm = CoinsManager::getInstance();
    UserProgressManager* p = UserProgressManager::getInstance();
};

TEST_F(SetShopTest, LookupTakesTheLastRowOfAnId) {
    struct Case {
        int id;
        int price;
        std::size_t cells;  // 0: no row
        const char* title;
    };
    // A price of -1 means there is none to read, be it that the row is missing or that it is too
    // short. Id 3 gives 250 from its later row, not 200 from its first.
    const Case cases[] = {
        {0, 0, 6, "Puppies"}, {3, 250, 6, "Cats again"},
        {5, 120, 6, "Birds"}, {40, 50, 6, "Beyond the mask"},
        {7, -1, 1, ""},  // the row is there, its price is not
        {99, -1, 0, ""},      {-1, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(cm->getSetPrice(c.id), c.price);
        engine::ValueVector props = cm->getSetProperties(c.id);
        ASSERT_EQ(props.size(), c.cells);
        // The row of id 7 has its id cell only, so reading a title from it would go past the end.
        if (c.cells > 1) {
            EXPECT_EQ(props[0].asInt(), c.id);
            EXPECT_EQ(props[1].asString(), c.title);
        }
    }
}

TEST_F(SetShopTest, CanBuyNeedsARowWithAPriceAndEnoughCoins) {
    cm->addCoins(250);
    EXPECT_TRUE(cm->canBuySetWithId(3));    // exactly enough for the last row's price
    EXPECT_TRUE(cm->canBuySetWithId(0));    // free
    EXPECT_FALSE(cm->canBuySetWithId(99));  // no row, even with coins
    EXPECT_FALSE(cm->canBuySetWithId(7));   // row without a price
    EXPECT_FALSE(cm->canBuySetWithId(8));   // a negative price never pays out
    // Leaves 249, one short of 250 but more than the 200 in the first row of id 3, so the refusal
    // also proves which row counts.
    cm->substractCoins(1);
    EXPECT_FALSE(cm->canBuySetWithId(3));
    cm->addCoins(10000);
    EXPECT_FALSE(cm->canBuySetWithId(99));
}

TEST_F(SetShopTest, BuyingWithExactlyEnoughCoinsOwnsTheSetAndSaves) {
    cm->addCoins(250);
    ASSERT_TRUE(cm->buySetWithId(3));
    EXPECT_EQ(cm->getCoins(), 0);
    // Set 3 is bit 3, so the mask becomes 8, and its single set bit makes the counter 1.
    EXPECT_EQ(p->getProgressValue(kOwnedSets), 1 << 3);
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 1);

    // Saved at once: a restart reads the purchase back.
    restart();
    EXPECT_EQ(cm->getCoins(), 0);
    EXPECT_EQ(p->getProgressValue(kOwnedSets), 1 << 3);
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 1);
}

TEST_F(SetShopTest, AFailedPurchaseChangesNothing) {
    cm->addCoins(249);
    ZUNLocalData& data = ZUNUserData::getInstance()->getLocalData();
    ZUNUserData::getInstance()->save();
    // Adding coins has changed the record. Saving it and clearing the mark first means that a mark
    // found at the end can only come from the failed purchases.
    data.setIsDirty(false);
    // The three refusals have different reasons: one coin too few, no row at all, and a negative
    // price, which would otherwise add coins.
    EXPECT_FALSE(cm->buySetWithId(3));
    EXPECT_FALSE(cm->buySetWithId(99));
    EXPECT_FALSE(cm->buySetWithId(8));
    EXPECT_EQ(cm->getCoins(), 249);
    EXPECT_EQ(p->getProgressValue(kOwnedSets), 0);
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 0);
    EXPECT_FALSE(data.getIsDirty());
}

TEST_F(SetShopTest, AnOwnedSetIsNeverSoldAgain) {
    cm->addCoins(1000);
    ASSERT_TRUE(cm->buySetWithId(5));
    EXPECT_TRUE(cm->isSetOwned(5));
    // 880 coins are left and the price is 120, so it is ownership that refuses the second
    // purchase, not the balance.
    EXPECT_FALSE(cm->buySetWithId(5));
    EXPECT_EQ(cm->getCoins(), 1000 - 120);
    EXPECT_EQ(p->getProgressValue(kOwnedSets), 1 << 5);
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 1);
}

TEST_F(SetShopTest, OwnershipHasOneBitPerIdUpToThirtyOneAndNothingPastItIsForSale) {
    // Built as unsigned because 1 << 31 doesn't fit a signed int; the cast is needed since
    // progress values are ints.
    p->setProgressValue(kOwnedSets, static_cast<int>((1u << 31) | (1u << 3)));
    // Ids outside 0 to 31 have no bit in the mask and count as owned, which is what keeps them
    // from being sold.
    const struct {
        int id;
        bool owned;
    } cases[] = {{3, true}, {4, false}, {31, true}, {0, false}, {32, true}, {40, true}, {-1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(cm->isSetOwned(c.id), c.owned) << c.id;
}

TEST_F(SetShopTest, OwnedSetCounterFollowsTheMaskIncludingTheTopBit) {
    cm->addCoins(1000);
    // Writes the mask without touching the counter. The next purchase must then give 2, which
    // shows that the counter is taken from the mask and not raised by one from 0.
    p->setProgressValue(kOwnedSets, 1);  // set 0 already owned
    ASSERT_TRUE(cm->buySetWithId(5));
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 2);
    ASSERT_TRUE(cm->buySetWithId(31));
    // Bits 31, 5 and 0 are set. With the top bit the int is negative, so it is compared as
    // unsigned, and the count must still be 3.
    EXPECT_EQ(static_cast<unsigned>(p->getProgressValue(kOwnedSets)), 0x80000021u);
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 3);
}

TEST_F(SetShopTest, ASetIdOfThirtyTwoOrMoreIsNeverForSale) {
    cm->addCoins(100);
    p->setProgressValue(kOwnedSets, 1 << 3);
    // 100 coins would cover the price of 50, so the id alone is the reason. A shift that wrapped
    // at 32 would turn id 40 into bit 8; the mask must keep only bit 3.
    EXPECT_FALSE(cm->canBuySetWithId(40));
    EXPECT_FALSE(cm->buySetWithId(40));
    EXPECT_EQ(cm->getCoins(), 100);
    EXPECT_EQ(p->getProgressValue(kOwnedSets), 1 << 3);
}

TEST_F(SetShopTest, OwnedSetCounterStopsOnceItsLastLevelIsClaimed) {
    cm->addCoins(1000);
    ASSERT_TRUE(cm->buySetWithId(3));
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 1);
    // From here on the mask still grows, from 8 to 40, while the counter stays at 1.
    p->setTaskCompleted(55, true);
    ASSERT_TRUE(cm->buySetWithId(5));
    EXPECT_EQ(p->getProgressValue(kOwnedSets), (1 << 3) | (1 << 5));
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 1);
    // Bits 53 and 54 (the first levels) do not stop it.
    p->setTaskCompleted(55, false);
    p->setTaskCompleted(53, true);
    p->setTaskCompleted(54, true);
    ASSERT_TRUE(cm->buySetWithId(0));
    // Goes from 1 to 3 in one purchase, because the count also catches up on set 5, bought while
    // the counter stood still.
    EXPECT_EQ(p->getProgressValue(kOwnedSetCounter), 3);
}

class BalanceTest : public economytest::EconomyFixture {
protected:
    CoinsManager* cm = CoinsManager::getInstance();
};

TEST_F(BalanceTest, ATrophyChangeDropsTheCachedLeaderboard) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can't capture anything and fetch the managers
        // themselves.
        void (*change)();
        bool drops;
    };
    const Case cases[] = {
        {"add 0", [] { CoinsManager::getInstance()->addTrophies(0); }, false},
        {"substract 0", [] { CoinsManager::getInstance()->substractTrophies(0); }, false},
        {"set the same", [] { UserProgressManager::getInstance()->setProgressValue(20, 7); },
         false},
        {"add to value 20 by 0",
         [] { UserProgressManager::getInstance()->addToProgressValue(20, 0); }, false},
        {"coins", [] { CoinsManager::getInstance()->addCoins(5); }, false},
        {"energy", [] { CoinsManager::getInstance()->addEnergy(5); }, false},
        {"add 1", [] { CoinsManager::getInstance()->addTrophies(1); }, true},
        {"substract 3", [] { CoinsManager::getInstance()->substractTrophies(3); }, true},
        {"set value 20", [] { UserProgressManager::getInstance()->setProgressValue(20, 99); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the leaderboard is loaded, because this write may itself change the
        // trophies and drop the cache. It also gives "set the same" its 7 to match.
        UserProgressManager::getInstance()->setProgressValue(20, 7);
        ZUNUserData* record = ZUNUserData::getInstance();
        record->onNetworkRequestResponse(
            "_leaderboard", 0, R"({"error":0,"data":{"list":[{"n":"Ann","v":[1,1,50,3]}]}})");
        // Makes sure the reply was cached; without that, the rows expecting a drop would pass for
        // nothing.
        ASSERT_TRUE(record->checkLeaderBoard());
        c.change();
        EXPECT_EQ(record->checkLeaderBoard(), !c.drops);
        EXPECT_EQ(record->getLeaderBoard().Empty(), c.drops);
    }
}

TEST_F(BalanceTest, BalancesStopAtTheIntLimitsInsteadOfWrapping) {
    cm->addCoins(INT_MAX);
    EXPECT_EQ(cm->addCoins(1), INT_MAX);
    EXPECT_EQ(cm->getCoins(), INT_MAX);
    // Subtracting INT_MIN means adding 2147483648, which an int can't hold, so negating the amount
    // first would overflow. The balance has to stay at the top.
    EXPECT_EQ(cm->substractCoins(INT_MIN), INT_MAX);
    cm->substractEnergy(INT_MAX);
    // The energy stands at -2147483647, so taking 2 more would pass INT_MIN by one and stops there
    // instead.
    EXPECT_EQ(cm->substractEnergy(2), INT_MIN);
    EXPECT_EQ(cm->addEnergy(INT_MIN), INT_MIN);
    // Exact again: -2147483648 + 2147483647 = -1, so stopping at a limit leaves a normal value to
    // go on from.
    EXPECT_EQ(cm->addEnergy(INT_MAX), -1);
}

}  // namespace
