/*
 * Runs the start of the game behind a logo and a progress bar and opens the main menu. Each
 * updateme call draws the progress left by the call before and then does one step. A step either
 * schedules the next update itself or sends a request and returns, and then onNotification picks
 * the following step and resumes. Without a connection the requests are skipped and the same chain
 * runs on local content. Missing tables or sprite sheets stop the chain with a message.
 */
#include "dialogs/LoadingDialog.h"

#include <string>

#include "content/GameData.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/MainDialog.h"
#include "dialogs/Notification.h"
#include "economy/UserProgressManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/FontCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNInterface.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"

namespace {
constexpr int kBarFrameTag = 110;
constexpr int kBarFillTag = 111;
constexpr int kCaptionTag = 112;
constexpr float kStepDelay = 0.1f;
// Shares the base class's value, so a test of the step against kBuilt sees this screen as
// finished.
constexpr int kReady = Dialog::kBuilt;
// No update may be scheduled in this state, because updateme would take its default branch and
// mark the screen as ready.
constexpr int kStopped = -2;  // the packaged content is missing: the screen stays as it is
constexpr const char* kContentMissingTag = "_content_missing";

// Loaded by the steps below and by the main menu this screen hands over to.
constexpr const char* kSheets[] = {"sheets/gui_sheet.plist", "sheets/set_sheet.plist",
                                   "sheets/gift_profile_sheet.plist"};
constexpr const char* kMenuFonts[] = {"fonts/store.fnt", "fonts/button.fnt"};
constexpr const char* kCaptionFont = "fonts/credits.fnt";

// The pictures of the start are decoded on worker threads (textures are still made on the main
// thread), so that no frame waits for a whole decoding: this screen's own pictures in parallel
// before its first frame, the rest while the steps run.
// Every text of the current language: the font pages that hold its characters are the ones
// decoded ahead (pages of other scripts wait until a text needs them).
std::string languageText() {
    // Characters may repeat and their order is of no account; what counts is which ones occur.
    std::string all;
    for (const std::string& text : Translation::_texts)
        all += text;
    for (const auto& entry : Translation::_tableTexts)
        all += entry.second;
    return all;
}

void preloadScreenPictures(const std::string& logo) {
    engine::TextureCache::getInstance()->preloadImages(
        {logo, "images/progress_bar.png", "images/loading.png"});
    engine::FontCache::getInstance()->preloadBMFont(kCaptionFont, languageText());
}

// Started in step 0, so the decoding can run while the later steps wait for the server. The sheets
// themselves are added in steps 3, 4 and 6.
void preloadMenuPictures() {
    for (const char* sheet : kSheets)
        engine::SpriteFrameCache::getInstance()->preloadSpriteFramesFile(sheet);
    const std::string text = languageText();
    for (const char* font : kMenuFonts)
        engine::FontCache::getInstance()->preloadBMFont(font, text);
}

}  // namespace

LoadingDialog* LoadingDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreate(new LoadingDialog(), target, callback, tag);
}

bool LoadingDialog::init() {
    if (!Dialog::init())
        return false;
    setVisible(true);  // shown at once, not only after its show transition
    return true;
}

void LoadingDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();

    ThemeConfig* theme = ThemeConfig::getInstance();
    const int themeId = ZUNApplicationData::getInstance()->getOption("themeId");
    // An option value of -1 selects theme 1. The switch has to come before the colours and the
    // logo are read, as both are taken from the current theme.
    theme->switchToTheme(themeId == -1 ? 1 : themeId);
    setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);
    const std::string logoName = "images/" + theme->getLogo1();
    // Asked for before the sprites below are created, so the decoding of all three pictures is
    // already under way when the first one is needed.
    preloadScreenPictures(logoName);

    if (engine::Sprite* logo = engine::Sprite::create(logoName)) {
        addChild(logo, 0);
        ZunNode::setPositionRelative(logo, 0.5f, 0.7f);
    }
    engine::Sprite* frame = engine::Sprite::create("images/progress_bar.png");
    if (frame) {
        addChild(frame, 1, kBarFrameTag);
        ZunNode::setPositionRelative(frame, 0.5f, 0.25f);
        _fill = engine::Sprite::create("images/loading.png");
        if (_fill) {
            // Anchored at its lower left corner and scaled to zero width, so the bar grows to the
            // right from a fixed start.
            _fill->setAnchorPoint(engine::Vec2(0.f, 0.f));
            _fill->setScale(0.f, 1.f);
            frame->addChild(_fill, 1, kBarFillTag);
            ZunNode::setPositionRelative(_fill, 0.138f, 0.551f);
        }
        // The fill and the caption are children of the frame. Without the frame's picture both
        // stay null, which refreshBar allows for.
        _caption = engine::Label::createWithBMFont(kCaptionFont, Translation::text(TextId::Loading),
                                                   engine::TextHAlignment::CENTER);
        if (_caption) {
            frame->addChild(_caption, 2, kCaptionTag);
            ZunNode::setPositionRelative(_caption, 0.5f, -0.5f);
        }
    }
    scheduleUpdate();
}

// Runs updateme once, after a tenth of a second. Each step must therefore either schedule again or
// wait for a notification; doing both would set two chains going.
void LoadingDialog::scheduleUpdate() {
    runAction(engine::Sequence::create({engine::DelayTime::create(kStepDelay),
                                        engine::CallFunc::create([this] { updateme(0.f); })}));
}

void LoadingDialog::refreshBar() {
    if (_fill && _fill->getContentSize().width > 0.f) {
        // A full bar is 0.577 of the safe width. With a safe width of 1000, 40 percent is 230.8,
        // and a picture 577 wide is scaled to 0.4. An empty picture is skipped above to avoid
        // dividing by zero.
        const float target = ZunNode::getWidthSafe(0.577f) / 100.f * _progressPercent;
        // Ends a growth still running from an earlier step, which would otherwise change the same
        // scale at the same time.
        _fill->stopAllActions();
        _fill->runAction(engine::ScaleTo::create(_progressDuration,
                                                 target / _fill->getContentSize().width, 1.f));
    }
    if (_caption) {
        _caption->setString(ZunUtils::string_format(Translation::text(TextId::LoadingPercent),
                                                    static_cast<int>(_progressPercent)));
    }
}

void LoadingDialog::updateme(float) {
    // Comes before the step, so a value set in one step is shown when the next update begins: the
    // 40 of step 0 appears only once the connection check has answered.
    refreshBar();
    auto* frames = engine::SpriteFrameCache::getInstance();
    switch (_buildStep) {
        case 0:
            if (!GameData::tablesLoaded()) {
                stopForMissingContent();
                return;
            }
            _progressPercent = 40.f;
            // Set before the check is sent, because its notification only changes _online and
            // leaves the step as it is.
            _buildStep = 1;
            preloadMenuPictures();
            ZUNApplicationData::getInstance()->checkApiStatus("loading");
            return;  // the check's notification schedules the next update
        case 1:
            if (_online) {
                // The step stays at 1 while the answer is awaited; the notification moves it to 3,
                // the same step the offline way takes at once.
                ZUNApplicationData::getInstance()->sync();
                return;  // "_app_data_sync" schedules the next update
            }
            _buildStep = 3;
            break;
        case 2:
            _buildStep = 3;
            break;
        case 3:
            _progressPercent = 80.f;
            _progressDuration = 0.3f;
            // This sheet is added whether online or not, and the user is created only after it has
            // loaded.
            if (!frames->addSpriteFramesWithFile(kSheets[0])) {
                stopForMissingContent();
                return;
            }
            if (_online) {
                ZUNUserData::getInstance()->createUser(false);
                return;  // "_user_create" schedules the next update
            }
            _buildStep = 4;
            break;
        case 4:
            if (!frames->addSpriteFramesWithFile(kSheets[1])) {
                stopForMissingContent();
                return;
            }
            _progressPercent = 82.f;
            _buildStep = 5;
            break;
        case 5:
            _progressPercent = 85.f;
            _buildStep = 6;
            break;
        case 6:
            _progressPercent = 85.f;
            if (!frames->addSpriteFramesWithFile(kSheets[2])) {
                stopForMissingContent();
                return;
            }
            _buildStep = 7;
            break;
        case 7:
            _progressPercent = 85.f;
            _buildStep = 8;
            break;
        case 8:
            _progressPercent = 85.f;
            // Online, the user is bound with the stored id and the answer leads to step 9; offline
            // the chain goes there directly.
            if (_online) {
                ZUNUserData* record = ZUNUserData::getInstance();
                record->bindUser("gs", record->getStringForKey("_gs_id", false), false);
                return;  // "_user_bind" schedules the next update
            }
            _buildStep = 9;
            break;
        case 9:
            _progressPercent = 90.f;
            if (_online) {
                ZUNUserData::getInstance()->sync(false);
                return;  // "_user_data_sync" schedules the next update
            }
            _buildStep = 10;
            break;
        case 10:
            _progressPercent = 100.f;
            // The 100 percent set here is drawn by the next update, which then ends the chain in
            // the default branch.
            _buildStep = 11;
            break;
        default:
            // The listener goes first, so a late answer cannot set the step back and start the
            // chain again. No further update is scheduled.
            setNotificationListener(nullptr);
            _progressPercent = 100.f;
            _buildStep = kReady;
            return;
    }
    scheduleUpdate();
}

// Callers return right after this without scheduling, so the screen keeps its last progress. With
// the listener removed, an answer still on its way cannot resume the chain either.
void LoadingDialog::stopForMissingContent() {
    _buildStep = kStopped;
    setNotificationListener(nullptr);
    // Plain text: the translations may be missing as well.
    ZUNInterface::showDialog(kContentMissingTag, "Paw Pairs",
                             "The game's files could not be read. Please reinstall the game.", "OK",
                             dynamic_cast<ZUNGuiDelegate*>(_target));
}

void LoadingDialog::onNotification(engine::EventCustom* event) {
    // The cast is unchecked, so whatever arrives here must be a Notification.
    auto* n = static_cast<Notification*>(event);
    const std::string& name = n->name;
    // For the four requests the arrival alone counts: the step moves on whatever the code says, so
    // a refused request does not hold up the start.
    if (name == NotificationName::AppDataSync) {
        _buildStep = 3;
    } else if (name == NotificationName::UserCreate) {
        _buildStep = 4;
    } else if (name == NotificationName::UserBind) {
        _buildStep = 9;
    } else if (name == NotificationName::UserDataSync) {
        _buildStep = 10;
    } else if (name == NotificationName::NetCheckLoading) {
        // The only place where the code matters: anything but success sends the remaining steps
        // down the offline way.
        _online = n->code == NotificationCode::NetCheckSucceeded;
    } else {
        // Other names return before the update is scheduled, as they would otherwise run a step
        // that is still waiting for its answer.
        return;
    }
    scheduleUpdate();
}

void LoadingDialog::postShowHideHandler(DialogState::Type state) {
    // Only the end of this screen's own show or unhide opens the menu; its closing passes through
    // without effect.
    if (state != DialogState::Show && state != DialogState::Unhide)
        return;
    UserProgressManager::getInstance()->readBitSet();
    // The main menu takes over and closes this screen once its own show transition has ended.
    auto* menu = dynamic_cast<MainDialog*>(getDialogByTag(DialogTag::MainDialog));
    if (!menu)
        menu = MainDialog::create(_target, _callback, DialogTag::MainDialog);
    if (!menu)
        return;
    menu->setStates(DialogState::Show, DialogState::Show);
    menu->setPositions(DialogPosition::Right, DialogPosition::Origin);
    menu->setPostCloseTags(DialogTag::LoadingDialog);
    menu->run();
}
