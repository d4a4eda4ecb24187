/*
 * Drives the pause pop-up over a running game board, and the league picture over a recording
 * dialog, by tapping real buttons and advancing simulated time. A pop-up is configured, run and
 * given time to arrive before it is touched. Its tags name the dialog underneath, to be
 * deactivated when it opens and activated again when it closes. Results are read from the board's
 * clock and from which dialogs are still in the holder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ResultFixture.h"
#include "dialogs/GameDialog.h"
#include "dialogs/LeagueLevelsDialog.h"
#include "dialogs/PauseDialog.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Label.h"

using testsupport::advance;

namespace {

class PauseDialogTest : public resulttest::ResultFixture {
protected:
    // The menu is fetched before the board opens, so the test that leaves the game has a dialog to
    // return to. The two seconds at the end let the board finish opening before a test reads its
    // clock.
    void SetUp() override {
        ResultFixture::SetUp();
        menu = menuDialog();
        board = GameDialog::create(target(), callback(), DialogTag::GameDialog);
        board->setGameSettings(0, 1, 1, 1);
        board->setStates(DialogState::Show, DialogState::Show);
        board->setPositions(DialogPosition::Right, DialogPosition::Origin);
        board->run();
        advance(2.f);
    }
    // Opens the pause pop-up the way the board does.
    PauseDialog* pause() {
        auto* dialog = PauseDialog::create(target(), callback(), DialogTag::PauseDialog);
        dialog->setStates(DialogState::Show, DialogState::Show);
        dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
        // Both tags name the board: the first stops it while the pop-up is up, the second wakes it
        // afterwards. Without them the pop-up would not be tied to the board's clock.
        dialog->setPreDeactivateTags(DialogTag::GameDialog);
        dialog->setPostActivateTags(DialogTag::GameDialog);
        dialog->run();
        advance(1.5f);
        return dialog;
    }
    engine::Node* pauseButton(int tag) const {
        auto* dialog = holder()->getChildByTag(DialogTag::PauseDialog);
        // Gives null once the pop-up has left the holder, so a test can assert on the button
        // before tapping it.
        return dialog ? dialog->getChildByTag(NodeTag::DialogPanel)->getChildByTag(tag) : nullptr;
    }
    Dialog* menu = nullptr;
    GameDialog* board = nullptr;
};

TEST_F(PauseDialogTest, TheClockStandsWhilePausedAndRunsOnAfterContinue) {
    const int before = board->getTimeLeft();
    pause();
    advance(5.f);
    EXPECT_EQ(board->getTimeLeft(), before);
    ASSERT_NE(pauseButton(PauseDialog::kContinueButton), nullptr);
    testsupport::tap(pauseButton(PauseDialog::kContinueButton));
    advance(1.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    EXPECT_FALSE(board->needsReset());
    const int resumed = board->getTimeLeft();
    // The second advanced after the tap covers both the closing of the pop-up and the first
    // moments of play, so the clock may have lost one second or none.
    EXPECT_LE(before - resumed, 1);
    // Slightly more than two seconds, so that small time steps adding up to just under 2 do not
    // lose the second tick.
    advance(2.05f);
    EXPECT_EQ(board->getTimeLeft(), resumed - 2);
}

TEST_F(PauseDialogTest, CloseContinuesAndRestartLaysOutANewGameOfTheSameMode) {
    pause();
    testsupport::tap(pauseButton(PauseDialog::kCloseButton));
    advance(1.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    EXPECT_FALSE(board->needsReset());

    // Three more seconds are played before the restart, so a game that merely continued would be
    // at least 3 below the limit. A reading of limit - 1 or more shows that the clock was set
    // anew.
    const int limit = board->getResult().timeLimit;
    advance(3.f);
    pause();
    testsupport::tap(pauseButton(PauseDialog::kRestartButton));
    advance(1.5f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    EXPECT_EQ(board->getResult().difficulty, 1);
    EXPECT_EQ(board->getResult().boardSize, 1);
    EXPECT_GE(board->getTimeLeft(), limit - 1);
    EXPECT_EQ(board->getCardsLeft(), 12);
}

TEST_F(PauseDialogTest, MenuAbandonsTheGameAndShowsTheMenu) {
    pause();
    testsupport::tap(pauseButton(PauseDialog::kMenuButton));
    advance(2.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    // The board is looked up by its tag and not through the stored pointer, as the object may be
    // gone once it has left the holder.
    EXPECT_EQ(holder()->getChildByTag(DialogTag::GameDialog), nullptr);
    EXPECT_EQ(menu->getState(), DialogState::Show);
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(PauseDialogTest, ThePanelHoldsThreeCaptionedButtonsAndTheHeader) {
    pause();
    for (int tag : {PauseDialog::kContinueButton, PauseDialog::kMenuButton,
                    PauseDialog::kRestartButton, PauseDialog::kCloseButton})
        EXPECT_NE(pauseButton(tag), nullptr) << tag;
    const auto texts = testsupport::visibleTexts(holder()->getChildByTag(DialogTag::PauseDialog));
    for (const char* text : {"Continue", "Menu", "Restart"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

class LeagueLevelsTest : public resulttest::ResultFixture {};

TEST_F(LeagueLevelsTest, ShowsThePicturesAndClosesUpwards) {
    auto* below = resulttest::RecordingDialog::create(target(), DialogTag::ProfileDialog);
    below->setStates(DialogState::Show, DialogState::Show);
    below->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    below->run();
    advance(1.f);

    auto* league = LeagueLevelsDialog::create(target(), callback(), DialogTag::LeagueLevelsDialog);
    league->setStates(DialogState::Show, DialogState::Show);
    league->setPositions(DialogPosition::Right, DialogPosition::Origin);
    league->setPreDeactivateTags(DialogTag::ProfileDialog);
    league->setPostActivateTags(DialogTag::ProfileDialog);
    league->run();
    advance(1.5f);
    ASSERT_EQ(league->getState(), DialogState::Show);
    engine::Node* panel = league->getPanel();
    ASSERT_NE(panel, nullptr);
    // Close button, header and explanation picture.
    EXPECT_EQ(panel->getChildrenCount(), 3u);
    EXPECT_NE(panel->getChildByTag(LeagueLevelsDialog::kCloseButton), nullptr);

    // A touch on the picture does nothing and reaches nothing below: a full-screen node on top
    // of the dialog underneath would hear it first if it got through.
    int touchesBelow = 0;
    engine::Node* underneath = engine::Node::create();
    underneath->setContentSize(below->getContentSize());
    // The high z-order puts this node above the other children of the lower dialog, and its
    // listener takes its priority from that place in the scene. It claims a touch by returning
    // true, so one that got through would be counted.
    below->addChild(underneath, 10000);
    auto* listenerBelow = engine::EventListenerTouchOneByOne::create();
    listenerBelow->onTouchBegan = [&touchesBelow](engine::Touch*, engine::Event*) {
        ++touchesBelow;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listenerBelow, underneath);
    // Taps a point in the world, not a chosen node, so the touch finds its receiver through the
    // normal order of listeners.
    testsupport::tap(testsupport::worldCenter(panel));
    advance(0.5f);
    EXPECT_EQ(touchesBelow, 0);
    // Removed before the close button is tapped, so the counting node has no part in the second
    // half.
    underneath->removeFromParent();
    EXPECT_EQ(holder()->getChildByTag(DialogTag::LeagueLevelsDialog), league);

    testsupport::tap(panel->getChildByTag(LeagueLevelsDialog::kCloseButton));
    advance(1.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::LeagueLevelsDialog), nullptr);
    ASSERT_FALSE(below->posts.empty());
    // The recorder keeps the states in order. The last one being Activate shows that closing the
    // pop-up woke the dialog named in its post-activate tag.
    EXPECT_EQ(below->posts.back(), DialogState::Activate);
}

}  // namespace
