// Counters of coins, trophies and energy keep their digits clear of their icons, of the "+"
// buttons and of each other at every value up to 9,999,999, on every screen that shows them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/AchievementDialog.h"
#include "dialogs/BuyEnergyDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "tests/online_screens/OnlineScreensFixture.h"
#include "widgets/LabelCounter.h"

namespace {

// A box together with the text that names it in a failure message. World space makes boxes from
// different parents comparable.
struct Piece {
    std::string what;
    engine::Rect box;  // in world space
};

// Every counter label under root, with the sprites and buttons beside it (its icon, a "+").
void collectCounters(engine::Node* root, std::vector<Piece>& counters, std::vector<Piece>& others) {
    for (engine::Node* child : root->getChildren()) {
        // A hidden child is left out with its whole subtree, so pages that are not showing cannot
        // cause an overlap.
        if (!child->isVisible())
            continue;
        if (auto* counter = dynamic_cast<LabelCounter*>(child)) {
            counters.push_back(
                {"counter \"" + counter->getString() + "\"", testsupport::worldBox(counter)});
            // Neighbours come from the counter's own parent only. A parent with two counters and
            // one icon adds that icon twice, which merely repeats a check.
            for (engine::Node* sibling : root->getChildren()) {
                if (sibling != child && sibling->isVisible() &&
                    (dynamic_cast<engine::Sprite*>(sibling) ||
                     dynamic_cast<engine::ui::Button*>(sibling)))
                    others.push_back({sibling->describe(), testsupport::worldBox(sibling)});
            }
        }
        collectCounters(child, counters, others);
    }
}

class CountersTest : public onlinetest::OnlineScreensTest {
protected:
    // The manager is changed by differences, so the distance to the target is added: going from
    // 999 to 1021 adds 22, and a balance above the target gets a negative amount.
    void setAll(int value) {
        CoinsManager* cm = CoinsManager::getInstance();
        cm->addCoins(value - cm->getCoins());
        cm->addEnergy(value - cm->getEnergy());
        cm->addTrophies(value - cm->getTrophies());
    }
    // Lets every counter arrive at its value.
    static void settle() { testsupport::advance(2.f); }

    // Takes others by value, so a caller can pass in boxes that have no node of their own and the
    // collected neighbours are appended to that copy.
    void expectApart(engine::Node* root, const std::string& screen, int value,
                     std::vector<Piece> others = {}) {
        std::vector<Piece> counters;
        collectCounters(root, counters, others);
        // Without a counter the loops below would have nothing to compare and the test would pass
        // without checking anything.
        ASSERT_FALSE(counters.empty()) << screen;
        for (size_t i = 0; i < counters.size(); ++i) {
            for (const Piece& other : others)
                EXPECT_FALSE(counters[i].box.intersectsRect(other.box))
                    << screen << " at " << value << ": " << counters[i].what << " runs into "
                    << other.what;
            // Starting at i + 1 compares each pair once and no counter with itself: three counters
            // give 0-1, 0-2 and 1-2.
            for (size_t j = i + 1; j < counters.size(); ++j)
                EXPECT_FALSE(counters[i].box.intersectsRect(counters[j].box))
                    << screen << " at " << value << ": " << counters[i].what << " runs into "
                    << counters[j].what;
        }
    }
};

// Takes every value through four screens, from one digit up to seven. The balances are set before
// the shop, achievement and energy dialogs are created.
TEST_F(CountersTest, DigitsStayClearOfIconsButtonsAndEachOther) {
    for (int value : {0, 9, 999, 1021, 99999, 1000000, 9999999}) {
        setAll(value);
        // The main menu's bar has its icons drawn into the picture: each slot's icon covers its
        // first tenth (coin 0.02-0.10, trophy 0.39-0.475, bolt 0.63-0.713 of the bar).
        auto* menu = dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
        ASSERT_NE(menu, nullptr);
        // The menu has been standing since SetUp, so it is told to take over the new balances,
        // while the other screens are opened afresh.
        menu->updateCounters();
        settle();
        engine::Node* bar = menu->getChildByTag(MainDialog::kCounterBarTag);
        ASSERT_NE(bar, nullptr);
        const engine::Rect b = testsupport::worldBox(bar);
        std::vector<Piece> icons;
        // Turns fractions of the bar into world boxes: for a bar 1000 wide at x 50, 0.39 to 0.475
        // becomes x 440 with width 85. The first element spells out std::pair because the bare
        // braces after it give the compiler no type to deduce.
        for (auto [from, to] : {std::pair{0.02f, 0.1f}, {0.39f, 0.475f}, {0.63f, 0.713f}})
            icons.push_back({"bar icon", engine::Rect(b.origin.x + from * b.size.width, b.origin.y,
                                                      (to - from) * b.size.width, b.size.height)});
        expectApart(bar, "main menu", value, icons);

        StoreDialog* store = open<StoreDialog>(DialogTag::StoreDialog, StoreDialog::kCoinsPage);
        ASSERT_NE(store, nullptr);
        settle();
        expectApart(store, "store", value);
        // The open helper reuses a dialog it finds under the tag, so removing this one makes the
        // next value start with a newly built screen.
        store->removeFromParent();

        auto* achievements = open<AchievementDialog>(DialogTag::AchievementDialog);
        ASSERT_NE(achievements, nullptr);
        settle();
        expectApart(achievements, "achievements", value);
        achievements->removeFromParent();

        // Built by hand because this dialog comes in from above, while the open helper always
        // places its dialog to the right first.
        auto* energy =
            BuyEnergyDialog::create(mainLayer(), dialogCallback(&HelloWorld::processDialogCalls),
                                    DialogTag::BuyEnergyDialog);
        ASSERT_NE(energy, nullptr);
        energy->setStates(DialogState::Show, DialogState::Show);
        energy->setPositions(DialogPosition::Above, DialogPosition::Origin);
        energy->run();
        testsupport::advance(1.5f);
        settle();
        expectApart(energy, "buy energy", value);
        energy->removeFromParent();
    }
}

}  // namespace
