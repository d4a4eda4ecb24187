// Themes: fallback to theme "1", one notification per change, colours, and missing files.

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/ThemeConfig.h"
#include "dialogs/Notification.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "framework/ZunUtils.h"

namespace {

// Theme 2 holds colour values outside 0 to 255 for the check of the low bits. Theme 900 is the
// baseline: its values appear in no other theme, so a field that still shows them was not changed.
const char* kTwoThemes = R"({
  "1": {"logo1": "logo_one.png", "bg1": "bg1_one", "bg2": "bg2_one",
        "startColor": [1, 2, 3], "endColor": [4, 5, 6], "color1": [7, 8, 9, 10]},
  "2": {"logo1": "logo_two.png", "bg1": "bg1_two", "bg2": "bg2_two",
        "startColor": [266, -1, 255], "endColor": [0, 0, 0], "color1": [512, 1, 2, 3]},
  "900": {"logo1": "logo_900.png", "bg1": "bg1_900", "bg2": "bg2_900",
          "startColor": [9, 9, 9], "endColor": [9, 9, 9], "color1": [9, 9, 9, 9]}
})";

// A copy of the two fields taken inside the callback, so the checks made afterwards do not need
// the event to exist still.
struct Received {
    int code;
    std::string name;
};

class ThemeConfigTest : public contenttest::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->addCustomEventListener("_notification", [this](engine::EventCustom* e) {
            // The cast is unchecked, so whatever is dispatched as "_notification" has to be a
            // Notification.
            auto* n = static_cast<Notification*>(e);
            _received.push_back({n->code, n->name});
        });
    }
    // The listener captures this fixture and has to go before the fixture is destroyed, or a later
    // notification would call into a dead object.
    void TearDown() override {
        engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(
            "_notification");
        ContentFixture::TearDown();
    }
    // Loads the two themes and leaves a known current theme (900), whatever ran before.
    void loadTwoThemes() {
        writeResource("docs/theme.json", kTwoThemes);
        ThemeConfig* theme = ThemeConfig::getInstance();
        // init reads docs/theme.json, so the file has to be written first.
        theme->init();
        theme->switchToTheme(900);
        ASSERT_EQ(theme->getCurrentTheme(), 900);
        // The switch posts a notification unless an earlier test already left 900 current.
        // Clearing the list makes the counts start from zero in both cases.
        _received.clear();
    }

    std::vector<Received> _received;
};

TEST_F(ThemeConfigTest, BuiltInDefaultsUntilAThemeIsApplied) {
    ThemeConfig* theme = ThemeConfig::getInstance();
    // ThemeConfig is one object for the whole process and is not reset between tests, so its
    // built-in values can be seen only while the number is still 0.
    if (theme->getCurrentTheme() != 0)
        GTEST_SKIP() << "a theme was applied earlier in this process";
    EXPECT_EQ(theme->getLogo1(), "logo_kq_halloween.png");
    EXPECT_EQ(theme->getBg1(), "dialogbg2_summer");
    EXPECT_EQ(theme->getBg2(), "dialogbg3");
    EXPECT_EQ(theme->getDialogStartColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(theme->getColor1(), engine::Color4B(0, 0, 0, 0));
    // 0 is already the current number, so nothing is applied or posted.
    theme->switchToTheme(0);
    EXPECT_TRUE(_received.empty());
}

TEST_F(ThemeConfigTest, UnknownNumberAppliesThemeOne) {
    loadTwoThemes();
    ThemeConfig* theme = ThemeConfig::getInstance();
    theme->switchToTheme(7);
    // The requested number is kept, although the values come from theme 1.
    EXPECT_EQ(theme->getCurrentTheme(), 7);
    EXPECT_EQ(theme->getLogo1(), "logo_one.png");
    EXPECT_EQ(theme->getBg1(), "bg1_one");
    EXPECT_EQ(theme->getBg2(), "bg2_one");
    EXPECT_EQ(theme->getDialogStartColor(), engine::Color3B(1, 2, 3));
    EXPECT_EQ(theme->getDialogEndColor(), engine::Color3B(4, 5, 6));
    EXPECT_EQ(theme->getColor1(), engine::Color4B(7, 8, 9, 10));
    ASSERT_EQ(_received.size(), 1u);
    EXPECT_EQ(_received[0].code, 2);
    EXPECT_EQ(_received[0].name, "_theme_changed");
}

TEST_F(ThemeConfigTest, SameNumberTwicePostsOnceAndColoursKeepTheirLowBits) {
    loadTwoThemes();
    ThemeConfig* theme = ThemeConfig::getInstance();
    theme->switchToTheme(2);
    theme->switchToTheme(2);
    EXPECT_EQ(_received.size(), 1u);
    // Each value keeps its low eight bits: 266 - 256 = 10, -1 becomes 255, and 255 stays. In
    // color1 below, 512 becomes 0 in the same way.
    EXPECT_EQ(theme->getDialogStartColor(), engine::Color3B(10, 255, 255));
    EXPECT_EQ(theme->getColor1(), engine::Color4B(0, 1, 2, 3));
    EXPECT_EQ(theme->getImage("bg2"), "bg2_two");
    EXPECT_EQ(theme->getImage("bg1"), "bg1_two");
    EXPECT_EQ(theme->getImage("logo1"), "logo_two.png");
    EXPECT_EQ(theme->getImage("logo"), "");
}

TEST_F(ThemeConfigTest, MissingFileOrMissingThemeOneKeepsTheValues) {
    loadTwoThemes();
    ThemeConfig* theme = ThemeConfig::getInstance();
    // In order: no file, text that does not parse, an array at the top, a document with neither
    // theme 3 nor theme 1, and a theme 1 that is not an object.
    const char* files[] = {nullptr, "not json", "[1,2]", R"({"2": {"logo1": "x.png"}})",
                           R"({"1": "not an object"})"};
    for (const char* file : files) {
        if (file == nullptr)
            removeResource("docs/theme.json");
        else
            writeResource("docs/theme.json", file);
        theme->init();
        // After a failed read the document is still an object, so looking up a theme by its number
        // finds no member but has something valid to search.
        EXPECT_TRUE(ThemeConfig::themeDoc.IsObject());
        theme->switchToTheme(3);
        // The number stays 900 as well as the values, so each pass asks for a real change to 3 and
        // is not taken for a repeat.
        EXPECT_EQ(theme->getCurrentTheme(), 900) << (file ? file : "missing");
        EXPECT_EQ(theme->getLogo1(), "logo_900.png");
        EXPECT_EQ(theme->getColor1(), engine::Color4B(9, 9, 9, 9));
    }
    EXPECT_TRUE(_received.empty());
}

TEST_F(ThemeConfigTest, MembersOfTheWrongKindKeepTheirValues) {
    loadTwoThemes();
    // Each member is judged by itself: logo1 is a number, startColor has two entries, endColor
    // holds a string, and bg2 is absent.
    writeResource("docs/theme.json", R"({"1": {"logo1": 5, "bg1": "bg1_new",
        "startColor": [1, 2], "endColor": [1, "2", 3], "color1": [1, 2, 3, 4]}})");
    ThemeConfig* theme = ThemeConfig::getInstance();
    theme->init();
    theme->switchToTheme(1);
    EXPECT_EQ(theme->getLogo1(), "logo_900.png");
    EXPECT_EQ(theme->getBg1(), "bg1_new");
    EXPECT_EQ(theme->getBg2(), "bg2_900");
    EXPECT_EQ(theme->getDialogStartColor(), engine::Color3B(9, 9, 9));
    // A colour is taken whole or not at all. The valid 1 and 3 around the string "2" are not
    // applied.
    EXPECT_EQ(theme->getDialogEndColor(), engine::Color3B(9, 9, 9));
    EXPECT_EQ(theme->getColor1(), engine::Color4B(1, 2, 3, 4));
    // Some members were refused, yet the theme was applied and is announced once.
    EXPECT_EQ(_received.size(), 1u);
}

}  // namespace
