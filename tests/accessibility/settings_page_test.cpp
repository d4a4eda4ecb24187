#include <gtest/gtest.h>

#include "dialogs/SettingsDialog.h"
#include "engine/base/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "framework/Pref.h"
#include "tests/keyboard/KeyboardFixture.h"

using testsupport::advance;

namespace {

class AccessibilityPageTest : public KeyboardFixture {
protected:
    SettingsDialog* openSettings() {
        testsupport::tap(testsupport::findByTag(menu(), MainDialog::kSettingsButton));
        advance(1.5f);
        return dynamic_cast<SettingsDialog*>(dialog(DialogTag::SettingsDialog));
    }
    static engine::Node* page(SettingsDialog* s) {
        return s->getChildByTag(NodeTag::DialogPanel)
            ->getChildByTag(SettingsDialog::kAccessibilityPageTag);
    }
    static bool ticked(SettingsDialog* s, int index) {
        engine::Node* mark =
            page(s)->getChildByName(SettingsDialog::kSwitchMarkName + std::to_string(index));
        return mark && mark->getChildByName(SettingsDialog::kSwitchTickName);
    }
    static std::vector<bool> stored() {
        Pref* p = Pref::getInstance();
        return {p->getReduceMotion(), p->getRelaxedClock(), p->getLargerText(),
                p->getHighContrastCards()};
    }
};

}  // namespace

// The page is reached from the settings' main page, its switches are pressed with the keyboard,
// each shows its state with a tick, keeps it in the key-value store and shows it again when the
// settings open next time.
TEST_F(AccessibilityPageTest, SwitchesAreStoredAndShownByATick) {
    bootToMenu();
    SettingsDialog* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    testsupport::pressKey(SDLK_TAB);  // shows the ring
    ASSERT_TRUE(stepTo(keyboardKeys(), [](engine::Node* n) {
        return n->getTag() == SettingsDialog::kAccessibilityButtonTag;
    }));
    testsupport::pressKey(SDLK_RETURN);
    advance(0.2f);
    ASSERT_TRUE(page(settings)->isVisible());
    for (int i = 0; i < SettingsDialog::kAccessibilitySwitchCount; ++i)
        EXPECT_FALSE(ticked(settings, i)) << i;
    EXPECT_EQ(stored(), (std::vector<bool>{false, false, false, false}));

    // Down the page: every switch on, in page order.
    for (int i = 0; i < SettingsDialog::kAccessibilitySwitchCount; ++i) {
        const int tag = SettingsDialog::kFirstAccessibilitySwitchTag + i;
        ASSERT_TRUE(stepTo(keyboardKeys(), [tag](engine::Node* n) { return n->getTag() == tag; }));
        testsupport::pressKey(SDLK_SPACE);
        advance(0.1f);
        EXPECT_TRUE(ticked(settings, i)) << i;
    }
    EXPECT_EQ(stored(), (std::vector<bool>{true, true, true, true}));
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getTextScale(), Pref::kLargerTextScale);
    // The relaxed clock off again.
    ASSERT_TRUE(stepTo(keyboardKeys(), [](engine::Node* n) {
        return n->getTag() == SettingsDialog::kFirstAccessibilitySwitchTag + 1;
    }));
    testsupport::pressKey(SDLK_RETURN);
    advance(0.1f);
    EXPECT_FALSE(ticked(settings, 1));
    EXPECT_EQ(stored(), (std::vector<bool>{true, false, true, true}));

    testsupport::pressKey(SDLK_ESCAPE);  // back to the main page
    advance(0.2f);
    testsupport::pressKey(SDLK_ESCAPE);  // closes the settings
    advance(1.5f);
    ASSERT_EQ(dialog(DialogTag::SettingsDialog), nullptr);
    // Stored as the sound switches are: written through at once.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("larger_text", false));

    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ((std::vector<bool>{ticked(settings, 0), ticked(settings, 1), ticked(settings, 2),
                                 ticked(settings, 3)}),
              (std::vector<bool>{true, false, true, true}));
}

// Larger text grows every label of the running scene at once, bitmap and system fonts alike,
// and back again.
TEST_F(AccessibilityPageTest, LargerTextScalesLabelsThroughOnePlace) {
    bootToMenu();
    engine::Label* bitmap = engine::Label::createWithBMFont("fonts/button.fnt", "Paw Pairs");
    engine::Label* system = engine::Label::createWithSystemFont("Paw Pairs", "Arial", 30.f);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(system, nullptr);
    menu()->addChild(bitmap);
    menu()->addChild(system);
    const engine::Size b0 = bitmap->getContentSize(), s0 = system->getContentSize();
    SettingsDialog* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    testsupport::tap(testsupport::findByTag(settings, SettingsDialog::kAccessibilityButtonTag));
    advance(0.2f);
    engine::Node* larger =
        testsupport::findByTag(settings, SettingsDialog::kFirstAccessibilitySwitchTag + 2);
    testsupport::tap(larger);
    advance(0.1f);
    EXPECT_NEAR(bitmap->getContentSize().width, b0.width * 1.25f, b0.width * 0.05f);
    EXPECT_NEAR(bitmap->getContentSize().height, b0.height * 1.25f, b0.height * 0.05f);
    EXPECT_NEAR(system->getContentSize().width, s0.width * 1.25f, s0.width * 0.08f);
    testsupport::tap(larger);
    advance(0.1f);
    EXPECT_FLOAT_EQ(bitmap->getContentSize().width, b0.width);
    EXPECT_FLOAT_EQ(system->getContentSize().width, s0.width);
}
