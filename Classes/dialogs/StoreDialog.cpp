/*
 * Builds the store screen in steps, one per update, and keeps its two pages in line with the
 * player's coins and the loaded product data. One page lists card sets sold for coins, the other
 * lists products bought with real money; both are emptied and rebuilt whole by their refresh
 * methods whenever something they show changes. Touches start the work: a set opens a pop-up, a
 * product goes to the platform store, and retry buttons ask for data again. Results come back as
 * notifications, and onNotification turns them into page refreshes, alerts and counter animations.
 * Notifications can arrive before the pages are built, so the refresh methods check that their
 * container exists.
 */
#include "dialogs/StoreDialog.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/ActivityIndicatorDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "dialogs/OnlineScreenParts.h"
#include "dialogs/OpenSetDialog.h"
#include "economy/CoinsManager.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/ResultCodes.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZunConfig.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/LabelCounter.h"
#include "widgets/ScrollPage.h"
#include "widgets/StateMarks.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

using namespace OnlineScreenParts;

namespace {
// Passed both to the list frame and to the page containers, so the header and the pages below it
// agree on where one ends and the other starts.
constexpr float kHeaderFraction = 0.16f;
constexpr int kCoinsBox = 25001;
constexpr int kEnergyBox = 25003;
constexpr int kCounterTag = 25005;
constexpr int kCounterIconTag = 25000;
// Set on a row's badge so that refreshPayStore can find it again and end the product title before
// it.
constexpr int kBadgeTag = 10;
constexpr int kStoreVisitTask = 1;
constexpr int kSoundCoins = kSndBuyParticle2;
constexpr int kSoundCounter = kSndWinCounter;
// A light red: its fill still stands 4.5:1 against the caption's dark outline.
const engine::Color3B kShortOfCoins(255, 150, 150);

// True only for a non-empty "products" array. The object check comes first because FindMember may
// only be called on a JSON object, and the document is not one until store data has been parsed
// into it. refreshPayStore relies on this answer before it indexes the array.
bool hasProducts() {
    const rapidjson::Document& doc = GameData::storeDoc;
    if (!doc.IsObject())
        return false;
    auto it = doc.FindMember("products");
    return it != doc.MemberEnd() && it->value.IsArray() && !it->value.Empty();
}

// Gives an empty string when the member is missing or is not a string, so a number such as 5 also
// reads as empty. The value passed in must be a JSON object; the product loop checks that before
// calling.
std::string memberText(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

engine::Label* systemLabel(const std::string& text) {
    return createBodyLabel(text, "AvenirNext-Regular");
}

engine::Label* titleLabel(const std::string& text) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", text);
    if (label)
        label->setScale(0.6f);
    return label;
}

// Hangs the badge by its top right corner just inside the row's top right corner. A frame name
// that yields no sprite leaves the row without a badge, and callers go on as usual.
void addBadge(engine::Node* row, const std::string& frame) {
    if (engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName(frame)) {
        placeIn(row, badge, engine::Vec2(1.f, 1.f), 0.983f, 0.948f, 1);
        badge->setTag(kBadgeTag);
    }
}

// Walks from the dialog to its header, the box and the counter, and gives null as soon as one of
// them is absent. Callers therefore skip the animation when the header's boxes are not built yet.
LabelCounter* counterIn(engine::Node* dialog, int boxTag) {
    engine::Node* header = dialog->getChildByTag(kHeaderTag);
    engine::Node* box = header ? header->getChildByTag(boxTag) : nullptr;
    return box ? dynamic_cast<LabelCounter*>(box->getChildByTag(kCounterTag)) : nullptr;
}
}  // namespace

// Puts a space before each group of three digits, counted from the right: "1234567" becomes "1 234
// 567" and "950" stays as it is. The text is taken as digits with at most a leading minus; a
// decimal point would be counted like a digit.
std::string StoreDialog::formatPrice(const std::string& digits) {
    std::string out;
    const size_t length = digits.size();
    for (size_t i = 0; i < length; ++i) {
        const size_t fromRight = length - i;
        // No space goes before the first character or between a minus and its first digit. For
        // "-123" the 1 has three characters from the right, itself included, and would otherwise
        // give "- 123"; "-1234" still becomes "-1 234".
        const bool leading = i == 0 || (i == 1 && digits[0] == '-');
        if (!leading && fromRight % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

// Listening starts before the content is built, so a notification that arrives during the build is
// not lost.
void StoreDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    scheduleContentBuild();
}

// Runs one build step per call, which spreads the creation of labels, sprites and rows over
// several updates. The order matters: the header must stand before tabs and boxes go into it, and
// both page containers must exist before the refresh steps fill them.
void StoreDialog::updateme(float) {
    const auto touch = touchHandler();
    engine::Node* header = getChildByTag(kHeaderTag);
    // While the shared frame still has work for this step it returns true, and the step counts as
    // used. The switch below is reached only for the steps after that.
    if (buildListScreenFrame(this, _buildStep, kHeaderFraction, touch)) {
        ++_buildStep;
        return;
    }
    switch (_buildStep) {
        case 3:
            addHeaderTab(header, "btnbg1off", "", touch, ButtonTag::CoinsPage,
                         Translation::text(TextId::CoinsPage), engine::Vec2(1.f, 0.5f), 0.975f,
                         0.69f);
            addHeaderTab(header, "btnbg3off", "", touch, ButtonTag::PayPage,
                         Translation::text(TextId::PayPage), engine::Vec2(0.f, 0.5f), 0.14f, 0.69f);
            break;
        // Both containers are made in the same step because swapToContent does nothing until it
        // has the two of them.
        case 4: {
            _payContent = createPageContainer(kHeaderFraction, kPayPage);
            addChild(_payContent, 1, kPayPage);
            _coinsContent = createPageContainer(kHeaderFraction, kCoinsPage);
            addChild(_coinsContent, 1, kCoinsPage);
            addCounterBox(header, kCoinsBox, 0.3f, "coinmini");
            if (engine::Node* box = header->getChildByTag(kCoinsBox)) {
                // The relative position is set first and then shifted, since setting it afterwards
                // would undo the shift. The box hangs by its right edge, so a width of 0.3 and a
                // shift of 0.35 make it span 0.05 to 0.35 of the safe width past the 0.14 mark.
                ZunNode::setPositionXrelative(box, 0.14f);
                box->setPositionX(box->getPositionX() + ZunNode::getWidthSafe(0.35f));
            }
            break;
        }
        case 5:
            addCounterBox(header, kEnergyBox, 0.23f, "boltmini");
            if (engine::Node* box = header->getChildByTag(kEnergyBox)) {
                ZunNode::setPositionXrelative(box, 0.975f);
                // Moves the box's right edge inwards, which leaves room for the bolt icon that
                // addCounterBox places to the right of the box.
                box->setPositionX(box->getPositionX() - ZunNode::getWidthSafe(0.08f));
            }
            break;
        case 6:
            refreshPayStore();
            break;
        // Step 7 has no case and only advances, so the two list builds do not fall on neighbouring
        // updates.
        case 8:
            refreshCoinsStore();
            break;
        // The last step returns without raising the step number, as finishContentBuild ends the
        // stepwise build.
        case 9:
            countFirstVisit(kStoreVisitTask);
            finishContentBuild();
            return;
        default:
            break;
    }
    ++_buildStep;
}

// Makes a right-anchored box holding a counter, with its icon just outside the right edge. The
// horizontal position set here is only a starting value; updateme moves the box to its place
// afterwards. The tag must be the one counterIn later looks for.
void StoreDialog::addCounterBox(engine::Node* header, int tag, float widthFraction,
                                const std::string& icon) {
    engine::Node* box = engine::Node::create();
    box->setContentSize(
        engine::Size(ZunNode::getWidthSafe(widthFraction), ZunNode::getHeightSafe(0.1f)));
    box->setAnchorPoint(engine::Vec2(1.f, 0.5f));
    header->addChild(box, 1, tag);
    ZunNode::setPositionRelative(box, 0.f, 0.23f);
    if (LabelCounter* counter = LabelCounter::createWithBMFont("fonts/store.fnt", "0")) {
        counter->setScale(0.9f);
        counter->setAdditionalKerning(ZunNode::getWidthSafe(0.001f));
        placeIn(box, counter, engine::Vec2(1.f, 0.5f), 1.f, 0.5f);
        counter->setTag(kCounterTag);
        // The icon sits right of the box: the digits keep to the box.
        counter->setMaxCountWidth(box->getContentSize().width);
    }
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(icon)) {
        placeIn(box, sprite, engine::Vec2(0.f, 0.5f), 1.f, 0.5f);
        sprite->setPositionX(sprite->getPositionX() + ZunNode::getWidthSafe(0.008f));
        sprite->setTag(kCounterIconTag);
    }
}

// The page is remembered even when the containers do not exist yet. swapToContent then returns
// early, and the choice takes effect when refreshCoinsStore calls it at the end of its build step.
void StoreDialog::showContent(int page) {
    _showContent = page;
    swapToContent();
}

void StoreDialog::swapToContent() {
    if (!_coinsContent || !_payContent)
        return;
    if (_showContent == kCoinsPage) {
        _coinsContent->setVisible(true);
        _payContent->setVisible(false);
    } else if (_showContent == kPayPage) {
        _coinsContent->setVisible(false);
        _payContent->setVisible(true);
    }
    markSelectedTab(getChildByTag(kHeaderTag),
                    _showContent == kCoinsPage ? ButtonTag::CoinsPage : ButtonTag::PayPage,
                    {ButtonTag::CoinsPage, ButtonTag::PayPage});
}

// Rebuilds the whole set list, because a change in coins or ownership can alter the button, price
// and tick of several rows at once. The scroll position is carried over, so a purchase does not
// throw the player back to the start of the list.
void StoreDialog::refreshCoinsStore() {
    if (!_coinsContent)
        return;
    engine::Vec2 offset;
    // Must come before the new page is added: it clears the container and hands out the scroll
    // offset, which finishListPage gets back once the new rows have their size.
    const bool keep = emptyKeepingScroll(_coinsContent, offset);
    ScrollPage* page = addListPage(_coinsContent, touchHandler());
    engine::Node* rows = engine::Node::create();
    rows->setAnchorPoint(engine::Vec2(0.f, 0.f));

    CoinsManager* coins = CoinsManager::getInstance();
    const float rowHeight = ZunNode::getHeightSafe(0.18f);
    const float width = _coinsContent->getContentSize().width;
    const engine::Size buttonSize(ZunNode::getWidthSafe(0.4f), ZunNode::getHeightSafe(0.08f));
    float top = 0.f;
    int shown = 0;
    const GameTable& sets = GameData::kqSets;
    // Rows are stacked upwards from the bottom, so the table is read backwards and its first shown
    // set ends up on top.
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
        const engine::ValueVector& row = *it;
        // The size check guards the reads up to index 5 and must stay first. A set is listed only
        // when both columns 3 and 5 are true.
        if (row.size() < 6 || !row[3].asBool() || !row[5].asBool())
            continue;
        const int id = row[0].asInt();
        engine::Scale9Sprite* bg = createRowBackground("dialogbg3", rowHeight);
        if (!bg)
            continue;
        bg->setName("bg" + std::to_string(id));
        // Uses the number of rows shown, not the table index, so skipped sets leave no gap. Rows
        // overlap by 6 percent of their height: with a row height of 90 and a margin of 10 the
        // centres lie at 55, 139.6 and 224.2.
        const float y =
            rowHeight * 0.5f + ZunNode::getHeightSafe(0.02f) + rowHeight * 0.94f * shown;
        bg->setPosition(engine::Vec2(width * 0.5f, y));
        rows->addChild(bg);
        // Keeps the upper edge of the highest row so far; the content height is taken from it
        // after the loop. With no rows it stays 0 and only the closing margin remains.
        top = y + rowHeight * 0.5f;
        ++shown;

        const int price = row[2].asInt();
        const std::string priceText = formatPrice(row[2].asString());
        bool owned = false;
        // Ownership and the "new" badge are looked at only for sets with a price. A free set gets
        // the "free" badge instead and keeps its button, because owned stays false.
        if (price == 0) {
            addBadge(bg, "productfree");
        } else {
            owned = coins->isSetOwned(id);
            if (row[4].asBool())
                addBadge(bg, "productnew");
            if (owned) {
                if (engine::Sprite* tick = engine::Sprite::createWithSpriteFrameName("tick"))
                    placeIn(bg, tick, engine::Vec2(0.5f, 0.5f), 0.9f, 0.55f);
            }
        }
        if (engine::Sprite* picture =
                engine::Sprite::createWithSpriteFrameName("set" + std::to_string(id))) {
            picture->setScale(0.88f);
            placeIn(bg, picture, engine::Vec2(0.f, 0.5f), 0.08f, 0.5f);
        }
        if (!owned) {
            const bool affordable = coins->canBuySetWithId(id);
            // An affordable set has the buy text on its button and its price beside the picture.
            // For one that costs too much the button itself carries the price.
            WobleButton* buy = createListButton(
                affordable ? "btnbg4off" : "btnbg3off", *page, ButtonTag::BuySet, buttonSize,
                affordable ? Translation::text(TextId::BuySet) : priceText);
            if (buy) {
                placeIn(bg, buy, engine::Vec2(1.f, 0.f), 0.93f, 0.1f, 2);
                buy->setTag(ButtonTag::BuySet);
                if (affordable) {
                    // The button's name is how buySet learns the set: an affordable set 7 has the
                    // name "7". Changing this form means changing buySet too.
                    buy->setName(std::to_string(id));
                    if (engine::Label* label = systemLabel(priceText)) {
                        placeIn(bg, label, engine::Vec2(0.f, 0.5f), 0.35f, 0.55f);
                        // The coin beside the price says what the set costs in.
                        if (engine::Sprite* coin =
                                engine::Sprite::createWithSpriteFrameName("coinmini")) {
                            coin->setScale(0.7f);
                            coin->setAnchorPoint(engine::Vec2(0.f, 0.5f));
                            coin->setPosition(label->getPosition() +
                                              engine::Vec2(label->getContentSize().width +
                                                               ZunNode::getWidthSafe(0.01f),
                                                           0.f));
                            bg->addChild(coin);
                        }
                    }
                } else {
                    buy->setTitleColor(kShortOfCoins);
                    // Short of coins is told by a padlock as well as by the price's colour.
                    StateMarks::put(buy, StateMarks::Kind::Lock, buttonSize.height * 0.42f, 0.96f,
                                    0.8f);
                    // "-1" tells buySet that the coins do not suffice, and the real id travels in
                    // the integer property. Set 7 thus has the name "-1" and the property 7.
                    buy->setName("-1");
                    buy->setIntProperty(id);
                    // The coin goes on both the normal and the pressed image, so it stays visible
                    // while the button is held. Each image needs a sprite of its own, since a node
                    // can have only one parent.
                    for (engine::Node* image :
                         {static_cast<engine::Node*>(buy->getRendererNormal()),
                          static_cast<engine::Node*>(buy->getRendererClicked())}) {
                        engine::Sprite* icon =
                            engine::Sprite::createWithSpriteFrameName("coinmini");
                        if (image && icon) {
                            icon->setScale(0.8f);
                            placeIn(image, icon, engine::Vec2(0.5f, 0.5f), 0.15f, 0.38f, 1);
                        }
                    }
                }
            }
        }
        // The translation is looked up by set id, and column 1 of the table is passed along as the
        // text to fall back on.
        if (engine::Label* title = titleLabel(
                Translation::tableText("kqsets", row[0].asString(), "title", row[1].asString())))
            placeIn(bg, title, engine::Vec2(0.f, 0.5f), 0.35f, 0.77f);
    }
    // The size must be set before finishListPage, which receives the rows together with the saved
    // scroll offset.
    rows->setContentSize(engine::Size(width, top + ZunNode::getHeightSafe(0.04f)));
    finishListPage(page, rows, keep, offset);
    swapToContent();
}

// Rebuilds the product list, or shows the waiting display while no products are loaded. Since it
// empties the container first, anything that should lie over the page, such as the retry button,
// has to be added after this call.
void StoreDialog::refreshPayStore() {
    if (!_payContent)
        return;
    engine::Vec2 offset;
    const bool keep = emptyKeepingScroll(_payContent, offset);
    if (!hasProducts()) {
        addWaitingDisplay(_payContent);
        return;
    }
    // The products sit in one scrolling list like the sets, so every row can be reached.
    ScrollPage* page = addListPage(_payContent, touchHandler());
    engine::Node* rows = engine::Node::create();
    rows->setAnchorPoint(engine::Vec2(0.f, 0.f));

    const float rowHeight = ZunNode::getHeightSafe(0.18f);
    const float margin = ZunNode::getHeightSafe(0.02f);
    const engine::Size size = _payContent->getContentSize();
    const engine::Size buttonSize(ZunNode::getWidthSafe(0.4f), ZunNode::getHeightSafe(0.08f));
    const rapidjson::Value& products = GameData::storeDoc["products"];
    // The first product on top: rows are placed down from the list's upper edge, which is the
    // page's when they fit and higher when they do not.
    const float needed =
        2.f * margin + rowHeight + static_cast<float>(products.Size() - 1) * rowHeight * 0.94f;
    const float height = std::max(size.height, needed);
    for (rapidjson::SizeType i = 0; i < products.Size(); ++i) {
        const rapidjson::Value& product = products[i];
        if (!product.IsObject())
            continue;
        const std::string identifier = memberText(product, "identifier");
        const ZunIapProduct info = ZunConfig::getInstance()->getIapIdentifierInfo(identifier);
        engine::Scale9Sprite* bg = createRowBackground("dialogbg2", rowHeight);
        if (!bg)
            continue;
        bg->setName("btn" + identifier);
        // Counts down from the top by array index, so an entry that is skipped leaves its place
        // empty. With the height of 279.2 from above, the third centre is at 279.2 - 10 - 45 -
        // 169.2 = 55, and its row ends 10 above the bottom, which is the margin.
        bg->setPosition(engine::Vec2(
            size.width * 0.5f,
            height - margin - rowHeight * 0.5f - static_cast<float>(i) * rowHeight * 0.94f));
        rows->addChild(bg);
        // The badge follows the position in the product array: the second entry gets it, whatever
        // product that is.
        if (i == 1)
            addBadge(bg, "productbest");
        if (!info.image.empty()) {
            if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(info.image)) {
                picture->setScale(0.88f);
                placeIn(bg, picture, engine::Vec2(0.f, 0.5f), 0.08f, 0.5f);
            }
        }
        // Only a product the store names can be bought: without a text identifier there is
        // nothing to ask the store for.
        auto id = product.FindMember("identifier");
        if (id != product.MemberEnd() && id->value.IsString()) {
            if (WobleButton* buy = createListButton("btnbg3off", *page, ButtonTag::BuyProduct,
                                                    buttonSize, "Buy")) {
                placeIn(bg, buy, engine::Vec2(1.f, 0.f), 0.93f, 0.1f, 2);
                buy->setTag(ButtonTag::BuyProduct);
                // touchEvent reads the product identifier back from this name and passes it to the
                // platform store.
                buy->setName(identifier);
            }
        }
        if (engine::Label* price = systemLabel(memberText(product, "price")))
            placeIn(bg, price, engine::Vec2(0.f, 0.5f), 0.35f, 0.55f);
        if (engine::Label* title = titleLabel(memberText(product, "title"))) {
            placeIn(bg, title, engine::Vec2(0.f, 0.5f), 0.35f, 0.77f);
            // The title ends before the row's edge, or before its badge when it has one.
            const engine::Node* badge = bg->getChildByTag(kBadgeTag);
            const float end =
                badge ? badge->getBoundingBox().getMinX() : bg->getContentSize().width * 0.97f;
            // The title is anchored at its left edge, so its x is where the text begins. In a row
            // 100 wide without a badge the title starts at 35 and must end by 97, which leaves 62
            // less the small gap.
            ZunNode::fitWidth(title, end - title->getPositionX() - ZunNode::getWidthSafe(0.01f));
        }
        if (!info.imageEnergy.empty()) {
            if (engine::Sprite* energy =
                    engine::Sprite::createWithSpriteFrameName(info.imageEnergy))
                placeIn(bg, energy, engine::Vec2(0.f, 0.5f), 0.3f, 0.29f);
        }
    }
    rows->setContentSize(engine::Size(size.width, height));
    finishListPage(page, rows, keep, offset);
}

// Runs both header counters towards the current coins and energy. The sound plays once at most,
// and only if at least one of them reports a change.
void StoreDialog::animateCounters(bool withSound) {
    CoinsManager* coins = CoinsManager::getInstance();
    bool changed = false;
    // The call to animate stands left of the "or" on purpose: with changed first, a change in the
    // coins would keep the energy counter from being animated at all.
    if (LabelCounter* counter = counterIn(this, kCoinsBox))
        changed = counter->animate(coins->getCoins()) || changed;
    if (LabelCounter* counter = counterIn(this, kEnergyBox))
        changed = counter->animate(coins->getEnergy()) || changed;
    if (changed && withSound)
        SndProcessor::getInstance()->playSound(kSoundCounter);
}

// Being activated again only gives touches back. Being shown or unhidden also brings the counters
// up to date and starts a status check, as coins, energy and the connection may have changed in
// the meantime.
void StoreDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Activate) {
        setDialogTouchEnabled(true, kWaitInterval);
    } else if (state == DialogState::Show || state == DialogState::Unhide) {
        animateCounters(true);
        setDialogTouchEnabled(true, kWaitInterval);
        ZUNApplicationData::getInstance()->checkApiStatus("store");
    }
}

void StoreDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    SndProcessor* sound = SndProcessor::getInstance();
    switch (node->getTag()) {
        case ButtonTag::BackToMenu:
            returnToMainMenu(this);
            break;
        // refreshPayStore replaces the offline display with the waiting display, because products
        // are still absent at this point.
        case ButtonTag::StoreOfflineRetry:
            // Back to waiting while the backend is checked again; the answer decides.
            sound->playClick();
            refreshPayStore();
            ZUNApplicationData::getInstance()->checkApiStatus("store2");
            break;
        case ButtonTag::StoreRetry:
            // Disabling the button keeps a second tap from starting another request while the
            // first is running. The button goes away when the pay page is next emptied.
            if (auto* retry = dynamic_cast<engine::ui::Widget*>(node))
                retry->setEnabled(false);
            ZUNInterface::fetchProductInformation();
            break;
        case ButtonTag::BuyProduct: {
            sound->playClick();
            // An indicator that already exists is used again, so there are never two under the
            // same tag. It is started before the purchase is requested, and finishTransaction
            // later looks it up by this tag.
            auto* indicator =
                dynamic_cast<Dialog*>(getDialogByTag(DialogTag::ActivityIndicatorDialog));
            if (!indicator)
                indicator = ActivityIndicatorDialog::create(_target, _callback,
                                                            DialogTag::ActivityIndicatorDialog);
            if (indicator) {
                indicator->setStates(DialogState::Show, DialogState::Show);
                indicator->setPositions(DialogPosition::Origin, DialogPosition::Origin);
                indicator->run();
            }
            // The identifier is kept in a local string so that the pointer from c_str() stays
            // valid for the whole call.
            const std::string identifier = node->getName();
            ZUNInterface::buy(identifier.c_str());
            break;
        }
        case ButtonTag::BuySet:
            sound->playClick();
            buySet(node);
            break;
        case ButtonTag::CoinsPage:
            sound->playClick();
            showContent(kCoinsPage);
            break;
        case ButtonTag::PayPage:
            sound->playClick();
            showContent(kPayPage);
            // Opening the page without products starts a new check, so the player need not leave
            // the store to load them.
            if (!hasProducts())
                ZUNApplicationData::getInstance()->checkApiStatus("store2");
            break;
        default:
            break;
    }
}

// Turns the name and property set in refreshCoinsStore back into a set id and opens the pop-up for
// it. Nothing is spent and no row changes here; the list follows when the SetUnlocked notification
// reaches setBought.
void StoreDialog::buySet(engine::Node* button) {
    // Coins are spent only in the set's pop-up: it shows the price and what is left, and asks
    // once (its close button and Escape take it back). A set the player cannot afford opens the
    // same pop-up with the way to more coins.
    const int id = ZunUtils::toNumber<int>(button->getName());
    auto* woble = dynamic_cast<WobleButton*>(button);
    auto* offer = dynamic_cast<OpenSetDialog*>(getDialogByTag(DialogTag::OpenSetDialog));
    if (!offer)
        offer = OpenSetDialog::create(_target, _callback, DialogTag::OpenSetDialog);
    if (!offer)
        return;
    // The name "-1" with the property 7 gives set 7 marked as not affordable, while the name "7"
    // gives the same set as affordable. The 0 is used only if the sender is not a WobleButton and
    // so has no property to read.
    offer->setSetId(id == -1 ? (woble ? woble->getIntProperty() : 0) : id);
    offer->setCannotAfford(id == -1);
    offer->setFromStore(true);
    offer->setStates(DialogState::Show, DialogState::Show);
    offer->setPositions(DialogPosition::Right, DialogPosition::Origin);
    // The store passes its own tag for both ends of the pop-up's run. Its touches come back
    // through the Activate branch of postShowHideHandler.
    offer->setPreDeactivateTags(getTag());
    offer->setPostActivateTags(getTag());
    offer->run();
}

// The list is rebuilt first, since the purchase changes which sets are owned and which can still
// be afforded. The counter lives in the header, outside the rebuilt page, so it can count from its
// old value to the new one.
void StoreDialog::setBought() {
    refreshCoinsStore();
    if (LabelCounter* counter = counterIn(this, kCoinsBox)) {
        counter->setTargetCount(CoinsManager::getInstance()->getCoins());
        counter->setWobleWithParent(true);
        counter->animate();
    }
    SndProcessor::getInstance()->playSound(kSoundCoins);
    SndProcessor::getInstance()->playSound(kSoundCounter);
}

void StoreDialog::nativeAlert(int messageTextId) {
    // The target receives the alert's answer if it can act as a delegate; otherwise this dialog
    // does it itself.
    ZUNGuiDelegate* delegate = dynamic_cast<ZUNGuiDelegate*>(_target);
    ZUNInterface::showDialog(NotificationName::StoreOpen, Translation::text(TextId::ErrorTitle),
                             Translation::text(messageTextId), Translation::text(TextId::Ok),
                             delegate ? delegate : this);
}

// Ends the wait begun by the BuyProduct touch and runs the store dialog again at its current
// position. The indicator may be absent, for instance when a transaction is reported without a tap
// in this dialog, and the store is run all the same.
void StoreDialog::finishTransaction() {
    if (auto* indicator =
            dynamic_cast<Dialog*>(getDialogByTag(DialogTag::ActivityIndicatorDialog))) {
        indicator->setPositions(DialogPosition::Origin, DialogPosition::Origin);
        indicator->setPostHideTags(DialogTag::ActivityIndicatorDialog);
        indicator->run();
    }
    setStates(DialogState::Unhide, DialogState::Show);
    setPositions(DialogPosition::Current, DialogPosition::Current);
    setPostActivateTags(getTag());
    run();
}

void StoreDialog::onNotification(engine::EventCustom* event) {
    auto* note = dynamic_cast<Notification*>(event);
    if (!note)
        return;
    const int code = note->code;
    if (note->name == NotificationName::SetUnlocked) {
        setBought();
    } else if (note->name == NotificationName::StoreOpen) {
        // The page is refreshed first and the retry button added afterwards, because the refresh
        // would remove it. The button's higher z-order puts it over whatever the refresh has
        // placed there.
        if (code == ResultCode::StoreFailed || code == ResultCode::StoreUnavailable) {
            refreshPayStore();
            if (_payContent) {
                if (WobleButton* retry = createUiButton(
                        "btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST,
                        touchHandler(), ButtonTag::StoreRetry, Translation::text(TextId::TryAgain),
                        "fonts/button.fnt", layoutFont(32.f))) {
                    retry->setContentSize(
                        engine::Size(ZunNode::getWidthSafe(0.8f), ZunNode::getWidthSafe(0.14f)));
                    placeIn(_payContent, retry, engine::Vec2(0.5f, 0.5f), 0.5f, 0.5f, 2);
                    retry->setTag(ButtonTag::StoreRetry);
                }
            }
            nativeAlert(TextId::StoreUnavailable);
        } else if (code == ResultCode::PurchasesDisabled) {
            nativeAlert(TextId::PurchasesOff);
        } else if (code == ResultCode::StoreProducts) {
            refreshPayStore();
        }
    } else if (note->name == NotificationName::StoreTransaction) {
        if (code == ResultCode::PurchaseFailed) {
            nativeAlert(TextId::PurchaseFailed);
        } else if (code == ResultCode::Purchased) {
            // Energy and coins may both have grown, so the set list is rebuilt for what is
            // affordable now. The counters run without their own sound, as the coin sound is
            // played here.
            refreshCoinsStore();
            animateCounters(false);
            SndProcessor::getInstance()->playSound(kSoundCoins);
        }
        // Runs for every transaction code, including those with no branch above, so no result
        // leaves the activity indicator standing.
        finishTransaction();
    } else if (note->name == NotificationName::NetCheckStore) {
        // Products are fetched only if none are loaded yet. A failed check here just changes the
        // pay page, while the NetCheckStore2 branch below also tells the player with an alert.
        if (code == NotificationCode::NetCheckSucceeded && !hasProducts())
            ZUNInterface::fetchProductInformation();
        else if (code != NotificationCode::NetCheckSucceeded)
            showPayPageOffline();
    } else if (note->name == NotificationName::NetCheckStore2) {
        if (code == NotificationCode::NetCheckSucceeded) {
            if (!hasProducts())
                ZUNInterface::fetchProductInformation();
        } else {
            showPayPageOffline();
            nativeAlert(TextId::NoConnection);
        }
    }
}

// Products that are already loaded stay on show even when a check fails; the offline display only
// takes the place of a page without products. Its button carries the StoreOfflineRetry tag, which
// touchEvent answers with a new check.
void StoreDialog::showPayPageOffline() {
    if (!_payContent || hasProducts())
        return;
    _payContent->removeAllChildren();
    addOfflineDisplay(_payContent, ButtonTag::StoreOfflineRetry, touchHandler());
}
