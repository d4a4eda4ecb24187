#pragma once

#include <string>
#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"

// The settings pop-up: music and sound switches with their icons, the language, a rating
// request and the credits, a text that scrolls by itself and whose web addresses open in the
// in-game web view.
class SettingsDialog : public Dialog {
public:
    // Pages of the panel.
    static constexpr int kMainPageTag = 101;
    static constexpr int kCreditsPageTag = 102;
    static constexpr int kLanguagePageTag = 103;
    static constexpr int kAccessibilityPageTag = 104;
    // Icons of the main page.
    static constexpr int kMusicOffIconTag = 10;
    static constexpr int kMusicOnIconTag = 11;
    static constexpr int kSoundOffIconTag = 12;
    static constexpr int kSoundOnIconTag = 13;
    // Buttons.
    static constexpr int kMusicButtonTag = ButtonTag::Music;
    static constexpr int kSoundButtonTag = ButtonTag::Sound;
    static constexpr int kLanguageButtonTag = ButtonTag::Language;
    static constexpr int kRateButtonTag = ButtonTag::Rate;
    static constexpr int kCreditsButtonTag = ButtonTag::Credits;
    static constexpr int kBackButtonTag = ButtonTag::SettingsBack;
    static constexpr int kLanguageBackButtonTag = ButtonTag::LanguageBack;
    static constexpr int kCloseButtonTag = ButtonTag::Close;
    static constexpr int kAccessibilityButtonTag = ButtonTag::Accessibility;
    static constexpr int kAccessibilityBackButtonTag = ButtonTag::AccessibilityBack;
    // The switches of the accessibility page, in page order: reduce motion, relaxed clock,
    // larger text, high-contrast cards. Each shows a tick in a box while it is on.
    static constexpr int kFirstAccessibilitySwitchTag = 21400;
    static constexpr int kAccessibilitySwitchCount = 4;
    static constexpr const char* kSwitchMarkName = "switch_mark";
    static constexpr const char* kSwitchTickName = "tick";
    // Language choices are kFirstLanguageTag + language index; credit links kFirstLinkTag + n.
    static constexpr int kFirstLanguageTag = 21100;
    static constexpr int kFirstLinkTag = 21200;
    static constexpr int kCreditsTextTag = 21300;

    static constexpr const char* kCreditsFile = "docs/credits.txt";

    static SettingsDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The name of a language in that language, for its button.
    static const char* languageName(int language);
    // The http and https addresses of a text, in order, each once.
    static std::vector<std::string> findLinks(const std::string& text);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    void onNotification(engine::EventCustom*) override {}

    const std::vector<std::string>& getLinks() const { return _links; }

protected:
    SettingsDialog() = default;

private:
    void buildPanel();
    void buildCloseButton();
    void buildSwitches();
    void buildMenuButtons();
    void buildCredits();
    // Shows the credits from their first line and scrolls them slowly to the end.
    void startCreditsScroll();
    void buildLanguagePage();
    void buildAccessibilityPage();
    void toggleAccessibilitySwitch(int index);
    static bool isAccessibilitySwitchOn(int index);
    // Draws each switch's box, with a tick while it is on.
    void markAccessibilitySwitches();
    void toggleMusic();
    void toggleSound();
    // Changes the language once its files are there (fetched first where they are not).
    void chooseLanguage(int language);
    void applyLanguage(int language);
    // Takes the busy indicator away once it stands, then changes the language or says why not.
    void finishLanguageWait(int language, bool ready);
    // Puts the tick on the current language's button.
    void markCurrentLanguage();
    void openLink(size_t index);
    void showPage(int pageTag);
    void showIconPair(int offTag, int onTag, bool on);
    // Sets the captions of the main page's buttons from the current language.
    void refreshCaptions();

    engine::Node* _panel = nullptr;
    std::vector<std::string> _links;
};
