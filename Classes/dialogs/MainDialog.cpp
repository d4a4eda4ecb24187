/*
 * Runs the main menu. updateme() builds it one step per call, so the refresh methods have to cope
 * with pieces that do not exist yet. Touches on buttons and list items arrive at touchEvent(),
 * which handles the tag or leaves it to openDialog() and its table of dialogs. Choosing a set
 * stores _selectedSet and swaps the list of sets for the list of boards; choosing a board checks
 * the set and the energy before the game dialog runs. Lists and counters are refreshed from the
 * managers when the menu is shown, unhidden or activated.
 */
#include "dialogs/MainDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HelloWorld.h"
#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/AchievementDialog.h"
#include "dialogs/BuyEnergyDialog.h"
#include "dialogs/ChallengeEntryDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/GameServiceSignInDialog.h"
#include "dialogs/GiftDialog.h"
#include "dialogs/HowToPlayDialog.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/Notification.h"
#include "dialogs/OpenSetDialog.h"
#include "dialogs/PhotoCropDialog.h"
#include "dialogs/PhotoEditDialog.h"
#include "dialogs/ProfileDialog.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/base/RandomHelper.h"
#include "engine/base/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileDrop.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/Pref.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNBackendRequest.h"
#include "framework/ZUNInterface.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "game/CardFaces.h"
#include "game/DailyTries.h"
#include "game/PlayersChoice.h"
#include "gfxextensions/ZunNode.h"
#include "photos/MyPetsSet.h"
#include "widgets/LabelCounter.h"
#include "widgets/ScrollPage.h"
#include "widgets/StateMarks.h"
#include "widgets/UiButton.h"

namespace {
// The scheduler key of the periodic check: its presence there is the record that the check runs,
// and stopTask() cancels it by this key.
constexpr const char* kTaskKey = "checkTask";
// Names the timeout that deals the daily board without the server; openDailyBoard() cancels it
// once a board has arrived from either side.
constexpr const char* kDailyWaitKey = "dailyWait";
constexpr float kPlayersButtonY = 0.525f;  // between the logo and the counters
constexpr const char* kDropHintName = "drop_photos_hint";
constexpr float kDropHintScale = 0.46f;
constexpr float kDropHintY = 0.965f;  // of the modes panel's height
// One past the last numbered case of updateme(): the counter stops here, and the default branch
// finishes the build.
constexpr int kLastStep = 8;
constexpr int kCostRow = 13;
// With the count below this spans tasks 31, 32 and 33; each remembers, as its progress value, the
// id of one set that was played.
constexpr int kFirstNewSetTask = 31;
constexpr int kNewSetTaskCount = 3;
constexpr int kNewSetsCounter = 62;
constexpr int kNewSetsAchievementTask = 64;
constexpr int kRegistrationTask = 0;
constexpr int kSoundCounters = kSndWinCounter;
constexpr int kSoundChoose = kSndDifficultySet;
// Stands for "no earlier scroll position": listOffset() returns it for a panel without a list, and
// finishList() then leaves the new list at its start.
constexpr int kNoOffset = -999;
// Sets of higher ids than this count towards the new-set tasks.
constexpr int kNewSetMinimumId = 23;
// The tint is a sign and no lock: a dimmed item still receives touches, and chooseSet() or
// startGame() decides what follows.
const engine::Color3B kDimmed(180, 180, 180);

// The counter bar's slots in fractions of its picture: each slot is a pill from its left end
// (an icon of 0.1 of the width covers its start) to its right end; the digits take the room
// between the icon and the "+" button (0.073 wide) that sits inside the right end.
constexpr float kDigitsY = 0.49f;
// On a bar 1000 wide the coin digits get 105 to 285, so 180 of room centred at 195. A "+" 73 wide
// centred at 327 begins at about 290, just clear of them.
constexpr float kCoinDigitsFrom = 0.105f, kCoinDigitsTo = 0.285f, kCoinPlusX = 0.327f;
constexpr float kTrophyDigitsFrom = 0.48f, kTrophyDigitsTo = 0.6f;
constexpr float kEnergyDigitsFrom = 0.715f, kEnergyDigitsTo = 0.895f, kEnergyPlusX = 0.937f;

// Where the menu's pieces go, in fractions of the menu's size: down the portrait column, or
// across a landscape screen with the logo on the left, the counters and the text buttons on the
// right and the sets under both.
struct MenuPlaces {
    engine::Vec2 logo;
    // The y of both panels: the sets and the boards share one place and are shown in turn.
    float listY;
    engine::Vec2 counters;
    engine::Vec2 actions;  // the middle of the line of text buttons
    // Also decides whether the players button joins the text buttons or keeps a place of its own.
    bool actionsInColumn;
};

// Worked out anew on each call from the current view, so relayOut() gets the new places simply by
// asking again.
MenuPlaces menuPlaces() {
    if (!ZunNode::isLandscape())
        return {engine::Vec2(0.5f, 0.7f), 0.144f, engine::Vec2(0.5f, 0.46f),
                engine::Vec2(0.5f, 0.368f), false};
    // The two halves' middles lie 0.34 of the screen's height either side of its centre: close
    // enough for a 4:3 screen, and grouped in the middle of a wide one.
    const engine::Size visible = ZunNode::getRelativeRect().size;
    // On a 16:9 screen side is 0.34 * 9 / 16 = 0.19, which puts the logo at 0.31 and the counters
    // at 0.69 of the width; on 4:3 it is 0.255, giving 0.245 and 0.755.
    const float side = 0.34f * visible.height / visible.width;
    return {engine::Vec2(0.5f - side, 0.62f), 0.16f, engine::Vec2(0.5f + side, 0.8f),
            engine::Vec2(0.5f + side, 0.57f), true};
}

// The back item must stay first, as refreshModes() tells it by its index. The other names are data
// as well as pictures: the fourth character is the difficulty and the fifth the board size, so
// "dfc23" means difficulty 2, size 3. startGame() reads them back from the button's name.
constexpr const char* kModeItems[] = {"btnback2", "dfc11", "dfc12", "dfc13", "dfc21",
                                      "dfc22",    "dfc23", "dfc31", "dfc32", "dfc33"};

// A row may be shorter than the column asked for; the missing cell then counts as 0 instead of
// being read past the end.
int cell(const engine::ValueVector& row, std::size_t column) {
    return column < row.size() ? row[column].asInt() : 0;
}

// A missing cell counts as false, matching the 0 of cell().
bool cellBool(const engine::ValueVector& row, std::size_t column) {
    return column < row.size() && row[column].asBool();
}

// The fractions are of the parent's size, so the node has to be added to its parent first, as the
// callers here do.
void setScaledPosition(engine::Node* node, float fx, float fy) {
    ZunNode::setPositionRelative(node, fx, fy);
}

// Adds a picture to both pictures of a button; the copy on the normal picture gets the tag.
void addToBothPictures(WobleButton* button, const std::string& frame, const engine::Vec2& anchor,
                       float fx, float fy, int normalTag) {
    // Each picture needs a sprite of its own, because a node can have just one parent. A frame
    // that cannot be found leaves the button without the decoration.
    for (int style = 0; style < 2; ++style) {
        engine::Node* picture = button->getVirtualRenderer(style);
        if (!picture)
            continue;
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
        if (!sprite)
            continue;
        sprite->setAnchorPoint(anchor);
        picture->addChild(sprite, 1, style == 0 ? normalTag : -1);
        setScaledPosition(sprite, fx, fy);
    }
}

void tintBothPictures(WobleButton* button, const engine::Color3B& color) {
    for (int style = 0; style < 2; ++style) {
        if (engine::Node* picture = button->getVirtualRenderer(style))
            picture->setColor(color);
    }
}

// The inner container's position of the panel's list, or (-999, -999) when it has none.
engine::Vec2 listOffset(engine::Node* panel) {
    auto* page = dynamic_cast<ScrollPage*>(panel->getChildByTag(NodeTag::ScrollPage));
    if (!page)
        return engine::Vec2(kNoOffset, kNoOffset);
    return page->getInnerContainerPosition();
}

// Reuses the dialog already registered under the tag, so opening it twice does not stack two
// copies. A new one inherits the owner's target and callback. The result can be null when creation
// fails, so callers check it.
template <typename T>
T* findOrCreate(Dialog* owner, int tag) {
    if (auto* existing = dynamic_cast<T*>(owner->getDialogByTag(tag)))
        return existing;
    return T::create(owner->getTarget(), owner->getCallback(), tag);
}

// Finds or makes a dialog and, for one of several pages, chooses the page it shows.
template <typename T>
Dialog* findOrCreateOnPage(Dialog* owner, int tag, int page) {
    T* dialog = findOrCreate<T>(owner, tag);
    // Decided at compile time: a dialog type without setShowContent() skips this block and the
    // page is ignored. That lets one function signature serve all the entries of the table below.
    if constexpr (requires(T * d) { d->setShowContent(0); }) {
        if (dialog)
            dialog->setShowContent(page);
    }
    return dialog;
}

// The dialogs the menu's buttons open: the page each shows (0 for a dialog of one page), and
// whether the menu hides behind it and comes back active when it closes. The menu is
// deactivated behind every one of them.
struct MenuDialog {
    // What openDialog() searches by. Two entries with the same button tag would leave the later
    // one unreachable, as the search stops at the first match.
    int buttonTag;
    int dialogTag;
    Dialog* (*open)(Dialog* owner, int tag, int page);
    int page;
    bool hidesMenu;
    bool activatesMenu;
};

// The store is listed twice under one dialog tag: its own button opens the coins page, the "+"
// beside the coins the pay page, and both reuse the same dialog. To give a new menu button a
// dialog, an entry here is enough, since touchEvent() passes tags it does not handle itself to
// openDialog().
const MenuDialog kMenuDialogs[] = {
    {MainDialog::kStoreButton, DialogTag::StoreDialog, findOrCreateOnPage<StoreDialog>,
     PageTag::StoreCoinsPage, true, true},
    {MainDialog::kCoinsPlusButton, DialogTag::StoreDialog, findOrCreateOnPage<StoreDialog>,
     PageTag::StorePayPage, true, true},
    {MainDialog::kProfileButton, DialogTag::ProfileDialog, findOrCreateOnPage<ProfileDialog>,
     PageTag::ProfileStats, true, true},
    {MainDialog::kGameServiceButton, DialogTag::GameServiceSignInDialog,
     findOrCreateOnPage<GameServiceSignInDialog>, 0, false, true},
    {MainDialog::kGiftButton, DialogTag::GiftDialog, findOrCreateOnPage<GiftDialog>, 0, false,
     true},
    {MainDialog::kAchievementsButton, DialogTag::AchievementDialog,
     findOrCreateOnPage<AchievementDialog>, PageTag::AchievementList, true, false},
    {MainDialog::kMessagesButton, DialogTag::MessageDialog, findOrCreateOnPage<MessageDialog>,
     PageTag::MessageList, true, true},
    {MainDialog::kEnergyPlusButton, DialogTag::BuyEnergyDialog, findOrCreateOnPage<BuyEnergyDialog>,
     0, false, true},
    {MainDialog::kSettingsButton, DialogTag::SettingsDialog, findOrCreateOnPage<SettingsDialog>, 0,
     false, true},
    {ButtonTag::EditPhotos, DialogTag::PhotoEditDialog, findOrCreateOnPage<PhotoEditDialog>, 0,
     false, true},
};

// A long title in some languages: smaller type, so it stays inside the rounded ends.
void fitButtonTitle(engine::ui::Button* button, const engine::Size& size) {
    // Up to 82% of the button's width the title is left alone. Beyond that the type shrinks in
    // proportion: on a button 200 wide the limit is 164, so a title 205 wide at size 26 goes to 26
    // * 164 / 205 = 20.8.
    if (engine::Label* title = button->getTitleRenderer()) {
        const float width = title->getContentSize().width * title->getScaleX();
        if (width > 0.82f * size.width)
            button->setTitleFontSize(button->getTitleFontSize() * 0.82f * size.width / width);
    }
}
}  // namespace

MainDialog* MainDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreate(new MainDialog(), target, callback, tag);
}

// Listeners go in before the build is scheduled, so notifications and dropped photos can arrive
// while the menu is still incomplete; their handlers must allow for that.
void MainDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    listenForDroppedPhotos();
    // The loading screen's bar pictures are no longer needed.
    engine::TextureCache::getInstance()->removeTextureForKey("images/progress_bar.png");
    engine::TextureCache::getInstance()->removeTextureForKey("images/loading.png");
    scheduleContentBuild();
}

bool MainDialog::isTaskScheduled() const {
    return isScheduled(kTaskKey);
}

// Both the bolt shown on a board and the energy taken by startGame() come from here, so the price
// displayed is the price charged. A column past the end of the row gives a cost of 0.
int MainDialog::getModeCost(int difficulty, int boardSize) {
    const engine::ValueVector row =
        ZunUtils::getValueVectorByValueColumn(GameData::kqWinScore, 0, kCostRow);
    return cell(row, static_cast<std::size_t>(GameData::modeColumn(difficulty, boardSize)));
}

// ---- staged build ----

void MainDialog::updateme(float) {
    // Each call builds the piece for the current step. Cases that end in break reach the increment
    // at the bottom; those that return have already settled the next step or ended the build.
    switch (_buildStep) {
        case 0: {
            ThemeConfig* theme = ThemeConfig::getInstance();
            setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);
            break;
        }
        case 1: {
            if (engine::Sprite* glow = engine::Sprite::createWithSpriteFrameName("starshine")) {
                glow->setVisible(true);
                glow->setScale(5.0f);
                addChild(glow, 1, kStarGlowTag);
                setScaledPosition(glow, menuPlaces().logo.x, menuPlaces().logo.y);
                // The breathing below ends at this same 170, so the loop repeats without a jump in
                // brightness. With reduced motion it is the constant opacity.
                glow->setOpacity(170);
                // A slow decoration: it turns and breathes at a few frames a second, and
                // stands still with reduced motion.
                if (!Pref::getInstance()->getReduceMotion()) {
                    engine::Action* turn =
                        engine::RepeatForever::create(engine::RotateBy::create(40.f, 360.f));
                    turn->setFrameRate(kGlowFrameRate);
                    glow->runAction(turn);
                    // One breath takes 5 + 6 + 4 + 5 = 20 seconds, half the time of a full turn,
                    // so both are slow enough to be drawn at the low frame rate.
                    engine::Action* breathe =
                        engine::RepeatForever::create(engine::Sequence::create(
                            {engine::FadeTo::create(5.f, 0), engine::FadeTo::create(6.f, 170),
                             engine::FadeTo::create(4.f, 0), engine::FadeTo::create(5.f, 170)}));
                    breathe->setFrameRate(kGlowFrameRate);
                    glow->runAction(breathe);
                }
            }
            addLogo();
            if (auto* scene = dynamic_cast<HelloWorld*>(_target))
                scene->setDefaultUserData();
            break;
        }
        case 2: {
            const engine::Size panelSize(ZunNode::getRelativeRect().size.width,
                                         ZunNode::getHeightSafe(0.23f));
            _setsPanel = engine::Node::create();
            _setsPanel->setContentSize(panelSize);
            addChild(_setsPanel, 1, kSetsPanelTag);
            _setsPanel->setPosition(0.f, menuPlaces().listY * getContentSize().height);
            // The panel has to exist and have its size by now: refreshSets() returns at once
            // without it and copies that size into the list.
            refreshSets();
            _modesPanel = engine::Node::create();
            _modesPanel->setContentSize(panelSize);
            // The menu opens on the sets; swapSetsModes() shows this panel once a set has been
            // chosen.
            _modesPanel->setVisible(false);
            addChild(_modesPanel, 1, kModesPanelTag);
            _modesPanel->setPosition(0.f, menuPlaces().listY * getContentSize().height);
            refreshModes();
            break;
        }
        case 3:
            _buildStep = 4;  // one tick of pause
            return;
        case 4: {
            addBottomButton("btnstoreoff", kStoreButton, 0.2f);
            addBottomButton("btngamecenteroff", kGameServiceButton, 0.5f);
            addBottomButton("btnprofileoff", kProfileButton, 0.8f);
            if (engine::ui::Button* gift =
                    addTopButton("btngiftoff", "btngiftbw", kGiftButton, 0.15f)) {
                // Gray until checkTask() finds a day gift that can be collected.
                setGrayButton(gift, true);
            }
            addTopButton("btnsettingsoff", "", kSettingsButton, 0.85f);
            // The resting places are taken before the periodic check can set a button jumping;
            // stopTask() puts the buttons back there.
            rememberButton(kGameServiceButton);
            rememberButton(kProfileButton);
            rememberButton(kGiftButton);
            break;
        }
        case 5:
            if (engine::ui::Button* button =
                    addTopButton("btnxpoff", "", kAchievementsButton, 0.383f)) {
                // A title of size 0 shows no text, but its label is the node that carries the
                // badge: addBadge() and setBadge() both reach the badge through the title.
                button->setTitleFontSize(0.f);
                addBadge(button);
            }
            rememberButton(kAchievementsButton);
            break;
        case 6:
            if (engine::ui::Button* button =
                    addTopButton("btnmailoff", "", kMessagesButton, 0.616f)) {
                button->setTitleFontSize(0.f);
                addBadge(button);
            }
            rememberButton(kMessagesButton);
            break;
        case 7:
            addCounters();
            // Has to come before addPlayersButton(): this starts a fresh _actions line, and on a
            // landscape screen the players button is appended to it.
            addActionButtons();
            addPlayersButton();
            refreshActionTitles();
            break;
        default:
            finishContentBuild();
            return;
    }
    // The count stops at 8, so the call after step 7 lands in the default branch.
    if (_buildStep >= 0 && _buildStep < kLastStep)
        ++_buildStep;
}

void MainDialog::addLogo() {
    if (engine::Sprite* logo =
            engine::Sprite::create("images/" + ThemeConfig::getInstance()->getLogo1())) {
        // refreshTheme() and relayOut() find the logo by this name. Its order of 3 keeps it in
        // front of the glow, which is added at 1 in the same place.
        addChild(logo, 3, "logo");
        setScaledPosition(logo, menuPlaces().logo.x, menuPlaces().logo.y);
    }
}

void MainDialog::addButtonShadow(float fx, float fy) {
    engine::Sprite* shadow = engine::Sprite::createWithSpriteFrameName("shadow");
    if (!shadow)
        return;
    // Standing on its lower edge, the shadow reaches up to the button's foot instead of floating
    // below it.
    shadow->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    // Order 0 puts the shadow behind the button, which is added at 1.
    addChild(shadow, 0);
    setScaledPosition(shadow, fx, fy);
}

// Anchored at the middle of its foot, so buttons of different heights stand on one line. The
// shadow starts a little lower, at 0.029 against 0.041 of the height.
void MainDialog::addBottomButton(const std::string& picture, int tag, float fx) {
    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    WobleButton* button =
        createUiButton(picture, picture, "", engine::ui::TextureResType::PLIST, callback, tag);
    if (!button)
        return;
    button->setScale9Enabled(false);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    addChild(button, 1, tag);
    setScaledPosition(button, fx, 0.041f);
    addButtonShadow(fx, 0.029f);
}

// Works like addBottomButton() but hands the button back, so the caller can gray it or hang a
// badge on it. Null means the button could not be made, and the callers that go on to use it test
// for that.
engine::ui::Button* MainDialog::addTopButton(const std::string& picture,
                                             const std::string& disabled, int tag, float fx) {
    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    WobleButton* button = createUiButton(picture, picture, disabled,
                                         engine::ui::TextureResType::PLIST, callback, tag);
    if (!button)
        return nullptr;
    button->setScale9Enabled(false);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    addChild(button, 1, tag);
    setScaledPosition(button, fx, 0.88f);
    addButtonShadow(fx, 0.86f);
    return button;
}

void MainDialog::addBadge(engine::ui::Button* button) {
    engine::Node* title = button->getTitleRenderer();
    engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName("redquatro");
    if (!title || !badge)
        return;
    // Stays hidden until setBadge() receives a count above zero.
    badge->setVisible(false);
    // A negative anchor shifts the badge away from the title's origin: its lower left corner lies
    // half its own width to the right and half its height up.
    badge->setAnchorPoint(engine::Vec2(-0.5f, -0.5f));
    title->addChild(badge, 1, kBadgeTag);
    if (LabelCounter* number = LabelCounter::createWithBMFont("fonts/credits.fnt", "0",
                                                              engine::TextHAlignment::CENTER)) {
        number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        badge->addChild(number, 1, kBadgeNumberTag);
        setScaledPosition(number, 0.5f, 0.48f);
        number->setScale(0.9f);
    }
}

// Saves x, y and rotation in that order; stopTask() reads them back by index. Calling it again
// overwrites the earlier entry, which relayOut() relies on after moving the buttons. A button not
// built yet leaves the map as it was.
void MainDialog::rememberButton(int tag) {
    engine::Node* button = getChildByTag(tag);
    if (!button)
        return;
    _buttonPositions[tag] = engine::Value(engine::ValueVector{
        engine::Value(button->getPositionX()), engine::Value(button->getPositionY()),
        engine::Value(button->getRotation())});
}

void MainDialog::addCounters() {
    engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName("bgcounter");
    if (!bar)
        return;
    addChild(bar, 1, kCounterBarTag);
    setScaledPosition(bar, menuPlaces().counters.x, menuPlaces().counters.y);

    // Each slot of the bar is an icon at its left end and a pill; the digits sit between the
    // icon and the "+" at the pill's right end, shrinking when a count would reach either.
    const float spacing = ZunNode::getWidthSafe(0.005f);
    const float barWidth = bar->getContentSize().width;
    // Places one count in the middle of its slot: the coins, from 0.105 to 0.285, are centred at
    // 0.195. The limit on the width is in the bar's own units, so it is the slot's share times the
    // bar's width.
    auto counter = [&](int tag, float from, float to, float fy, float scale) -> LabelCounter* {
        LabelCounter* label =
            LabelCounter::createWithBMFont("fonts/store.fnt", "0", engine::TextHAlignment::CENTER);
        if (!label)
            return nullptr;
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        bar->addChild(label, 1, tag);
        setScaledPosition(label, (from + to) * 0.5f, fy);
        label->setScale(scale);
        label->setAdditionalKerning(spacing);
        label->setMaxCountWidth((to - from) * barWidth);
        return label;
    };
    // The "+" buttons are children of the bar and move with it. Their touches take the same way as
    // those of other menu buttons and reach the table of dialogs by tag.
    auto plus = [&](int tag, float fx, float fy) {
        auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
            touchEvent(s, t);
        };
        WobleButton* button = createUiButton("btnplus", "btnplus", "",
                                             engine::ui::TextureResType::PLIST, callback, tag);
        if (!button)
            return;
        button->setScale9Enabled(false);
        bar->addChild(button, 1, tag);
        setScaledPosition(button, fx, fy);
    };
    _coins = counter(kCoinsCounterTag, kCoinDigitsFrom, kCoinDigitsTo, kDigitsY, 0.72f);
    if (_coins)
        _coins->setColor(engine::Color3B(255, 253, 202));
    plus(kCoinsPlusButton, kCoinPlusX, kDigitsY);
    _trophies = counter(kTrophiesCounterTag, kTrophyDigitsFrom, kTrophyDigitsTo, kDigitsY, 0.72f);
    _energy = counter(kEnergyCounterTag, kEnergyDigitsFrom, kEnergyDigitsTo, kDigitsY, 0.72f);
    if (_energy)
        _energy->setColor(engine::Color3B(254, 228, 254));
    plus(kEnergyPlusButton, kEnergyPlusX, kDigitsY);
}

// ---- lists ----

ScrollPage* MainDialog::makeList(engine::Node* panel, bool clipping) {
    // Rebuilding throws away the old list with its items and scroll position, and the hint about
    // dropping photos too. Callers therefore read listOffset() before calling this, and
    // showDropPhotosHint() runs after it.
    panel->removeAllChildren();
    ScrollPage* page = ScrollPage::create();
    page->setContentSize(panel->getContentSize());
    // The items are given the page's own callback, and the page passes their touches on to
    // touchEvent() through this delegate.
    page->setWidgetTapDelegate(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { touchEvent(s, t); });
    page->setBounceEnabled(true);
    page->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    page->setClippingEnabled(clipping);
    page->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    panel->addChild(page, 1);
    setScaledPosition(page, 0.f, 0.58f);
    return page;
}

// Second half of a rebuild: the caller has filled the block with items, and this sizes it, hands
// it to the page, restores the scroll position and applies the look that depends on it.
void MainDialog::finishList(engine::Node* panel, ScrollPage* page, engine::Node* block,
                            const engine::Vec2& offset) {
    // Must equal the margin the callers used to place the items, or the two ends of the row would
    // differ. Ten items 100 wide with a margin of 20 end at 1020, and the block becomes 1040 wide.
    const float margin = ZunNode::getHeightSafe(0.02f);
    float maxX = 0.f;
    for (engine::Node* child : block->getChildren())
        maxX = std::max(maxX, child->getBoundingBox().getMaxX());
    // The items start one margin in; one more margin closes the row on the right.
    block->setContentSize(engine::Size(maxX + margin, panel->getContentSize().height));
    page->addBlock(block);
    page->finalize();
    // Comes after finalize(), when the page has its content and the old position has something to
    // apply to.
    if (offset.x != kNoOffset || offset.y != kNoOffset)
        page->setInnerContainerPosition(offset);
    // Applied once by hand, so the items have their scale and slant before the player first
    // scrolls. The event type plays no part in scrollEvent(), hence the plain 0.
    scrollEvent(page, 0);
    page->addEventListener([this](engine::Ref* list, engine::ui::ScrollView::EventType type) {
        scrollEvent(list, static_cast<int>(type));
    });
}

void MainDialog::refreshSets() {
    if (!_setsPanel)
        return;
    // Read before makeList() removes the old page, so the row stays where the player had scrolled
    // it.
    const engine::Vec2 offset = listOffset(_setsPanel);
    ScrollPage* page = makeList(_setsPanel, true);

    engine::Node* block = engine::Node::create();
    block->setAnchorPoint(engine::Vec2(0.f, 0.f));
    block->setContentSize(_setsPanel->getContentSize());

    std::vector<int> enabled;
    ZUNApplicationData::getInstance()->getOption("enabledSets", enabled);
    CoinsManager* coins = CoinsManager::getInstance();
    const float margin = ZunNode::getHeightSafe(0.02f);

    int shown = 0;
    for (const engine::ValueVector& row : GameData::kqSets) {
        // The id is read from the first cell without a check further down, so an empty row has to
        // be passed over here.
        if (row.empty())
            continue;
        const int id = row[0].asInt();
        // A set appears when the application's "enabledSets" option lists its id, or when column 3
        // of its row is 1, whatever the option says.
        const bool offered =
            std::find(enabled.begin(), enabled.end(), id) != enabled.end() || cell(row, 3) == 1;
        if (!offered)
            continue;
        const std::string picture = "set" + row[0].asString();
        WobleButton* button =
            createUiButton(picture, picture, "", engine::ui::TextureResType::PLIST,
                           page->getItemTouchCallback(), kSetItem);
        if (!button)
            continue;
        button->setScale9Enabled(false);
        // Touches go on to the list underneath, so a drag that begins on an item can still scroll
        // the row.
        button->setSwallowTouches(false);
        // The name carries the id: chooseSet() turns it back into a number. It must hold nothing
        // but that number.
        button->setName(std::to_string(id));
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        block->addChild(button, 1);
        const float w = button->getContentSize().width * button->getScaleX();
        // With items 100 wide and a margin of 20 the centres fall at 70, 170 and 270. The count
        // rises only for buttons really made, so sets that are not offered, or have no picture,
        // leave no gap.
        button->setPosition(w / 2.f + margin + static_cast<float>(shown) * w,
                            _setsPanel->getContentSize().height / 2.f);
        ++shown;

        for (int style = 0; style < 2; ++style) {
            engine::Node* picture = button->getVirtualRenderer(style);
            engine::Sprite* shadow = engine::Sprite::createWithSpriteFrameName("shadow");
            if (!picture || !shadow)
                continue;
            ZunUtils::scaleNodeToNode(shadow, button, 1);
            picture->addChild(shadow, 1, 11);
            setScaledPosition(shadow, 0.5f, -0.12f);
        }

        engine::Node* normal = button->getVirtualRenderer(0);
        if (normal) {
            normal->removeChildByTag(kHighlightTag);
            // The set named by the last SetUnlocked notification gets a border that pulses ten
            // times, 1.2 seconds each. The id goes back to 0 straight after, so later rebuilds do
            // not repeat the show.
            if (_unlockedSet != 0 && id == _unlockedSet) {
                if (engine::Sprite* border =
                        engine::Sprite::createWithSpriteFrameName("borderset")) {
                    border->setOpacity(0);
                    border->setScale(1.1f);
                    normal->addChild(border, -10, kHighlightTag);
                    setScaledPosition(border, 0.5f, 0.5f);
                    border->runAction(engine::Repeat::create(
                        engine::Sequence::create(
                            {engine::FadeIn::create(0.5f), engine::FadeOut::create(0.7f)}),
                        10));
                }
                _unlockedSet = 0;
            }
        }

        // Both badges use the same corner, so just one is put there: a free set shows "free" even
        // if column 4 also marks it as new.
        const int price = cell(row, 2);
        const engine::Vec2 topRight(1.f, 1.f);
        if (price == 0)
            addToBothPictures(button, "productfreemini", topRight, 0.939f, 0.95f, kItemBadgeTag);
        else if (cellBool(row, 4))
            addToBothPictures(button, "productnewmini", topRight, 0.939f, 0.95f, kItemBadgeTag);

        // A set whose sheet gives no pair cannot be played: shown dimmed, it does not react.
        // "My pets" always opens: its boards say how many photos they still need.
        if (!isCardSetPlayable(id) && !isMyPetsSet(id))
            tintBothPictures(button, kDimmed);
        if (!coins->isSetOwned(id)) {
            // Dimmed when the set cannot be bought at present; chooseSet() still opens the
            // purchase dialog and tells it so.
            if (!coins->canBuySetWithId(id))
                tintBothPictures(button, kDimmed);
            if (cellBool(row, 5))
                addToBothPictures(button, "coinmini", engine::Vec2(0.5f, 0.5f), 0.85f, 0.15f,
                                  kItemBadgeTag);
        }
        // A set still to unlock carries a padlock, whatever its tint says.
        const bool mustBuy = cellBool(row, 5) || cell(row, 5) != 0;
        // The same test as in chooseSet(), so the padlock stands on the sets whose tap leads to
        // the purchase dialog. The cell may hold a boolean or a number, and either form counts.
        if (!coins->isSetOwned(id) && mustBuy) {
            for (int style = 0; style < 2; ++style) {
                engine::Node* face = button->getVirtualRenderer(style);
                if (!face)
                    continue;
                const engine::Size size = face->getContentSize();
                // The padlock measures 0.3 of the picture's shorter side and sits at the upper
                // left, opposite the coin at the lower right.
                StateMarks::put(face, StateMarks::Kind::Lock,
                                std::min(size.width, size.height) * 0.3f, 0.2f, 0.8f);
            }
        }
    }
    finishList(_setsPanel, page, block, offset);
}

// Rebuilds the row of boards for _selectedSet. It has to run again when the energy, the chosen set
// or the number of photos changes, because prices, dimming and photo notes are fixed while the
// items are made.
void MainDialog::refreshModes() {
    if (!_modesPanel)
        return;
    const engine::Vec2 offset = listOffset(_modesPanel);
    ScrollPage* page = makeList(_modesPanel, false);

    engine::Node* block = engine::Node::create();
    block->setAnchorPoint(engine::Vec2(0.f, 0.f));
    block->setContentSize(_modesPanel->getContentSize());

    const int energy = CoinsManager::getInstance()->getEnergy();
    const float margin = ZunNode::getHeightSafe(0.02f);
    // "My pets" has its photos' editing screen right after the back item.
    const bool photos = isMyPetsSet(_selectedSet);
    if (photos)
        addEditPhotosItem(page, block, margin);
    int index = 0;
    for (const char* picture : kModeItems) {
        const int tag = index == 0 ? kBackItem : kModeItem;
        WobleButton* button =
            createUiButton(picture, picture, "", engine::ui::TextureResType::PLIST,
                           page->getItemTouchCallback(), tag);
        if (!button) {
            // The index still moves on when a picture is missing: it decides which item is the
            // back item and which slot a board takes, so the others keep their places.
            ++index;
            continue;
        }
        button->setScale9Enabled(false);
        button->setSwallowTouches(false);
        button->setName(picture);
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        block->addChild(button, 1);
        const float w = button->getContentSize().width * button->getScaleX();
        // For "My pets" the editing item takes slot 1, so the boards move up by one: the back item
        // stays in slot 0 and the first board, index 1, goes to slot 2.
        const int slot = index + (photos && index >= 1 ? 1 : 0);
        button->setPosition(w / 2.f + margin + static_cast<float>(slot) * w,
                            _modesPanel->getContentSize().height / 2.f);

        for (int style = 0; style < 2; ++style) {
            engine::Node* shape = button->getVirtualRenderer(style);
            engine::Sprite* shadow = engine::Sprite::createWithSpriteFrameName("shadow");
            if (!shape || !shadow)
                continue;
            ZunUtils::scaleNodeToNode(shadow, button, 1);
            shape->addChild(shadow, 1, 11);
            setScaledPosition(shadow, 0.5f, -0.12f);
        }

        // Every board shows what it costs to start, the first one included.
        if (index >= 1) {
            const std::string name(picture);
            // The digits come out of the picture's name: for "dfc23" the characters '2' and '3'
            // become difficulty 2 and size 3.
            const int cost = getModeCost(name[3] - '0', name[4] - '0');
            addToBothPictures(button, "bolt" + std::to_string(cost), engine::Vec2(0.5f, 0.5f),
                              0.85f, 0.92f, kItemBadgeTag);
            if (energy < cost)
                tintBothPictures(button, kDimmed);
            if (isMyPetsSet(_selectedSet))
                markPhotosNeeded(button, myPetsPhotosNeeded(name[4] - '0'));
        }
        ++index;
    }
    finishList(_modesPanel, page, block, offset);
    showDropPhotosHint();
}

void MainDialog::addEditPhotosItem(ScrollPage* page, engine::Node* block, float margin) {
    // The set's own icon, captioned, in the second place of the list.
    const std::string picture = "set" + std::to_string(kMyPetsSetId);
    // The tag is not handled in touchEvent() itself; it falls through to the table of dialogs,
    // which opens the photo editing screen.
    WobleButton* button = createUiButton(picture, picture, "", engine::ui::TextureResType::PLIST,
                                         page->getItemTouchCallback(), ButtonTag::EditPhotos);
    if (!button)
        return;
    button->setScale9Enabled(false);
    button->setSwallowTouches(false);
    button->setName("edit_photos");
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    block->addChild(button, 1);
    const float w = button->getContentSize().width * button->getScaleX();
    // The formula of refreshModes() for slot 1: half a width, the margin and one more width. It
    // fits the row as long as this icon is as wide as the other items.
    button->setPosition(w * 1.5f + margin, _modesPanel->getContentSize().height / 2.f);
    for (int style = 0; style < 2; ++style) {
        engine::Node* face = button->getVirtualRenderer(style);
        engine::Label* label = face ? engine::Label::createWithBMFont(
                                          "fonts/button.fnt", Translation::text(TextId::EditPhotos),
                                          engine::TextHAlignment::CENTER)
                                    : nullptr;
        if (!label)
            continue;
        label->setScale(0.7f);
        ZunNode::fitWidth(label, face->getContentSize().width * 0.9f);
        face->addChild(label, 2, style == 0 ? kItemBadgeTag : -1);
        setScaledPosition(label, 0.5f, 0.16f);
    }
}

void MainDialog::showDropPhotosHint() {
    // Removed first in any case, so a change of set or a full album leaves no outdated hint
    // behind.
    _modesPanel->removeChildByName(kDropHintName);
    if (!isMyPetsSet(_selectedSet) || loadMyPets().photoCount() >= kMaxPhotos)
        return;
    engine::Label* hint = engine::Label::createWithBMFont("fonts/credits.fnt",
                                                          Translation::text(TextId::DropPhotosHint),
                                                          engine::TextHAlignment::CENTER);
    if (!hint)
        return;
    hint->setName(kDropHintName);
    // Between the daily button and the boards, shrunk to the width when a language runs long.
    const engine::Size panel = _modesPanel->getContentSize();
    const float width = hint->getContentSize().width;
    // With a panel 1000 wide, a hint of 2500 would get 900 / 2500 = 0.36 instead of 0.46. A width
    // of 0 must not be divided by; it gives 1, and the usual 0.46 wins.
    hint->setScale(std::min(kDropHintScale, width > 0.f ? panel.width * 0.9f / width : 1.f));
    hint->setPosition(panel.width / 2.f, panel.height * kDropHintY);
    _modesPanel->addChild(hint, 2);
}

// Gives the row its curved look: items shrink and lean as they move away from the middle of the
// screen. It runs on each event of the list and once from finishList().
void MainDialog::scrollEvent(engine::Ref* list, int) {
    auto* page = dynamic_cast<engine::ui::ScrollView*>(list);
    if (!page)
        return;
    engine::Node* block = page->getChildByName("content");
    if (!block)
        return;
    const float x0 = page->getInnerContainerPosition().x;
    const float width = ZunNode::getRelativeRect().size.width;
    const float half = width / 2.f;
    // The half width is the divisor below, so a view without width has to stop here.
    if (half <= 0.f)
        return;
    for (engine::Node* child : block->getChildren()) {
        // The item's place on the screen: its place in the block plus how far the container has
        // been scrolled.
        const float x = child->getPositionX() + x0;
        float c = 0.f;
        float skew = 0.f;
        // c is 1 in the middle and 0 at either edge. On a screen 1000 wide an item at 250 has c =
        // 0.5, a scale of 0.975 and a slant of 1.5 degrees; at 750 the slant is -1.5. From c = 0.6
        // inwards the scale stays at 1. Beyond the edge c turns negative and the item goes on
        // shrinking.
        if (x >= half) {
            c = (width - x) / half;
            skew = (c - 1.f) * 3.f;
        } else {
            c = x / half;
            skew = (1.f - c) * 3.f;
        }
        child->setScale(std::min(0.85f + 0.25f * c, 1.0f));
        child->setSkewX(skew);
    }
}

// Shows one panel and hides the other. The boards are scrolled back to their start either way, so
// the back item is in view when they next appear.
void MainDialog::swapSetsModes(bool showSets) {
    if (_setsPanel)
        _setsPanel->setVisible(showSets);
    if (_modesPanel) {
        _modesPanel->setVisible(!showSets);
        if (auto* page = dynamic_cast<ScrollPage*>(_modesPanel->getChildByTag(NodeTag::ScrollPage)))
            page->scrollToLeft(0.5f, true);
    }
}

void MainDialog::refreshTheme() {
    ThemeConfig* theme = ThemeConfig::getInstance();
    setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);
    // Replaced only when there is a logo already. During the build, before step 1 has run, adding
    // one here would leave two, and that step reads the current theme anyway.
    if (engine::Node* logo = getChildByName("logo")) {
        logo->removeFromParentAndCleanup(true);
        addLogo();
    }
    refreshSets();
}

void MainDialog::updateCounters() {
    CoinsManager* cm = CoinsManager::getInstance();
    // animate() stands on the left of each "||" on purpose: the other way round, a first counter
    // that changed would keep the later ones from being updated. The shared flag gives one sound
    // however many counts changed.
    bool changed = false;
    if (_coins)
        changed = _coins->animate(cm->getCoins()) || changed;
    if (_trophies)
        changed = _trophies->animate(cm->getTrophies()) || changed;
    if (_energy)
        changed = _energy->animate(cm->getEnergy()) || changed;
    if (changed)
        SndProcessor::getInstance()->playSound(kSoundCounters);
}

// ---- periodic task check ----

engine::ui::Button* MainDialog::menuButton(int tag) const {
    // Null while the staged build has not reached the button yet.
    return dynamic_cast<engine::ui::Button*>(getChildByTag(tag));
}

// Lets a button shake and hop where it stands. A button that is still moving is left alone, as a
// second run would take a point in mid-jump for its resting place.
void MainDialog::attention(engine::Node* button, float& wait) {
    // The jumping call for attention is motion a player may have asked to be spared.
    if (!button || button->getNumberOfRunningActions() > 0 ||
        Pref::getInstance()->getReduceMotion())
        return;
    // A negative wait means none has been drawn yet. The value, from 0.1 to 2.5 seconds, is
    // written back to the caller, so the next button called with the same variable starts at the
    // same moment.
    if (wait < 0.f)
        wait = 0.1f + engine::RandomHelper::random_real(0.f, 1.f) * 2.4f;
    auto* rock =
        engine::Repeat::create(engine::Sequence::create({engine::RotateTo::create(0.11f, -20.f),
                                                         engine::RotateTo::create(0.11f, 20.f)}),
                               6);
    // The target is the button's own position, so it makes three hops and lands where it began.
    auto* jump =
        engine::JumpTo::create(1.2f, button->getPosition(), ZunNode::getWidthSafe(0.02f), 3);
    // After the wait the motion lasts about 2.6 seconds: 0.17 + 1.0 for the scaling, 1.32 for the
    // rocking, which outlasts the jump, and 0.11 to straighten up. That last turn is needed
    // because the rocking ends at 20 degrees.
    button->runAction(engine::Sequence::create(
        {engine::DelayTime::create(wait), engine::ScaleTo::create(0.17f, 0.7f),
         engine::EaseElasticOut::create(engine::ScaleTo::create(1.0f, 1.0f), 0.27f),
         engine::Spawn::create({jump, rock}), engine::RotateTo::create(0.11f, 0.f)}));
}

// Follows button, title and badge, and gives up at the first one missing, so it can be called
// before the buttons exist. Zero or less hides the badge.
void MainDialog::setBadge(int buttonTag, int count) {
    engine::ui::Button* button = menuButton(buttonTag);
    engine::Node* title = button ? button->getTitleRenderer() : nullptr;
    engine::Node* badge = title ? title->getChildByTag(kBadgeTag) : nullptr;
    if (!badge)
        return;
    if (count <= 0) {
        badge->setVisible(false);
        return;
    }
    badge->setVisible(true);
    auto* number = dynamic_cast<LabelCounter*>(badge->getChildByTag(kBadgeNumberTag));
    // Current and target count are set together, so the number changes at once without counting
    // up. An unchanged number is not touched.
    if (number && number->getString() != std::to_string(count)) {
        number->setTargetCount(count);
        number->setCurrentCount(count);
        number->setString(std::to_string(count));
    }
}

void MainDialog::checkTask(float) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    // Both buttons that call for attention move at once: the quick motion, drawn at the full
    // frame rate, then takes one stretch of each check's seven seconds, not two.
    float attentionWait = -1.f;
    // A stored "_gs_id" shows that the player has signed in: the task is then completed, saved and
    // logged, and since it stays completed this branch is not entered again. Until then the button
    // calls for attention at each check.
    if (!progress->isTaskCompleted(kRegistrationTask)) {
        if (!ZUNUserData::getInstance()->getStringForKey("_gs_id", false).empty()) {
            progress->setTaskCompleted(kRegistrationTask, true);
            progress->save();
            ZUNInterface::logEvent("NameCompletedRegistration",
                                   "{\"NameCompletedRegistration\":\"Google\"}");
        } else {
            attention(getChildByTag(kGameServiceButton), attentionWait);
        }
    }

    engine::ui::Button* gift = menuButton(kGiftButton);
    if (gift) {
        // One available gift out of the three is enough to light the button.
        if (progress->isDayGiftAvailable(UserProgressManager::kDayGift1) ||
            progress->isDayGiftAvailable(UserProgressManager::kDayGift2) ||
            progress->isDayGiftAvailable(UserProgressManager::kDayGift3)) {
            setGrayButton(gift, false);
            attention(gift, attentionWait);
        } else {
            setGrayButton(gift, true);
        }
    }

    setBadge(kAchievementsButton, progress->getWaitingAchievementCount());
    setBadge(kMessagesButton, MessageDialog::getUnreadedCount());
}

void MainDialog::stopTask() {
    unschedule(kTaskKey);
    // These are the two buttons attention() moves; others need no resetting.
    for (int tag : {kGameServiceButton, kGiftButton}) {
        engine::Node* button = getChildByTag(tag);
        auto found = _buttonPositions.find(tag);
        if (!button || found == _buttonPositions.end())
            continue;
        // Stopping in mid-action freezes the button wherever it is, tilted, shrunk or off its
        // place, so the remembered position and rotation and the normal scale are put back
        // afterwards.
        button->stopAllActions();
        const engine::ValueVector& saved = found->second.asValueVector();
        if (saved.size() < 3)
            continue;
        button->setRotation(saved[2].asFloat());
        button->setPosition(saved[0].asFloat(), saved[1].asFloat());
        button->setScale(1.0f);
    }
}

// ---- transitions ----

void MainDialog::preShowHideHandler(DialogState::Type state) {
    // Done before the transition, so no button is left jumping while the menu leaves or lies
    // behind another dialog. postShowHideHandler() starts the check again.
    if (state == DialogState::Hide || state == DialogState::Deactivate)
        stopTask();
}

void MainDialog::postShowHideHandler(DialogState::Type state) {
    auto startTasks = [this] {
        // Several states lead here, and a check that is already running must not be scheduled
        // twice. The first run comes after 0.1 seconds, so badges and gift are up to date soon
        // after the menu appears.
        if (!isTaskScheduled()) {
            schedule([this](float dt) { checkTask(dt); }, kTaskInterval, engine::kRepeatForever,
                     0.1f, kTaskKey);
        }
        setDialogTouchEnabled(true, 0.1f);
    };
    switch (state) {
        case DialogState::Activate:
            startTasks();
            refreshSets();
            refreshModes();
            updateCounters();
            offerDroppedPhotos();
            break;
        case DialogState::Hide:
            // The swap waits until the menu is out of sight. startGame() has set _showSets by
            // then, so the player comes back to the sets without seeing the lists change.
            swapSetsModes(_showSets);
            break;
        case DialogState::Show:
        case DialogState::Unhide:
            if (ZUNInterface::isSigned() == 0)
                ZUNInterface::signIn(true);
            // The server is asked again when a sync was requested, when more than kSyncInterval
            // has passed since the last check, or while the running time is still -1.
            // _lastServerCheck is not moved on here but in onNotification(), when an answer is in.
            if (_forceSync || GameData::runningTime - _lastServerCheck > kSyncInterval ||
                GameData::runningTime == -1) {
                ZUNApplicationData::getInstance()->checkApiStatus("main");
                _forceSync = false;
            }
            refreshSets();
            refreshModes();
            updateCounters();
            startTasks();
            offerDroppedPhotos();
            break;
        default:
            break;
    }
}

void MainDialog::onNotification(engine::EventCustom* event) {
    // The cast is unchecked, so the events that reach this method have to be Notification objects.
    auto* n = static_cast<Notification*>(event);
    const std::string& name = n->name;
    if (name == NotificationName::ServerTime) {
        if (n->code == NotificationCode::NoServerTime)
            setGrayButton(menuButton(kGiftButton), true);
        _lastServerCheck = GameData::runningTime;
    } else if (name == NotificationName::LanguageChanged) {
        refreshActionTitles();
    } else if (name == NotificationName::UserBind) {
        // During the build there is nothing to refresh: the remaining steps read the current data
        // when they make their pieces.
        if (isBuilt()) {
            refreshModes();
            refreshSets();
            updateCounters();
        }
    } else if (name == NotificationName::SetUnlocked) {
        // Just remembered here; the next refreshSets() highlights the set and clears the id.
        _unlockedSet = n->code;
    } else if (name == NotificationName::ThemeChanged) {
        refreshTheme();
    } else if (name == NotificationName::NetCheckMain) {
        // A failed check leaves _lastServerCheck alone, so it does not count as a contact and the
        // next time the menu is shown may try again.
        if (n->code != NotificationCode::NetCheckSucceeded)
            return;
        _lastServerCheck = GameData::runningTime;
        ZUNApplicationData::getInstance()->sync();
        ZUNUserData* record = ZUNUserData::getInstance();
        record->createUser(false);
        record->getUserData(true);
        record->sync(true);
        ZUNApplicationData::getInstance()->getTime();
    } else if (name == NotificationName::ForceSync) {
        _forceSync = true;
    } else if (name == NotificationName::DailyGet && _dailyWaiting) {
        // The flag is part of the condition, so an answer that comes after the timeout has dealt
        // the board is ignored. An error code, absent data or data that cannot be read all lead to
        // the board worked out from the date.
        auto it = n->values.find("data");
        DailyBoard board;
        if (n->code == 0 && it != n->values.end() && readDailyBoard(it->second.asString(), board))
            openDailyBoard(board);
        else
            openDailyBoard(dailyBoardForDay(dailyToday()));
    }
}

// ---- buttons ----

void MainDialog::openDialog(int buttonTag) {
    // Runs the dialog that belongs to the button. A tag that is not in the table does nothing.
    for (const MenuDialog& entry : kMenuDialogs) {
        if (entry.buttonTag != buttonTag)
            continue;
        const int self = DialogTag::MainDialog;
        Dialog* dialog = entry.open(this, entry.dialogTag, entry.page);
        if (!dialog)
            return;
        dialog->setStates(DialogState::Show, DialogState::Show);
        dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
        // The tags tell the dialog what to do with the menu during its own transitions. They have
        // to be set before run(), and on each opening, since a reused dialog may have been run
        // with other settings.
        if (entry.hidesMenu)
            dialog->setPostHideTags(self);
        dialog->setPreDeactivateTags(self);
        if (entry.activatesMenu)
            dialog->setPostActivateTags(self);
        dialog->run();
        return;
    }
}

void MainDialog::onExit() {
    // Goes through the addresses of the members, so the pointers themselves are cleared. A later
    // onEnter() then finds null and registers new listeners.
    for (engine::EventListenerCustom** listener : {&_dropListener, &_photosChangedListener}) {
        if (!*listener)
            continue;
        // Unregistered before the release below gives up the menu's own hold on the listener. The
        // callbacks use this menu, so they must not outlast its time in the scene.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(*listener);
        (*listener)->release();
        *listener = nullptr;
    }
    Dialog::onExit();
}

void MainDialog::listenForDroppedPhotos() {
    // The pointer doubles as the sign that both listeners are in place; a second set would offer
    // each photo twice.
    if (_dropListener)
        return;
    _dropListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        engine::kFileDroppedEvent, [this](engine::EventCustom* event) {
            if (const auto* path = static_cast<const std::string*>(event->getUserData()))
                addDroppedPhoto(*path);
        });
    // The menu keeps its own reference, so the pointer stays valid until onExit() removes and
    // releases it.
    _dropListener->retain();
    _photosChangedListener =
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            kMyPetsChangedEvent, [this](engine::EventCustom*) {
                // Any step other than -1 means the menu is still being built, and its lists are
                // made from the current photos when their turn comes.
                if (getBuildStep() != -1)
                    return;
                refreshSets();
                refreshModes();
            });
    _photosChangedListener->retain();
}

void MainDialog::addDroppedPhoto(const std::string& path) {
    _droppedPhotos.push_back(path);
    // Files dropped together arrive as separate events. The first one schedules the offer for the
    // next tick, and those that follow in the meantime just join the queue, so they are offered in
    // one go.
    if (_droppedPhotos.size() == 1)
        scheduleOnce([this](float) { offerDroppedPhotos(); }, 0.f, "offer_dropped_photos");
}

void MainDialog::offerDroppedPhotos() {
    if (_droppedPhotos.empty())
        return;
    // While a game or another screen is in front the photos wait: the menu offers them when it
    // is back.
    Dialog* front = frontDialogIn(getHolder());
    auto* editor = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::PhotoEditDialog));
    // Goes on when the menu, the photo editor or the crop dialog is in front. Otherwise the paths
    // stay queued, and postShowHideHandler() calls again once the menu is shown or activated.
    if (front != this && (!front || (front != editor && !dynamic_cast<PhotoCropDialog*>(front))))
        return;
    // Over the editing screen when it is open, else over the menu.
    Dialog* opener = editor && editor->getState() != DialogState::Close ? editor : this;
    std::vector<std::string> paths;
    // The queue is emptied before the first photo is offered: a call made meanwhile finds nothing
    // to offer twice, and a new drop starts a queue of its own.
    paths.swap(_droppedPhotos);
    for (const std::string& dropped : paths)
        PhotoCropDialog::offerPhotoFile(opener, dropped);
}

void MainDialog::markPhotosNeeded(WobleButton* button, int needed) {
    if (needed <= 0)
        return;
    tintBothPictures(button, kDimmed);
    char text[128];
    // The translation is used as the format, so in each language it must take the one int given
    // here and no other argument. Text longer than the buffer is cut.
    std::snprintf(text, sizeof(text), Translation::text(TextId::PhotosNeeded), needed);
    for (int style = 0; style < 2; ++style) {
        engine::Node* picture = button->getVirtualRenderer(style);
        engine::Label* label =
            picture ? engine::Label::createWithBMFont("fonts/button.fnt", text) : nullptr;
        if (!label)
            continue;
        label->setAlignment(engine::TextHAlignment::CENTER);
        // The limit applies before scaling, so it is divided by the label's 0.7: on a picture 140
        // wide it is 180, which is 126 or 90% on the screen.
        label->setMaxLineWidth(picture->getContentSize().width * 0.9f / 0.7f);
        label->setScale(0.7f);
        picture->addChild(label, 2, style == 0 ? kItemBadgeTag : -1);
        setScaledPosition(label, 0.5f, 0.45f);
    }
}

// The text buttons of the menu: one line that takes each button added, beside the others.
ButtonLine MainDialog::actionLine() const {
    const float safeWidth = ZunNode::getWidthSafe(1.f);
    const engine::Size size = getContentSize();
    // For a safe width of 1000 this is 620 by 105; the portrait row is then 920 by 105 with gaps
    // of 30, the landscape column 620 wide with gaps of 25.
    const engine::Size button(0.62f * safeWidth, 0.105f * safeWidth);
    const MenuPlaces places = menuPlaces();
    const engine::Vec2 middle(places.actions.x * size.width, places.actions.y * size.height);
    // Portrait: a row in the free band between the counters and the list of sets. Landscape: a
    // column under the counters, above the sets.
    const engine::Size room = places.actionsInColumn
                                  ? engine::Size(button.width, 0.34f * size.height)
                                  : engine::Size(0.92f * safeWidth, button.height);
    // The places give the middle of the line, while a rectangle starts at its lower left corner,
    // hence the halves taken off.
    const engine::Rect area(middle.x - room.width / 2.f, middle.y - room.height / 2.f, room.width,
                            room.height);
    return ButtonLine(
        places.actionsInColumn ? ButtonLine::Direction::Column : ButtonLine::Direction::Row, area,
        button, (places.actionsInColumn ? 0.025f : 0.03f) * safeWidth);
}

void MainDialog::addActionButtons() {
    // Starts an empty line. The order of the calls below is the order of the buttons along it, and
    // relayOut() adds them again in the same order.
    _actions = actionLine();
    addActionButton(kDailyButton, TextId::Daily);
    addActionButton(kHowToPlayButton, TextId::HowToPlay);
    // A friend's challenge: its code deals the board.
    addActionButton(kEnterCodeButton, TextId::EnterCode);
}

void MainDialog::addActionButton(int tag, int textId) {
    WobleButton* button = createUiButton(
        "btnbg4off", "btnbg4off", "", engine::ui::TextureResType::PLIST, touchHandler(), tag,
        Translation::text(textId), "fonts/button.fnt", 26.f * ZunNode::getPtmScale());
    if (!button)
        return;
    addChild(button, 1, tag);
    // The button gets no position here; the line it joins takes care of that.
    _actions.add(button);
}

void MainDialog::addPlayersButton() {
    WobleButton* button =
        createUiButton("btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST,
                       touchHandler(), kPlayersButton, playersChoiceText(loadPlayersChoice()),
                       "fonts/button.fnt", 24.f * ZunNode::getPtmScale());
    if (!button)
        return;
    addChild(button, 1, kPlayersButton);
    placePlayersButton(button);
}

void MainDialog::placePlayersButton(engine::ui::Button* button) {
    // Landscape: one more in the column of text buttons. Portrait: its own place between the
    // logo and the counters.
    if (menuPlaces().actionsInColumn) {
        _actions.add(button);
        return;
    }
    button->setContentSize(
        engine::Size(ZunNode::getWidthSafe(0.42f), ZunNode::getWidthSafe(0.09f)));
    setScaledPosition(button, 0.5f, kPlayersButtonY);
}

void MainDialog::relayOut() {
    // The old size must be read before coverView() adapts the menu to the view: the ratio of the
    // two moves the pieces. An x of 300 on a width of 1000 becomes 600 on 2000.
    const engine::Size was = getContentSize();
    const engine::Size now = ZunNode::getRelativeRect().size;
    // The old size is a divisor below, so a menu without one cannot be moved in proportion.
    if (was.width <= 0.f || was.height <= 0.f)
        return;
    // The buttons along the screen's edges keep their fractions of it.
    for (engine::Node* piece : getChildren())
        piece->setPosition(piece->getPositionX() * now.width / was.width,
                           piece->getPositionY() * now.height / was.height);
    coverView();
    // The loop above moved this layer like the other children; it belongs at the safe area's
    // origin, so it is placed again.
    if (engine::Node* top = getChildByTag(NodeTag::DialogTopLayer))
        top->setPosition(ZunNode::getPositionSafe(0.f, 0.f));
    // The remembered places still belong to the old layout; without this, stopTask() would send
    // the buttons back there.
    for (int tag :
         {kGameServiceButton, kProfileButton, kGiftButton, kAchievementsButton, kMessagesButton})
        rememberButton(tag);
    // The pieces placed differently across a landscape screen.
    const MenuPlaces places = menuPlaces();
    for (engine::Node* logo : {getChildByTag(kStarGlowTag), getChildByName("logo")}) {
        if (logo)
            setScaledPosition(logo, places.logo.x, places.logo.y);
    }
    if (engine::Node* bar = getChildByTag(kCounterBarTag))
        setScaledPosition(bar, places.counters.x, places.counters.y);
    for (engine::Node* panel : {_setsPanel, _modesPanel}) {
        if (!panel)
            continue;
        // Resized before the lists are made again, because makeList() takes its size from the
        // panel.
        panel->setContentSize(engine::Size(now.width, ZunNode::getHeightSafe(0.23f)));
        panel->setPosition(0.f, places.listY * now.height);
    }
    // The lists are made again at the new width; each keeps where it was scrolled to.
    refreshSets();
    refreshModes();
    _actions = actionLine();
    for (int tag : {kDailyButton, kHowToPlayButton, kEnterCodeButton}) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(getChildByTag(tag)))
            _actions.add(button);
    }
    // After the three text buttons, so that in landscape it again comes last in the column.
    if (auto* players = dynamic_cast<engine::ui::Button*>(getChildByTag(kPlayersButton)))
        placePlayersButton(players);
    refreshActionTitles();
}

void MainDialog::nextPlayersChoice() {
    // The saved choice is the one place it is kept: the button's title and startGame() both load
    // it from there.
    savePlayersChoice(nextPlayersChoiceAfter(loadPlayersChoice()));
    refreshActionTitles();
}

void MainDialog::refreshActionTitles() {
    const std::pair<int, std::string> titles[] = {
        {kDailyButton, Translation::text(TextId::Daily)},
        {kHowToPlayButton, Translation::text(TextId::HowToPlay)},
        {kEnterCodeButton, Translation::text(TextId::EnterCode)},
        {kPlayersButton, playersChoiceText(loadPlayersChoice())}};
    // A button that does not exist yet is passed over, so a change of language during the build
    // does no harm; step 7 calls this again when the buttons are there.
    for (const auto& [tag, text] : titles) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(getChildByTag(tag))) {
            button->setTitleText(text);
            fitButtonTitle(button, button->getContentSize());
        }
    }
}

void MainDialog::openCodeEntry() {
    auto* entry = findOrCreate<ChallengeEntryDialog>(this, DialogTag::ChallengeEntryDialog);
    if (!entry)
        return;
    entry->setStates(DialogState::Show, DialogState::Show);
    entry->setPositions(DialogPosition::Below, DialogPosition::Origin);
    entry->setPreDeactivateTags(DialogTag::MainDialog);
    entry->setPostActivateTags(DialogTag::MainDialog);
    entry->run();
}

// Starts the board a challenge describes. No energy is checked or taken on this way in, unlike in
// startGame().
void MainDialog::openChallengeBoard(const ChallengeBoard& board) {
    GameDialog* game = findOrCreate<GameDialog>(this, DialogTag::GameDialog);
    SndProcessor::getInstance()->playSound(kSoundChoose);
    if (!game)
        return;
    game->setChallengeGame(board);
    runBoard(game);
}

void MainDialog::startDaily() {
    // A second tap while the answer is awaited must not send another request or start another
    // timeout.
    if (_dailyWaiting)
        return;
    // Set before the request goes out, since an answer is accepted only while the flag is set.
    _dailyWaiting = true;
    // A scored result that has not reached the backend yet goes first, while its day counts.
    DailySubmission pending;
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    if (uid != 0 && loadPendingDailySubmission(pending)) {
        // Yesterday's result still counts: if today is day 100, results of days 99 and 100 are
        // sent and one of day 98 is discarded. Without a user id, 0, the pending result is kept
        // for later.
        if (pending.day >= dailyToday() - 1)
            sendDailySubmission(uid, pending);
        else
            clearPendingDailySubmission();
    }
    sendBackendRequest(NotificationName::DailyGet, "daily/get", {});
    // Without an answer in time the board is dealt from the date itself: the same deal.
    scheduleOnce([this](float) { openDailyBoard(dailyBoardForDay(dailyToday())); }, kDailyWait,
                 kDailyWaitKey);
}

void MainDialog::openDailyBoard(const DailyBoard& board) {
    // The server's answer and the timeout both end here. Whichever comes first clears the flag and
    // cancels the timer, and the other then finds nothing to do, so one tap opens one board.
    if (!_dailyWaiting)
        return;
    _dailyWaiting = false;
    unschedule(kDailyWaitKey);
    GameDialog* game = findOrCreate<GameDialog>(this, DialogTag::GameDialog);
    SndProcessor::getInstance()->playSound(kSoundChoose);
    if (!game)
        return;
    game->setDailyGame(board);
    runBoard(game);
}

void MainDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    // Null for touches that are not to be acted on, which also keeps the click sound to one per
    // tap.
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    SndProcessor::getInstance()->playClick();
    switch (node->getTag()) {
        case kSetItem:
            chooseSet(node);
            break;
        case kModeItem:
            startGame(node);
            break;
        case kBackItem:
            // Kept in step with the visible panel, because the Hide state applies _showSets again.
            _showSets = true;
            swapSetsModes(true);
            break;
        case kDailyButton:
            startDaily();
            break;
        case kEnterCodeButton:
            openCodeEntry();
            break;
        case kPlayersButton:
            nextPlayersChoice();
            break;
        case kHowToPlayButton:
            HowToPlayDialog::openOver(this);
            break;
        default:
            openDialog(node->getTag());
            break;
    }
}

void MainDialog::chooseSet(engine::Node* item) {
    const int id = ZunUtils::toNumber<int>(item->getName());
    // "My pets" is let through even without enough photos: its boards have to be reachable to show
    // what is missing and to lead to the editor.
    if (!isCardSetPlayable(id) && !isMyPetsSet(id))
        return;
    CoinsManager* coins = CoinsManager::getInstance();
    const engine::ValueVector row = coins->getSetProperties(id);
    const bool mustBuy = cellBool(row, 5) || cell(row, 5) != 0;
    if (coins->isSetOwned(id) || !mustBuy) {
        // The boards of "My pets" show how many photos they still need.
        const bool photosShownOrDue = isMyPetsSet(id) || isMyPetsSet(_selectedSet);
        _selectedSet = id;
        if (photosShownOrDue)
            refreshModes();
        _showSets = false;
        swapSetsModes(false);
        SndProcessor::getInstance()->playSound(kSoundChoose);
        return;
    }
    // A set still to be bought does not become the selected one; the menu stays on the sets and
    // waits behind the purchase dialog.
    if (auto* d = findOrCreate<OpenSetDialog>(this, DialogTag::OpenSetDialog)) {
        d->setSetId(id);
        d->setCannotAfford(!coins->canBuySetWithId(id));
        d->setStates(DialogState::Show, DialogState::Show);
        d->setPositions(DialogPosition::Right, DialogPosition::Origin);
        d->setPreDeactivateTags(DialogTag::MainDialog);
        d->setPostActivateTags(DialogTag::MainDialog);
        d->run();
    }
}

// Credits the selected set to the first new-set task that is still open. Playing set 24 completes
// task 31 and stores 24 there; set 25 then goes to task 32.
void MainDialog::recordNewSetTask() {
    if (_selectedSet <= kNewSetMinimumId)
        return;
    UserProgressManager* progress = UserProgressManager::getInstance();
    // A set already stored in one of the tasks must not count twice, so all of them are searched
    // before any is changed.
    for (int i = 0; i < kNewSetTaskCount; ++i) {
        if (progress->getProgressValue(kFirstNewSetTask + i) == _selectedSet)
            return;
    }
    for (int i = 0; i < kNewSetTaskCount; ++i) {
        const int task = kFirstNewSetTask + i;
        if (progress->isTaskCompleted(task))
            continue;
        progress->setTaskCompleted(task, true);
        progress->setProgressValue(task, _selectedSet);
        // Counted only until the achievement is reached. With all three tasks completed the loop
        // ends without changing or saving anything.
        if (!progress->isTaskCompleted(kNewSetsAchievementTask))
            progress->addToProgressValue(kNewSetsCounter, 1);
        progress->save();
        return;
    }
}

void MainDialog::startGame(engine::Node* item) {
    const std::string& name = item->getName();
    // The two digits read below are the fourth and fifth characters, so a shorter name cannot
    // belong to a board.
    if (name.size() < 5)
        return;
    const int difficulty = name[3] - '0';
    const int boardSize = name[4] - '0';
    const int cost = getModeCost(difficulty, boardSize);
    // Checked before anything is spent: a board without pairs would never end.
    if (!isCardSetPlayable(_selectedSet))
        return;
    if (isMyPetsSet(_selectedSet) && myPetsPhotosNeeded(boardSize) > 0)
        return;
    CoinsManager* coins = CoinsManager::getInstance();
    // Players taking turns play for free: nothing is spent, nothing is paid.
    const std::vector<TurnPlayer> players = turnPlayersFor(loadPlayersChoice());
    // An empty list of players means the ordinary game for one. Energy equal to the cost is
    // enough; below it the player is offered more and the board does not start.
    if (players.empty() && coins->getEnergy() < cost) {
        if (auto* d = findOrCreate<BuyEnergyDialog>(this, DialogTag::BuyEnergyDialog)) {
            d->setStates(DialogState::Show, DialogState::Show);
            d->setPositions(DialogPosition::Right, DialogPosition::Origin);
            d->setPreDeactivateTags(DialogTag::MainDialog);
            d->setPostActivateTags(DialogTag::MainDialog);
            d->run();
        }
        return;
    }
    if (players.empty()) {
        // Taken and saved before the board opens, so leaving the game early does not give the
        // energy back.
        coins->substractEnergy(cost);
        coins->save();
    }
    GameDialog* game = findOrCreate<GameDialog>(this, DialogTag::GameDialog);
    // Takes effect when the menu has hidden behind the game: the player returns to the sets, not
    // to the boards.
    _showSets = true;
    recordNewSetTask();
    SndProcessor::getInstance()->playSound(kSoundChoose);
    if (!game)
        return;
    // The game is told the cost that was really paid, which is 0 when players take turns.
    game->setGameSettings(_selectedSet, boardSize, difficulty, players.empty() ? cost : 0);
    game->setTurnPlayers(players);
    runBoard(game);
}

// The common end of the three ways into a game: a chosen board, the daily board and a challenge.
// The menu is deactivated first, hidden behind the game and active again when it closes. The kind
// of game has to be set before this, as run() starts it.
void MainDialog::runBoard(GameDialog* game) {
    game->setStates(DialogState::Show, DialogState::Show);
    game->setPositions(DialogPosition::Right, DialogPosition::Origin);
    game->setPostHideTags(DialogTag::MainDialog);
    game->setPreDeactivateTags(DialogTag::MainDialog);
    game->setPostActivateTags(DialogTag::MainDialog);
    game->run();
}
