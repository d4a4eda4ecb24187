/*
 * Drives the store dialog's pay page and coins page and checks what the player sees, what is asked
 * of the platform and what happens to coins and owned sets. On the pay page a reachability check
 * comes first, a good answer leads to the product fetch, and store response codes then deliver
 * products, credit a purchase or report a failure. On the coins page a row's button opens the
 * set's pop-up, and the pop-up's own button spends the coins. The tests share the singletons for
 * coins and progress and the static set table, so they set the balance they need before opening
 * the dialog.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/GameData.h"
#include "content/Translation.h"
#include "dialogs/ActivityIndicatorDialog.h"
#include "dialogs/Notification.h"
#include "dialogs/OpenSetDialog.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/ZunConfig.h"
#include "framework/ZunUtils.h"
#include "tests/online_screens/OnlineScreensFixture.h"
#include "widgets/LabelCounter.h"
#include "widgets/ScrollPage.h"
#include "widgets/StateMarks.h"
#include "widgets/WobleButton.h"

using testsupport::advance;

namespace {

class StoreDialogTest : public onlinetest::OnlineScreensTest {
protected:
    StoreDialog* store(int page) { return open<StoreDialog>(DialogTag::StoreDialog, page); }
    // The first two products of this build's product table, as the platform store lists them.
    std::string productsJson(std::string& first, std::string& second) {
        // The table is keyed by the store type written as text. Identifiers are taken from it, not
        // invented, because the purchase test later looks one up in the same configuration to
        // learn how much it credits.
        const std::string type = std::to_string(ZunConfig::getInstance()->getStoreType());
        const rapidjson::Value& table = ZunConfig::storeIap[type.c_str()];
        first = table[0]["id"].GetString();
        second = table[1]["id"].GetString();
        return R"({"products":[{"title":"Coins","price":"0,99 €","identifier":")" + first +
               R"("},{"title":"More","price":"4,99 €","identifier":")" + second + R"("}]})";
    }
    // Walks from the dialog through the given box to its counter. A missing counter gives -1,
    // which cannot be mistaken for a balance of zero or more.
    int counter(StoreDialog* dialog, int box) {
        auto* label =
            dynamic_cast<LabelCounter*>(testsupport::findByTagPath(dialog, {30009, box, 25005}));
        return label ? label->getCurrentCount() : -1;
    }
    // Paid, offered sets of the table as (id, price).
    std::vector<std::pair<int, int>> paidSets() {
        std::vector<std::pair<int, int>> sets;
        for (const auto& row : GameData::kqSets) {
            // Columns used here: 0 is the id, 2 the price, 3 whether the set is offered, 5 whether
            // it has to be bought. Rows with fewer than six columns are skipped before column 5 is
            // read, and a price of 0 leaves out the free sets.
            if (row.size() >= 6 && row[3].asBool() && row[5].asBool() && row[2].asInt() > 0)
                sets.push_back({row[0].asInt(), row[2].asInt()});
        }
        return sets;
    }
    // Null means either that the set has no row or that its row has no buy button; a test that
    // must tell these apart needs the row itself.
    WobleButton* buyButtonOf(StoreDialog* dialog, int setId) {
        for (engine::Node* row : rowsOf(dialog->getCoinsContent())) {
            if (row->getName() == "bg" + std::to_string(setId))
                return dynamic_cast<WobleButton*>(row->getChildByTag(20218));
        }
        return nullptr;
    }
};

TEST_F(StoreDialogTest, ThePayPageWaitsThenListsTheProductsTheStoreDelivers) {
    std::string first, second;
    const std::string products = productsJson(first, second);
    StoreDialog* dialog = store(StoreDialog::kPayPage);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getPayContent()->isVisible());
    EXPECT_FALSE(dialog->getCoinsContent()->isVisible());
    EXPECT_TRUE(allWithTag(dialog->getPayContent(), 20217).empty());
    EXPECT_EQ(testsupport::visibleTexts(dialog->getPayContent()).size(), 1u);  // waiting text

    // The reachability check from showing, then the product fetch.
    ASSERT_TRUE(platform().respond("_net_check_urlstore", 0));
    EXPECT_EQ(platform().countOf("fetchProductInformation"), 1);
    platform().deliverStoreResponse(-131, products);

    auto buttons = allWithTag(dialog->getPayContent(), 20217);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->getName(), first);
    EXPECT_EQ(buttons[1]->getName(), second);
    // The y axis points up, so the larger y of the first product puts it above the second.
    EXPECT_GT(buttons[0]->getParent()->getPositionY(), buttons[1]->getParent()->getPositionY());
    EXPECT_EQ(buttons[0]->getParent()->getChildByTag(10), nullptr);
    EXPECT_NE(buttons[1]->getParent()->getChildByTag(10), nullptr);  // the "best" badge

    // A second check once products are there fetches nothing more.
    dialog->touchEvent(testsupport::findByTag(dialog, 20220),
                       engine::ui::Widget::TouchEventType::ENDED);
    // Passes when nothing is pending or when the newest request is not the page's check. The empty
    // case is tested first because back() on an empty vector is undefined.
    EXPECT_TRUE(platform().pendingRequestTags().empty() ||
                platform().pendingRequestTags().back() != "_net_check_urlstore2");
}

// More products than the page shows at once sit in one scrolling list, so the last one can be
// scrolled to and bought; a product whose identifier is not a string gets no buy button.
TEST_F(StoreDialogTest, ManyProductsScrollInOneListAndOnlyTextIdentifiersCanBeBought) {
    const std::string type = std::to_string(ZunConfig::getInstance()->getStoreType());
    const rapidjson::Value& table = ZunConfig::storeIap[type.c_str()];
    ASSERT_GT(table.Size(), 0u);
    constexpr int kProducts = 12;
    std::string products = R"({"products":[)";
    // Twelve products are made even if the table is shorter, by going round its identifiers again:
    // with five rows, product 7 would take row 7 % 5 = 2. The titles P0 to P11 stay distinct.
    for (int i = 0; i < kProducts; ++i) {
        products += std::string(i ? "," : "") + R"({"title":"P)" + std::to_string(i) +
                    R"(","price":"1","identifier":")" +
                    table[static_cast<rapidjson::SizeType>(i) % table.Size()]["id"].GetString() +
                    R"("})";
    }
    // The thirteenth product carries the bare number 42 as its identifier. It still gets a row, so
    // 13 rows and 12 buy buttons are expected below.
    products += R"(,{"title":"Odd","price":"1","identifier":42}]})";
    StoreDialog* dialog = store(StoreDialog::kPayPage);
    platform().deliverStoreResponse(-131, products);

    auto* page =
        dynamic_cast<ScrollPage*>(dialog->getPayContent()->getChildByTag(NodeTag::ScrollPage));
    ASSERT_NE(page, nullptr);
    auto rows = rowsOf(dialog->getPayContent());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kProducts + 1));
    EXPECT_EQ(allWithTag(dialog->getPayContent(), 20217).size(),
              static_cast<std::size_t>(kProducts));
    EXPECT_EQ(rows.back()->getChildByTag(20217), nullptr);
    // The first product starts on top, in view.
    const engine::Rect view = page->getBoundingBox();
    auto inView = [&](engine::Node* node) {
        const engine::Vec2 at =
            dialog->getPayContent()->convertToNodeSpace(testsupport::worldCenter(node));
        return view.containsPoint(at);
    };
    EXPECT_TRUE(inView(rows.front()));
    // Index 11 is the last product that can be bought; the odd one without a button follows it at
    // index 12. It has to start out of view, or the scrolling below would prove nothing.
    EXPECT_FALSE(inView(rows[kProducts - 1]));

    page->jumpToBottom();
    advance(0.1f);
    auto* last = dynamic_cast<WobleButton*>(rows[kProducts - 1]->getChildByTag(20217));
    ASSERT_NE(last, nullptr);
    // The button must be in view before the tap, so that the purchase shows a player could reach
    // it by scrolling.
    EXPECT_TRUE(inView(last));
    testsupport::tap(last);
    const testsupport::PlatformCall* buy = platform().lastCall("buy");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->texts.at(0), last->getName());
}

TEST_F(StoreDialogTest, APurchaseShowsTheIndicatorCreditsAndRefreshesTheCounters) {
    std::string first, second;
    const std::string products = productsJson(first, second);
    StoreDialog* dialog = store(StoreDialog::kPayPage);
    platform().deliverStoreResponse(-131, products);
    CoinsManager* cm = CoinsManager::getInstance();
    // Both balances are read before the purchase, so the checks below compare against what was
    // added and do not depend on the starting amounts.
    const int coins = cm->getCoins(), energy = cm->getEnergy();
    EXPECT_EQ(counter(dialog, 25001), coins);

    testsupport::tap(allWithTag(dialog->getPayContent(), 20217)[0]);
    const testsupport::PlatformCall* buy = platform().lastCall("buy");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->texts.at(0), first);
    advance(1.f);
    auto* indicator =
        dynamic_cast<Dialog*>(holder()->getChildByTag(DialogTag::ActivityIndicatorDialog));
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isVisible());

    // The expected credit comes from the configuration entry for the identifier that was bought,
    // so the test holds when the amounts in the table change.
    const ZunIapProduct product = ZunConfig::getInstance()->getIapIdentifierInfo(first);
    // Code -136 reports the finished purchase and names the product; the coins and energy are
    // credited from that name.
    platform().deliverStoreResponse(-136, R"({"identifier":")" + first + R"("})");
    // The balances and the counters on screen are separate: the time given here lets the counters
    // reach the new values before they are read.
    advance(2.f);
    EXPECT_EQ(cm->getCoins(), coins + product.coins);
    EXPECT_EQ(cm->getEnergy(), energy + product.energy);
    EXPECT_EQ(counter(dialog, 25001), coins + product.coins);
    EXPECT_EQ(counter(dialog, 25003), energy + product.energy);
    // The indicator may have been removed or just hidden; either counts as gone.
    auto* gone = dynamic_cast<Dialog*>(holder()->getChildByTag(DialogTag::ActivityIndicatorDialog));
    EXPECT_TRUE(gone == nullptr || !gone->isVisible());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(StoreDialogTest, StoreFailuresOfferARetryOrExplain) {
    StoreDialog* dialog = store(StoreDialog::kPayPage);
    // One dialog goes through all three codes in turn. The code without a retry comes first, while
    // no earlier failure has put a retry button on the page.
    const struct {
        int code;
        bool retry;
    } cases[] = {{-135, false}, {-130, true}, {-139, true}};
    for (const auto& c : cases) {
        // Recorded calls are cleared for each code, so the count of 1 below belongs to this
        // failure alone.
        platform().clearCalls();
        platform().deliverStoreResponse(c.code, "");
        EXPECT_EQ(dialog->getPayContent()->getChildByTag(20213) != nullptr, c.retry) << c.code;
        EXPECT_EQ(platform().countOf("showDialog"), 1) << c.code;
    }
    // The retry fetches again and cannot be pressed twice.
    platform().deliverStoreResponse(-130, "");
    auto* retry = dynamic_cast<engine::ui::Widget*>(dialog->getPayContent()->getChildByTag(20213));
    ASSERT_NE(retry, nullptr);
    platform().clearCalls();
    dialog->touchEvent(retry, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(platform().countOf("fetchProductInformation"), 1);
    // The button is disabled by the press itself, before any answer has come, which keeps a second
    // press from starting a second fetch.
    EXPECT_FALSE(retry->isEnabled());

    // A failed purchase explains itself and the dialog comes back.
    platform().clearCalls();
    platform().deliverStoreResponse(-137, "");
    EXPECT_EQ(platform().countOf("showDialog"), 1);
}

TEST_F(StoreDialogTest, SwitchingToAnEmptyPayPageChecksTheBackendAndSaysWhenItIsAway) {
    StoreDialog* dialog = store(StoreDialog::kCoinsPage);
    EXPECT_TRUE(dialog->getCoinsContent()->isVisible());
    // The check made on opening fails while the coins page is showing, and no products are fetched
    // after it.
    platform().respond("_net_check_urlstore", -117);
    EXPECT_EQ(platform().countOf("fetchProductInformation"), 0);

    // Pressing 20220 brings up the pay page. As it has no products yet, a new check goes out under
    // its own tag, ending in 2.
    dialog->touchEvent(testsupport::findByTag(dialog, 20220),
                       engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_TRUE(dialog->getPayContent()->isVisible());
    ASSERT_TRUE(platform().respond("_net_check_urlstore2", -117));
    EXPECT_EQ(platform().countOf("showDialog"), 1);
    EXPECT_EQ(platform().countOf("fetchProductInformation"), 0);
    // The page says there is no connection instead of waiting for ever, and offers a retry
    // that checks the backend again.
    auto texts = testsupport::visibleTexts(dialog->getPayContent());
    EXPECT_NE(std::find(texts.begin(), texts.end(), Translation::text(48)), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), Translation::text(0)), texts.end());
    engine::Node* retry = testsupport::findByTag(dialog->getPayContent(), 20231);
    ASSERT_NE(retry, nullptr);
    dialog->touchEvent(retry, engine::ui::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(platform().respond("_net_check_urlstore2", -117));
    // Calls were not cleared in between, so 2 stands for the first failure's message plus one for
    // the failed retry.
    EXPECT_EQ(platform().countOf("showDialog"), 2);

    // Pressing the tab again while the pay page is already open also checks again, and this time
    // status 0 leads to the first fetch of the test.
    dialog->touchEvent(testsupport::findByTag(dialog, 20220),
                       engine::ui::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(platform().respond("_net_check_urlstore2", 0));
    EXPECT_EQ(platform().countOf("fetchProductInformation"), 1);
}

TEST_F(StoreDialogTest, BuyingASetWithCoinsUnlocksItSyncsAndKeepsTheListWhereItWas) {
    auto sets = paidSets();
    ASSERT_FALSE(sets.empty());
    const auto [id, price] = sets.front();
    CoinsManager* cm = CoinsManager::getInstance();
    // Brings the balance to exactly the price plus 7, whatever it was: with 100 coins and a price
    // of 800 it adds 707 and gives 807. The change is negative when the player starts with more.
    cm->addCoins(price + 7 - cm->getCoins());
    StoreDialog* dialog = store(StoreDialog::kCoinsPage);

    auto* page = dynamic_cast<ScrollPage*>(dialog->getCoinsContent()->getChildByTag(30010));
    ASSERT_NE(page, nullptr);
    // Moves the list 40 units away from where it opens, so that a rebuilt list falling back to its
    // opening position would be noticed.
    page->setInnerContainerPosition(engine::Vec2(0.f, page->getInnerContainerPosition().y + 40.f));
    const engine::Vec2 scrolled = page->getInnerContainerPosition();

    WobleButton* buy = buyButtonOf(dialog, id);
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->getName(), std::to_string(id));
    int forceSyncs = 0;
    // Counts the ForceSync notifications with code 2. The listener holds a reference to the local
    // counter, so it is removed once the purchase is done.
    auto* listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kNotificationEvent, [&](engine::EventCustom* e) {
            auto* n = static_cast<Notification*>(e);
            if (n->name == NotificationName::ForceSync && n->code == 2)
                ++forceSyncs;
        });
    platform().clearCalls();
    // The row's button only asks: the set's pop-up shows the price and the coins left.
    dialog->touchEvent(buy, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(cm->getCoins(), price + 7);
    auto* offer = dynamic_cast<OpenSetDialog*>(holder()->getChildByTag(DialogTag::OpenSetDialog));
    ASSERT_NE(offer, nullptr);
    advance(1.5f);
    // The pop-up shows what would be left after buying: price + 7 minus the price, hence the "7"
    // put into the text.
    auto* left = dynamic_cast<engine::Label*>(
        testsupport::findByTagPath(offer, {NodeTag::DialogPanel, 20230}));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getString(), ZunUtils::string_format(Translation::text(121), "7"));
    // Its button spends the coins.
    engine::Node* unlock = testsupport::findByTagPath(offer, {NodeTag::DialogPanel, 20227});
    ASSERT_NE(unlock, nullptr);
    offer->touchEvent(unlock, engine::ui::Widget::TouchEventType::ENDED);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);

    EXPECT_EQ(cm->getCoins(), 7);
    // Progress value 30 is a bit mask of owned sets, with the set's id as the bit number: set 3 is
    // bit 3, which has the value 8.
    EXPECT_TRUE((UserProgressManager::getInstance()->getProgressValue(30) >> id) & 1);
    EXPECT_EQ(forceSyncs, 1);
    const testsupport::PlatformCall* event = platform().lastCall("logEvent");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->texts.at(0), "NameSpentCredits");
    EXPECT_EQ(event->texts.at(1), "{\"setId\":" + std::to_string(id) + ",\"from\":\"shop\"}");
    // The event's last number is the price paid, not the balance that remains.
    EXPECT_EQ(event->numbers.back(), price);
    // The rebuilt list: the set now carries a tick and no button, at the same scroll offset.
    EXPECT_EQ(buyButtonOf(dialog, id), nullptr);
    // The purchase rebuilds the list, so the page is looked up again by its tag; the pointers
    // taken before the purchase are not used for these checks.
    auto* newPage = dynamic_cast<ScrollPage*>(dialog->getCoinsContent()->getChildByTag(30010));
    EXPECT_EQ(newPage->getInnerContainerPosition(), scrolled);
    advance(1.f);
    EXPECT_EQ(counter(dialog, 25001), 7);
}

// A set's purchase asks once: closing its pop-up (or Escape) spends nothing and owns nothing.
TEST_F(StoreDialogTest, ClosingTheSetsPopUpBuysNothing) {
    auto sets = paidSets();
    ASSERT_FALSE(sets.empty());
    const auto [id, price] = sets.front();
    CoinsManager* cm = CoinsManager::getInstance();
    cm->addCoins(price + 7 - cm->getCoins());
    StoreDialog* dialog = store(StoreDialog::kCoinsPage);
    WobleButton* buy = buyButtonOf(dialog, id);
    ASSERT_NE(buy, nullptr);
    dialog->touchEvent(buy, engine::ui::Widget::TouchEventType::ENDED);
    advance(1.5f);
    ASSERT_NE(holder()->getChildByTag(DialogTag::OpenSetDialog), nullptr);
    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);
    // The pop-up has to be detached from the holder, not merely hidden.
    EXPECT_EQ(holder()->getChildByTag(DialogTag::OpenSetDialog), nullptr);
    EXPECT_EQ(cm->getCoins(), price + 7);
    EXPECT_FALSE((UserProgressManager::getInstance()->getProgressValue(30) >> id) & 1);
    EXPECT_NE(buyButtonOf(dialog, id), nullptr);
}

TEST_F(StoreDialogTest, ASetThePlayerCannotAffordOpensTheOfferInstead) {
    auto sets = paidSets();
    ASSERT_FALSE(sets.empty());
    const auto [id, price] = sets.front();
    CoinsManager* cm = CoinsManager::getInstance();
    // Emptying the balance and then adding price - 1 leaves the player one coin short, the closest
    // case that must still be refused.
    cm->substractCoins(cm->getCoins());
    cm->addCoins(price - 1);
    StoreDialog* dialog = store(StoreDialog::kCoinsPage);
    WobleButton* buy = buyButtonOf(dialog, id);
    ASSERT_NE(buy, nullptr);
    // A button the player cannot afford is named "-1" in place of the set's id. The id travels in
    // the int property instead, so the press can still open the pop-up for the right set.
    EXPECT_EQ(buy->getName(), "-1");
    EXPECT_EQ(buy->getIntProperty(), id);
    EXPECT_EQ(buy->getTitleText(), StoreDialog::formatPrice(std::to_string(price)));
    // A light red that keeps 4.5:1 against the caption's outline, and a padlock as well.
    EXPECT_EQ(buy->getTitleColor(), engine::Color3B(255, 150, 150));
    EXPECT_NE(buy->getChildByName(StateMarks::kName), nullptr);
    EXPECT_EQ(buy->getRendererNormal()->getChildren().size(), 1u);  // the coin icon

    dialog->touchEvent(buy, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(cm->getCoins(), price - 1);
    EXPECT_NE(dynamic_cast<OpenSetDialog*>(holder()->getChildByTag(DialogTag::OpenSetDialog)),
              nullptr);
}

// The coin page's rows for a small table of its own: free, owned-and-new, affordable, hidden.
class StoreSetRowsTest : public StoreDialogTest {
protected:
    void SetUp() override {
        StoreDialogTest::SetUp();
        // The set table is static and shared by the tests, so it is copied before being replaced
        // and put back in TearDown.
        saved = GameData::kqSets;
        auto row = [](int id, const char* title, const char* price, bool offered, bool isNew,
                      bool mustBuy) {
            return engine::ValueVector{engine::Value(id),    engine::Value(title),
                                       engine::Value(price), engine::Value(offered),
                                       engine::Value(isNew), engine::Value(mustBuy)};
        };
        GameData::kqSets = {
            row(1, "Free", "0", true, false, true), row(2, "Owned", "800", true, true, true),
            row(3, "Dear", "12000", true, false, true), row(4, "Hidden", "100", false, false, true),
            row(5, "Gift", "100", true, false, false)};
    }
    void TearDown() override {
        GameData::kqSets = saved;
        StoreDialogTest::TearDown();
    }
    // Returns the row itself, so a test can tell a set that is not listed from one that is listed
    // without a button.
    engine::Node* rowOf(StoreDialog* dialog, int id) {
        for (engine::Node* row : rowsOf(dialog->getCoinsContent())) {
            if (row->getName() == "bg" + std::to_string(id))
                return row;
        }
        return nullptr;
    }
    GameTable saved;
};

TEST_F(StoreSetRowsTest, BadgesTicksAndButtonsFollowPriceAndOwnership) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    progress->setProgressValue(30, (1 << 1) | (1 << 2));  // the free and the 800 set owned
    CoinsManager* cm = CoinsManager::getInstance();
    // The balance equals the price of set 3, so the test covers the boundary where price and coins
    // are the same.
    cm->addCoins(12000 - cm->getCoins());
    StoreDialog* dialog = store(StoreDialog::kCoinsPage);
    ASSERT_EQ(rowsOf(dialog->getCoinsContent()).size(), 3u);
    EXPECT_EQ(rowOf(dialog, 4), nullptr);
    EXPECT_EQ(rowOf(dialog, 5), nullptr);
    // The table's first row ends on top.
    EXPECT_GT(rowOf(dialog, 1)->getPositionY(), rowOf(dialog, 3)->getPositionY());

    engine::Node* free = rowOf(dialog, 1);
    auto* freeBuy = dynamic_cast<WobleButton*>(free->getChildByTag(20218));
    ASSERT_NE(freeBuy, nullptr);  // a free set always offers its button, owned or not
    EXPECT_EQ(freeBuy->getTitleText(), Translation::text(55));
    // Set 1 is not marked as new in the table, yet its row has a badge: a free set carries one
    // under the same tag.
    ASSERT_NE(free->getChildByTag(10), nullptr);

    engine::Node* owned = rowOf(dialog, 2);
    EXPECT_EQ(owned->getChildByTag(20218), nullptr);
    EXPECT_NE(owned->getChildByTag(10), nullptr);  // "new" badge stays beside the tick

    engine::Node* dear = rowOf(dialog, 3);
    auto* dearBuy = dynamic_cast<WobleButton*>(dear->getChildByTag(20218));
    ASSERT_NE(dearBuy, nullptr);
    EXPECT_EQ(dearBuy->getName(), "3");  // exactly affordable
    const std::vector<std::string> dearTexts = labelsOf(dear);
    EXPECT_NE(std::find(dearTexts.begin(), dearTexts.end(), "12 000"), dearTexts.end());

    const int coins = cm->getCoins();
    // Pressing the button of a free set that is already owned costs nothing, leaves its bit set
    // and keeps the button in the row.
    dialog->touchEvent(freeBuy, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(cm->getCoins(), coins);
    EXPECT_TRUE((progress->getProgressValue(30) >> 1) & 1);
    EXPECT_NE(rowOf(dialog, 1)->getChildByTag(20218), nullptr);
}

// The top bit of the owned mask is a set like any other, and an id past the mask is never for
// sale: neither offers a button, and pressing where one was takes nothing.
TEST_F(StoreSetRowsTest, TheLastSetOfTheMaskOwnedAndIdsPastItAreNeverSold) {
    auto row = [](int id, const char* price) {
        return engine::ValueVector{engine::Value(id),   engine::Value("Set"), engine::Value(price),
                                   engine::Value(true), engine::Value(false), engine::Value(true)};
    };
    GameData::kqSets = {row(31, "500"), row(32, "50"), row(40, "50")};
    // The shift is done on an unsigned 1, because the result does not fit a signed int; converted,
    // the mask is a negative number with just bit 31 set.
    UserProgressManager::getInstance()->setProgressValue(30, static_cast<int>(1u << 31));
    CoinsManager* cm = CoinsManager::getInstance();
    // A balance of 1000 covers each of the three prices, so a refusal below cannot come from a
    // lack of coins.
    cm->addCoins(1000 - cm->getCoins());
    StoreDialog* dialog = store(StoreDialog::kCoinsPage);
    ASSERT_EQ(rowsOf(dialog->getCoinsContent()).size(), 3u);
    for (int id : {31, 32, 40}) {
        SCOPED_TRACE(id);
        engine::Node* shown = rowOf(dialog, id);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getChildByTag(20218), nullptr);
        // Buys past the dialog, straight through the manager, so the refusal does not rest on the
        // missing button. Set 31 is already owned; 32 and 40 have no bit in a 32-bit mask.
        EXPECT_FALSE(cm->buySetWithId(id));
    }
    EXPECT_EQ(cm->getCoins(), 1000);
}

TEST(StorePriceText, ASpaceBeforeEveryThirdDigitFromTheRight) {
    const struct {
        const char* digits;
        const char* shown;
    } cases[] = {{"0", "0"},          {"999", "999"},        {"1000", "1 000"},
                 {"12000", "12 000"}, {"123456", "123 456"}, {"1234567", "1 234 567"},
                 {"-500", "-500"},    {"-1500", "-1 500"},   {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(StoreDialog::formatPrice(c.digits), c.shown) << c.digits;
}

}  // namespace
