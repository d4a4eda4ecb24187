/*
 * Opens the settings pop-up in the game booted offline, taps its buttons and checks the outcome on
 * three sides: what the dialog shows, what the preference, translation and user data stores hold,
 * and which calls reached the recording audio and platform back ends. Widgets are found by tag,
 * and transitions and scrolling move on as the tests advance time. The recorded calls pile up, so
 * a test clears them just before the tap whose effect it counts. Stored switches and the language
 * are set before the dialog is opened when a test depends on how it is first built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/SndProcessor.h"
#include "content/Translation.h"
#include "dialogs/Notification.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/WebViewDialog.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/WebView.h"
#include "framework/Pref.h"
#include "framework/ZUNUserData.h"
#include "tests/settings_screens/ScreensFixture.h"
#include "widgets/ScrollPage.h"

using engine::AudioCall;
using testsupport::advance;
using testsupport::findByTag;
using testsupport::tap;

namespace {

class SettingsTest : public screenstest::ScreensFixture {
protected:
    // The muted state is checked before the dialog is created. The inherited open() then advances
    // 1.5 seconds, so callers get a dialog that is already built and in place, or null when
    // creation failed.
    SettingsDialog* openSettings() {
        SndProcessor::getInstance()->checkMutedState(0);
        return open<SettingsDialog>(DialogTag::SettingsDialog);
    }
    // The search starts at the dialog's panel, which has to be a direct child of the dialog;
    // node() below starts at the dialog itself.
    engine::Node* page(SettingsDialog* d, int tag) {
        return findByTag(d->getChildByTag(NodeTag::DialogPanel), tag);
    }
    engine::Node* node(SettingsDialog* d, int tag) { return findByTag(d, tag); }
    std::string caption(SettingsDialog* d, int tag) {
        auto* b = dynamic_cast<engine::ui::Button*>(node(d, tag));
        return b ? b->getTitleText() : "<none>";
    }
};

TEST_F(SettingsTest, TheIconsShowTheStoredSwitches) {
    // All four combinations, so that an icon wired to the wrong switch shows up: with music off
    // and sound on, for example, the two pairs must differ.
    const struct {
        bool music, sound;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        Pref::getInstance()->setMusicState(c.music);
        Pref::getInstance()->setSoundState(c.sound);
        SettingsDialog* d = openSettings();
        ASSERT_NE(d, nullptr);
        // -1 is the step once building has finished; the icons are looked at only after that.
        EXPECT_EQ(d->getBuildStep(), -1);
        // On and off are separate nodes rather than one node with two pictures, so each has to be
        // checked: one must be shown and the other hidden.
        EXPECT_EQ(node(d, SettingsDialog::kMusicOffIconTag)->isVisible(), !c.music);
        EXPECT_EQ(node(d, SettingsDialog::kMusicOnIconTag)->isVisible(), c.music);
        EXPECT_EQ(node(d, SettingsDialog::kSoundOffIconTag)->isVisible(), !c.sound);
        EXPECT_EQ(node(d, SettingsDialog::kSoundOnIconTag)->isVisible(), c.sound);
        // The next pass opens another dialog under the same tag, so this one leaves the holder
        // first.
        d->removeFromParent();
    }
}

TEST_F(SettingsTest, MusicSwitchStoresTheStateAndReachesTheAudioBackEnd) {
    SettingsDialog* d = openSettings();
    // Music has to be running before the switch is tapped, so that there is something to stop now
    // and something to start again later.
    SndProcessor::getInstance()->playMusic(55021, true);
    ASSERT_TRUE(engine::AudioEngine::isBackgroundMusicPlaying());
    ASSERT_TRUE(inputOn());
    // Drops the record of the music started above; otherwise the count of zero PlayMusic calls
    // after the first tap could not hold.
    audio().clearCalls();

    tap(node(d, SettingsDialog::kMusicButtonTag));
    EXPECT_FALSE(Pref::getInstance()->getMusicState());
    EXPECT_TRUE(SndProcessor::getInstance()->isMusicMuted());
    EXPECT_GE(audio().count(AudioCall::Op::StopMusic), 1u);
    EXPECT_EQ(audio().count(AudioCall::Op::PlayMusic), 0u);
    EXPECT_TRUE(node(d, SettingsDialog::kMusicOffIconTag)->isVisible());
    EXPECT_FALSE(node(d, SettingsDialog::kMusicOnIconTag)->isVisible());
    // Only the close button clicks.
    EXPECT_TRUE(effectPaths().empty());

    audio().clearCalls();
    tap(node(d, SettingsDialog::kMusicButtonTag));
    EXPECT_TRUE(Pref::getInstance()->getMusicState());
    auto music = audio().callsOf(AudioCall::Op::PlayMusic);
    // The test does not ask for music a second time: the one start recorded here comes from the
    // switch alone, and it must loop as the first did.
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].path, "sounds/Music1.ogg");
    EXPECT_TRUE(music[0].loop);
    EXPECT_FALSE(node(d, SettingsDialog::kMusicOffIconTag)->isVisible());
    EXPECT_TRUE(node(d, SettingsDialog::kMusicOnIconTag)->isVisible());
}

TEST_F(SettingsTest, SoundSwitchStoresTheStateAndSilencesEffects) {
    SettingsDialog* d = openSettings();
    // Cleared only once, so the checks at the end cover both taps: one click sound in all, and no
    // StopMusic from either tap.
    audio().clearCalls();

    tap(node(d, SettingsDialog::kSoundButtonTag));
    EXPECT_FALSE(Pref::getInstance()->getSoundState());
    EXPECT_GE(audio().count(AudioCall::Op::StopAllEffects), 1u);
    EXPECT_TRUE(node(d, SettingsDialog::kSoundOffIconTag)->isVisible());
    EXPECT_FALSE(node(d, SettingsDialog::kSoundOnIconTag)->isVisible());
    // Asks for a click while sound is off. It must leave no record, which is also why the list
    // further down holds one path and not two.
    SndProcessor::getInstance()->playClick();
    EXPECT_TRUE(effectPaths().empty());

    tap(node(d, SettingsDialog::kSoundButtonTag));
    EXPECT_TRUE(Pref::getInstance()->getSoundState());
    EXPECT_TRUE(node(d, SettingsDialog::kSoundOnIconTag)->isVisible());
    SndProcessor::getInstance()->playClick();
    EXPECT_EQ(effectPaths(), std::vector<std::string>{"sounds/Button.ogg"});
    // The music was left alone.
    EXPECT_EQ(audio().count(AudioCall::Op::StopMusic), 0u);
}

TEST_F(SettingsTest, ChoosingALanguageLoadsItStoresItAndRenamesTheButtons) {
    // Starts from a known language, so that choosing German is a real change and the English
    // caption kept below is one to differ from.
    Translation::setLanguage(0);
    SettingsDialog* d = openSettings();
    EXPECT_EQ(caption(d, SettingsDialog::kLanguageButtonTag), "English");
    const std::string englishMusic = caption(d, SettingsDialog::kMusicButtonTag);

    tap(node(d, SettingsDialog::kLanguageButtonTag));
    EXPECT_TRUE(page(d, SettingsDialog::kLanguagePageTag)->isVisible());
    EXPECT_FALSE(page(d, SettingsDialog::kMainPageTag)->isVisible());

    // The same index serves twice: added to the first language tag it finds the button, and it is
    // the value expected in both stores.
    constexpr int kGerman = 11;
    int syncs = 0;
    // The listener counts only notifications named "_force_sync". It holds a reference to the
    // local counter, so it must be removed before the test returns.
    auto* listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kNotificationEvent, [&syncs](engine::EventCustom* e) {
            syncs += static_cast<Notification*>(e)->name == "_force_sync" ? 1 : 0;
        });
    tap(node(d, SettingsDialog::kFirstLanguageTag + kGerman));
    EXPECT_EQ(syncs, 1);
    // The same language again changes nothing that needs an upload.
    tap(node(d, SettingsDialog::kLanguageButtonTag));
    tap(node(d, SettingsDialog::kFirstLanguageTag + kGerman));
    EXPECT_EQ(syncs, 1);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(Translation::getLanguage(), kGerman);
    EXPECT_EQ(Translation::getLanguageIso(), "de");
    // The default of -1 is no language index, so a key that was never written fails here instead
    // of passing by chance.
    EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("_user_data_language", -1), kGerman);
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("lang", -1), kGerman);
    EXPECT_TRUE(page(d, SettingsDialog::kMainPageTag)->isVisible());
    EXPECT_FALSE(page(d, SettingsDialog::kLanguagePageTag)->isVisible());

    EXPECT_EQ(caption(d, SettingsDialog::kLanguageButtonTag), "Deutsch");
    // The expected text is looked up after the switch, so it is in the new language. The
    // comparison with the English caption rules out that both sides simply stayed English.
    EXPECT_EQ(caption(d, SettingsDialog::kMusicButtonTag), Translation::text(15));
    EXPECT_NE(caption(d, SettingsDialog::kMusicButtonTag), englishMusic);
    EXPECT_EQ(caption(d, SettingsDialog::kCreditsButtonTag), Translation::text(17));
    EXPECT_EQ(caption(d, SettingsDialog::kBackButtonTag), Translation::text(18));

    // The language page's back button changes nothing.
    tap(node(d, SettingsDialog::kLanguageButtonTag));
    tap(node(d, SettingsDialog::kLanguageBackButtonTag));
    EXPECT_EQ(Translation::getLanguage(), kGerman);
    EXPECT_TRUE(page(d, SettingsDialog::kMainPageTag)->isVisible());
}

TEST_F(SettingsTest, EveryLanguageHasANameAndAButton) {
    SettingsDialog* d = openSettings();
    for (int i = 0; i < Translation::kLanguageCount; ++i) {
        EXPECT_STRNE(SettingsDialog::languageName(i), "") << i;
        EXPECT_EQ(caption(d, SettingsDialog::kFirstLanguageTag + i),
                  SettingsDialog::languageName(i));
    }
    // Valid indexes run from 0 to the count minus one; the neighbours on both sides must give an
    // empty name rather than read outside the table.
    EXPECT_STREQ(SettingsDialog::languageName(-1), "");
    EXPECT_STREQ(SettingsDialog::languageName(Translation::kLanguageCount), "");
}

TEST_F(SettingsTest, TheCreditsOpenAtTheirFirstLineAndScrollSlowlyToTheEnd) {
    SettingsDialog* d = openSettings();
    const std::string file =
        engine::FileUtils::getInstance()->getStringFromFile("docs/credits.txt");
    ASSERT_FALSE(file.empty());
    auto* text = dynamic_cast<engine::Label*>(node(d, SettingsDialog::kCreditsTextTag));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), file);
    EXPECT_FALSE(page(d, SettingsDialog::kCreditsPageTag)->isVisible());

    auto* list = dynamic_cast<ScrollPage*>(
        findByTag(page(d, SettingsDialog::kCreditsPageTag), NodeTag::ScrollPage));
    ASSERT_NE(list, nullptr);
    // The container's y is negative at the first line and rises to 0 at the end, so scrolling down
    // the text means a growing y.
    const float top = list->getInnerContainerPosition().y;
    EXPECT_LT(top, -1.f);  // the text is longer than the list
    // A player who opens the credits a while after the settings still starts at the top.
    advance(12.f);
    // The second visit matters because the first leaves the list at its end: opening the page
    // again must put it back at the top.
    for (int visit = 0; visit < 2; ++visit) {
        tap(node(d, SettingsDialog::kCreditsButtonTag));
        EXPECT_TRUE(page(d, SettingsDialog::kCreditsPageTag)->isVisible());
        EXPECT_FALSE(page(d, SettingsDialog::kMainPageTag)->isVisible());
        advance(1.f);
        // Each visit follows one timeline: still at the top after about 1 second, moving after 2,
        // at rest after 12.
        EXPECT_NEAR(list->getInnerContainerPosition().y, top, 0.5f) << visit;
        advance(1.f);
        EXPECT_GT(list->getInnerContainerPosition().y, top);  // moving
        advance(10.f);
        EXPECT_NEAR(list->getInnerContainerPosition().y, 0.f, 0.5f);  // resting at the end

        tap(node(d, SettingsDialog::kBackButtonTag));
        EXPECT_TRUE(page(d, SettingsDialog::kMainPageTag)->isVisible());
        EXPECT_FALSE(page(d, SettingsDialog::kCreditsPageTag)->isVisible());
    }
}

TEST_F(SettingsTest, ClosingFromTheCreditsPageClosesTheDialogWithAClick) {
    SettingsDialog* d = openSettings();
    tap(node(d, SettingsDialog::kCreditsButtonTag));
    audio().clearCalls();
    tap(node(d, SettingsDialog::kCloseButtonTag));
    EXPECT_EQ(effectPaths(), std::vector<std::string>{"sounds/Button.ogg"});
    // The dialog leaves the holder only when its closing transition has run, so the time must pass
    // before the lookup.
    advance(1.f);
    EXPECT_EQ(dialogInHolder(DialogTag::SettingsDialog), nullptr);
}

TEST_F(SettingsTest, TheRateButtonAsksTheMainSceneForTheRatingAlert) {
    SettingsDialog* d = openSettings();
    tap(node(d, SettingsDialog::kRateButtonTag));
    EXPECT_EQ(platform().pendingDialogTags(), std::vector<std::string>{"_rate_app"});
}

TEST_F(SettingsTest, TheViewedContentEventIsLoggedOnceTheBuildEnds) {
    openSettings();
    bool logged = false;
    // It is enough that one text of one logged event contains "settings". The fixture clears the
    // calls after reaching the menu, so earlier events cannot satisfy this.
    for (const auto& call : platform().callsTo("logEvent"))
        for (const auto& t : call.texts)
            logged = logged || t.find("settings") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SettingsTest, LinksAreTheWebAddressesOfATextWithoutTrailingPunctuation) {
    // In the first match both the bracket and the comma are cut but the slash stays. The next text
    // holds one address twice, ending in "." and in ";": once trimmed they are equal, so it is
    // listed once. Other schemes, and a scheme with nothing after it, give no link.
    const struct {
        std::string text;
        std::vector<std::string> links;
    } cases[] = {
        {"none here", {}},
        {"Adobe (http://www.adobe.com/), with", {"http://www.adobe.com/"}},
        {"see https://example.org/a?b=1.\nand https://example.org/a?b=1;",
         {"https://example.org/a?b=1"}},
        {"ftp://files.example.org javascript:alert(1) file:///etc/passwd", {}},
        {"https:// alone and http://", {}},
        {"two: http://a.example, https://b.example/x", {"http://a.example", "https://b.example/x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsDialog::findLinks(c.text), c.links) << c.text;
}

TEST_F(SettingsTest, ACreditsLinkOpensInTheWebViewAndBackBringsTheSettingsBack) {
    SettingsDialog* d = openSettings();
    ASSERT_FALSE(d->getLinks().empty());
    tap(node(d, SettingsDialog::kCreditsButtonTag));
    advance(12.f);  // the links sit under the text: wait for the scroll to reach them
    engine::Node* link = node(d, SettingsDialog::kFirstLinkTag);
    ASSERT_NE(link, nullptr);
    tap(link);
    // The web dialog is in the holder right after the tap, but its web view is checked only once
    // the show transition has had time to run.
    auto* web = dynamic_cast<WebViewDialog*>(dialogInHolder(DialogTag::WebViewDialog));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getUrl(), d->getLinks()[0]);
    // The web view dialog carries the tag of the dialog that opened it; here that is the settings
    // dialog, which reappears after the back button.
    EXPECT_EQ(web->getCallerTag(), DialogTag::SettingsDialog);
    advance(1.5f);
    ASSERT_NE(web->getWebView(), nullptr);
    EXPECT_EQ(web->getWebView()->getURL(), d->getLinks()[0]);
    EXPECT_FALSE(d->isVisible());  // hidden once the web view is in place

    tap(findByTag(web, WebViewDialog::kBackButtonTag));
    advance(1.f);
    EXPECT_EQ(dialogInHolder(DialogTag::WebViewDialog), nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->getState(), DialogState::Show);
    // Back on top of the menu and answering taps again.
    advance(0.2f);
    EXPECT_TRUE(page(d, SettingsDialog::kCreditsPageTag)->isVisible());
    // The credits page is still the open one, so this returns to the main page, where the music
    // button is. A switch that flips from whatever it was proves that taps arrive again.
    tap(node(d, SettingsDialog::kBackButtonTag));
    const bool musicWas = Pref::getInstance()->getMusicState();
    tap(node(d, SettingsDialog::kMusicButtonTag));
    EXPECT_NE(Pref::getInstance()->getMusicState(), musicWas);
}

}  // namespace

namespace {

// Captions wider or taller than their buttons (long translations, long language names) are
// drawn scaled into the button; the others keep the button's own title.
TEST_F(SettingsTest, EveryCaptionFitsInsideItsButton) {
    SettingsDialog* d = openSettings();
    std::vector<int> tags = {SettingsDialog::kMusicButtonTag,       SettingsDialog::kSoundButtonTag,
                             SettingsDialog::kLanguageButtonTag,    SettingsDialog::kRateButtonTag,
                             SettingsDialog::kCreditsButtonTag,     SettingsDialog::kBackButtonTag,
                             SettingsDialog::kLanguageBackButtonTag};
    for (int i = 0; i < Translation::kLanguageCount; ++i)
        tags.push_back(SettingsDialog::kFirstLanguageTag + i);
    // Counts the captions that were scaled down, so that the test cannot pass without the fitting
    // having been exercised.
    int fitted = 0;
    for (int tag : tags) {
        auto* b = dynamic_cast<engine::ui::Button*>(findByTag(d, tag));
        ASSERT_NE(b, nullptr) << tag;
        engine::Label* shown = b->getTitleLabel();
        ASSERT_NE(shown, nullptr) << tag;
        if (b->getTitleFitScale() < 1.f)
            ++fitted;
        // The content size is the size before scaling, so it is multiplied by the label's scale.
        // On a button 200 wide and 100 high the drawn caption may take up to 174 by 81.
        EXPECT_LE(shown->getContentSize().width * shown->getScaleX(),
                  b->getContentSize().width * 0.87f)
            << tag << " " << b->getTitleText();
        EXPECT_LE(shown->getContentSize().height * shown->getScaleY(),
                  b->getContentSize().height * 0.81f)
            << tag << " " << b->getTitleText();
    }
    EXPECT_GT(fitted, 0);  // "Rate the game" and the long language names need it
}

}  // namespace
