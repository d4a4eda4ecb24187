#include <gtest/gtest.h>

#include "dialogs/MainDialog.h"
#include "engine/ui/ScrollView.h"
#include "tests/game/BoardFixture.h"
#include "widgets/StateMarks.h"
#include "widgets/UiButton.h"

using testsupport::advance;

namespace {

using StateMarksTest = BoardFixture;

bool marked(const engine::Node* node, StateMarks::Kind kind) {
    StateMarks::Kind k;
    return StateMarks::kindOf(node, k) && k == kind;
}

bool unmarked(const engine::Node* node) {
    StateMarks::Kind k;
    return !StateMarks::kindOf(node, k);
}

}  // namespace

// A wrong pair carries a cross until it has turned back; a matched pair carries a tick while it
// goes; cards at rest carry nothing.
TEST_F(StateMarksTest, PairsAreMarkedRightOrWrongByShape) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_NE(board, nullptr);
    const int a = firstCardLeft(board);
    const int b = strangerOf(board, a);
    tapCard(board, a);
    advance(0.6f);
    tapCard(board, b);
    advance(0.3f);  // judged, not yet turning back
    EXPECT_TRUE(marked(board->getCard(a), StateMarks::Kind::Cross));
    EXPECT_TRUE(marked(board->getCard(b), StateMarks::Kind::Cross));
    advance(1.2f);
    EXPECT_EQ(stateOf(board->getCard(a)), FlipState::FaceDown);
    EXPECT_TRUE(unmarked(board->getCard(a)));
    EXPECT_TRUE(unmarked(board->getCard(b)));

    const int c = firstCardLeft(board);
    const int d = partnerOf(board, c);
    tapCard(board, c);
    advance(0.6f);
    engine::Node* first = board->getCard(c);
    engine::Node* second = board->getCard(d);
    first->retain();
    second->retain();
    tapCard(board, d);
    advance(0.3f);
    EXPECT_TRUE(marked(first, StateMarks::Kind::Tick));
    EXPECT_TRUE(marked(second, StateMarks::Kind::Tick));
    first->release();
    second->release();
    for (int tag : board->getCardTags()) {
        if (tag != c && tag != d && board->getCard(tag)) {
            EXPECT_TRUE(unmarked(board->getCard(tag))) << tag;
        }
    }
}

// A grey button carries a padlock exactly while it is grey.
TEST_F(StateMarksTest, AGreyButtonCarriesAPadlockWhileGrey) {
    startOffline();
    WobleButton* button = createUiButton("btnbg1off", "btnbg1off", "btnbgbw",
                                         engine::ui::TextureResType::PLIST, nullptr, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(unmarked(button));
    for (bool grey : {true, true, false, true, false, false}) {
        setGrayButton(button, grey);
        EXPECT_EQ(marked(button, StateMarks::Kind::Lock), grey);
        EXPECT_EQ(button->isEnabled(), !grey);
        EXPECT_EQ(button->getChildrenCount(),
                  (grey ? 1u : 0u) + (button->getTitleRenderer() ? 1u : 0u) + 3u);
    }
}

// On the main menu the sets still to unlock carry a padlock; free and owned sets do not.
TEST_F(StateMarksTest, SetsStillToUnlockCarryAPadlock) {
    boot();
    advance(0.2f);
    ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
    advance(3.5f);
    auto* menu = dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    ASSERT_NE(menu, nullptr);
    int locked = 0, open = 0;
    for (const char* name : {"0", "1", "2", "3"}) {
        auto* item =
            dynamic_cast<engine::ui::Button*>(testsupport::findByName(menu->getSetsPanel(), name));
        ASSERT_NE(item, nullptr) << name;
        const bool lock = marked(item->getVirtualRenderer(), StateMarks::Kind::Lock);
        (lock ? locked : open) += 1;
    }
    // The three starting sets are free; the fourth is bought with coins.
    EXPECT_EQ(open, 3);
    EXPECT_EQ(locked, 1);
}
