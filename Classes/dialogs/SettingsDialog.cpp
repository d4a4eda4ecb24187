/*
 * Builds the settings panel over several updates and acts on the presses in it. Main, credits,
 * language and accessibility pages are sibling nodes on one panel, and showPage makes one visible
 * while hiding the others. The panel has to come first, because the later build steps look their
 * page up on it. Presses arrive in touchEvent, which tells the buttons apart by tag, so tags serve
 * both for finding nodes and for carrying an index. Choices are stored in Pref or Translation, and
 * icons, marks and captions are redrawn from there. Choosing a language may first wait for its
 * font files, and the dialog retains itself meanwhile.
 */
#include "dialogs/SettingsDialog.h"

#include <algorithm>
#include <cmath>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/ActivityIndicatorDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/PopUpParts.h"
#include "dialogs/WebViewDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LanguageFiles.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/WebView.h"
#include "framework/NotificationNames.h"
#include "framework/Pref.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/ScrollPage.h"
#include "widgets/UiButton.h"

namespace {
constexpr int kMusicId = kSndMusic1;
constexpr float kCreditsScrollTime = 10.f;
constexpr float kCreditsScrollDelay = 1.5f;
constexpr int kButtonZ = 1;
constexpr int kCaptionSizePt = 32;
constexpr float kButtonWidth = 0.5f;     // of the safe width
constexpr float kButtonHeight = 0.125f;  // of the safe width
constexpr float kIconX = 0.8f;
constexpr float kButtonX = 0.38f;
// Rows of the main page, top to bottom: music, sound, language, accessibility, rate, credits.
constexpr float kRowY[] = {0.8f, 0.67f, 0.54f, 0.41f, 0.28f, 0.15f};
// The accessibility page: a title, four switches with their marks, the back button.
constexpr float kTitleY = 0.835f;
// The line about the player's photos, under the last row of buttons.
constexpr float kPhotosNoteY = 0.058f;
// Also divides the wrap width in buildMenuButtons, so a change here alters how large the note is
// drawn but not how wide it may become.
constexpr float kPhotosNoteScale = 0.54f;
constexpr float kSwitchX = 0.42f;
constexpr float kSwitchWidth = 0.62f;  // of the safe width
constexpr float kMarkX = 0.86f;
// Indexed by switch number, like kSwitchTextIds. Both need an entry for each of the
// kAccessibilitySwitchCount switches, in the order isAccessibilitySwitchOn and
// toggleAccessibilitySwitch use.
constexpr float kSwitchRowY[] = {0.715f, 0.575f, 0.435f, 0.295f};
constexpr int kSwitchTextIds[] = {
    TextId::FirstAccessibilitySwitch, TextId::FirstAccessibilitySwitch + 1,
    TextId::FirstAccessibilitySwitch + 2, TextId::FirstAccessibilitySwitch + 3};
const engine::Color4F kMarkInk(0.36f, 0.2f, 0.1f, 1.f);
const engine::Color4F kMarkPaper(1.f, 0.98f, 0.92f, 1.f);
// The language page: three columns of six rows and the back button under them.
constexpr int kLanguageColumns = 3;
constexpr float kLanguageColumnX[kLanguageColumns] = {0.2f, 0.5f, 0.8f};
constexpr float kLanguageTopY = 0.79f;
// The sixth row ends up at 0.79 - 5 × 0.105 = 0.265, which leaves room for the back button at 0.1.
constexpr float kLanguageRowStep = 0.105f;
constexpr float kLanguageButtonWidth = 0.27f;   // of the safe width
constexpr float kLanguageButtonHeight = 0.08f;  // of the safe width
constexpr const char* kCurrentLanguageMarkName = "current_language";

// Each name is written in its own language, so the list needs no translation. The index is the
// language number given to Translation, which also picks the code in _langCodes; the two orders
// must agree.
const char* const kLanguageNames[Translation::kLanguageCount] = {
    "English",    "Čeština",     "Български", "Hrvatski", "Magyar",   "Română",
    "Slovenčina", "Slovenščina", "Српски",    "Español",  "Italiano", "Deutsch",
    "Français",   "Nederlands",  "中文",      "한국어",
};

// Gives null for a missing parent, a missing child or a child that is no button, so
// refreshCaptions can ask for buttons without checking each page first.
engine::ui::Button* buttonIn(engine::Node* parent, int tag) {
    return parent ? dynamic_cast<engine::ui::Button*>(parent->getChildByTag(tag)) : nullptr;
}
}  // namespace

SettingsDialog* SettingsDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new SettingsDialog(), target, callback, tag);
}

// A number outside the table gives an empty text instead of a read past its end.
const char* SettingsDialog::languageName(int language) {
    if (language < 0 || language >= Translation::kLanguageCount)
        return "";
    return kLanguageNames[language];
}

// Collects the web addresses in a text in the order they first appear. buildCredits makes one
// button for each, and the position in this list becomes the offset of the button's tag, so the
// order has to stay as it is once the buttons exist.
std::vector<std::string> SettingsDialog::findLinks(const std::string& text) {
    std::vector<std::string> links;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t http = text.find("http://", pos);
        const size_t https = text.find("https://", pos);
        // npos is the largest size_t, so the smaller value is the nearer match, and it is npos
        // only when neither scheme occurs again.
        const size_t start = std::min(http, https);
        if (start == std::string::npos)
            break;
        size_t end = start;
        while (end < text.size()) {
            // As unsigned values the bytes of non-ASCII letters lie above the space. With a signed
            // char they would be negative and cut the address short at the test below.
            const unsigned char c = static_cast<unsigned char>(text[end]);
            // The first comparison covers the space, tabs, line breaks and other control
            // characters; the rest are marks that commonly enclose or follow an address in running
            // text.
            if (c <= ' ' || c == ')' || c == '(' || c == '"' || c == '<' || c == '>' || c == ',')
                break;
            ++end;
        }
        std::string link = text.substr(start, end - start);
        // A sentence's full stop or other punctuation is not part of the address.
        while (!link.empty() && (link.back() == '.' || link.back() == ';' || link.back() == ':'))
            link.pop_back();
        // An address that the web view cannot open gets no button, and one mentioned twice gets a
        // single button at its first place.
        if (engine::ui::WebView::isOpenableUrl(link) &&
            std::find(links.begin(), links.end(), link) == links.end())
            links.push_back(link);
        // The search goes on behind the address. The end lies past the scheme found at start, so
        // each round moves forward and the loop comes to an end.
        pos = end;
    }
    return links;
}

void SettingsDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Does one step of the build per call and then counts on, which spreads the cost of creating
// labels and buttons over several updates. Step 0 builds nothing. The default branch closes the
// build and returns before the counter is raised again.
void SettingsDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            buildPanel();
            break;
        case 2:
            buildCloseButton();
            break;
        case 3:
            buildSwitches();
            break;
        case 4:
            buildMenuButtons();
            buildLanguagePage();
            buildAccessibilityPage();
            break;
        case 5:
            buildCredits();
            // Raised by hand so that falling into step 6 and the increment after the switch lead
            // on to 7. With the one increment alone the counter would stop at 6 and the header
            // would be asked for twice.
            ++_buildStep;
            [[fallthrough]];
        case 6:
            PopUpParts::showHeaderLater(_panel, "images/settingsheader.png");
            break;
        default:
            finishContentBuild();
            ZUNApplicationData::getInstance()->logEventViewedContent("settings");
            return;
    }
    ++_buildStep;
}

void SettingsDialog::buildPanel() {
    engine::Node* bg = PopUpParts::addCentredPanel(
        this, PopUpParts::createPanelOrBlank(ThemeConfig::getInstance()->getBg1(), 0.95f, 0.6f));
    if (!bg)
        return;
    _panel = bg;

    const engine::Size size = bg->getContentSize();
    // The pages are empty nodes as large as the panel, so a fraction of a page is the same place
    // on the panel. Only the main page starts visible; the others are filled while hidden.
    for (int tag : {kMainPageTag, kCreditsPageTag, kLanguagePageTag, kAccessibilityPageTag}) {
        engine::Node* page = engine::Node::create();
        page->setContentSize(size);
        page->setVisible(tag == kMainPageTag);
        bg->addChild(page, 0, tag);
    }
}

// The button hangs on the panel itself, above the pages, and so stays in reach whichever page is
// shown.
void SettingsDialog::buildCloseButton() {
    WobleButton* close = createUiButton(
        "btnclose1off", "btnclose1off", "", engine::ui::TextureResType::PLIST,
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { touchEvent(s, t); },
        kCloseButtonTag);
    close->setScale9Enabled(false);
    const engine::Size ps = _panel->getContentSize();
    // Both distances from the corner are measured in safe width, so the button keeps its place in
    // the corner when the panel's proportions change.
    close->setPosition(engine::Vec2(ps.width - ZunNode::getWidthSafe(0.085f),
                                    ps.height - ZunNode::getWidthSafe(0.087f)));
    _panel->addChild(close, 2);
}

namespace {
// Captions wider than their button are shrunk by the button itself (title fitting).
// A label wider than the room shrinks to it; one that fits keeps its size.
void fitLabel(engine::Label* label, float room) {
    // The scale is reset first, because a label shrunk for a long text must grow back when a
    // shorter one replaces it. With room for 300, a text 400 wide gets 0.75 and a later one 200
    // wide gets 1.
    label->setScale(1.f);
    const float width = label->getContentSize().width;
    if (width > room && width > 0.f)
        label->setScale(room / width);
}

// The common form of the captioned buttons on the main, language and accessibility pages. The tag
// decides what a press does in touchEvent; fx and fy are fractions of the parent, so the button is
// added before it is placed.
WobleButton* captionedButton(engine::Node* parent, int tag, const std::string& caption,
                             engine::ui::Widget::ccWidgetTouchCallback callback,
                             const engine::Size& size, float fx, float fy) {
    WobleButton* button = createUiButton(
        "btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, std::move(callback), tag,
        caption, "fonts/button.fnt", kCaptionSizePt * ZunNode::getPtmScale());
    button->setContentSize(size);
    parent->addChild(button, kButtonZ);
    ZunNode::setPositionRelative(button, fx, fy);
    return button;
}

// A picture that cannot be loaded leaves no icon, which showIconPair allows for by checking each
// of the two.
void addIcon(engine::Node* page, const std::string& file, int tag, float fy) {
    if (engine::Sprite* icon = engine::Sprite::create(file)) {
        page->addChild(icon, kButtonZ, tag);
        ZunNode::setPositionRelative(icon, kIconX, fy);
    }
}
}  // namespace

void SettingsDialog::buildSwitches() {
    engine::Node* page = _panel->getChildByTag(kMainPageTag);
    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    const engine::Size size(ZunNode::getWidthSafe(kButtonWidth),
                            ZunNode::getWidthSafe(kButtonHeight));
    captionedButton(page, kMusicButtonTag, Translation::text(TextId::Music), callback, size,
                    kButtonX, kRowY[0]);
    // The off and on pictures lie on the same spot. showIconPair below hides one of them according
    // to the stored state; until then both are visible.
    addIcon(page, "images/btnmusicoff.png", kMusicOffIconTag, kRowY[0]);
    addIcon(page, "images/btnmusicon.png", kMusicOnIconTag, kRowY[0]);
    captionedButton(page, kSoundButtonTag, Translation::text(TextId::Sound), callback, size,
                    kButtonX, kRowY[1]);
    addIcon(page, "images/btnsoundoff.png", kSoundOffIconTag, kRowY[1]);
    addIcon(page, "images/btnsoundon.png", kSoundOnIconTag, kRowY[1]);
    showIconPair(kMusicOffIconTag, kMusicOnIconTag, Pref::getInstance()->getMusicState());
    showIconPair(kSoundOffIconTag, kSoundOnIconTag, Pref::getInstance()->getSoundState());
}

void SettingsDialog::buildMenuButtons() {
    engine::Node* page = _panel->getChildByTag(kMainPageTag);
    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    const engine::Size size(ZunNode::getWidthSafe(kButtonWidth),
                            ZunNode::getWidthSafe(kButtonHeight));
    // The caption is the name of the current language instead of a word for "language", so
    // refreshCaptions has to set it again after a change.
    captionedButton(page, kLanguageButtonTag, languageName(Translation::getLanguage()), callback,
                    size, kButtonX, kRowY[2]);
    captionedButton(page, kAccessibilityButtonTag, Translation::text(TextId::Accessibility),
                    callback, size, kButtonX, kRowY[3]);
    captionedButton(page, kRateButtonTag, Translation::text(TextId::RateGame), callback, size,
                    kButtonX, kRowY[4]);
    captionedButton(page, kCreditsButtonTag, Translation::text(TextId::Credits), callback, size,
                    kButtonX, kRowY[5]);
    // Players who add their own photos learn here that those never leave the device.
    const float room = page->getContentSize().width * 0.86f;
    // The label wraps before it is scaled, hence room divided by the scale: the drawn note is at
    // most 0.86 of the page wide.
    if (engine::Label* note = engine::Label::createWithBMFont(
            "fonts/credits.fnt", Translation::text(TextId::PhotosNeverUploaded),
            engine::TextHAlignment::CENTER, room / kPhotosNoteScale)) {
        note->setName("photos_note");
        note->setScale(kPhotosNoteScale);
        page->addChild(note, kButtonZ);
        ZunNode::setPositionRelative(note, 0.5f, kPhotosNoteY);
    }
}

// Fills the grid row by row. Language 7, for instance, lands in column 7 % 3 = 1 and row 7 / 3 =
// 2, at x 0.5 and y 0.79 - 0.21 = 0.58.
void SettingsDialog::buildLanguagePage() {
    engine::Node* page = _panel->getChildByTag(kLanguagePageTag);
    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    const engine::Size size(ZunNode::getWidthSafe(kLanguageButtonWidth),
                            ZunNode::getWidthSafe(kLanguageButtonHeight));
    for (int i = 0; i < Translation::kLanguageCount; ++i) {
        // A last row with a single language centres it.
        const bool alone = i % kLanguageColumns == 0 && i + 1 == Translation::kLanguageCount;
        const float fx = alone ? 0.5f : kLanguageColumnX[i % kLanguageColumns];
        const float fy =
            kLanguageTopY - kLanguageRowStep * static_cast<float>(i / kLanguageColumns);
        // touchEvent subtracts kFirstLanguageTag to get the language back, and markCurrentLanguage
        // adds it to find the button.
        captionedButton(page, kFirstLanguageTag + i, languageName(i), callback, size, fx, fy);
    }
    captionedButton(page, kLanguageBackButtonTag, Translation::text(TextId::Back), callback,
                    engine::Size(ZunNode::getWidthSafe(kButtonWidth),
                                 ZunNode::getWidthSafe(kLanguageButtonHeight + 0.01f)),
                    0.5f, 0.1f);
    markCurrentLanguage();
}

void SettingsDialog::buildAccessibilityPage() {
    engine::Node* page = _panel->getChildByTag(kAccessibilityPageTag);
    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    if (engine::Label* title = engine::Label::createWithBMFont(
            "fonts/button.fnt", Translation::text(TextId::Accessibility),
            engine::TextHAlignment::CENTER)) {
        // refreshCaptions finds the title by this name to translate it again.
        title->setName("title");
        page->addChild(title, kButtonZ);
        ZunNode::setPositionRelative(title, 0.5f, kTitleY);
        fitLabel(title, page->getContentSize().width * 0.6f);
    }
    const engine::Size size(ZunNode::getWidthSafe(kSwitchWidth),
                            ZunNode::getWidthSafe(kButtonHeight));
    for (int i = 0; i < kAccessibilitySwitchCount; ++i) {
        captionedButton(page, kFirstAccessibilitySwitchTag + i,
                        Translation::text(kSwitchTextIds[i]), callback, size, kSwitchX,
                        kSwitchRowY[i]);
    }
    captionedButton(page, kAccessibilityBackButtonTag, Translation::text(TextId::Back), callback,
                    engine::Size(ZunNode::getWidthSafe(kButtonWidth),
                                 ZunNode::getWidthSafe(kLanguageButtonHeight + 0.01f)),
                    0.5f, 0.1f);
    markAccessibilitySwitches();
}

// Maps a switch number to its preference. toggleAccessibilitySwitch holds the same mapping for
// writing, so a new switch needs a case in both; a number without a case counts as off.
bool SettingsDialog::isAccessibilitySwitchOn(int index) {
    Pref* pref = Pref::getInstance();
    switch (index) {
        case 0:
            return pref->getReduceMotion();
        case 1:
            return pref->getRelaxedClock();
        case 2:
            return pref->getLargerText();
        case 3:
            return pref->getHighContrastCards();
        default:
            return false;
    }
}

// Draws the boxes beside the switches anew from the stored preferences. Each old box is removed by
// name first, so repeated calls leave one box per switch, and before the page exists the call does
// nothing.
void SettingsDialog::markAccessibilitySwitches() {
    engine::Node* page = _panel ? _panel->getChildByTag(kAccessibilityPageTag) : nullptr;
    if (!page)
        return;
    const float side = ZunNode::getWidthSafe(kButtonHeight) * 0.62f;
    const float line = side * 0.12f;
    for (int i = 0; i < kAccessibilitySwitchCount; ++i) {
        const std::string name = kSwitchMarkName + std::to_string(i);
        if (engine::Node* old = page->getChildByName(name))
            old->removeFromParent();
        auto* mark = engine::DrawNode::create();
        const bool on = isAccessibilitySwitchOn(i);
        const engine::Vec2 low(-side / 2.f, -side / 2.f), high(side / 2.f, side / 2.f);
        // A full square in ink with a smaller one in paper colour on top leaves a frame one line
        // wide. With a side of 50 the line is 6 and the inner square measures 38.
        mark->drawSolidRect(low, high, kMarkInk);
        mark->drawSolidRect(low + engine::Vec2(line, line), high - engine::Vec2(line, line),
                            kMarkPaper);
        if (on) {
            // A tick: the state shows by its shape, not only by colour.
            auto* tick = engine::DrawNode::create();
            // The points are measured from the middle of the box. For a side of 100 the tick runs
            // from (-28, 0) down to (-6, -24) and up to (30, 26); both strokes share the low
            // point, so they join.
            const engine::Vec2 a(-side * 0.28f, 0.f), b(-side * 0.06f, -side * 0.24f),
                c(side * 0.3f, side * 0.26f);
            tick->drawSegment(a, b, line, kMarkInk);
            tick->drawSegment(b, c, line, kMarkInk);
            mark->addChild(tick, 1, kSwitchTickName);
        }
        mark->setContentSize(engine::Size(side, side));
        page->addChild(mark, kButtonZ, name);
        ZunNode::setPositionRelative(mark, kMarkX, kSwitchRowY[i]);
    }
}

// Reads the stored state, writes the opposite and redraws the marks. An unknown number returns
// before anything is stored or redrawn.
void SettingsDialog::toggleAccessibilitySwitch(int index) {
    Pref* pref = Pref::getInstance();
    const bool on = !isAccessibilitySwitchOn(index);
    switch (index) {
        case 0:
            pref->setReduceMotion(on);
            break;
        case 1:
            pref->setRelaxedClock(on);
            break;
        case 2:
            pref->setLargerText(on);
            // The new text scale is applied before the captions are set again, so that they are
            // set with the new scale in force.
            ZunUtils::applyTextScale(pref->getTextScale());
            refreshCaptions();
            break;
        case 3:
            pref->setHighContrastCards(on);
            break;
        default:
            return;
    }
    markAccessibilitySwitches();
}

// Moves the tick to the button of the current language. The old tick goes first, so there is at
// most one; if the button or the tick's picture is missing, none is left.
void SettingsDialog::markCurrentLanguage() {
    engine::Node* page = _panel ? _panel->getChildByTag(kLanguagePageTag) : nullptr;
    if (!page)
        return;
    if (engine::Node* old = page->getChildByName(kCurrentLanguageMarkName))
        old->removeFromParent();
    engine::Node* current = page->getChildByTag(kFirstLanguageTag + Translation::getLanguage());
    engine::Sprite* tick = engine::Sprite::createWithSpriteFrameName("tick");
    if (!current || !tick)
        return;
    // The tick is scaled to 0.55 of the button's height whatever the size of its picture: on a
    // button 80 high it becomes 44. A picture without height keeps its scale, which avoids a
    // division by zero.
    const float side = current->getContentSize().height * 0.55f;
    if (tick->getContentSize().height > 0.f)
        tick->setScale(side / tick->getContentSize().height);
    const engine::Vec2 corner =
        current->getPosition() + engine::Vec2(current->getContentSize().width * 0.45f,
                                              current->getContentSize().height * 0.35f);
    tick->setPosition(corner);
    // One level above the buttons, since it overlaps the upper right part of one.
    page->addChild(tick, kButtonZ + 1, kCurrentLanguageMarkName);
}

// Puts the credits text and a button for each address in it into one block that scrolls as a
// whole. The block is measured from its bottom: first the buttons, then the text standing on top
// of them.
void SettingsDialog::buildCredits() {
    engine::Node* page = _panel->getChildByTag(kCreditsPageTag);
    const engine::Size ps = page->getContentSize();
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(kCreditsFile);
    // Kept as a member because a button carries only its index; openLink looks the address up
    // here, and touchEvent takes the length of the range of link tags from it.
    _links = findLinks(text);

    ScrollPage* list = ScrollPage::create();
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setClippingEnabled(true);
    list->setContentSize(engine::Size(ps.width * 0.9f, ps.height * 0.58f));
    list->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    page->addChild(list, 1);
    ZunNode::setPositionRelative(list, 0.5f, 0.51f);
    list->setWidgetTapDelegate(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { touchEvent(s, t); });

    const float lineWidth = std::floor(ps.width * 0.9f);
    engine::Label* label = engine::Label::createWithBMFont("fonts/credits.fnt", text,
                                                           engine::TextHAlignment::LEFT, lineWidth);
    engine::Node* block = engine::Node::create();
    float linksHeight = 0.f;
    const float linkHeight = ZunNode::getWidthSafe(0.1f);
    for (size_t i = 0; i < _links.size(); ++i) {
        WobleButton* link =
            createUiButton("btnbg4off", "btnbg4off", "", engine::ui::TextureResType::PLIST,
                           list->getItemTouchCallback(), kFirstLinkTag + static_cast<int>(i),
                           engine::ui::WebView::withoutQuery(_links[i]), "fonts/credits.fnt", 0.f);
        link->setContentSize(engine::Size(lineWidth * 0.9f, linkHeight * 0.8f));
        // The touch is passed on to the list as well, so a drag that starts on a link can still
        // scroll the credits.
        link->setSwallowTouches(false);
        // Counts from the far end so that the first link is the topmost: of three links they stand
        // at 2.5, 1.5 and 0.5 link heights.
        link->setPosition(engine::Vec2(
            lineWidth / 2.f, linkHeight * (static_cast<float>(_links.size() - i) - 0.5f)));
        block->addChild(link, 1);
        linksHeight += linkHeight;
    }
    // Without a label the text counts as having no height, and the block is just as tall as its
    // links.
    const float textHeight = label ? label->getContentSize().height : 0.f;
    if (label) {
        label->setAnchorPoint(engine::Vec2(0.f, 0.f));
        label->setPosition(engine::Vec2(0.f, linksHeight));
        block->addChild(label, 0, kCreditsTextTag);
    }
    // The block's size is the sum of both parts and is set before the list receives the block;
    // finalize follows once the only block is in.
    block->setContentSize(engine::Size(lineWidth, textHeight + linksHeight));
    list->addBlock(block);
    list->finalize();

    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    WobleButton* back =
        createUiButton("btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, callback,
                       kBackButtonTag, Translation::text(TextId::Back), "fonts/button.fnt",
                       kCaptionSizePt * ZunNode::getPtmScale());
    const float height = ZunNode::getHeightSafe(0.09f);
    back->setContentSize(engine::Size(back->getContentSize().width, height));
    back->setPosition(engine::Vec2(ps.width / 2.f, height * 0.7f));
    page->addChild(back, kButtonZ);
}

void SettingsDialog::startCreditsScroll() {
    engine::Node* page = _panel ? _panel->getChildByTag(kCreditsPageTag) : nullptr;
    auto* list =
        page ? dynamic_cast<ScrollPage*>(page->getChildByTag(NodeTag::ScrollPage)) : nullptr;
    // Before the credits page is built there is no list to find, and the call has no effect.
    if (!list)
        return;
    // Each visit reads from the first line: the page opens at the top and, after a moment to
    // read the title, scrolls slowly to the end.
    list->jumpToTop();
    // The delayed call keeps a bare pointer to the list, so the list must not be removed while the
    // timer can still fire.
    scheduleOnce([list](float) { list->scrollToBottom(kCreditsScrollTime, false); },
                 kCreditsScrollDelay, "creditsScroll");
}

// Show and Unhide both end with the dialog standing on the screen, so either lets input in again
// after a short wait. Other states leave the input as it is.
void SettingsDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, kWaitInterval);
}

void SettingsDialog::showIconPair(int offTag, int onTag, bool on) {
    engine::Node* page = _panel ? _panel->getChildByTag(kMainPageTag) : nullptr;
    if (!page)
        return;
    if (engine::Node* off = page->getChildByTag(offTag))
        off->setVisible(!on);
    if (engine::Node* onIcon = page->getChildByTag(onTag))
        onIcon->setVisible(on);
}

// The new state is stored before the sound processor checks its muted state. Stopping ends the
// track, so switching music on has to start it again, whereas toggleSound only has to silence what
// is playing.
void SettingsDialog::toggleMusic() {
    Pref* pref = Pref::getInstance();
    SndProcessor* snd = SndProcessor::getInstance();
    const bool on = !pref->getMusicState();
    pref->setMusicState(on);
    snd->checkMutedState(0);
    if (on)
        snd->playMusic(kMusicId, true);
    else
        snd->stopMusic();
    showIconPair(kMusicOffIconTag, kMusicOnIconTag, on);
}

void SettingsDialog::toggleSound() {
    Pref* pref = Pref::getInstance();
    SndProcessor* snd = SndProcessor::getInstance();
    const bool on = !pref->getSoundState();
    pref->setSoundState(on);
    snd->checkMutedState(0);
    if (!on)
        snd->stopAllSounds();
    showIconPair(kSoundOffIconTag, kSoundOnIconTag, on);
}

// Applies a language at once when its font files are there, else fetches them and leaves the rest
// to finishLanguageWait. The clamp protects the lookup of the code; touchEvent passes only numbers
// within the range.
void SettingsDialog::chooseLanguage(int language) {
    const std::string iso =
        Translation::_langCodes[std::clamp(language, 0, Translation::kLanguageCount - 1)];
    if (engine::LanguageFiles::ready(iso)) {
        applyLanguage(language);
        return;
    }
    // The language's font files are fetched first (in the browser), so that no text of it is
    // drawn without its glyphs; the busy indicator keeps input off meanwhile.
    auto* indicator = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::ActivityIndicatorDialog));
    // An indicator already on the screen is used again instead of putting a second one with the
    // same tag beside it.
    if (!indicator)
        indicator = ActivityIndicatorDialog::create(getTarget(), getCallback(),
                                                    DialogTag::ActivityIndicatorDialog);
    if (indicator) {
        indicator->setStates(DialogState::Show, DialogState::Show);
        indicator->setPositions(DialogPosition::Origin, DialogPosition::Origin);
        indicator->run();
    }
    // The fetch holds a bare this, so the dialog has to outlive it even if it is closed meanwhile.
    // The matching release is the last statement of finishLanguageWait.
    retain();  // until the answer is handled
    engine::LanguageFiles::fetch(
        iso, [this, language](bool ready) { finishLanguageWait(language, ready); });
}

// Ends the wait that chooseLanguage began: takes the indicator away, lets input in again, then
// applies the language or reports that its files did not come. It may run several times for one
// answer, until the indicator has stopped moving.
void SettingsDialog::finishLanguageWait(int language, bool ready) {
    auto* indicator = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::ActivityIndicatorDialog));
    // An answer that comes while the indicator still appears waits for it to stand.
    if (indicator && indicator->isInTransition()) {
        runAction(engine::Sequence::create({engine::DelayTime::create(kWaitInterval),
                                            engine::CallFunc::create([this, language, ready] {
                                                finishLanguageWait(language, ready);
                                            })}));
        // Leaves without releasing: the hold taken in chooseLanguage carries over to the repeated
        // call. A release here would be followed by a second one later.
        return;
    }
    if (indicator) {
        indicator->setStates(DialogState::Close, DialogState::Close);
        indicator->setPositions(DialogPosition::Current, DialogPosition::Current);
        indicator->run();
    }
    // Input returns on success and on failure alike; otherwise a failed fetch would leave the
    // dialog without touch.
    setDialogTouchEnabled(true, kWaitInterval);
    if (ready) {
        applyLanguage(language);
    } else {
        // Said in the language kept, whose glyphs are there.
        ZUNGuiDelegate* delegate = dynamic_cast<ZUNGuiDelegate*>(getTarget());
        ZUNInterface::showDialog(
            NotificationName::LanguageFilesMissing, Translation::text(TextId::ErrorTitle),
            Translation::text(TextId::NoConnection), Translation::text(TextId::Ok), delegate);
    }
    // Must stay last, because it may give up the final hold on the dialog, and no member may be
    // touched after that.
    release();
}

void SettingsDialog::applyLanguage(int language) {
    // Compared before setLanguage, since afterwards the two would be equal. Choosing the current
    // language again therefore sends no notification but still returns to the main page.
    const bool changed = language != Translation::getLanguage();
    Translation::setLanguage(language);
    refreshCaptions();
    markCurrentLanguage();
    if (changed)
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::LanguageChanged);
    // The language travels with the player's record: upload it when the menu is next shown.
    if (changed)
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ForceSync);
    showPage(kMainPageTag);
}

// Sets the button captions and the accessibility title again from the current language, finding
// the nodes by tag or name. It serves both a change of language and a change of text size. The
// buttons of the language page keep their names, which do not depend on the language chosen.
void SettingsDialog::refreshCaptions() {
    engine::Node* page = _panel ? _panel->getChildByTag(kMainPageTag) : nullptr;
    const std::pair<int, std::string> captions[] = {
        {kMusicButtonTag, Translation::text(TextId::Music)},
        {kSoundButtonTag, Translation::text(TextId::Sound)},
        {kRateButtonTag, Translation::text(TextId::RateGame)},
        {kCreditsButtonTag, Translation::text(TextId::Credits)},
        {kLanguageButtonTag, languageName(Translation::getLanguage())},
        {kAccessibilityButtonTag, Translation::text(TextId::Accessibility)},
    };
    for (const auto& [tag, caption] : captions) {
        if (engine::ui::Button* b = buttonIn(page, tag)) {
            b->setTitleText(caption);
        }
    }
    if (_panel) {
        // Every back button is a child of its own page, so the page has to be found before the
        // button's tag can be looked up.
        const std::pair<int, int> backButtons[] = {
            {kCreditsPageTag, kBackButtonTag},
            {kLanguagePageTag, kLanguageBackButtonTag},
            {kAccessibilityPageTag, kAccessibilityBackButtonTag}};
        for (const auto& [pageTag, tag] : backButtons) {
            if (engine::ui::Button* b = buttonIn(_panel->getChildByTag(pageTag), tag)) {
                b->setTitleText(Translation::text(TextId::Back));
            }
        }
        engine::Node* access = _panel->getChildByTag(kAccessibilityPageTag);
        for (int i = 0; i < kAccessibilitySwitchCount; ++i) {
            if (engine::ui::Button* b = buttonIn(access, kFirstAccessibilitySwitchTag + i)) {
                b->setTitleText(Translation::text(kSwitchTextIds[i]));
            }
        }
        if (auto* title =
                access ? dynamic_cast<engine::Label*>(access->getChildByName("title")) : nullptr) {
            title->setString(Translation::text(TextId::Accessibility));
            // The new text has another width, so the title is fitted again to the same 0.6 of the
            // page as when it was built.
            fitLabel(title, access->getContentSize().width * 0.6f);
        }
    }
}

// Opens the address with this index in the web dialog. While a web dialog is already open, a
// further press makes only the click sound, so no second one is laid over it.
void SettingsDialog::openLink(size_t index) {
    if (index >= _links.size())
        return;
    SndProcessor::getInstance()->playClick();
    if (getDialogByTag(DialogTag::WebViewDialog))
        return;
    WebViewDialog* web = WebViewDialog::create(_target, _callback, DialogTag::WebViewDialog);
    if (!web)
        return;
    web->setUrl(_links[index]);
    web->setScalesPageToFit(true);
    web->setCallerTag(getTag());
    web->setStates(DialogState::Show, DialogState::Show);
    // The web dialog comes in from the right; address, tags, states and positions are all set
    // before run starts it.
    web->setPositions(DialogPosition::Right, DialogPosition::Origin);
    web->setPostHideTags(getTag());
    web->run();
}

// Hides every page but the one asked for. A tag that belongs to none of the four would leave the
// panel empty.
void SettingsDialog::showPage(int pageTag) {
    if (!_panel)
        return;
    for (int tag : {kMainPageTag, kCreditsPageTag, kLanguagePageTag, kAccessibilityPageTag}) {
        if (engine::Node* page = _panel->getChildByTag(tag))
            page->setVisible(tag == pageTag);
    }
}

void SettingsDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    const int tag = node->getTag();
    // Tags that carry an index are tested as ranges before the single ones in the switch. The
    // ranges must not overlap each other or a single tag, or the earlier test would take the
    // press.
    if (tag >= kFirstLanguageTag && tag < kFirstLanguageTag + Translation::kLanguageCount) {
        chooseLanguage(tag - kFirstLanguageTag);
        return;
    }
    if (tag >= kFirstAccessibilitySwitchTag &&
        tag < kFirstAccessibilitySwitchTag + kAccessibilitySwitchCount) {
        SndProcessor::getInstance()->playClick();
        toggleAccessibilitySwitch(tag - kFirstAccessibilitySwitchTag);
        return;
    }
    // The range is as long as the list of links, so it is empty until buildCredits has filled the
    // list.
    if (tag >= kFirstLinkTag && tag < kFirstLinkTag + static_cast<int>(_links.size())) {
        openLink(static_cast<size_t>(tag - kFirstLinkTag));
        return;
    }
    switch (tag) {
        case kMusicButtonTag:
            toggleMusic();
            break;
        case kSoundButtonTag:
            toggleSound();
            break;
        case kRateButtonTag:
            // The dialog itself does nothing more for rating; whoever listens for this
            // notification acts on it.
            ZunUtils::sendNotification(1, NotificationName::RateApp);
            break;
        case kCreditsButtonTag:
            showPage(kCreditsPageTag);
            // Started on every visit, after the page is visible, so the credits begin at the top
            // each time.
            startCreditsScroll();
            break;
        case kLanguageButtonTag:
            showPage(kLanguagePageTag);
            break;
        case kAccessibilityButtonTag:
            showPage(kAccessibilityPageTag);
            break;
        case kBackButtonTag:
        case kLanguageBackButtonTag:
        case kAccessibilityBackButtonTag:
            showPage(kMainPageTag);
            break;
        case kCloseButtonTag:
            SndProcessor::getInstance()->playClick();
            // The closing state and the way out, upwards from the current place, are set first,
            // and run then carries them out.
            setStates(DialogState::Close, DialogState::Close);
            setPositions(DialogPosition::Current, DialogPosition::Above);
            run();
            break;
        default:
            break;
    }
}
