/*
 * Builds the energy pop-up one piece per updateme call, then keeps its buttons and counters in
 * step with the balance in CoinsManager. Prices are read once in init and shared by the rows, the
 * affordability check and the charge. A tap goes from touchEvent to buy, which either pays, saves
 * and shows the result or opens the coin store. updateButtonsAndCounters marks the buttons the
 * player can't afford, and buy reads that mark back, so the two must agree on its meaning.
 */
#include "dialogs/BuyEnergyDialog.h"

#include <string>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/LabelCounter.h"
#include "widgets/UiButton.h"

namespace {
// Where the rows of one and ten energy show their picture and price, of the panel's height.
struct RowPlace {
    float pictureY;
    float priceY;
};
// Index 0 is the row for one energy, index 1 the row for ten. The build steps and showPurchase
// read the same entries, so moving a row also moves the amounts that float over it.
constexpr RowPlace kRows[] = {{0.49f, 0.55f}, {0.22f, 0.27f}};
// The build adds the counter blocks under these ids and updateButtonsAndCounters finds the
// counters by them, so both places must use the same constants.
constexpr int kCoinBlock = 25001;
constexpr int kEnergyBlock = 25003;
// Progress value counting energy bought with coins, until its last level is claimed (bit 61).
constexpr int kBoughtEnergyCounter = 59;
constexpr int kBoughtEnergyDone = 61;
constexpr int kPurchaseSound = kSndBuyParticle1;

// Column 1 of the settings row with this id; 0 when the row or the cell is missing.
int settingsPrice(int rowId) {
    const engine::ValueVector row =
        ZunUtils::getValueVectorByValueColumn(GameData::kqSettings, 0, rowId);
    return row.size() > 1 ? row[1].asInt() : 0;
}
}  // namespace

BuyEnergyDialog* BuyEnergyDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new BuyEnergyDialog(), target, callback, tag);
}

bool BuyEnergyDialog::init() {
    if (!Dialog::init())
        return false;
    // Rows 3 and 4 of the settings hold the prices for one and for ten energy. They are kept for
    // the life of the dialog, so the price drawn on a row is the price that buy charges.
    _priceOne = settingsPrice(3);
    _priceTen = settingsPrice(4);
    return true;
}

void BuyEnergyDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Each call runs the step in _buildStep and moves on to the next. Steps 0 and 6 add nothing and
// just let a call pass. Steps 0 to 9 take ten calls; the eleventh reaches the default branch and
// ends the build.
void BuyEnergyDialog::updateme(float) {
    const auto handler = touchHandler();
    // Looked up anew on each call, because the panel is not there until step 1 has run. addRow
    // uses this pointer without testing it, so its callers must test it first.
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    // One row: the energy picture, the price with its coin and the buy button.
    auto addRow = [&](const char* picture, float pictureY, float priceY, float buttonY, int price,
                      int tag) {
        if (auto* energy = engine::Sprite::createWithSpriteFrameName(picture)) {
            panel->addChild(energy, 1);
            ZunNode::setPositionRelative(energy, 0.25f, pictureY);
        }
        if (auto* label = engine::Label::createWithBMFont("fonts/store.fnt",
                                                          ZunUtils::toStringWithSeparator(price))) {
            label->setScale(0.9f);
            label->setAdditionalKerning(ZunNode::getWidthSafe(0.005f));
            // The price is anchored at its right edge and the coin at its left edge. The number
            // ends at 0.68 of the panel's width and the coin starts at 0.7, so a longer price
            // grows to the left and never runs into the coin.
            label->setAnchorPoint(engine::Vec2(1.f, 0.5f));
            panel->addChild(label, 1);
            ZunNode::setPositionRelative(label, 0.68f, priceY);
        }
        if (auto* coin = engine::Sprite::createWithSpriteFrameName("coinmini")) {
            coin->setAnchorPoint(engine::Vec2(0.f, 0.5f));
            panel->addChild(coin, 1, PopUpParts::kIconTag);
            ZunNode::setPositionRelative(coin, 0.7f, priceY);
        }
        // Every button starts with the buying title, whatever the balance;
        // updateButtonsAndCounters corrects it at the end of the build. The tag serves twice: that
        // method finds the button by it, and touchEvent picks the pack from it.
        WobleButton* buy =
            createUiButton("btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, handler,
                           tag, Translation::text(TextId::BuyEnergy), "fonts/button.fnt",
                           32.f * ZunNode::getPtmScale());
        if (buy) {
            buy->setSwallowTouches(false);
            buy->setContentSize(
                engine::Size(ZunNode::getWidthSafe(0.4f), ZunNode::getHeightSafe(0.08f)));
            panel->addChild(buy, 1);
            ZunNode::setPositionRelative(buy, 0.64f, buttonY);
        }
    };
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            PopUpParts::addCentredPanel(
                this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.95f, 0.7f));
            break;
        case 2:
            if (panel)
                PopUpParts::addCloseButton(panel, "btnclose1off", "", handler);
            break;
        case 3:
            if (panel) {
                // The wrap width is given before scaling: 1.4 panel widths drawn at scale 0.6 make
                // lines of at most 0.84 of the panel's width. Change the scale and this factor
                // together, or the text may run over the edge.
                auto* title = engine::Label::createWithBMFont(
                    "fonts/store.fnt", Translation::text(TextId::NeedEnergy),
                    engine::TextHAlignment::CENTER,
                    static_cast<int>(1.4f * panel->getContentSize().width));
                if (title) {
                    title->setScale(0.6f);
                    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                    panel->addChild(title, 1);
                    ZunNode::setPositionRelative(title, 0.5f, 0.7f);
                }
            }
            break;
        case 4:
            if (panel) {
                engine::Node* block =
                    PopUpParts::addCounterBlock(panel, kCoinBlock, 0.3f, 0.1f, "coinmini");
                ZunNode::setPositionRelative(block, 0.3f, 0.79f);
            }
            break;
        case 5:
            if (panel) {
                engine::Node* block =
                    PopUpParts::addCounterBlock(panel, kEnergyBlock, 0.3f, 0.1f, "boltmini");
                ZunNode::setPositionRelative(block, 0.7f, 0.79f);
            }
            break;
        case 6:
            break;
        case 7:
            if (panel)
                addRow("energy1x", kRows[0].pictureY, kRows[0].priceY, 0.46f, _priceOne,
                       ButtonTag::BuyOneEnergy);
            break;
        case 8:
            if (panel)
                addRow("energy10x", kRows[1].pictureY, kRows[1].priceY, 0.18f, _priceTen,
                       ButtonTag::BuyTenEnergy);
            break;
        case 9:
            PopUpParts::showHeaderLater(getChildByTag(NodeTag::DialogPanel),
                                        "images/boltheader.png");
            break;
        default:
            finishContentBuild();
            // Has to come after steps 7 and 8, which add the buttons it looks up. The counters
            // take their first values here, without animation.
            updateButtonsAndCounters(false);
            return;
    }
    ++_buildStep;
}

// Can be called before the panel exists, since postShowHideHandler calls it as well; it then does
// nothing and the last build step fills in the values. With animate set the counters run to the
// new values, otherwise they jump there.
void BuyEnergyDialog::updateButtonsAndCounters(bool animate) {
    CoinsManager* coins = CoinsManager::getInstance();
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    if (!panel)
        return;
    const int balance = coins->getCoins();
    const std::pair<int, int> buttons[] = {{ButtonTag::BuyOneEnergy, _priceOne},
                                           {ButtonTag::BuyTenEnergy, _priceTen}};
    for (const auto& [tag, price] : buttons) {
        auto* button = dynamic_cast<WobleButton*>(panel->getChildByTag(tag));
        if (!button)
            continue;
        // A balance equal to the price is enough: at a price of 50, 50 coins can buy and 49 can't.
        const bool short_ = balance < price;
        // 1 marks a button that leads to the coin store, 0 one that buys. buy tests this value, so
        // title and action change together.
        button->setIntProperty(short_ ? 1 : 0);
        button->setTitleText(Translation::text(short_ ? TextId::GetCoins : TextId::BuyEnergy));
    }
    if (LabelCounter* counter = PopUpParts::getCounter(panel, kCoinBlock)) {
        if (animate) {
            counter->setTargetCount(balance);
            counter->animate();
        } else {
            counter->setCurrentCount(balance);
            counter->redraw();
        }
    }
    if (LabelCounter* counter = PopUpParts::getCounter(panel, kEnergyBlock)) {
        const int energy = coins->getEnergy();
        if (animate) {
            counter->setWobleWithParent(true);
            counter->setTargetCount(energy);
            counter->animate();
        } else {
            counter->setCurrentCount(energy);
            counter->redraw();
        }
    }
}

void BuyEnergyDialog::buy(engine::Node* button, int amount, int price) {
    // Input goes off first, so a second tap can't start another purchase during this one. Each
    // path has to bring it back: the purchase does so below, openCoinStore does when there is no
    // store, and otherwise postShowHideHandler does when this pop-up shows again.
    disableDialogToucHandler();
    SndProcessor::getInstance()->playClick();
    auto* woble = dynamic_cast<WobleButton*>(button);
    CoinsManager* coins = CoinsManager::getInstance();
    // The button was drawn for an earlier balance; the coins are checked again now, so a balance
    // that dropped since (a record taken over from the backend) never goes below zero.
    if (!woble || woble->getIntProperty() != 0 || coins->getCoins() < price) {
        // Redrawn before leaving, so that a button still offering a purchase the balance no longer
        // covers shows the right title.
        updateButtonsAndCounters(false);
        openCoinStore();
        return;
    }
    coins->substractCoins(price);
    coins->addEnergy(amount);
    // Saved once, after both changes, so that the payment and the energy it bought are written by
    // the same call.
    coins->save();
    updateButtonsAndCounters(true);
    showPurchase(button->getTag() == ButtonTag::BuyTenEnergy ? 1 : 0, amount, price);
    setDialogTouchEnabled(true, kWaitInterval);

    UserProgressManager* progress = UserProgressManager::getInstance();
    // Counts energy, not purchases: the pack of ten adds 10. Once the task is completed the
    // counter is left alone and progress is not saved again.
    if (!progress->isTaskCompleted(kBoughtEnergyDone)) {
        progress->addToProgressValue(kBoughtEnergyCounter, amount);
        progress->save();
    }
    // Sent after both saves, so a listener that reads the records finds the purchase already in
    // them.
    ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ForceSync);
    const std::string params = "{\"energy\":" + std::to_string(amount) + "}";
    ZUNInterface::logEvent("NameSpentCredits", params.c_str(), static_cast<float>(price));
    playPurchaseEffect();
}

// The amounts start 0.07 of the panel's height above their row. For row 1 the energy appears at
// 0.22 + 0.07 = 0.29 and the coins at 0.27 + 0.07 = 0.34. The price is passed as a negative number
// because it was spent.
void BuyEnergyDialog::showPurchase(int row, int amount, int price) {
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    // The energy gained over the row's picture, the coins paid over its price.
    PopUpParts::showAmount(panel, amount, "boltmini",
                           engine::Vec2(0.25f, kRows[row].pictureY + 0.07f));
    PopUpParts::showAmount(panel, -price, "coinmini",
                           engine::Vec2(0.64f, kRows[row].priceY + 0.07f));
}

void BuyEnergyDialog::playPurchaseEffect() {
    if (engine::Node* panel = getChildByTag(NodeTag::DialogPanel))
        PopUpParts::addPanelEffect(panel, "particles/pa_energy.plist");
    SndProcessor::getInstance()->playSound(kPurchaseSound);
}

void BuyEnergyDialog::openCoinStore() {
    // Emptied so that follow-up tags left from how this pop-up was opened don't act alongside
    // those given to the store below.
    _postActivateTags.clear();
    _preDeactivateTags.clear();
    // An existing store dialog is reused and a new one is made only when none is found. Page,
    // states, positions and tags are set in both cases, so nothing from an earlier visit decides
    // how it opens.
    auto* store = dynamic_cast<StoreDialog*>(getDialogByTag(DialogTag::StoreDialog));
    if (!store)
        store = StoreDialog::create(_target, _callback, DialogTag::StoreDialog);
    if (!store) {
        // buy has turned input off and no store will take over, so the pop-up must become usable
        // again here.
        setDialogTouchEnabled(true, kWaitInterval);
        return;
    }
    store->setShowContent(PageTag::StorePayPage);
    store->setStates(DialogState::Show, DialogState::Show);
    store->setPositions(DialogPosition::Right, DialogPosition::Origin);
    store->setPostHideTags(DialogTag::MainDialog);
    store->setPostActivateTags(DialogTag::MainDialog);
    // Ties this pop-up to the closing of the store, so the player gets back to the purchase that
    // sent them there.
    store->setPostCloseTags(DialogTag::BuyEnergyDialog);
    store->run();
}

void BuyEnergyDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    switch (node->getTag()) {
        case ButtonTag::Close: {
            if (engine::Node* panel = getChildByTag(NodeTag::DialogPanel)) {
                // The particle group is removed before the panel starts to slide up, so no
                // purchase effect travels with it. The group may be absent, in which case there is
                // nothing to stop.
                if (engine::Node* group = panel->getChildByTag(PopUpParts::kParticleGroupTag)) {
                    for (engine::Node* child : group->getChildren())
                        if (auto* effect = dynamic_cast<engine::ParticleSystem*>(child))
                            effect->stopSystem();
                    group->removeFromParentAndCleanup(true);
                }
            }
            SndProcessor::getInstance()->playClick();
            setStates(DialogState::Close, DialogState::Close);
            setPositions(DialogPosition::Current, DialogPosition::Above);
            run();
            break;
        }
        case ButtonTag::BuyOneEnergy:
            buy(node, 1, _priceOne);
            break;
        case ButtonTag::BuyTenEnergy:
            buy(node, 10, _priceTen);
            break;
        default:
            break;
    }
}

void BuyEnergyDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide) {
        setDialogTouchEnabled(true, kWaitInterval);
        // The balance may have changed while the pop-up was hidden, for example in the coin store,
        // so titles and counters are read again on each show.
        updateButtonsAndCounters(false);
    }
}
