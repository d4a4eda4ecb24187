/*
 * Checks how a dialog passes from one state to another: how long it takes, where it ends up, and
 * whether it stays in its holder. A transition is set up with setStates() and setPositions(),
 * which already puts the dialog at its start, and is launched by run(). The tests then move time
 * on themselves and read the handler calls and times that TestDialog has recorded. One table
 * covers the combinations of states and positions, while the single tests look at what happens
 * between the first and the last frame.
 */
#include <algorithm>
#include <cmath>

#include "tests/dialogs/DialogFixture.h"

namespace dialogtest {
namespace {

using engine::Vec2;
using testsupport::kFrame;

// Takes up rounding when float durations are compared with double clock times. It must stay far
// below one frame, or the one-frame window on the duration could no longer tell two neighbouring
// frames apart.
constexpr double kTolerance = 1e-4;

struct TransitionCase {
    const char* name;
    // The pre handler must receive `from`; the post handler must receive `to`, which getState()
    // must then return as well.
    DialogState::Type from, to;
    DialogPosition::Type start, end;
    bool visibleBefore;
    float duration;  // from run() to the post handler
    Vec2 endPosition;
    // When true, the dialog must have left its parent by the time the post handler has been
    // recorded.
    bool removed;
    // Also unchecked for removed dialogs, so the false in those rows proves nothing.
    bool visibleAfter;
    int zOrderAfter;  // ignored for removed dialogs
};

// The lifecycle table plus the edge rows: equal positions pause for the full duration except
// Idle to Hide and Close to Close, a half-right end sits at a fifth, Idle to Idle takes no time.
const TransitionCase kTransitions[] = {
    {"OpenScreen", DialogState::Show, DialogState::Show, DialogPosition::Right,
     DialogPosition::Origin, false, 0.47f, Vec2(0, 0), false, true, 1000},
    {"OpenFirstScreen", DialogState::Show, DialogState::Show, DialogPosition::Origin,
     DialogPosition::Origin, false, 0.47f, Vec2(0, 0), false, true, 1000},
    {"Close", DialogState::Close, DialogState::Close, DialogPosition::Current,
     DialogPosition::Above, true, 0.16f, Vec2(0, 1920), true, false, 0},
    {"HideBehind", DialogState::Idle, DialogState::Hide, DialogPosition::Current,
     DialogPosition::Current, true, 0.f, Vec2(0, 0), false, false, 100},
    {"ShowHiddenAgain", DialogState::Unhide, DialogState::Show, DialogPosition::Current,
     DialogPosition::Current, false, 0.47f, Vec2(0, 0), false, true, 1000},
    {"LeaveRightFromClose", DialogState::Close, DialogState::Close, DialogPosition::Current,
     DialogPosition::Right, true, 0.16f, Vec2(1080, 0), true, false, 0},
    {"LeaveRightFromIdle", DialogState::Idle, DialogState::Close, DialogPosition::Current,
     DialogPosition::Right, true, 0.16f, Vec2(1080, 0), true, false, 0},
    {"CloseInPlace", DialogState::Close, DialogState::Close, DialogPosition::Current,
     DialogPosition::Current, true, 0.f, Vec2(0, 0), true, false, 0},
    {"IdleToCloseInPlacePauses", DialogState::Idle, DialogState::Close, DialogPosition::Current,
     DialogPosition::Current, true, 0.32f, Vec2(0, 0), true, false, 0},
    {"ShowToHideInPlacePauses", DialogState::Show, DialogState::Hide, DialogPosition::Current,
     DialogPosition::Current, false, 0.32f, Vec2(0, 0), false, false, 100},
    {"HalfRightEndsAtAFifth", DialogState::Show, DialogState::Show, DialogPosition::Origin,
     DialogPosition::HalfRight, false, 0.235f, Vec2(216, 0), false, true, 1000},
    {"HalfLeftSlidesIn", DialogState::Show, DialogState::Show, DialogPosition::HalfLeft,
     DialogPosition::Origin, false, 0.47f, Vec2(0, 0), false, true, 1000},
    {"IdleToIdleTakesNoTime", DialogState::Idle, DialogState::Idle, DialogPosition::Right,
     DialogPosition::Origin, true, 0.f, Vec2(0, 0), false, true, 0},
};

// The test framework builds a new fixture object for each row, so members such as the log don't
// carry entries from one row to the next.
class TransitionTable : public DialogFixture,
                        public ::testing::WithParamInterface<TransitionCase> {};

// Runs one row from setup to post handler. For example, HalfRightEndsAtAFifth starts at x 0 and
// must stop at 1080 / 5 = 216 after 0.235 s, half of the 0.47 s that a full slide in takes.
TEST_P(TransitionTable, DurationEndPositionAndSides) {
    const TransitionCase& c = GetParam();
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->retain();  // keep it readable after a close removes it
    dialog->setVisible(c.visibleBefore);

    dialog->setStates(c.from, c.to);
    dialog->setPositions(c.start, c.end);
    // Read before run(), so that both handler times are measured from the moment of the launch.
    const double started = now();
    dialog->run();
    EXPECT_FALSE(inputEnabled()) << "a transition blocks input";

    secondsUntil([&] { return !dialog->postStates.empty(); });
    // Exactly one call of each handler is required. These are assertions because the checks below
    // read element 0, which must not happen on an empty list.
    ASSERT_EQ(dialog->preStates.size(), 1u);
    ASSERT_EQ(dialog->postStates.size(), 1u);
    // The pre handler comes with the first frame, before any movement.
    EXPECT_NEAR(dialog->preTimes[0] - started, kFrame, kTolerance);
    EXPECT_EQ(dialog->preStates[0], c.from);
    EXPECT_EQ(dialog->postStates[0], c.to);

    // The post handler fires in the first frame at which the duration has elapsed.
    const double took = dialog->postTimes[0] - started;
    EXPECT_GE(took, c.duration - kTolerance);
    // Both bounds together pin the post handler to one frame: for 0.16 s it must come no earlier
    // than 0.16 s and less than a frame later. With a duration of 0 it has to share the first
    // frame with the pre handler.
    EXPECT_LT(took, std::max(c.duration, 0.f) + kFrame + kTolerance);

    EXPECT_NEAR(dialog->getPositionX(), c.endPosition.x, 0.01f);
    EXPECT_NEAR(dialog->getPositionY(), c.endPosition.y, 0.01f);
    EXPECT_EQ(dialog->getState(), c.to);
    if (c.removed) {
        EXPECT_EQ(dialog->getParent(), nullptr);
        // The exit must be the last thing logged, so nothing may be logged after the dialog has
        // left.
        EXPECT_EQ(log.back(), "30036 exit");
    } else {
        EXPECT_EQ(dialog->getParent(), holder);
        EXPECT_EQ(dialog->isVisible(), c.visibleAfter);
        // The table expects 1000 after a change to Show, 100 after one to Hide and 0 after Idle to
        // Idle.
        EXPECT_EQ(dialog->getLocalZOrder(), c.zOrderAfter);
    }
    // Gives back the reference taken at the start. A removed dialog may be destroyed here, so
    // checks that read it have to come before this line.
    dialog->release();
}

// Each row's name becomes part of its test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dialog, TransitionTable, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

class DialogTransition : public DialogFixture {};

// The overshoot exists only during the move, so x is sampled after each frame. The dialog comes
// from 1080 towards 0, which makes a negative x the sign that it went past its goal. The limit of
// -1 rather than 0 keeps rounding near the origin from counting as an overshoot.
TEST_F(DialogTransition, SlideInOvershootsWithElasticEaseAndSettlesAtOrigin) {
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
    EXPECT_EQ(dialog->getPosition(), Vec2(1080, 0)) << "placed at the start position";
    dialog->run();
    float leftmost = dialog->getPositionX();
    while (dialog->postStates.empty()) {
        testsupport::advanceFrames(1);
        leftmost = std::min(leftmost, dialog->getPositionX());
    }
    EXPECT_LT(leftmost, -1.f) << "an elastic-out ease passes the origin before settling";
    EXPECT_EQ(dialog->getPosition(), Vec2(0, 0));
}

TEST_F(DialogTransition, SlideOutToAnEdgeIsLinearAtHalfTheDuration) {
    TestDialog* dialog = makeBuiltDialog(30036);
    // The close takes the dialog out of its parent when it ends; this reference keeps the pointer
    // valid for the last read whatever the timing.
    dialog->retain();
    dialog->setVisible(true);
    dialog->setStates(DialogState::Close, DialogState::Close);
    dialog->setPositions(DialogPosition::Current, DialogPosition::Right);
    dialog->run();
    // Halfway through the 0.16 s move the dialog is halfway across.
    testsupport::advance(0.08f);
    // 1080 * 0.08 / 0.16 = 540 holds for a steady pace. An elastic-out ease would be close to its
    // end by this time.
    EXPECT_NEAR(dialog->getPositionX(), 540.f, 1.f);
    dialog->release();
}

TEST_F(DialogTransition, ShowMakesVisibleAtOnceAndUnhideToo) {
    for (DialogState::Type from : {DialogState::Show, DialogState::Unhide}) {
        TestDialog* dialog = makeBuiltDialog(30036);
        dialog->setStates(from, DialogState::Show);
        dialog->setPositions(DialogPosition::Current, DialogPosition::Current);
        dialog->run();
        EXPECT_FALSE(dialog->isVisible()) << "nothing happens before the first frame";
        testsupport::advanceFrames(1);
        EXPECT_TRUE(dialog->isVisible());
        // Only the visibility changes in the first frame; the 0.47 s pause is still running, so
        // the post handler has to wait.
        EXPECT_TRUE(dialog->postStates.empty());
        // Outlasts the 0.47 s pause, so the second round doesn't start while this transition is
        // under way.
        testsupport::advance(0.5f);
        dialog->removeFromParent();
        testsupport::advanceFrames(1);
    }
}

// With Hide on both sides, run() must return without starting an action, calling a handler or
// switching input off. Even the visibility stays as it was, although the target state is Hide.
TEST_F(DialogTransition, HideHideDoesNothingAndLeavesInputAsItWas) {
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setVisible(true);
    dialog->setStates(DialogState::Hide, DialogState::Hide);
    dialog->setPositions(DialogPosition::Current, DialogPosition::Current);
    dialog->run();
    EXPECT_TRUE(inputEnabled());
    // Longer than the longest duration in the table, 0.47 s, so a handler that merely came late
    // would show up.
    testsupport::advance(1.f);
    EXPECT_TRUE(dialog->preStates.empty());
    EXPECT_TRUE(dialog->postStates.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getNumberOfRunningActions(), 0u);
}

TEST_F(DialogTransition, IgnoredDelayStillMovesButInNoTimeAndIsClearedAfterwards) {
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setIsDelayIgnored(true);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
    dialog->run();
    // run() uses the flag up before it returns, which limits the effect to this one transition.
    EXPECT_FALSE(dialog->isDelayIgnored());
    testsupport::advanceFrames(1);
    ASSERT_EQ(dialog->postStates.size(), 1u);
    EXPECT_EQ(dialog->getPosition(), Vec2(0, 0));

    // The next transition takes its full time again.
    testsupport::advance(0.2f);
    dialog->setStates(DialogState::Close, DialogState::Close);
    dialog->setPositions(DialogPosition::Current, DialogPosition::Above);
    dialog->run();
    // 0.1 s is less than the 0.16 s a close needs. If the flag still had an effect, the dialog
    // would already be at 1920 and a second post entry would be there; instead the one entry is
    // that of the first transition.
    testsupport::advance(0.1f);
    EXPECT_EQ(dialog->postStates.size(), 1u);
    EXPECT_GT(dialog->getPositionY(), 0.f);
    EXPECT_LT(dialog->getPositionY(), 1920.f);
}

TEST_F(DialogTransition, PositionsFollowTheHolderAndUnknownValuesKeepThePreviousOne) {
    TestDialog* dialog = makeBuiltDialog(30036);
    // Changed after the dialog was built and unlike the 1080 by 1920 used elsewhere, so the values
    // below match only if setPositions() reads the holder's size when it is called.
    holder->setContentSize(engine::Size(500.f, 800.f));
    struct Row {
        DialogPosition::Type position;
        // The two differ for HalfRight alone: with a width of 500 it starts at half, 250, but ends
        // at a fifth, 100.
        Vec2 start, end;
    };
    const Row rows[] = {
        {DialogPosition::Origin, Vec2(0, 0), Vec2(0, 0)},
        {DialogPosition::Above, Vec2(0, 800), Vec2(0, 800)},
        {DialogPosition::Right, Vec2(500, 0), Vec2(500, 0)},
        {DialogPosition::Below, Vec2(0, -800), Vec2(0, -800)},
        {DialogPosition::Left, Vec2(-500, 0), Vec2(-500, 0)},
        {DialogPosition::HalfAbove, Vec2(0, 400), Vec2(0, 400)},
        {DialogPosition::HalfRight, Vec2(250, 0), Vec2(100, 0)},
        {DialogPosition::HalfBelow, Vec2(0, -400), Vec2(0, -400)},
        {DialogPosition::HalfLeft, Vec2(-250, 0), Vec2(-250, 0)},
    };
    for (const Row& row : rows) {
        dialog->setPositions(row.position, row.position);
        EXPECT_EQ(dialog->getStartPosition(), row.start) << row.position;
        EXPECT_EQ(dialog->getPosition(), row.start) << row.position;
        EXPECT_EQ(dialog->getEndPosition(), row.end) << row.position;
    }

    // Current start keeps the present position; a Current end is where the dialog now is.
    dialog->setPosition(Vec2(12, 34));
    dialog->setPositions(DialogPosition::Current, DialogPosition::Current);
    EXPECT_EQ(dialog->getStartPosition(), Vec2(12, 34));
    EXPECT_EQ(dialog->getEndPosition(), Vec2(12, 34));
    // The end is worked out after the dialog has been put at its start. Above moves it to (0, 800)
    // first, so Current gives that point and not (12, 34).
    dialog->setPositions(DialogPosition::Above, DialogPosition::Current);
    EXPECT_EQ(dialog->getEndPosition(), Vec2(0, 800));

    // A value above 9 leaves the stored position as it was (and places the dialog there).
    dialog->setPositions(DialogPosition::Right, DialogPosition::Below);
    // Moves the dialog away from the stored start, so that its return to (500, 0) proves that
    // setPositions() placed it again.
    dialog->setPosition(Vec2(1, 2));
    dialog->setPositions(static_cast<DialogPosition::Type>(10),
                         static_cast<DialogPosition::Type>(42));
    EXPECT_EQ(dialog->getStartPosition(), Vec2(500, 0));
    EXPECT_EQ(dialog->getPosition(), Vec2(500, 0));
    EXPECT_EQ(dialog->getEndPosition(), Vec2(0, -800));
}

}  // namespace
}  // namespace dialogtest
