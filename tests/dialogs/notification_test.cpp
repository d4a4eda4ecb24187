/*
 * Checks how notifications travel through the engine's event dispatcher, the same switch that a
 * transition turns off to block input. A send delivers at once, inside the call. If the dispatcher
 * is off, it is switched on for the delivery and off again afterwards; if it is on, the send
 * leaves it alone, whatever the listeners do to it. The tests register listeners, send, and
 * compare what was heard with the state of the dispatcher.
 */
#include "dialogs/Notification.h"
#include "framework/ZunUtils.h"
#include "tests/dialogs/DialogFixture.h"

namespace dialogtest {
namespace {

// What one listener saw of one notification, copied during delivery.
struct Received {
    int code;
    std::string name;
    // Tells a null text, which leaves no "data" entry, from an empty one, which leaves an entry
    // holding "".
    bool hasData;
    std::string data;
    // Has to be sampled inside the callback, because the dispatcher may be off again once the send
    // returns.
    bool dispatcherOn;
};

class NotificationTest : public DialogFixture {
protected:
    void listen() {
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            kNotificationEvent, [this](engine::EventCustom* event) {
                // The cast is unchecked, so it relies on events of this name being Notification
                // objects.
                auto* n = static_cast<Notification*>(event);
                received.push_back({n->code, n->name, n->values.count("data") != 0,
                                    n->values.at("data").asString(), inputEnabled()});
            });
    }
    std::vector<Received> received;
};

// Negative codes and names without a constant must pass through unchanged. The expected names are
// written out as text, so changing the value of a constant fails here.
TEST_F(NotificationTest, DeliversCodeNameAndData) {
    listen();
    ZunUtils::sendNotification(-136, NotificationName::StoreTransaction, "com.pets.coins1");
    ZunUtils::sendNotification(2, NotificationName::ForceSync);
    ZunUtils::sendNotification(7, "_nobody_knows_this", "");
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].code, -136);
    EXPECT_EQ(received[0].name, "_store_transaction");
    EXPECT_TRUE(received[0].hasData);
    EXPECT_EQ(received[0].data, "com.pets.coins1");
    EXPECT_EQ(received[1].name, "_force_sync");
    EXPECT_FALSE(received[1].hasData) << "a null data leaves the values empty";
    EXPECT_EQ(received[2].name, "_nobody_knows_this");
    EXPECT_TRUE(received[2].hasData) << "an empty text is still a text";
    EXPECT_EQ(received[2].data, "");
}

TEST_F(NotificationTest, SentDuringATransitionIsDeliveredAndTheDispatcherIsOffAgain) {
    listen();
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
    dialog->run();
    // 0.2 s lies inside the 0.47 s slide, so the dispatcher is off when the notification is sent.
    testsupport::advance(0.2f);
    ASSERT_FALSE(inputEnabled());
    ZunUtils::sendNotification(2, NotificationName::UserBind);
    // No frame has passed since the send, so this also shows that delivery doesn't wait for the
    // next one.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].dispatcherOn) << "switched on for the delivery";
    EXPECT_FALSE(inputEnabled());
    // The transition carries on and still gives input back afterwards.
    secondsUntil(inputEnabled);
    EXPECT_EQ(dialog->postStates.size(), 1u);
}

TEST_F(NotificationTest, SentWhileOnLeavesItOn) {
    listen();
    ZunUtils::sendNotification(2, NotificationName::ThemeChanged);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(inputEnabled());
}

// run() switches the dispatcher off in the middle of the delivery. If the send put back the "on"
// it found at its start, it would lift that block while the transition is running.
TEST_F(NotificationTest, AHandlerThatStartsATransitionKeepsInputBlocked) {
    TestDialog* dialog = makeBuiltDialog(30036);
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kNotificationEvent, [dialog](engine::EventCustom*) {
            dialog->setStates(DialogState::Show, DialogState::Show);
            dialog->setPositions(DialogPosition::Origin, DialogPosition::Origin);
            dialog->run();
        });
    ZunUtils::sendNotification(2, NotificationName::UserDataSync);
    EXPECT_FALSE(inputEnabled()) << "the dispatcher was on before, so it is not touched";
}

TEST_F(NotificationTest, NestedSendsDeliverInsideTheOuterOne) {
    std::vector<std::string> order;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kNotificationEvent, [&](engine::EventCustom* event) {
            auto* n = static_cast<Notification*>(event);
            order.push_back(n->name);
            if (n->name == "_outer")
                ZunUtils::sendNotification(1, "_inner");
            // The end mark shows nesting: "end _inner" before "end _outer" means the inner
            // delivery was complete before the outer handler went on.
            order.push_back("end " + n->name);
        });
    // Starting from off gives the outer send something to restore. The inner one finds the
    // dispatcher on and leaves it so; only the outer one switches it off again.
    engine::Director::getInstance()->getEventDispatcher()->setEnabled(false);
    ZunUtils::sendNotification(1, "_outer");
    EXPECT_EQ(order, (std::vector<std::string>{"_outer", "_inner", "end _inner", "end _outer"}));
    EXPECT_FALSE(inputEnabled());
}

TEST_F(NotificationTest, DisabledListenerAndOtherEventNamesHearNothing) {
    int other = 0, disabled = 0;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addCustomEventListener("_something_else", [&](engine::EventCustom*) { ++other; });
    dispatcher
        ->addCustomEventListener(kNotificationEvent, [&](engine::EventCustom*) { ++disabled; })
        ->setEnabled(false);
    ZunUtils::sendNotification(2, NotificationName::ForceSync);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(disabled, 0);
}

TEST(NotificationNames, NetworkCheckNamesAreThePrefixAndTheSuffix) {
    // As a std::string, the prefix makes + join text and makes the comparisons go by characters
    // instead of by pointers.
    const std::string prefix = NotificationName::NetCheckUrl;
    EXPECT_EQ(NotificationName::NetCheckLoading, prefix + "loading");
    EXPECT_EQ(NotificationName::NetCheckMain, prefix + "main");
    EXPECT_EQ(NotificationName::NetCheckStore, prefix + "store");
    EXPECT_EQ(NotificationName::NetCheckStore2, prefix + "store2");
}

}  // namespace
}  // namespace dialogtest
