/*
 * Shows the achievements as a scrolling list of cards under a bar with energy, coin and trophy
 * counters, and pays out claimed levels. updateme builds the screen in numbered steps: bar, back
 * button, hidden content node, counters, then the list. refreshCoinsStore draws the whole list
 * from GameData::achiSets and the player's progress, and fixes each claim button's reward in a
 * ClaimRecord. A press arrives in touchEvent, goes to claimLevel, which stores the level, adds the
 * reward and redraws the list at the same scroll position. The counters live in the bar, outside
 * the list, so they survive that rebuild.
 */
#include "dialogs/AchievementDialog.h"

#include <algorithm>
#include <string>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/LabelCounter.h"
#include "widgets/ProgressBar.h"
#include "widgets/ScrollPage.h"
#include "widgets/UiButton.h"

namespace {
// The three counters share the bar right of the back button: blocks of 0.26 of the safe width
// centred at 0.3, 0.57 and 0.84 of the bar, side by side.
constexpr float kCounterWidth = 0.26f;
constexpr int kTopBarTag = NodeTag::DialogPanel;
constexpr int kCoinBlock = 25001;
constexpr int kTrophyBlock = 25002;
constexpr int kEnergyBlock = 25003;
constexpr float kBarHeight = 0.12f;  // of the safe height
constexpr int kShowSound = kSndWinCounter;
// Indexed by the claimed level minus one, so it needs one entry for each of the three levels.
constexpr int kLevelSounds[] = {kSndWinStar1, kSndWinStar2, kSndWinStar3};
// Rows of a card, as fractions of its height: the title, the description and the reward row
// (claim button or progress bar, energy, coins). They are spaced so that a two-line
// description clears both neighbours.
constexpr float kTitleY = 0.8f;
constexpr float kDescriptionY = 0.555f;
constexpr float kDescriptionScale = 0.8f;
// Greatest height of the scaled description. Centred at 0.555 it spans about 0.42 to 0.69 of the
// card, between the reward row and the title.
constexpr float kDescriptionRoom = 0.27f;
constexpr float kRowY = 0.22f;
constexpr float kClaimScale = 0.72f;

// What a claim button pays, fixed when the list was built.
struct Claim {
    int base = 0;
    int coins = 0;
    int energy = 0;
    std::string title;
};
// Wraps a Claim in a reference-counted object so that it can travel with its button as the user
// object.
class ClaimRecord : public engine::Ref {
public:
    Claim claim;
};

// Numeric cell of a table row; a column beyond the end of a short row reads as 0.
int cell(const engine::ValueVector& row, size_t column) {
    return column < row.size() ? row[column].asInt() : 0;
}

std::string cellText(const engine::ValueVector& row, size_t column) {
    return column < row.size() ? row[column].asString() : std::string();
}

// The description text with its one number: the first "%d" or "%i" takes the value, "%%"
// becomes "%". The text comes from a table, so it is never handed to printf as a format.
std::string describeWithTarget(const std::string& format, int value) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (!used && (next == 'd' || next == 'i')) {
                out += std::to_string(value);
                used = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Adds the child before placing it, since the relative position is taken from the parent. A null
// child, such as a sprite whose frame was not found, is skipped, so callers can pass a create call
// directly.
engine::Node* addAt(engine::Node* parent, engine::Node* child, float fx, float fy, int z = 1) {
    if (!child)
        return nullptr;
    parent->addChild(child, z);
    ZunNode::setPositionRelative(child, fx, fy);
    return child;
}
}  // namespace

AchievementDialog* AchievementDialog::create(engine::Ref* target, DialogCallback callback,
                                             int tag) {
    return finishCreate(new AchievementDialog(), target, callback, tag);
}

// May be called before the content exists: the choice is remembered, and the list build applies it
// through swapToContent.
void AchievementDialog::showContent(int content) {
    _showContent = content;
    swapToContent();
}

// Only makes the list visible and never hides it. Before step 4 of the build there is no content
// node and this does nothing.
void AchievementDialog::swapToContent() {
    if (_content && _showContent == kListContent)
        _content->setVisible(true);
}

void AchievementDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Runs one build step per call and then advances _buildStep; the numbers without a case only let a
// call pass. The order matters: the bar of step 0 carries the buttons and counters of later steps,
// and the content node of step 4 must exist before step 7 fills it.
void AchievementDialog::updateme(float) {
    const auto handler = touchHandler();
    ThemeConfig* theme = ThemeConfig::getInstance();
    const engine::Size visible = getContentSize();
    engine::Node* bar = getChildByTag(kTopBarTag);
    switch (_buildStep) {
        case 0: {
            setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);
            const float height = ZunNode::getHeightSafe(kBarHeight);
            auto* top = engine::LayerColor::create(theme->getColor1(), visible.width, height);
            top->setPosition(engine::Vec2(0.f, visible.height - height));
            // The high z order keeps the bar above the list, which is added at 1 and scrolls
            // beneath it; the separating line goes one higher still.
            addChild(top, 999, kTopBarTag);
            if (auto* line = engine::Sprite::createWithSpriteFrameName("linewhite")) {
                line->setScale(visible.width / std::max(1.f, line->getContentSize().width), 1.f);
                line->setPosition(engine::Vec2(0.5f * visible.width, visible.height - height));
                addChild(line, 1000);
            }
            break;
        }
        case 1:
            if (bar) {
                WobleButton* back =
                    createUiButton("btnback", "btnback", "", engine::ui::TextureResType::PLIST,
                                   handler, ButtonTag::BackToMenu);
                if (back) {
                    back->setAnchorPoint(engine::Vec2(0.f, 0.5f));
                    bar->addChild(back, 1);
                    // 0.06 is half of kBarHeight, which puts the button's centre at mid-height of
                    // the bar.
                    back->setPosition(
                        engine::Vec2(ZunNode::getPositionXrelative(back, 0.025f),
                                     bar->getContentSize().height - ZunNode::getHeightSafe(0.06f)));
                }
            }
            break;
        case 4:
            _content = engine::Node::create();
            _content->setContentSize(
                engine::Size(visible.width, visible.height - ZunNode::getHeightSafe(kBarHeight)));
            // Stays hidden until refreshCoinsStore has filled it, so an empty page is not shown
            // between the steps.
            _content->setVisible(false);
            addChild(_content, 1, kListContent);
            if (bar) {
                engine::Node* block =
                    PopUpParts::addCounterBlock(bar, kCoinBlock, kCounterWidth, 0.1f, "coinmini");
                ZunNode::setPositionRelative(block, 0.57f, 0.5f);
            }
            break;
        case 5:
            if (bar) {
                engine::Node* trophies =
                    PopUpParts::addCounterBlock(bar, kTrophyBlock, kCounterWidth, 0.1f, "xpmini");
                ZunNode::setPositionRelative(trophies, 0.84f, 0.5f);
                if (engine::Node* icon = trophies->getChildByTag(PopUpParts::kIconTag))
                    ZunNode::setPositionRelative(icon, 1.f, 0.55f);
                engine::Node* energy =
                    PopUpParts::addCounterBlock(bar, kEnergyBlock, kCounterWidth, 0.1f, "boltmini");
                ZunNode::setPositionRelative(energy, 0.3f, 0.5f);
            }
            refreshPayStore();
            break;
        case 7:
            refreshCoinsStore();
            break;
        case 8:
            finishContentBuild();
            ZUNApplicationData::getInstance()->logEventViewedContent("achievement");
            // Returns without advancing the step, unlike the other cases, because the build ends
            // here.
            return;
        default:
            break;
    }
    ++_buildStep;
}

// Rebuilds the list from scratch, both for the first build and after a claim. Each card shows the
// next unclaimed level, or the completed state once three levels are claimed.
void AchievementDialog::refreshCoinsStore() {
    if (!_content)
        return;
    // The value -999 in both coordinates means that there was no earlier page. The old position
    // has to be read before removeAllChildren takes the page away.
    engine::Vec2 remembered(-999.f, -999.f);
    if (auto* old = dynamic_cast<ScrollPage*>(_content->getChildByTag(NodeTag::ScrollPage)))
        remembered = old->getInnerContainerPosition();
    _content->removeAllChildren();

    ScrollPage* page = ScrollPage::create();
    page->setContentSize(_content->getContentSize());
    page->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    page->setBounceEnabled(true);
    page->setClippingEnabled(true);
    page->setWidgetTapDelegate(touchHandler());
    _content->addChild(page);
    engine::Node* container = engine::Node::create();
    container->setAnchorPoint(engine::Vec2(0.f, 0.f));

    UserProgressManager* progress = UserProgressManager::getInstance();
    const GameTable& rows = GameData::achiSets;
    const float cardWidth = ZunNode::getWidthSafe(0.95f);
    const float cardHeight = ZunNode::getHeightSafe(0.18f);
    float top = 0.f;
    float right = 0.f;
    int index = 0;
    // Cards are stacked upwards from the bottom, so the table is walked backwards to put its first
    // row at the top.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it, ++index) {
        const engine::ValueVector& row = *it;
        const int base = cell(row, 0);
        const int counter = progress->getProgressValue(base);
        const int level = progress->getClaimedLevel(base);
        const bool complete = level >= 3;
        // Index of the level to work for, limited to the three columns of each group. Claimed
        // level 1 gives step 1, so the target comes from column 4, the coins from 10 and the
        // energy from 13. A completed achievement stays at step 2.
        const int step = std::clamp(level, 0, 2);
        const int target = cell(row, 3 + step);
        const int coins = cell(row, 9 + step);
        const int energy = cell(row, 12 + step);
        // The analytics event names the achievement by the table's own title; the player reads
        // it in their language.
        const std::string title = cellText(row, 1);
        const std::string key = std::to_string(base);
        const std::string shownTitle =
            Translation::tableText("kqachievements", key, "title", title);

        auto* card = engine::Scale9Sprite::createWithSpriteFrameName("dialogbg3");
        if (!card)
            continue;
        const engine::Size picture = card->getOriginalSize();
        // Only the strip between the two caps stretches sideways. A picture 250 wide gets caps of
        // 100 and a middle of 50, so its ends keep their shape on a wide card.
        const float capX = picture.width / 2.5f;
        card->setCapInsets(engine::Rect(capX, picture.height / 2.12f, picture.width - 2.f * capX,
                                        picture.height / 7.f));
        card->setPreferredSize(engine::Size(cardWidth, cardHeight));
        // The 0.93 makes neighbouring cards overlap by 7 percent of their height. With cards 100
        // high, the centres are 93 apart.
        card->setPosition(engine::Vec2(0.5f * getContentSize().width,
                                       cardHeight * 0.5f + ZunNode::getHeightSafe(0.02f) +
                                           cardHeight * 0.93f * static_cast<float>(index)));
        container->addChild(card, 1);

        // Exactly one of three things fills this part of the row: the claim button when the target
        // is reached, the progress bar while it is not, or the completed text.
        if (!complete && counter >= target) {
            WobleButton* claim =
                createUiButton("btnbg4off", "btnbg4off", "", engine::ui::TextureResType::PLIST,
                               page->getItemTouchCallback(), ButtonTag::ClaimReward,
                               Translation::text(TextId::Claim), "fonts/button.fnt",
                               32.f * ZunNode::getPtmScale());
            if (claim) {
                claim->setContentSize(
                    engine::Size(ZunNode::getWidthSafe(0.4f), ZunNode::getHeightSafe(0.08f)));
                claim->setScale(kClaimScale);
                auto* record = new ClaimRecord();
                record->claim = Claim{base, coins, energy, title};
                claim->setUserObject(record);
                // Gives up the reference held since new, so the record lives as long as the button
                // holds it.
                record->release();
                addAt(card, claim, 0.23f, kRowY + 0.01f);
            }
        }
        // complete counts as 1, so claimed levels 0, 1, 2 and 3 select "star0" to "star3".
        addAt(card,
              engine::Sprite::createWithSpriteFrameName("star" + std::to_string(step + complete)),
              0.17f, 0.67f);
        if (auto* name = engine::Label::createWithBMFont("fonts/store.fnt", shownTitle)) {
            name->setScale(0.6f);
            name->setAnchorPoint(engine::Vec2(0.f, 0.5f));
            addAt(card, name, 0.3f, kTitleY);
        }
        const int shownTarget = complete ? cell(row, 5) : target;
        if (auto* text = engine::Label::createWithBMFont(
                "fonts/credits.fnt",
                describeWithTarget(
                    Translation::tableText("kqachievements", key, "description", cellText(row, 2)),
                    shownTarget),
                engine::TextHAlignment::LEFT, static_cast<int>(0.72f * cardWidth))) {
            // Long descriptions (two lines, or three in some languages) are shrunk to keep
            // clear of the title above and the rewards below.
            const float room = kDescriptionRoom * cardHeight;
            const float height = text->getContentSize().height;
            // With a card 200 high the room is 54. A text 60 high takes 48 at the normal scale and
            // keeps 0.8; one 90 high would take 72, so it is scaled to 54 / 90 = 0.6.
            text->setScale(height * kDescriptionScale > room ? room / height : kDescriptionScale);
            text->setAnchorPoint(engine::Vec2(0.f, 0.5f));
            addAt(card, text, 0.3f, kDescriptionY);
        }
        if (complete) {
            if (auto* done = engine::Label::createWithBMFont(
                    "fonts/store.fnt", Translation::text(TextId::Completed))) {
                done->setScale(0.6f);
                done->setColor(engine::Color3B(0, 255, 0));
                done->setAnchorPoint(engine::Vec2(0.f, 0.5f));
                addAt(card, done, 0.3f, kRowY);
            }
        } else {
            addAt(card, engine::Sprite::createWithSpriteFrameName("coinmini"), 0.8f, kRowY + 0.01f);
            if (auto* label = engine::Label::createWithBMFont(
                    "fonts/store.fnt", ZunUtils::toStringWithSeparator(coins))) {
                label->setScale(0.6f);
                // Anchored at its right edge, the amount grows to the left, away from the icon
                // beside it, however many digits it has.
                label->setAnchorPoint(engine::Vec2(1.f, 0.5f));
                addAt(card, label, 0.75f, kRowY);
            }
            addAt(card, engine::Sprite::createWithSpriteFrameName("boltmini"), 0.55f,
                  kRowY + 0.01f);
            if (auto* label = engine::Label::createWithBMFont(
                    "fonts/store.fnt", ZunUtils::toStringWithSeparator(energy))) {
                label->setScale(0.6f);
                label->setAnchorPoint(engine::Vec2(1.f, 0.5f));
                addAt(card, label, 0.5f, kRowY);
            }
            if (counter < target) {
                addAt(card,
                      ProgressBar::create("achievementsloadbg", "images/achievementsload.png",
                                          counter, target, "fonts/store.fnt", 0.43f, true),
                      0.23f, kRowY + 0.01f);
            }
        }
        // Collects the outer edges of the cards, because the container is given its size
        // explicitly below. With no cards both stay 0 and only the bottom margin's height remains.
        const engine::Rect box = card->getBoundingBox();
        top = std::max(top, box.getMaxY());
        right = std::max(right, box.getMaxX());
    }

    container->setContentSize(engine::Size(right, top + ZunNode::getHeightSafe(0.04f)));
    page->addBlock(container);
    page->finalize();
    // Restored only after finalize, when the page has its new content, so that a claim far down
    // the list does not throw the player back to the start.
    if (remembered.x != -999.f || remembered.y != -999.f)
        page->setInnerContainerPosition(remembered);
    swapToContent();
}

// Moves one counter of the bar to a new balance. A block that has not been built yet has no
// counter and is skipped.
void AchievementDialog::animateCounter(int blockTag, int value, bool bounce) {
    LabelCounter* counter = PopUpParts::getCounter(getChildByTag(kTopBarTag), blockTag);
    if (!counter)
        return;
    counter->setTargetCount(value);
    counter->setWobleWithParent(bounce);
    counter->animate();
}

// Pays the reward recorded on the pressed button and raises the achievement by one level. A sender
// that is not a node or carries no ClaimRecord is ignored.
void AchievementDialog::claimLevel(engine::Ref* button) {
    auto* node = dynamic_cast<engine::Node*>(button);
    auto* record = node ? dynamic_cast<ClaimRecord*>(node->getUserObject()) : nullptr;
    if (!record)
        return;
    const Claim claim = record->claim;  // the button goes away with the list rebuild below
    UserProgressManager* progress = UserProgressManager::getInstance();
    // The level is read again from the stored progress rather than taken from the button. The
    // check that follows also keeps the index into kLevelSounds within its three entries.
    const int level = progress->getClaimedLevel(claim.base) + 1;
    if (level > 3)
        return;  // every level is claimed already (the list was drawn before)
    // The claimed level is stored under the id after the base, beside the counter read with the
    // base itself. An achievement with base 10 counts under 10 and keeps its level under 11.
    progress->setProgressValue(claim.base + 1, level);
    SndProcessor::getInstance()->playSound(kLevelSounds[level - 1]);
    // Each level has its own task id, counted from the base: for base 10, levels 1, 2 and 3
    // complete tasks 10, 11 and 12.
    progress->setTaskCompleted(claim.base + level - 1, true);
    CoinsManager* balances = CoinsManager::getInstance();
    // Both calls return the new balance, which the counters are sent to at the end.
    const int coins = balances->addCoins(claim.coins);
    const int energy = balances->addEnergy(claim.energy);
    progress->save();

    // The JSON is put together by hand, so quotes and backslashes in the title are escaped and
    // control characters dropped. The cast to unsigned char matters: with a signed char, the bytes
    // of accented UTF-8 letters would be negative and dropped as well.
    std::string params = "{\"ParameterNameContentType\":\"";
    for (char c : claim.title) {
        if (c == '"' || c == '\\')
            params += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            params += c;
    }
    params += "\",\"ParameterNameContentID\":" + std::to_string(claim.base) + "}";
    ZUNInterface::logEvent("NameAchievedLevel", params.c_str(), static_cast<float>(claim.coins));
    // Sent after the level, the balances and the save, so that listeners find the claim already
    // applied.
    ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ForceSync);

    // The pressed button is removed by the rebuild while its own touch is being handled; keep
    // it alive until the end of the frame.
    node->retain();
    node->autorelease();
    // Redraws every card, so the claimed one moves on to its next target or to the completed
    // state.
    refreshCoinsStore();
    animateCounter(kCoinBlock, coins, true);
    animateCounter(kEnergyBlock, energy, true);
}

// Handles the back button and the claim buttons. Touch phases for which endedTouchNode gives no
// node are ignored.
void AchievementDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    if (node->getTag() == ButtonTag::BackToMenu) {
        SndProcessor::getInstance()->playClick();
        // The main menu is brought back before this dialog starts to leave. If it is not found,
        // this dialog still closes.
        if (auto* menu = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::MainDialog))) {
            menu->setStates(DialogState::Unhide, DialogState::Show);
            menu->setPositions(DialogPosition::Current, DialogPosition::Current);
            menu->run();
        }
        setStates(DialogState::Close, DialogState::Close);
        // States, positions and the cleared tag lists have to be in place before run, which starts
        // the transition to the right.
        setPositions(DialogPosition::Current, DialogPosition::Right);
        _postActivateTags.clear();
        _preDeactivateTags.clear();
        run();
    } else if (node->getTag() == ButtonTag::ClaimReward) {
        claimLevel(sender);
    }
}

// Turns touches on again after a transition. Becoming visible also counts the balances up from
// zero with a sound, while a mere activation leaves the counters alone.
void AchievementDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Activate) {
        setDialogTouchEnabled(true, kWaitInterval);
    } else if (state == DialogState::Show || state == DialogState::Unhide) {
        engine::Node* bar = getChildByTag(kTopBarTag);
        CoinsManager* balances = CoinsManager::getInstance();
        // Balances are read at this moment, so changes made while the dialog was hidden show up.
        // Counters whose block is not there yet are skipped.
        const std::pair<int, int> counters[] = {{kCoinBlock, balances->getCoins()},
                                                {kTrophyBlock, balances->getTrophies()},
                                                {kEnergyBlock, balances->getEnergy()}};
        for (const auto& [tag, value] : counters)
            if (LabelCounter* counter = PopUpParts::getCounter(bar, tag))
                counter->animateFromZeroTo(value);
        SndProcessor::getInstance()->playSound(kShowSound);
        setDialogTouchEnabled(true, kWaitInterval);
    }
}
