/*
 * Builds the gift pop-up in small steps and lets the player take the gift of the day that is due.
 * Each updateme call handles one build step, and the day buttons stay locked until the last
 * working step has asked the progress manager which days are open. A tap on a day button or on the
 * take button ends in claimDay, which books the gift, starts the shine, refreshes the buttons and
 * asks for a sync. The shine's action sequence ends by closing the dialog. Building, refreshing
 * and claiming all go by the same table of days, so tags, gifts and pictures stay matched there.
 */
#include "dialogs/GiftDialog.h"

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {
// The clip node is a child of the panel and the shine a child of the clip; setStarPosition finds
// them again by these two tags.
constexpr int kShineClipTag = 41;
constexpr int kShineTag = 42;
// Progress value counting a gift cycle taken day after day (0 to 3).
constexpr int kGiftCycleCounter = 38;
constexpr int kClaimSound = kSndBuyParticle2;
constexpr float kShineTurnSeconds = 1.5f;

struct DayButton {
    // Used twice: for the day button in the dialog and for the tick inside that button.
    int tag;
    int gift;
    const char* picture;
    const char* disabledPicture;
    // Relative horizontal place of the button, used again to show the paid amount above it.
    float x;
};
// The order matters: entry 0 is day 1, build steps 4 to 6 index the table, and touchEvent expects
// the three tags to follow each other without a gap.
constexpr DayButton kDays[] = {
    {ButtonTag::GiftDay1, UserProgressManager::kDayGift1, "1day2", "", 0.26f},
    {ButtonTag::GiftDay1 + 1, UserProgressManager::kDayGift2, "2day2", "2day1", 0.505f},
    {ButtonTag::GiftDay1 + 2, UserProgressManager::kDayGift3, "3day2", "3day1", 0.74f},
};

// Searches depth first and returns the first match, testing a child before that child's own
// descendants. The start node itself is not tested, and a null start gives null, so callers can
// pass a lookup result on unchecked.
engine::Node* findDescendant(engine::Node* node, int tag) {
    if (!node)
        return nullptr;
    for (engine::Node* child : node->getChildren()) {
        if (child->getTag() == tag)
            return child;
        if (engine::Node* found = findDescendant(child, tag))
            return found;
    }
    return nullptr;
}
}  // namespace

GiftDialog* GiftDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new GiftDialog(), target, callback, tag);
}

void GiftDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    scheduleContentBuild();
}

// The step goes up even when a part could not be made, so a missing picture leaves out that part
// and the build still reaches its end. The panel is looked up afresh on each call because it
// exists only after step 1.
void GiftDialog::updateme(float) {
    const auto handler = touchHandler();
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            if (auto* bg =
                    PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.92f, 0.7f)) {
                bg->setTag(NodeTag::DialogPanel);
                addChild(bg, 1);
                ZunNode::setPositionRelative(bg, 0.5f, 0.5f);
            }
            break;
        case 2:
            if (panel) {
                const engine::Size size = panel->getContentSize();
                // The rectangle is drawn around the clip's origin, which sits in the panel's
                // middle. A panel 500 wide gives a window from -240 to 240, so the turning shine
                // is cut off 10 units inside each side edge.
                auto* stencil = engine::DrawNode::create();
                stencil->drawSolidRect(engine::Vec2(-0.48f * size.width, -0.5f * size.height),
                                       engine::Vec2(0.48f * size.width, 0.5f * size.height),
                                       engine::Color4F(0.f, 0.f, 0.f, 1.f));
                auto* clip = engine::ClippingNode::create(stencil);
                clip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                clip->setInverted(false);
                panel->addChild(clip, 0, kShineClipTag);
                ZunNode::setPositionRelative(clip, 0.5f, 0.5f);
                if (auto* shine = engine::Sprite::createWithSpriteFrameName("starshine")) {
                    shine->setScale(3.f);
                    // Stays hidden until setStarPosition has moved it behind a claimed day.
                    shine->setVisible(false);
                    clip->addChild(shine, 0, kShineTag);
                }
            }
            break;
        case 3:
            if (panel)
                PopUpParts::addCloseButton(panel, "btnclose1off", "btnclose1bw", handler);
            break;
        case 4:
        case 5:
        case 6: {
            // Step 4 takes entry 0 and step 6 takes entry 2. These buttons are children of the
            // dialog, not of the panel, and updateTaskButton and touchEvent look them up there.
            const DayButton& day = kDays[_buildStep - 4];
            WobleButton* button =
                createUiButton(day.picture, day.picture, day.disabledPicture,
                               engine::ui::TextureResType::PLIST, handler, day.tag);
            if (button) {
                button->setSwallowTouches(false);
                // Locked and dark until step 9 knows the state of the cycle, so no gift can be
                // claimed from a half-built dialog.
                button->setEnabled(false);
                button->setBright(false);
                addChild(button, 1);
                ZunNode::setPositionRelative(button, day.x, 0.6f);
                if (auto* tick = engine::Sprite::createWithSpriteFrameName("tick")) {
                    tick->setVisible(false);
                    // The tick may share the button's tag because lookups by tag go through the
                    // direct children of one parent, and the two have different parents.
                    button->addChild(tick, 1, day.tag);
                    ZunNode::setPositionRelative(tick, 0.5f, -0.2f);
                }
            }
            break;
        }
        case 7:
            PopUpParts::showHeaderLater(getChildByTag(NodeTag::DialogPanel),
                                        "images/giftheader.png");
            break;
        case 8:
            if (panel) {
                WobleButton* take = createUiButton(
                    "btnbg4off", "btnbg4off", "btnbgbw", engine::ui::TextureResType::PLIST, handler,
                    ButtonTag::TakeGift, Translation::text(TextId::TakeGift), "fonts/button.fnt",
                    32.f * ZunNode::getPtmScale());
                if (take) {
                    const engine::Size size = panel->getContentSize();
                    take->setContentSize(
                        engine::Size(0.8f * size.width, ZunNode::getWidthSafe(0.14f)));
                    panel->addChild(take, 1);
                    // The height is turned into a fraction of the panel: a button 100 high in a
                    // panel 900 high gets 0.1, which is 90 units above the bottom edge.
                    ZunNode::setPositionRelative(
                        take, 0.5f, 0.9f * take->getContentSize().height / size.height);
                    take->setVisible(true);
                    take->setEnabled(false);
                    take->setBright(false);
                    // The text wraps at 1.2 times the button's width and is then scaled by 0.8, so
                    // a line takes at most 0.96 of that width: for a button 400 wide it wraps at
                    // 480 and shows at 384.
                    auto* info = engine::Label::createWithBMFont(
                        "fonts/store.fnt", Translation::text(TextId::GiftExplained),
                        engine::TextHAlignment::CENTER,
                        static_cast<int>(1.2f * take->getContentSize().width));
                    if (info) {
                        info->setScale(0.8f);
                        panel->addChild(info, 1);
                        ZunNode::setPositionRelative(info, 0.5f, 0.34f);
                    }
                }
            }
            break;
        case 9:
            // Has to come after the steps that make the day buttons and the take button, since it
            // unlocks what it finds by tag.
            updateTaskButton();
            break;
        default:
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

void GiftDialog::updateTaskButton() {
    UserProgressManager* progress = UserProgressManager::getInstance();
    // The availability questions may restart the cycle, so the claimed bits are read after them.
    bool available[3];
    for (int i = 0; i < 3; ++i)
        available[i] = progress->isDayGiftAvailable(kDays[i].gift);
    bool claimed[3];
    for (int i = 0; i < 3; ++i)
        claimed[i] = progress->isTaskCompleted(kDays[i].gift);

    bool due = false;
    for (int i = 0; i < 3; ++i) {
        auto* button = dynamic_cast<engine::ui::Button*>(getChildByTag(kDays[i].tag));
        if (!button)
            continue;
        // A day can be taken when it is available and not yet claimed. With day 1 claimed and day
        // 2 open, button 1 is bright, ticked and locked, button 2 is bright and enabled, and
        // button 3 stays dark.
        const bool enabled = available[i] && !claimed[i];
        button->setEnabled(enabled);
        button->setBright(available[i] || claimed[i]);
        if (engine::Node* tick = button->getChildByTag(kDays[i].tag)) {
            if (enabled)
                tick->setVisible(false);
            else if (claimed[i])
                tick->setVisible(true);
        }
        due = due || enabled;
    }

    if (engine::Node* panel = getChildByTag(NodeTag::DialogPanel)) {
        if (auto* take =
                dynamic_cast<engine::ui::Button*>(panel->getChildByTag(ButtonTag::TakeGift))) {
            // Enabled exactly when one of the day buttons found above is enabled, so a tap on it
            // has a day to claim.
            take->setEnabled(due);
            take->setBright(due);
        }
    }
    // With nothing left to take, the main menu's gift button is switched off too. This method
    // never switches it on again. A missing menu or button ends as null in the cast and is
    // skipped.
    if (!due) {
        auto* giftButton = dynamic_cast<engine::ui::Button*>(
            findDescendant(getDialogByTag(DialogTag::MainDialog), ButtonTag::Gift));
        if (giftButton) {
            giftButton->setEnabled(false);
            giftButton->setBright(false);
        }
    }
}

void GiftDialog::setStarPosition(engine::Node* button) {
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    if (!panel || !button)
        return;
    engine::Node* clip = panel->getChildByTag(kShineClipTag);
    engine::Node* shine = clip ? clip->getChildByTag(kShineTag) : nullptr;
    if (!shine)
        return;
    // The button's position counts from its parent's corner, the shine's from the panel's middle.
    // Half the parent's size is taken off: in a parent 1000 wide, x 260 becomes -240. This holds
    // because the panel is centred in the dialog.
    engine::Vec2 position = button->getPosition();
    if (engine::Node* parent = button->getParent()) {
        position.x -= parent->getContentSize().width * 0.5f;
        position.y -= parent->getContentSize().height * 0.5f;
    }
    shine->setPosition(position);
    setGrayButton(dynamic_cast<engine::ui::Button*>(panel->getChildByTag(ButtonTag::Close)), true);
    shine->setVisible(true);
    // The closing call is the second part of the sequence, so it runs only after the turn of 1.5
    // seconds is over.
    shine->runAction(engine::Sequence::create(
        {engine::RotateBy::create(kShineTurnSeconds, 120.f), engine::CallFunc::create([this] {
             setStates(DialogState::Close, DialogState::Close);
             setPositions(DialogPosition::Current, DialogPosition::Above);
             run();
         })}));
}

// Claims the day whose tag the button carries; the button must not be null. Day runs from 1 to 3,
// and 0 means that the tag belongs to no day, in which case nothing happens.
void GiftDialog::claimDay(engine::Node* button) {
    int day = 0;
    for (int i = 0; i < 3; ++i)
        if (kDays[i].tag == button->getTag())
            day = i + 1;
    if (day == 0)
        return;
    UserProgressManager* progress = UserProgressManager::getInstance();
    SndProcessor::getInstance()->playClick();
    // Read before the gift is booked, because the amount shown is the difference: 200 coins before
    // and 250 after shows 50.
    const int coinsBefore = CoinsManager::getInstance()->getCoins();
    if (!progress->completeDayGiftTask(kDays[day - 1].gift)) {
        // Refused (the server time is no longer known): nothing is paid, counted or synced.
        updateTaskButton();
        return;
    }
    setStarPosition(button);
    // Asked again after the booking, so the day just claimed gets its tick and cannot be taken
    // twice.
    updateTaskButton();
    // What the gift gave, over the day's picture.
    PopUpParts::showAmount(this, CoinsManager::getInstance()->getCoins() - coinsBefore, "coinmini",
                           engine::Vec2(kDays[day - 1].x, 0.68f));

    // The cycle counter only moves on when the days are taken in order: 0 -> 1 -> 2 -> 3.
    const int counter = progress->getProgressValue(kGiftCycleCounter);
    // With the counter at 1, taking day 2 makes it 2; with the counter at 0, taking day 2 leaves
    // it at 0 and nothing is saved here.
    if (counter == day - 1) {
        progress->setProgressValue(kGiftCycleCounter, day);
        progress->save();
    }
    // Sent after the counter has been stored, so whoever reacts to it can already read the new
    // value.
    ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ForceSync);
    SndProcessor::getInstance()->playSound(kClaimSound);
}

void GiftDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    const int tag = node->getTag();
    if (tag == ButtonTag::PlainClick) {
        SndProcessor::getInstance()->playClick();
    } else if (tag == ButtonTag::Close) {
        SndProcessor::getInstance()->playClick();
        setStates(DialogState::Close, DialogState::Close);
        setPositions(DialogPosition::Current, DialogPosition::Above);
        run();
    } else if (tag >= ButtonTag::GiftDay1 && tag < ButtonTag::GiftDay1 + 3) {
        claimDay(node);
    } else if (tag == ButtonTag::TakeGift) {
        // Claims the first enabled day in table order and returns, so one tap takes one gift. The
        // day's own button is passed on, which puts the shine and the amount at that day and not
        // at the take button.
        for (const DayButton& day : kDays) {
            auto* button = dynamic_cast<engine::ui::Button*>(getChildByTag(day.tag));
            if (button && button->isEnabled()) {
                claimDay(button);
                return;
            }
        }
    }
}

void GiftDialog::postShowHideHandler(DialogState::Type state) {
    // Touches are switched on after a show or an unhide; the other states leave the setting alone.
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, kWaitInterval);
}
