/*
 * Checks the tag lists through which one dialog closes, hides, activates or deactivates others
 * around its own transition. The lists are filled before run(). The deactivate list is used inside
 * run() itself, the others checked in a transition at its end, and the dialogs they start to close
 * or hide take their first step a frame later. The shared log records the handlers of the dialogs
 * in the order they ran, which is how the tests prove the sequence.
 */
#include "tests/dialogs/DialogFixture.h"

namespace dialogtest {
namespace {

using Strings = std::vector<std::string>;

class DialogTagLists : public DialogFixture {};

TEST_F(DialogTagLists, TheFirstTwoListsAppendTheOtherThreeReplace) {
    TestDialog* d = makeDialog(30036);
    // Repeating a call tells the two kinds of list apart: an appending list then holds the tag
    // twice, a replacing one holds it once.
    d->setPostHideTags(30036, 0);
    d->setPostHideTags(30036, 0);
    d->setPostCloseTags(30019, 30020, 0);
    d->setPostCloseTags(30012, 0);
    d->setPreDeactivateTags(30036, 0);
    d->setPreDeactivateTags(30036, 0);
    d->setPreCloseShowTags(30040, 30041, 0);
    d->setPreCloseShowTags(30042, 0);
    d->setPostActivateTags(30036, 0);
    d->setPostActivateTags(30036, 0);
    EXPECT_EQ(d->getPostHideTags(), (std::vector<int>{30036, 30036}));
    EXPECT_EQ(d->getPostCloseTags(), (std::vector<int>{30019, 30020, 30012}));
    EXPECT_EQ(d->getPreDeactivateTags(), (std::vector<int>{30036}));
    EXPECT_EQ(d->getPreCloseShowTags(), (std::vector<int>{30042}));
    EXPECT_EQ(d->getPostActivateTags(), (std::vector<int>{30036}));

    // A list ends at its first 0; a call starting with 0 empties only the replacing lists.
    d->setPostHideTags(0, 30040);
    d->setPostCloseTags(0);
    d->setPreDeactivateTags(0);
    d->setPreCloseShowTags(0, 30013);
    d->setPostActivateTags(30013, 0, 30040);
    EXPECT_EQ(d->getPostHideTags(), (std::vector<int>{30036, 30036}));
    EXPECT_EQ(d->getPostCloseTags(), (std::vector<int>{30019, 30020, 30012}));
    EXPECT_TRUE(d->getPreDeactivateTags().empty());
    EXPECT_TRUE(d->getPreCloseShowTags().empty());
    EXPECT_EQ(d->getPostActivateTags(), (std::vector<int>{30013}));
}

TEST_F(DialogTagLists, PostCloseBeforePostHideThenActivateAndRemovalLast) {
    TestDialog* closing = makeDialog(30019, 1);
    TestDialog* toClose = makeDialog(30020, 1);
    TestDialog* toHide = makeDialog(30036, 1);
    TestDialog* toActivate = makeDialog(30040, 1);
    // A build of one step is complete at 0.05 s, so after 0.06 s run() can start without polling.
    testsupport::advance(0.06f);
    // New dialogs are hidden, so they are made visible here for the later hide to have an effect
    // that can be seen.
    for (TestDialog* d : {closing, toClose, toHide, toActivate})
        d->setVisible(true);
    closing->retain();  // readable after it has removed itself

    closing->setStates(DialogState::Close, DialogState::Close);
    closing->setPositions(DialogPosition::Current, DialogPosition::Above);
    // The hide list is set before the close list on purpose: the order in which they are used does
    // not follow the order of these calls.
    closing->setPostHideTags(30036, 30999, 0);  // 30999: no such dialog, skipped
    closing->setPostCloseTags(30999, 30020, 0);
    closing->setPostActivateTags(30040, 0);
    closing->run();
    secondsUntil([&] { return !closing->postStates.empty(); });

    // Within the closing dialog's last frame: its own post handler, the dialogs to activate,
    // its removal; the other dialogs' runs were started in list order (close before hide).
    EXPECT_EQ(log, (Strings{"30019 pre 5", "30019 post 5", "30040 post 6", "30019 exit"}));
    EXPECT_EQ(toActivate->getState(), DialogState::Activate);
    EXPECT_EQ(toClose->getFromState(), DialogState::Close);
    EXPECT_EQ(toHide->getFromState(), DialogState::Idle);
    EXPECT_EQ(toHide->getToState(), DialogState::Hide);

    log.clear();
    // One frame is enough for both runs, so each dialog's pre and post entries stand together, the
    // closed dialog's first.
    testsupport::advanceFrames(1);
    EXPECT_EQ(
        log, (Strings{"30020 pre 5", "30020 post 5", "30020 exit", "30036 pre 0", "30036 post 3"}));
    EXPECT_FALSE(toHide->isVisible());
    EXPECT_EQ(toHide->getLocalZOrder(), 100);
    EXPECT_EQ(holder->getChildByTag(30020), nullptr);
    EXPECT_EQ(holder->getChildByTag(30019), nullptr);
    closing->release();
}

TEST_F(DialogTagLists, ListsAreEmptiedAfterUseAndActivateWaitsForAClose) {
    TestDialog* opening = makeDialog(30036, 1);
    TestDialog* other = makeDialog(30040, 1);
    testsupport::advance(0.06f);
    opening->setStates(DialogState::Show, DialogState::Show);
    opening->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    opening->setPostHideTags(30040, 0);
    opening->setPostActivateTags(30040, 0);
    opening->run();
    secondsUntil([&] { return !opening->postStates.empty(); });
    EXPECT_TRUE(opening->getPostHideTags().empty());
    // A show uses up its hide list but leaves the activate list as it was set, ready for a later
    // close.
    EXPECT_EQ(opening->getPostActivateTags(), (std::vector<int>{30040}))
        << "only a close hands out Activate";
    testsupport::advanceFrames(1);
    // Hide is the single entry, so no Activate reached the other dialog.
    EXPECT_EQ(other->postStates, (std::vector<int>{DialogState::Hide}));
}

TEST_F(DialogTagLists, PreDeactivateReachesOtherDialogsWhenRunStarts) {
    struct Row {
        DialogState::Type from;
        bool deactivates;
    };
    const Row rows[] = {{DialogState::Show, true},
                        {DialogState::Unhide, true},
                        {DialogState::Close, true},
                        {DialogState::Idle, false},
                        {DialogState::Hide, false}};
    for (const Row& row : rows) {
        TestDialog* other = makeDialog(30019, 1);
        TestDialog* d = makeDialog(30012, 1);
        testsupport::advance(0.06f);
        // The state being left decides whether the list is used; the target state is Show in each
        // row.
        d->setStates(row.from, DialogState::Show);
        d->setPositions(DialogPosition::Current, DialogPosition::Current);
        d->setPreDeactivateTags(30999, 30019, 0);
        d->run();
        // Synchronously inside run(), before the transition's first frame.
        if (row.deactivates) {
            EXPECT_EQ(other->preStates, (std::vector<int>{DialogState::Deactivate})) << row.from;
            EXPECT_EQ(other->getState(), DialogState::Deactivate);
            // The whole list is emptied, including 30999, which matched no dialog.
            EXPECT_TRUE(d->getPreDeactivateTags().empty());
        } else {
            EXPECT_TRUE(other->preStates.empty()) << row.from;
            EXPECT_EQ(d->getPreDeactivateTags(), (std::vector<int>{30999, 30019}));
        }
        EXPECT_TRUE(d->preStates.empty());
        // Both dialogs have to go before the next row, since a new dialog under a tag still
        // present would not be added to the holder.
        other->removeFromParent();
        d->removeFromParent();
        testsupport::advanceFrames(1);
    }
}

}  // namespace
}  // namespace dialogtest
