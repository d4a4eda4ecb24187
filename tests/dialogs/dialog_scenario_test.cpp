#include "engine/ui/Widget.h"
#include "tests/dialogs/DialogFixture.h"

namespace dialogtest {
namespace {

using engine::Vec2;
using testsupport::kFrame;

constexpr double kSlack = kFrame + 1e-4;

class DialogScenario : public DialogFixture {
protected:
    // The caller's side of opening a dialog: find it in the holder, create it only when absent.
    TestDialog* findOrCreate(const Dialog* from, int tag) {
        if (auto* found = dynamic_cast<TestDialog*>(from->getDialogByTag(tag)))
            return found;
        TestDialog* dialog = TestDialog::create(from->getTarget(), from->getCallback(), tag);
        dialog->log = &log;
        dialog->buildSteps = 3;
        return dialog;
    }

    // A widget of the dialog whose release goes to the dialog's touchEvent, as the screens'
    // own handlers do.
    engine::Node* addButton(TestDialog* dialog, int tag) {
        auto* button = engine::ui::Widget::create();
        button->setTag(tag);
        button->setContentSize(engine::Size(200, 100));
        button->setPosition(Vec2(540, 950));
        button->setTouchEnabled(true);
        button->addTouchEventListener(
            [dialog](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
                if (type == engine::ui::Widget::TouchEventType::ENDED)
                    dialog->touchEvent(sender, type);
            });
        dialog->addChild(button, 1);
        return button;
    }

    // Seconds from now until the dialog's next post handler. A dialog that closes is gone
    // when this returns.
    float untilPost(TestDialog* dialog) {
        dialog->retain();
        const std::size_t seen = dialog->postStates.size();
        const float took = secondsUntil([&] { return dialog->postStates.size() > seen; });
        dialog->release();
        return took;
    }
};

TEST_F(DialogScenario, OpenHideReshowAndCloseThroughThePublicOperations) {
    // The first screen, as the main scene starts it: its own tag, in place.
    TestDialog* menu = makeDialog(DialogTag::MainDialog);
    engine::Node* signIn = addButton(menu, ButtonTag::GameServiceSignIn);
    menu->setStates(DialogState::Show, DialogState::Show);
    menu->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    menu->run();
    // Content: 0.05 + 2 x 0.04 = 0.13 s, seen by the poll at 0.2 s; then 0.47 s in place.
    float took = untilPost(menu);
    EXPECT_NEAR(took, 0.2 + 0.47 + kFrame, kSlack);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(inputEnabled());
    testsupport::tap(signIn);
    EXPECT_TRUE(target->senders.empty()) << "input is blocked until 0.1 s after the end";
    EXPECT_NEAR(secondsUntil(inputEnabled), 0.1, kSlack);
    testsupport::tap(signIn);
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(target->senders[0], signIn);

    // The menu opens the shop, which hides the menu once it has slid in.
    TestDialog* store = findOrCreate(menu, DialogTag::StoreDialog);
    EXPECT_EQ(store->getTarget(), target);
    store->setStates(DialogState::Show, DialogState::Show);
    store->setPositions(DialogPosition::Right, DialogPosition::Origin);
    store->setPostHideTags(DialogTag::MainDialog, 0);
    store->run();
    EXPECT_EQ(findOrCreate(menu, DialogTag::StoreDialog), store) << "one dialog per tag";
    took = untilPost(store);
    EXPECT_NEAR(took, 0.2 + 0.47 + kFrame, kSlack);
    EXPECT_EQ(store->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(menu->isVisible()) << "the hide runs from the next frame";
    testsupport::advanceFrames(1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->getLocalZOrder(), 100);
    EXPECT_EQ(menu->getState(), DialogState::Hide);
    secondsUntil(inputEnabled);
    testsupport::tap(Vec2(540, 950));
    EXPECT_EQ(target->senders.size(), 1u) << "the hidden menu takes no touch";

    // A pop-up over the shop dims it, and closing it wakes the shop up again.
    TestDialog* energy = findOrCreate(store, DialogTag::BuyEnergyDialog);
    energy->setAsPopUp();
    testsupport::advance(0.2f);  // built
    energy->setStates(DialogState::Show, DialogState::Show);
    energy->setPositions(DialogPosition::Below, DialogPosition::Origin);
    energy->setPreDeactivateTags(DialogTag::StoreDialog, 0);
    energy->run();
    EXPECT_EQ(store->getState(), DialogState::Deactivate);
    took = untilPost(energy);
    EXPECT_NEAR(took, 0.47 + kFrame, kSlack) << "complete content starts at once";
    engine::Node* shade = holder->getChildByTag(NodeTag::PopUpShade);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getOpacity(), 187);
    EXPECT_GT(indexInHolder(energy), indexInHolder(shade));
    EXPECT_GT(indexInHolder(shade), indexInHolder(store));
    secondsUntil(inputEnabled);

    energy->setStates(DialogState::Close, DialogState::Close);
    energy->setPositions(DialogPosition::Current, DialogPosition::Below);
    energy->setPostActivateTags(DialogTag::StoreDialog, 0);
    energy->run();
    took = untilPost(energy);
    EXPECT_NEAR(took, 0.16 + kFrame, kSlack);
    EXPECT_EQ(holder->getChildByTag(DialogTag::BuyEnergyDialog), nullptr);
    EXPECT_EQ(holder->getChildByTag(NodeTag::PopUpShade), nullptr);
    EXPECT_EQ(store->getState(), DialogState::Activate);
    EXPECT_NEAR(secondsUntil(inputEnabled), 0.1, kSlack);

    // Back to the menu: it shows again in place while the shop leaves to the right.
    menu->setStates(DialogState::Unhide, DialogState::Show);
    menu->setPositions(DialogPosition::Current, DialogPosition::Current);
    menu->run();
    store->setStates(DialogState::Close, DialogState::Close);
    store->setPositions(DialogPosition::Current, DialogPosition::Right);
    store->run();
    testsupport::advanceFrames(1);
    EXPECT_TRUE(menu->isVisible());
    took = untilPost(store) + kFrame;
    EXPECT_NEAR(took, 0.16 + kFrame, kSlack);
    EXPECT_EQ(holder->getChildByTag(DialogTag::StoreDialog), nullptr);
    took += untilPost(menu);
    EXPECT_NEAR(took, 0.47 + kFrame, kSlack);
    EXPECT_EQ(menu->getState(), DialogState::Show);
    EXPECT_EQ(menu->getLocalZOrder(), 1000);
    EXPECT_NEAR(secondsUntil(inputEnabled), 0.1, kSlack);
    testsupport::tap(signIn);
    EXPECT_EQ(target->senders.size(), 2u);

    EXPECT_EQ(holder->getChildrenCount(), 1u);
}

}  // namespace
}  // namespace dialogtest
