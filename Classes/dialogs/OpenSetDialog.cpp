/*
 * Builds a pop-up for one card set in small steps and carries out the tap on its buy or get-coins
 * button. onEnter schedules the build and updateme adds one group of nodes per call, counted by
 * _buildStep, so the set id and the form must be in place before the build reads them. The nodes
 * are not kept as members: later steps and buySet find them again by tag on the panel. touchEvent
 * turns a tap into closing, into buySet, which closes the pop-up after a short effect, or into
 * openCoinStore, which hands over to the store.
 */
#include "dialogs/OpenSetDialog.h"

#include <algorithm>
#include <string>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/Effects.h"
#include "widgets/UiButton.h"

namespace {
// Tags of the panel's children. The build steps set them, and fitPileBetweenTexts and buySet look
// the nodes up by them, so each has to stay unique among the children of the panel.
constexpr int kShineTag = 42;
constexpr int kCoinsLeftTag = 20230;
constexpr int kPileTag = 20231;
constexpr int kNoteTag = 20232;
constexpr int kPriceTag = 20233;
constexpr int kBuySound = kSndBuyParticle2;
// The time between the purchase tap and the closing slide. Both ways of waiting in buySet use it,
// the turning shine and the plain delay.
constexpr float kShineTurnSeconds = 2.2f;
// Height of the coin pile as a fraction of the panel's height, at most.
constexpr float kCoinsRoom = 0.11f;
}  // namespace

OpenSetDialog* OpenSetDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new OpenSetDialog(), target, callback, tag);
}

void OpenSetDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Adds one piece per call. The panel is looked up afresh each time because it does not exist
// before step 1 has run. Steps 2 to 5 add nothing without it, yet the count still moves on, so the
// build reaches its end either way.
void OpenSetDialog::updateme(float) {
    const auto handler = touchHandler();
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    ThemeConfig* theme = ThemeConfig::getInstance();
    switch (_buildStep) {
        // The first call builds nothing and only moves the count on.
        case 0:
            break;
        case 1:
            PopUpParts::addCentredPanel(
                this, PopUpParts::createPanel(_cannotAfford ? theme->getBg1() : theme->getBg2(),
                                              0.92f, 0.7f));
            break;
        case 2:
            if (panel)
                PopUpParts::addCloseButton(panel, _cannotAfford ? "btnclose1off" : "btnclose2off",
                                           "btnclose1bw", handler);
            break;
        case 3:
            if (panel) {
                if (auto* coins = engine::Sprite::create("images/coins3.png")) {
                    // The pile sits between the price and the note below it; a taller picture
                    // is shrunk so that neither text runs over it.
                    const float room = kCoinsRoom * panel->getContentSize().height;
                    const float height = coins->getContentSize().height;
                    // Shrinks only, never enlarges. On a panel 800 high the room is 0.11 x 800 =
                    // 88: a picture 176 high gets the scale 0.5, one 60 high keeps its own size.
                    if (height > room)
                        coins->setScale(room / height);
                    panel->addChild(coins, 1, kPileTag);
                    // A first place only. Step 5 moves the pile once the texts above and below it
                    // can be measured.
                    ZunNode::setPositionRelative(coins, 0.5f, 0.45f);
                }
                if (!_cannotAfford) {
                    // The shine is made hidden and at z 0, behind the pile at z 1. buySet shows
                    // and turns it, so only the form with the buy button needs one.
                    if (auto* shine = engine::Sprite::createWithSpriteFrameName("starshine")) {
                        shine->setScale(3.f);
                        shine->setVisible(false);
                        panel->addChild(shine, 0, kShineTag);
                        ZunNode::setPositionRelative(shine, 0.5f, 0.45f);
                    }
                }
            }
            break;
        case 4:
            if (panel) {
                // The two forms differ in frame, title and tag. The tag is what counts for the
                // tap: touchEvent chooses between buySet and openCoinStore by it alone.
                WobleButton* button = createUiButton(
                    _cannotAfford ? "btnbg3off" : "btnbg4off",
                    _cannotAfford ? "btnbg3off" : "btnbg4off", "",
                    engine::ui::TextureResType::PLIST, handler,
                    _cannotAfford ? ButtonTag::GetCoins : ButtonTag::BuySetNow,
                    Translation::text(_cannotAfford ? TextId::GetCoins : TextId::Unlock),
                    "fonts/button.fnt", 32.f * ZunNode::getPtmScale());
                const engine::Size size = panel->getContentSize();
                if (button) {
                    // The size has to be set before the placing below, which reads the button's
                    // height. The width follows the panel, the height follows the safe screen
                    // width.
                    button->setContentSize(
                        engine::Size(0.8f * size.width, ZunNode::getWidthSafe(0.14f)));
                    panel->addChild(button, 2);
                    // Puts the button 0.9 of its own height above the panel's bottom edge, however
                    // tall the panel is. A button 100 high on a panel 1000 high gives the fraction
                    // 0.09, which is 90 units up.
                    ZunNode::setPositionRelative(
                        button, 0.5f, 0.9f * button->getContentSize().height / size.height);
                }
                // The wrap width counts before scaling: lines break at the full panel width, and
                // the scale of 0.8 then brings them to about 0.8 of it, which leaves a border on
                // both sides.
                auto* info = engine::Label::createWithBMFont(
                    "fonts/store.fnt",
                    Translation::text(_cannotAfford ? TextId::EarnCoins : TextId::UnlockExplained),
                    engine::TextHAlignment::CENTER, static_cast<int>(size.width));
                if (info) {
                    info->setScale(0.8f);
                    panel->addChild(info, 2, kNoteTag);
                    ZunNode::setPositionRelative(info, 0.5f, 0.3f);
                }
            }
            break;
        case 5:
            if (panel) {
                const engine::Size size = panel->getContentSize();
                auto* caption = engine::Label::createWithBMFont(
                    "fonts/store.fnt",
                    Translation::text(_cannotAfford ? TextId::CoinsMissing : TextId::Price),
                    engine::TextHAlignment::CENTER, static_cast<int>(0.9f * size.width));
                if (caption) {
                    panel->addChild(caption, 2);
                    ZunNode::setPositionRelative(caption, 0.5f, 0.72f);
                }
                CoinsManager* coins = CoinsManager::getInstance();
                const int price = coins->getSetPrice(_setId);
                // The form without enough coins shows the gap, not the price: a price of 500 with
                // 320 coins shows 180.
                const int shown = _cannotAfford ? price - coins->getCoins() : price;
                auto* number = engine::Label::createWithBMFont(
                    "fonts/store.fnt", ZunUtils::toStringWithSeparator(shown),
                    engine::TextHAlignment::CENTER);
                if (number) {
                    number->setScale(1.5f);
                    panel->addChild(number, 2, kPriceTag);
                    // Raised a little when the coins left go under it.
                    ZunNode::setPositionRelative(number, 0.5f, _cannotAfford ? 0.57f : 0.61f);
                }
                // What the purchase leaves, so the player knows before the one tap that spends.
                if (!_cannotAfford) {
                    // With 500 coins and a price of 320 this line says 180. The difference is held
                    // at 0 or more, because the form was chosen by the opener and the coins are
                    // read only now.
                    auto* left = engine::Label::createWithBMFont(
                        "fonts/store.fnt",
                        ZunUtils::string_format(
                            Translation::text(TextId::CoinsLeft),
                            ZunUtils::toStringWithSeparator(std::max(0, coins->getCoins() - price))
                                .c_str()),
                        engine::TextHAlignment::CENTER);
                    if (left) {
                        left->setScale(0.7f);
                        ZunNode::fitWidth(left, 0.9f * size.width);
                        panel->addChild(left, 2, kCoinsLeftTag);
                        ZunNode::setPositionRelative(left, 0.5f, 0.52f);
                    }
                }
                // Has to come after the texts of this step and the note of step 4, since it
                // measures all of them.
                fitPileBetweenTexts(panel);
            }
            break;
        case 6:
            // The header's name is made from the set id, so set 7 asks for "set7".
            PopUpParts::showHeaderLater(getChildByTag(NodeTag::DialogPanel),
                                        "set" + std::to_string(_setId), true);
            break;
        default:
            // Reached at step 7. The return skips the count below, so _buildStep stays where it
            // is.
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

// Works with bounding boxes, which include each text's scale and lie in the panel's coordinates,
// so their edges can be compared directly. The lowest text above the pile is the coins-left line
// where there is one, otherwise the price.
void OpenSetDialog::fitPileBetweenTexts(engine::Node* panel) {
    engine::Node* pile = panel->getChildByTag(kPileTag);
    engine::Node* note = panel->getChildByTag(kNoteTag);
    engine::Node* above = panel->getChildByTag(kCoinsLeftTag);
    if (!above)
        above = panel->getChildByTag(kPriceTag);
    // The pile stays as step 3 left it when a neighbour is missing. The height test also keeps the
    // division below from dividing by zero.
    if (!pile || !note || !above || pile->getContentSize().height <= 0.f)
        return;
    // The pile takes the room between the note (which grows with the language) and the text
    // above it, a little apart from both.
    const float margin = 0.015f * panel->getContentSize().height;
    const float bottom = note->getBoundingBox().getMaxY() + margin;
    const float top = above->getBoundingBox().getMinY() - margin;
    // Without room between the texts the scale would come out as zero or negative, so the pile
    // keeps its first place and size.
    if (top <= bottom)
        return;
    // The smaller scale wins, so the limit from step 3 still holds. With bottom 312 and top 408, a
    // pile 176 high at scale 0.5 could take 96 / 176 = 0.54 and stays at 0.5, centred at 360. With
    // a room of only 44 it goes down to 0.25.
    pile->setScale(std::min(pile->getScale(), (top - bottom) / pile->getContentSize().height));
    pile->setPositionY(0.5f * (top + bottom));
    // The shine turns behind the pile, so it has to follow when the pile moves.
    if (engine::Node* shine = panel->getChildByTag(kShineTag))
        shine->setPositionY(pile->getPositionY());
}

// Touches go off first, so a second tap cannot buy again or close the pop-up while the ending
// runs. The price is read before the purchase, and that same value goes into the log entry.
void OpenSetDialog::buySet() {
    disableDialogToucHandler();
    CoinsManager* coins = CoinsManager::getInstance();
    const int price = coins->getSetPrice(_setId);
    // The coins are checked again: they may have changed since the pop-up was built.
    const bool bought = coins->buySetWithId(_setId);

    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    if (panel) {
        setGrayButton(dynamic_cast<engine::ui::Button*>(panel->getChildByTag(ButtonTag::Close)),
                      true);
        // The lambda holds a plain pointer to this dialog, so the action that runs it must belong
        // to the dialog or to a node inside it, as in both branches below.
        auto closeDialog = engine::CallFunc::create([this] {
            stopParticleSystems(this, PopUpParts::kParticleGroupTag,
                                PopUpParts::kParticleEffectTag);
            setStates(DialogState::Close, DialogState::Close);
            setPositions(DialogPosition::Current, DialogPosition::Above);
            run();
        });
        // A third of a full turn in 2.2 seconds, about 55 degrees a second. The close follows it
        // in the same sequence, so it cannot start before the turn is over.
        auto turn = engine::RotateBy::create(kShineTurnSeconds, 120.f);
        if (engine::Node* shine = panel->getChildByTag(kShineTag)) {
            shine->setVisible(true);
            shine->runAction(engine::Sequence::create({turn, closeDialog}));
        } else {
            // Without a shine the dialog itself waits the same time, so the closing slide starts
            // at the same moment.
            runAction(engine::Sequence::create(
                {engine::DelayTime::create(kShineTurnSeconds), closeDialog}));
        }
        PopUpParts::addPanelEffect(panel, "particles/pa_buy.plist");
    }

    // A purchase that did not happen is neither reported as spending nor announced as unlocked.
    if (bought) {
        // Set 3 bought from the store gives {"setId":3,"from":"shop"}; opened from anywhere else,
        // the second value is "dialog".
        const std::string params = "{\"setId\":" + std::to_string(_setId) + ",\"from\":\"" +
                                   (_fromStore ? "shop" : "dialog") + "\"}";
        ZUNInterface::logEvent("NameSpentCredits", params.c_str(), static_cast<float>(price));
        // The set id goes along as the notification's first value, which tells the receivers which
        // set was opened. The sync is asked for after the unlock has been announced.
        ZunUtils::sendNotification(_setId, NotificationName::SetUnlocked);
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ForceSync);
    }
    SndProcessor::getInstance()->playSound(kBuySound);
}

// Both tag lists are emptied first, so this pop-up's own close no longer wakes or puts to sleep
// the dialogs it was opened with. The store gets tag lists of its own below and takes over that
// part. An open store is used again; otherwise one is made with this pop-up's target and callback.
void OpenSetDialog::openCoinStore() {
    _postActivateTags.clear();
    _preDeactivateTags.clear();
    SndProcessor::getInstance()->playClick();
    auto* store = dynamic_cast<StoreDialog*>(getDialogByTag(DialogTag::StoreDialog));
    if (!store)
        store = StoreDialog::create(_target, _callback, DialogTag::StoreDialog);
    if (!store)
        return;
    // Opened from the store, the store already lies under this pop-up: it switches page, stays
    // where it is and is only activated. Otherwise it has to come in from the right with a full
    // Show.
    if (_fromStore) {
        store->showContent(PageTag::StorePayPage);
        store->setPositions(DialogPosition::Origin, DialogPosition::Origin);
        store->setPostHideTags(DialogTag::MainDialog);
        store->setPostActivateTags(DialogTag::MainDialog);
        store->setStates(DialogState::Activate, DialogState::Activate);
        store->setIsDelayIgnored(true);
    } else {
        store->setShowContent(PageTag::StorePayPage);
        store->setPositions(DialogPosition::Right, DialogPosition::Origin);
        store->setPostHideTags(DialogTag::MainDialog);
        store->setPostActivateTags(DialogTag::MainDialog);
        store->setStates(DialogState::Show, DialogState::Show);
    }
    // This pop-up does not close itself here; the store's post-close list does it. The list
    // therefore has to be set before run().
    store->setPostCloseTags(DialogTag::OpenSetDialog);
    store->run();
}

void OpenSetDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    switch (node->getTag()) {
        case ButtonTag::Close:
            SndProcessor::getInstance()->playClick();
            // The states and positions describe the change and run() starts it, so they are set
            // first. The pop-up leaves upwards from wherever it stands.
            setStates(DialogState::Close, DialogState::Close);
            setPositions(DialogPosition::Current, DialogPosition::Above);
            run();
            break;
        case ButtonTag::BuySetNow:
            buySet();
            break;
        case ButtonTag::GetCoins:
            openCoinStore();
            break;
        default:
            break;
    }
}

// Touches come on after kWaitInterval, once the pop-up has been shown or unhidden. Other states
// are left alone, so a closing pop-up is not made tappable again.
void OpenSetDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, kWaitInterval);
}
