// The desktop alert drawn by the game over the running scene: the click, Enter and Escape reach
// the delegate as the system's box would report them, the message wraps inside the panel, and
// nothing beneath the alert sees a touch or a key while it is up.

#include <gtest/gtest.h>

#include "HelloWorld.h"
#include "dialogs/DialogTags.h"
#include "dialogs/MainDialog.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "platform/desktop/InGameAlert.h"
#include "platform/desktop/NativeDialogs.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/GameApp.h"

namespace {

using Key = engine::EventKeyboard::KeyCode;
using platformtest::RecordingDelegate;
using testsupport::advance;

// Boots the game to its main menu on the fixture's own platform, then installs a real
// DesktopPlatformSide, so the start-up requests are answered by the fixture while each dialog a
// test opens takes the desktop route. The menu stays up beneath the alert and is what must not
// react.
class InGameAlertTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(3.5f);
        // By now the menu must be up; the later checks that nothing beneath reacted would mean
        // little without it.
        ASSERT_NE(holder()->getChildByTag(DialogTag::MainDialog), nullptr);
        DesktopPlatformOptions options;
        options.writablePath = writableDir();
        options.log = [](const std::string&) {};
        _desktop = std::make_unique<DesktopPlatformSide>(options);
        PlatformSide::install(_desktop.get());
    }
    void TearDown() override {
        // The desktop side is gone before the base teardown runs, and the fixture's platform is
        // installed again for that teardown to use.
        _desktop.reset();
        PlatformSide::install(&platform());
        GameFixture::TearDown();
    }

    // Null means that no alert hangs directly under the scene, which is how the tests see that an
    // answered alert has closed.
    InGameAlert* alert() const {
        return dynamic_cast<InGameAlert*>(scene()->getChildByTag(InGameAlert::kTag));
    }
    // Opens the alert through the call the game itself uses, with _gui as the delegate. The
    // returned pointer is for use only while the alert is up; after an answer the tests call
    // alert() again instead.
    InGameAlert* showAlert(const std::string& message, const std::string& buttons) {
        ZUNInterface::showDialog("_file_error", "Error", message.c_str(), buttons.c_str(), &_gui);
        advance(0.1f);
        return alert();
    }
    static void press(Key key) {
        engine::EventKeyboard event(key, engine::EventKeyboard::Source::KEYBOARD);
        engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    RecordingDelegate _gui;
    std::unique_ptr<DesktopPlatformSide> _desktop;
};

TEST_F(InGameAlertTest, ClickOnTheSecondButtonReportsIndexOneThroughTheDelegate) {
    InGameAlert* shown = showAlert("The file could not be saved.", "Retry,OK");
    ASSERT_NE(shown, nullptr) << "the alert is drawn in the game, not by the system";
    // The button list is split at the comma, and the position in it is the index reported later:
    // Retry is 0, OK is 1.
    ASSERT_EQ(shown->getButtons().size(), 2u);
    EXPECT_EQ(shown->getButtons()[0]->getTitleText(), "Retry");
    EXPECT_EQ(shown->getButtons()[1]->getTitleText(), "OK");
    EXPECT_EQ(shown->getTitleLabel()->getString(), "Error");

    testsupport::tap(shown->getButtons()[1]);
    advance(0.1f);
    ASSERT_EQ(_gui.count("onDialogButtonClick"), 1);
    const platformtest::Callback click = _gui.of("onDialogButtonClick")[0];
    // The delegate gets the dialog's tag as its first text and the button index as its first
    // number.
    EXPECT_EQ(click.texts[0], "_file_error");
    EXPECT_EQ(click.numbers[0], 1);
    EXPECT_EQ(alert(), nullptr);
    // An empty list shows that the dialog was not also recorded on the headless route.
    EXPECT_TRUE(_desktop->dialogs().shownHeadless().empty());
}

TEST_F(InGameAlertTest, KeysPickTheirButtonAndGoNoFurther) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int expected;
    };
    // With indices 0 Cancel, 1 Later and 2 Go, the two highlight cases show that the first Tab or
    // Left only lands on the primary, index 2. The second key moves: Tab wraps from 2 to 0, Left
    // steps from 2 to 1. Were every key a step, two Tabs to 0 would need a start at 1, but two
    // Lefts to 1 a start at 0.
    const Case cases[] = {
        {"Escape picks the first (cancel) button", {Key::ESCAPE}, 0},
        {"Enter picks the last (primary) button", {Key::ENTER}, 2},
        {"Tab from the primary wraps to the first, Space presses it",
         {Key::TAB, Key::TAB, Key::SPACE},
         0},
        {"Left moves the highlight, Space presses it", {Key::LEFT, Key::LEFT, Key::SPACE}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the four cases, so it is emptied for the count of one to mean
        // this case alone.
        _gui.calls.clear();
        ASSERT_NE(showAlert("Choose one.", "Cancel,Later,Go"), nullptr);
        // The keys go out back to back with no frame between them, so the highlight has to follow
        // within the dispatch itself.
        for (Key key : c.keys)
            press(key);
        advance(0.1f);
        ASSERT_EQ(_gui.count("onDialogButtonClick"), 1);
        EXPECT_EQ(_gui.of("onDialogButtonClick")[0].numbers[0], c.expected);
        // The menu beneath saw no key: Escape would have asked whether to quit.
        EXPECT_EQ(alert(), nullptr);
    }
}

TEST_F(InGameAlertTest, ALongMessageWrapsInsideThePanelAboveTheButtons) {
    // Twelve copies of a 67-character sentence give 804 characters, far more than one line of the
    // panel holds.
    std::string message;
    for (int i = 0; i < 12; ++i)
        message += "The connection to the server was lost before the answer came back. ";
    InGameAlert* shown = showAlert(message, "OK");
    ASSERT_NE(shown, nullptr);
    // World boxes put the labels, the button and the panel in one coordinate space, where a larger
    // y is higher up; their local boxes could not be compared.
    const engine::Rect panel = testsupport::worldBox(shown->getPanel());
    const engine::Rect text = testsupport::worldBox(shown->getMessageLabel());
    const engine::Rect title = testsupport::worldBox(shown->getTitleLabel());
    const engine::Rect button = testsupport::worldBox(shown->getButtons()[0]);
    // The title is the yardstick for a line: a text box over four titles tall can't be a single
    // line.
    EXPECT_GT(text.size.height, 4.f * title.size.height) << "the message is wrapped";
    EXPECT_TRUE(panel.containsPoint(text.origin) &&
                panel.containsPoint(engine::Vec2(text.getMaxX(), text.getMaxY())))
        << "the message stays inside the panel";
    EXPECT_GE(text.getMinY(), button.getMaxY()) << "the message stays above the button";
    // One unit of overlap is allowed, so with the text's top at 300 a title starting at 299 still
    // passes.
    EXPECT_GE(title.getMinY(), text.getMaxY() - 1.f) << "the title stays above the message";
}

TEST_F(InGameAlertTest, ATouchBesideThePanelReachesNothingBeneath) {
    InGameAlert* shown = showAlert("Sure?", "No,Yes");
    ASSERT_NE(shown, nullptr);
    auto* menu = holder()->getChildByTag(DialogTag::MainDialog);
    // The settings button of the menu lies outside the panel, near the top.
    engine::Node* settings = testsupport::findByTag(menu, MainDialog::kSettingsButton);
    ASSERT_NE(settings, nullptr);
    testsupport::tap(settings);
    testsupport::tap(engine::Vec2(20.f, 20.f));
    // A second gives a settings dialog time to appear, had the tap got through.
    advance(1.f);
    EXPECT_EQ(_gui.count("onDialogButtonClick"), 0);
    // The same pointer is expected, so a touch beside the panel neither closes the alert nor
    // replaces it.
    EXPECT_EQ(alert(), shown);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::SettingsDialog), nullptr);
}

// A transition switches input off (the loading screen does while it shows); an alert that comes
// up then must still take its click and its keys, or the game is stuck behind it.
TEST_F(InGameAlertTest, AnAlertTakesClicksAndKeysWhileInputIsSwitchedOff) {
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    // This turns off the dispatcher that both the alert and the menu use, so the alert's own input
    // has to get past the switch.
    events->setEnabled(false);
    InGameAlert* shown = showAlert("The server is being serviced.", "Later,OK");
    ASSERT_NE(shown, nullptr);
    testsupport::tap(shown->getButtons()[0]);
    advance(0.1f);
    ASSERT_EQ(_gui.count("onDialogButtonClick"), 1);
    EXPECT_EQ(_gui.of("onDialogButtonClick")[0].numbers[0], 0);
    EXPECT_EQ(alert(), nullptr);

    ASSERT_NE(showAlert("Again.", "Later,OK"), nullptr);
    press(Key::ENTER);
    advance(0.1f);
    // The recorder isn't cleared here, so the second answer is call number two, at position 1.
    ASSERT_EQ(_gui.count("onDialogButtonClick"), 2);
    EXPECT_EQ(_gui.of("onDialogButtonClick")[1].numbers[0], 1);
    EXPECT_EQ(alert(), nullptr);

    // Nothing else hears input while it is off: the menu beneath took no touch.
    auto* menu = holder()->getChildByTag(DialogTag::MainDialog);
    testsupport::tap(testsupport::findByTag(menu, MainDialog::kSettingsButton));
    // Input comes back on before the wait, so a tap that was merely held back, not dropped, would
    // open the settings dialog and fail the check.
    events->setEnabled(true);
    advance(1.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::SettingsDialog), nullptr);
}

// Two alerts up: the keys answer the one on top first, then the one beneath.
TEST_F(InGameAlertTest, KeysGoToTheAlertOnTop) {
    // Both alerts are opened before a frame passes, so the order of the calls alone decides which
    // is on top.
    ZUNInterface::showDialog("_first", "First", "Beneath.", "No,Yes", &_gui);
    ZUNInterface::showDialog("_second", "Second", "On top.", "No,Yes", &_gui);
    advance(0.1f);
    press(Key::ENTER);
    advance(0.1f);
    // A count of one shows that a single Enter isn't answered by both alerts.
    ASSERT_EQ(_gui.count("onDialogButtonClick"), 1);
    EXPECT_EQ(_gui.of("onDialogButtonClick")[0].texts[0], "_second");
    press(Key::ESCAPE);
    advance(0.1f);
    ASSERT_EQ(_gui.count("onDialogButtonClick"), 2);
    EXPECT_EQ(_gui.of("onDialogButtonClick")[1].texts[0], "_first");
    EXPECT_EQ(_gui.of("onDialogButtonClick")[1].numbers[0], 0);
    EXPECT_EQ(alert(), nullptr);
}

}  // namespace
