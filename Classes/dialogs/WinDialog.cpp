/*
 * Shows the result of a won game and plays its tally. The panel is built over several updateme
 * calls; once the dialog is shown, updateScores runs as a state machine on _tallyStep, where each
 * step starts animations whose end calls it again: score, extra bonus, time bonus, total, stars,
 * rewards. If a game record exists, a second page shows what was forgotten, and applyPage decides
 * which nodes of the shared panel are visible. touchEvent switches pages, opens the challenge
 * code, or closes the dialog towards the menu or another game.
 */
#include "dialogs/WinDialog.h"

#include "dialogs/ChallengeCodeDialog.h"

#include <algorithm>
#include <string>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/PopUpParts.h"
#include "economy/CoinsManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RandomHelper.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/NotificationNames.h"
#include "framework/Pref.h"
#include "framework/ZunUtils.h"
#include "game/GameScoring.h"
#include "game/StarReason.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/Effects.h"
#include "widgets/LabelCounter.h"
#include "widgets/UiButton.h"

namespace {

constexpr int kSoundSetIcon = kSndTitle;
constexpr int kSoundWin = kSndWinFanfare;
constexpr int kSoundCount = kSndWinCounter;
// Indexed by star from 0, in step with kStarTags and kStarEffectTags.
constexpr int kSoundStars[3] = {kSndWinStar1, kSndWinStar2, kSndWinStar3};
// Why the stars are what they are: the misses of the next grade (for 1, 2 and 3 stars), the
// clock's missing star (run out, switched off), or every star earned.
constexpr int kTextMissesForStars[3] = {
    TextId::FirstMissesForStars, TextId::FirstMissesForStars + 1, TextId::FirstMissesForStars + 2};
constexpr float kStarReasonScale = 0.5f;
constexpr float kFadeIn = 0.23f;
constexpr float kFadeOut = 0.19f;
constexpr float kCountDelay = 0.33f;
// The pause between two stars; the first one does not wait for it.
constexpr float kStarInterval = 0.396f;

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeIn;
using engine::FadeOut;
using engine::Sequence;
using engine::Vec2;

// Places an icon frame at a label's right edge, gap points further right, vertically centred.
void addIconRightOf(engine::Label* label, const std::string& frame, float gap) {
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
    if (!icon)
        return;
    icon->setAnchorPoint(Vec2(0.f, 0.5f));
    const engine::Size size = label->getContentSize();
    // The icon becomes a child of the label and inherits its scale, so gap and size are divided by
    // it. At label scale 0.8 a gap of 20 becomes 25 in label units, which is 20 again on the
    // panel, and the icon's 1.25 brings it back to full size. A scale of 0 is treated as 1 to
    // avoid dividing by it.
    const float scale = label->getScaleX() != 0.f ? label->getScaleX() : 1.f;
    icon->setPosition(Vec2(size.width + gap / scale, size.height * 0.5f));
    icon->setScale(1.f / scale);
    label->addChild(icon, 1);
}

}  // namespace

WinDialog* WinDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new WinDialog(), target, callback, tag);
}

void WinDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// One piece of the panel per call, with steps 0 and 5 left empty. Step 1 must come first because
// the later builders add to _panel and return early without it.
void WinDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
        case 5:
            break;
        case 1:
            buildPanel();
            break;
        case 2:
            buildMessageAndStars();
            break;
        case 3:
            buildCounters();
            break;
        case 4:
            buildButtons();
            buildPageTabs();
            buildGrade();
            buildMemoryPage();
            // Comes last in this step because it looks up the page and the tabs that the calls
            // above add.
            applyPage();
            break;
        case 6:
            // The set icon follows half a second after the build ends, as a separate action, so
            // finishing does not wait for it.
            runAction(Sequence::create(
                {DelayTime::create(0.5f), CallFunc::create([this] { showSetIcon(); })}));
            finishContentBuild();
            return;
        default:
            return;
    }
    ++_buildStep;
}

void WinDialog::buildPanel() {
    _panel = PopUpParts::addCentredPanel(
        this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.92f, 0.7f));
}

void WinDialog::buildMessageAndStars() {
    if (!_panel)
        return;
    // Created empty; the first tally step picks the text and fades it in.
    _message =
        engine::Label::createWithBMFont("fonts/button.fnt", "", engine::TextHAlignment::CENTER);
    if (_message) {
        _message->setScale(1.1f);
        _message->setAnchorPoint(Vec2(0.5f, 0.5f));
        _panel->addChild(_message, 1, kMessageTag);
        ZunNode::setPositionRelative(_message, 0.5f, 0.82f);
    }
    // The middle star sits a little higher and is larger than its neighbours.
    const Vec2 places[3] = {Vec2(0.27f, 0.64f), Vec2(0.5f, 0.67f), Vec2(0.73f, 0.64f)};
    const float scales[3] = {0.9f, 1.f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* place = engine::Sprite::createWithSpriteFrameName("starbg");
        if (!place)
            continue;
        place->setScale(scales[i]);
        // The tag is how lightStar finds the place again. Depth 5 puts it above the star
        // particles, which are added at depth 4.
        _panel->addChild(place, 5, kStarTags[i]);
        ZunNode::setPositionRelative(place, places[i]);
    }
}

// Caption, value and total start fully transparent and are faded in by the tally. They are created
// once and reused for every part of it, with new texts.
void WinDialog::buildCounters() {
    if (!_panel)
        return;
    _caption = engine::Label::createWithBMFont("fonts/store.fnt", "", engine::TextHAlignment::LEFT);
    if (_caption) {
        // The caption grows right from 0.18 and the value grows left from 0.82, so a long text
        // uses the space between them.
        _caption->setAnchorPoint(Vec2(0.f, 0.5f));
        _caption->setScale(0.9f);
        _caption->setOpacity(0);
        _panel->addChild(_caption, 1, kCaptionTag);
        ZunNode::setPositionRelative(_caption, 0.18f, 0.5f);
    }
    _value = LabelCounter::createWithBMFont("fonts/store.fnt", "", engine::TextHAlignment::RIGHT);
    if (_value) {
        _value->setAnchorPoint(Vec2(1.f, 0.5f));
        _value->setScale(0.9f);
        _value->setOpacity(0);
        _panel->addChild(_value, 1, kValueTag);
        ZunNode::setPositionRelative(_value, 0.82f, 0.5f);
    }
    _total = LabelCounter::createWithBMFont("fonts/store.fnt", "0", engine::TextHAlignment::CENTER);
    if (_total) {
        _total->setAnchorPoint(Vec2(0.5f, 0.5f));
        _total->setScale(1.32f);
        _total->setOpacity(0);
        _panel->addChild(_total, 1, kTotalTag);
        ZunNode::setPositionRelative(_total, 0.5f, 0.39f);
    }
    _glow = engine::Sprite::createWithSpriteFrameName("starshine");
    if (_glow) {
        _glow->setVisible(false);
        _glow->setScale(3.f);
        // Depth 0 at the same point as the total puts the glow behind the number.
        _panel->addChild(_glow, 0, kGlowTag);
        ZunNode::setPositionRelative(_glow, 0.5f, 0.39f);
    }
}

// Sizes follow the panel's width and the screen, while positions are fractions of the panel. The
// vertical one is derived from the button's height: a button 90 high on a panel 900 high is placed
// at 0.9 * 90 / 900 = 0.09.
void WinDialog::buildButtons() {
    if (!_panel)
        return;
    const int energy = CoinsManager::getInstance()->getEnergy();
    const auto onTouch = touchHandler();
    const engine::Size panelSize = _panel->getContentSize();
    const engine::Size buttonSize(0.45f * panelSize.width, ZunNode::getWidthSafe(0.14f));
    const float relY = panelSize.height > 0.f ? 0.9f * buttonSize.height / panelSize.height : 0.f;
    const float fontSize = 32.f * ZunNode::getPtmScale();

    if (WobleButton* menu = createUiButton(
            "btnbg1off", "btnbg1off", "", engine::ui::TextureResType::PLIST, onTouch, kMenuButton,
            Translation::text(TextId::Menu), "fonts/button.fnt", fontSize)) {
        menu->setContentSize(buttonSize);
        _panel->addChild(menu, 1);
        ZunNode::setPositionRelative(menu, 0.72f, relY);
    }
    if (WobleButton* again = createUiButton(
            "btnbg1off", "btnbg1off", "btnbgbw", engine::ui::TextureResType::PLIST, onTouch,
            kAgainButton, Translation::text(TextId::PlayAgain), "fonts/button.fnt", fontSize)) {
        again->setContentSize(buttonSize);
        _panel->addChild(again, 1);
        ZunNode::setPositionRelative(again, 0.27f, relY);
        // A hint by colour, based on the energy at build time; touchEvent checks the energy again
        // when the button is pressed.
        if (energy < _result.energyCost)
            setGrayButton(again, true);
    }
    // Under the panel: the same board for a friend, a secondary action.
    if (!_challengeOffered)
        return;
    if (WobleButton* challenge =
            createUiButton("btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, onTouch,
                           kChallengeButton, Translation::text(TextId::ChallengeFriend),
                           "fonts/button.fnt", fontSize * 0.85f)) {
        const engine::Size size(0.7f * panelSize.width, ZunNode::getWidthSafe(0.12f));
        challenge->setContentSize(size);
        if (engine::Label* title = challenge->getTitleRenderer()) {
            const float width = title->getContentSize().width * title->getScaleX();
            // A long translation gets a smaller font. On a button 400 wide the limit is 340; a
            // title 425 wide has its font size multiplied by 340 / 425 = 0.8.
            if (width > 0.85f * size.width)
                challenge->setTitleFontSize(challenge->getTitleFontSize() * 0.85f * size.width /
                                            width);
        }
        _panel->addChild(challenge, 1);
        const float below = panelSize.height > 0.f ? 0.75f * size.height / panelSize.height : 0.f;
        // A negative relative height lies under the panel's lower edge.
        ZunNode::setPositionRelative(challenge, 0.5f, -below);
    }
}

// Decides whether tabs, grade and memory page are built at all. It also guards buildMiniBoard,
// which divides by the grid's columns and rows and is reached only behind this test.
bool WinDialog::hasMemoryPage() const {
    return _record.grid.cards() > 0 && !_record.faces.empty();
}

void WinDialog::buildPageTabs() {
    if (!_panel || !hasMemoryPage())
        return;
    const engine::Size panelSize = _panel->getContentSize();
    const engine::Size tabSize(0.3f * panelSize.width, ZunNode::getWidthSafe(0.1f));
    // Three quarters of a tab's height below the panel's top edge: a tab 60 high on a panel 600
    // high is placed at 1 - 45 / 600 = 0.925.
    const float relY =
        panelSize.height > 0.f ? 1.f - 0.75f * tabSize.height / panelSize.height : 0.f;
    const float fontSize = 26.f * ZunNode::getPtmScale();
    const struct {
        int tag;
        int text;
        float x;
    } tabs[2] = {{kResultPageButton, TextId::ResultTab, 0.2f},
                 {kMemoryPageButton, TextId::MemoryTab, 0.8f}};
    for (const auto& tab : tabs) {
        if (WobleButton* button = createUiButton(
                "btnbg1off", "btnbg1off", "", engine::ui::TextureResType::PLIST, touchHandler(),
                tab.tag, Translation::text(tab.text), "fonts/button.fnt", fontSize)) {
            button->setContentSize(tabSize);
            _panel->addChild(button, 1);
            ZunNode::setPositionRelative(button, tab.x, relY);
        }
    }
}

void WinDialog::buildGrade() {
    if (!_panel || !hasMemoryPage())
        return;
    // The grade stands beside the stars: a small caption over the number.
    engine::Node* grade = engine::Node::create();
    const engine::Size panelSize = _panel->getContentSize();
    grade->setContentSize(engine::Size(0.2f * panelSize.width, 0.14f * panelSize.height));
    grade->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->addChild(grade, 5, kGradeTag);
    ZunNode::setPositionRelative(grade, 0.88f, 0.665f);
    if (engine::Label* caption = engine::Label::createWithBMFont(
            "fonts/store.fnt", Translation::text(TextId::MemoryGrade),
            engine::TextHAlignment::CENTER)) {
        caption->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Inside the panel's cream, clear of its rim.
        PopUpParts::fitCaption(caption, 0.4f, 0.85f * grade->getContentSize().width);
        grade->addChild(caption, 1, 1);
        ZunNode::setPositionRelative(caption, 0.5f, 0.86f);
    }
    if (engine::Label* number = engine::Label::createWithBMFont(
            "fonts/button.fnt", std::to_string(_review.grade), engine::TextHAlignment::CENTER)) {
        number->setAnchorPoint(Vec2(0.5f, 0.5f));
        number->setScale(1.1f);
        grade->addChild(number, 1, 2);
        ZunNode::setPositionRelative(number, 0.5f, 0.2f);
    }
}

// The page is a node as large as the panel, so relative positions mean the same on both, and a
// single visibility switch covers its lines and the board.
void WinDialog::buildMemoryPage() {
    if (!_panel || !hasMemoryPage())
        return;
    engine::Node* page = engine::Node::create();
    const engine::Size panelSize = _panel->getContentSize();
    page->setContentSize(panelSize);
    _panel->addChild(page, 6, kMemoryPageTag);
    auto addLine = [page, &panelSize](int tag, const std::string& text, float y, float scale) {
        engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", text,
                                                               engine::TextHAlignment::CENTER);
        if (!label)
            return;
        // Hung from its top: a line that wraps grows downwards, away from the line above.
        label->setAnchorPoint(Vec2(0.5f, 1.f));
        label->setScale(scale);
        // The wrap width is given before scaling: on a panel 500 wide at scale 0.5 it is 840,
        // which is drawn 420 wide, or 0.84 of the panel.
        label->setMaxLineWidth(0.84f * panelSize.width / scale);
        page->addChild(label, 1, tag);
        ZunNode::setPositionRelative(label, 0.5f, y);
    };
    addLine(kSlipsTag,
            ZunUtils::string_format(Translation::text(TextId::MemorySlips), _review.slips), 0.81f,
            0.75f);
    addLine(kFirstSightTag,
            ZunUtils::string_format(Translation::text(TextId::FirstSightMisses),
                                    _review.firstSightMisses),
            0.745f, 0.5f);
    // The board is centred at 0.52 and at most 0.3 high, so it ends at 0.37 or above; this line
    // hangs from 0.34, just under it.
    addLine(kRuleTag, Translation::text(TextId::MemoryGradeRule), 0.34f, 0.42f);
    buildMiniBoard(page);
}

void WinDialog::buildMiniBoard(engine::Node* page) {
    // The board as it was dealt; every card the player forgot is marked with how often.
    const int columns = _record.grid.columns;
    const int rows = _record.grid.rows;
    const engine::Size pageSize = page->getContentSize();
    const float areaW = 0.8f * pageSize.width;
    const float areaH = 0.3f * pageSize.height;
    // Cells are square and the tighter direction decides. On a page of 600 by 800 with 4 columns
    // and 3 rows the choice is between 480 / 4 = 120 and 240 / 3 = 80, so the cell is 80 and the
    // board 320 by 240.
    const float cell = std::min(areaW / columns, areaH / rows);
    engine::Node* board = engine::Node::create();
    board->setContentSize(engine::Size(cell * columns, cell * rows));
    board->setAnchorPoint(Vec2(0.5f, 0.5f));
    page->addChild(board, 1, kMiniBoardTag);
    ZunNode::setPositionRelative(board, 0.5f, 0.52f);
    auto* cache = engine::SpriteFrameCache::getInstance();
    // Stops at the shorter of grid and face list, so a record with fewer faces leaves the
    // remaining cells empty.
    for (int i = 0; i < columns * rows && i < static_cast<int>(_record.faces.size()); ++i) {
        // Cards run along a row first, and row 0 is the lowest. With 4 columns and a cell of 80,
        // card 5 is in column 1, row 1, centred at (120, 120).
        const int column = i % columns;
        const int row = i / columns;
        const Vec2 centre((column + 0.5f) * cell, (row + 0.5f) * cell);
        // A review with fewer entries than cards counts the rest as not forgotten.
        const int forgotten = i < static_cast<int>(_review.forgotten.size())
                                  ? _review.forgotten[static_cast<size_t>(i)]
                                  : 0;
        engine::Node* card = nullptr;
        if (cache->getSpriteFrameByName(_record.faces[static_cast<size_t>(i)]))
            card = engine::Sprite::createWithSpriteFrameName(_record.faces[static_cast<size_t>(i)]);
        // A face whose picture is not in the cache becomes an empty node. Ring and count are
        // placed by the cell, so a forgotten card is still marked.
        if (!card)
            card = engine::Node::create();
        const engine::Size size = card->getContentSize();
        const float side = std::max(size.width, size.height);
        // The longer side fills 0.88 of the cell. An empty node has no side to divide by and keeps
        // its scale.
        if (side > 0.f)
            card->setScale(0.88f * cell / side);
        card->setPosition(centre);
        if (forgotten == 0)
            card->setOpacity(90);  // remembered: in the background
        board->addChild(card, 1, kMiniCardTag + i);
        if (forgotten == 0)
            continue;
        if (engine::DrawNode* ring = engine::DrawNode::create(ZunNode::getWidthSafe(0.006f))) {
            // The ring is 0.92 of a cell wide, slightly more than the card's 0.88, so it frames
            // the picture without touching the next cell's ring.
            const float half = 0.46f * cell;
            ring->drawRect(centre - Vec2(half, half), centre + Vec2(half, half),
                           engine::Color4F(0.9f, 0.1f, 0.1f, 1.f));
            board->addChild(ring, 2);
        }
        if (engine::Label* count =
                engine::Label::createWithBMFont("fonts/button.fnt", "x" + std::to_string(forgotten),
                                                engine::TextHAlignment::CENTER)) {
            count->setAnchorPoint(Vec2(1.f, 1.f));
            // Shrinks the count to at most 0.45 of a cell in height but does not enlarge it; the
            // inner 1 prevents a division by zero for a label without height.
            count->setScale(
                std::min(1.f, 0.45f * cell / std::max(1.f, count->getContentSize().height)));
            count->setColor(engine::Color3B(255, 80, 80));
            count->setPosition(centre + Vec2(0.46f * cell, 0.46f * cell));
            // The offset keeps the count's tag apart from the card's, which uses the same index on
            // the same board.
            board->addChild(count, 3, kMiniCardTag + i + kForgottenCountTag * 1000);
        }
    }
}

// Remembers the choice before applying it, because the running tally calls applyPage again with
// the stored value.
void WinDialog::showMemoryPage(bool memory) {
    if (!hasMemoryPage())
        return;
    _memoryShown = memory;
    applyPage();
}

// Switches pages by visibility, so nothing is rebuilt and a running tally keeps its place. Without
// a memory page it returns early and leaves the visibility of the panel's children to the other
// methods.
void WinDialog::applyPage() {
    if (!_panel)
        return;
    engine::Node* memory = _panel->getChildByTag(kMemoryPageTag);
    if (!memory)
        return;
    for (engine::Node* child : _panel->getChildren()) {
        if (child == memory) {
            child->setVisible(_memoryShown);
            continue;
        }
        // The buttons and the set icon belong to both pages.
        const int tag = child->getTag();
        // Tabs and action buttons are recognised by being widgets. Another kind of node added to
        // the panel counts as part of the result page unless it is excepted here.
        if (dynamic_cast<engine::ui::Widget*>(child) || tag == kSetIconTag)
            continue;
        child->setVisible(!_memoryShown);
    }
    for (int tag : {kResultPageButton, kMemoryPageButton}) {
        engine::Node* tab = _panel->getChildByTag(tag);
        // The tab of the open page is opaque. With _memoryShown false, the result tab compares
        // false with false and gets 255, while the memory tab gets 150.
        if (tab)
            tab->setOpacity((tag == kMemoryPageButton) == _memoryShown ? 255 : 150);
    }
}

void WinDialog::showSetIcon() {
    if (!_panel)
        return;
    // The frame's name is made from the level, so level 3 asks for "set3"; a level without such a
    // picture shows no icon.
    engine::Sprite* icon =
        engine::Sprite::createWithSpriteFrameName("set" + std::to_string(_result.level));
    if (!icon)
        return;
    // Depth 100 keeps the icon above the contents of both pages.
    _panel->addChild(icon, 100, kSetIconTag);
    ZunNode::setPositionRelative(icon, 0.5f, 0.98f);
    ZunUtils::elasticShow(icon);
    SndProcessor::getInstance()->playSound(kSoundSetIcon);
}

void WinDialog::postShowHideHandler(DialogState::Type state) {
    // Back from the challenge's code on top: input again, the tally as it stands.
    if (state == DialogState::Activate) {
        setDialogTouchEnabled(true, 0.1f);
        return;
    }
    if (state != DialogState::Show && state != DialogState::Unhide)
        return;
    setDialogTouchEnabled(true, 0.1f);
    // A fresh showing begins the tally at its first step; the return from Activate above leaves
    // the step untouched, so a tally in progress is not restarted.
    _tallyStep = 0;
    runAction(Sequence::create(
        {DelayTime::create(0.5f), CallFunc::create([this] { updateScores(0.f); })}));
    if (_panel) {
        const engine::Size size = _panel->getContentSize();
        if (engine::ParticleSystemQuad* effect = PopUpParts::addEffectToPanel(
                _panel, "particles/pa_win.plist", kWinBatchTag, 5, kWinEffectTag,
                Vec2(0.5f * size.width, 0.9f * size.height))) {
            const float spread = ZunNode::getWidthSafe(0.03f);
            // The win particles start from a small area around the point near the panel's top
            // instead of from one single spot.
            effect->setPosVar(Vec2(spread, spread));
        }
    }
    SndProcessor::getInstance()->playSound(kSoundWin);
}

// Shows one part and moves it into the total: the value runs down to 0 while the total runs up to
// the new sum. With parts of 1000, 200 and 150 the total's targets are 1000, 1200 and 1350. Both
// counters start in the same callback, so they run side by side.
void WinDialog::showTallyPart(int textId, int value) {
    if (!_caption || !_value || !_total)
        return;
    _caption->setString(Translation::text(textId));
    _caption->runAction(FadeIn::create(kFadeIn));
    _value->setString(ZunUtils::toStringWithSeparator(value));
    _value->setCurrentCount(value);
    _value->setTargetCount(0);
    _tallyTotal += value;
    _total->setTargetCount(_tallyTotal);
    LabelCounter* valueCounter = _value;
    LabelCounter* total = _total;
    auto count = CallFunc::create([valueCounter, total] {
        SndProcessor::getInstance()->playSound(kSoundCount);
        valueCounter->animate();
        total->animate();
    });
    // The shared count callback must run once per part. In the first step it hangs on the total's
    // own fade-in, so the value just fades in; later the total is already visible and the value's
    // sequence carries it.
    if (_tallyStep == 0) {
        // The first part fades the total in as well and starts counting from it.
        _value->runAction(FadeIn::create(kFadeIn));
        _total->runAction(
            Sequence::create({FadeIn::create(kFadeIn), DelayTime::create(kCountDelay), count}));
    } else {
        _value->runAction(
            Sequence::create({FadeIn::create(kFadeIn), DelayTime::create(kCountDelay), count}));
    }
}

// Fades the part out and continues the tally from the end of the value's fade, so the next number
// is not set while the old one is still visible.
void WinDialog::hideTallyPart(bool withGlow) {
    if (_caption)
        _caption->runAction(FadeOut::create(kFadeOut));
    if (_value) {
        _value->runAction(Sequence::create(
            {FadeOut::create(kFadeOut), CallFunc::create([this] { updateScores(0.f); })}));
    }
    if (withGlow && _glow) {
        // With reduced motion the glow still appears, but stands still.
        _glow->setVisible(true);
        if (!Pref::getInstance()->getReduceMotion()) {
            // Decoration: a soft glow turning needs fewer frames than the loop's full rate.
            engine::Action* turn =
                engine::RepeatForever::create(engine::RotateBy::create(2.f, 120.f));
            turn->setFrameRate(kGlowFrameRate);
            _glow->runAction(turn);
        }
    }
}

void WinDialog::showTotalCaption() {
    if (!_caption || !_panel) {
        // Without a caption there is no fade to wait for, so the tally goes straight on to the
        // stars.
        updateScores(0.f);
        return;
    }
    // The caption was built to grow right from the panel's left side; for the closing word it is
    // moved to the middle, which needs a new anchor and alignment as well as a new position.
    _caption->setAnchorPoint(Vec2(0.5f, 0.5f));
    _caption->setAlignment(engine::TextHAlignment::CENTER);
    _caption->setString(Translation::text(TextId::Total));
    _caption->setPositionX(0.5f * _panel->getContentSize().width);
    _caption->runAction(Sequence::create(
        {FadeIn::create(kFadeIn), DelayTime::create(kCountDelay), CallFunc::create([this] {
             if (_total)
                 ZunUtils::elasticWoble(_total);
             // The caption's sequence carries the tally on: once it has faded in and waited, the
             // total wobbles, the stars begin and the statistics appear.
             updateScores(0.f);
             showStatistics();
         })}));
}

void WinDialog::showStatistics() {
    if (!_panel)
        return;
    struct Entry {
        const char* icon;
        float x;
        std::string value;
        engine::Color3B colour;
    };
    // A relaxed game had no clock: the watch says so instead of showing seconds left.
    const Entry entries[3] = {
        {"winsmini", 0.17f, std::to_string(_result.goodMatches), engine::Color3B(0, 255, 0)},
        {"lostsmini", 0.45f, std::to_string(_result.badMatches), engine::Color3B(191, 0, 0)},
        {"watchmini", 0.76f,
         _result.relaxedClock ? Translation::text(TextId::Relaxed)
                              : std::to_string(_result.timeLeft),
         engine::Color3B(0, 163, 191)},
    };
    for (const Entry& entry : entries) {
        engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(entry.icon);
        if (!icon)
            continue;
        icon->setScale(0.75f);
        _panel->addChild(icon, 1, kStatsTag);
        ZunNode::setPositionRelative(icon, entry.x, 0.28f);
        engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", entry.value,
                                                               engine::TextHAlignment::LEFT);
        if (!label)
            continue;
        label->setAnchorPoint(Vec2(0.f, 0.5f));
        // Up to 1.2 times, as far as the panel's edge allows.
        const float room = _panel->getContentSize().width * (0.97f - entry.x) / 0.75f -
                           icon->getContentSize().width * 0.6f;
        label->setScale(1.2f);
        ZunNode::fitWidth(label, room);
        label->setColor(entry.colour);
        icon->addChild(label, 1, 1);
        ZunNode::setPositionRelative(label, 1.1f, 0.4f);
    }
}

// Turns an empty place into a lit star by swapping its frame, which keeps its position, scale and
// tag. The index runs from 0 to 2 and selects the place, its particles and its sound.
void WinDialog::lightStar(int index) {
    if (!_panel)
        return;
    auto* place = dynamic_cast<engine::Sprite*>(_panel->getChildByTag(kStarTags[index]));
    if (!place)
        return;
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("star"))
        place->setSpriteFrame(frame);
    ZunUtils::elasticWoble(place);
    if (engine::ParticleSystemQuad* effect =
            PopUpParts::addEffectToPanel(_panel, "particles/pa_star.plist", kStarBatchTag, 4,
                                         kStarEffectTags[index], place->getPosition())) {
        const float spread = ZunNode::getWidthSafe(0.01f);
        effect->setPosVar(Vec2(spread, spread));
    }
    SndProcessor::getInstance()->playSound(kSoundStars[index]);
}

std::string WinDialog::starReasonText() const {
    // The mode's column selects the grades that the reason is worked out from, so the text follows
    // the limits of the mode that was played.
    const ModeScoreValues values =
        modeScoreValues(GameData::kqWinScore, GameData::kqStars, _result.modeColumn);
    const StarReason reason = starReasonFor(_result, values.grades);
    switch (reason.kind) {
        case StarReason::Kind::TooManyMisses:
            // Keeps the table index inside its three texts: stars 1 to 3 map to entries 0 to 2,
            // and another number gives an empty line.
            if (reason.forStars < 1 || reason.forStars > 3)
                return "";
            // The text receives the misses allowed first and the misses made second; a translation
            // has to keep that order.
            return ZunUtils::string_format(
                Translation::text(kTextMissesForStars[reason.forStars - 1]), reason.missesAllowed,
                _result.badMatches);
        case StarReason::Kind::TimeRanOut:
            return Translation::text(TextId::TimeRanOut);
        case StarReason::Kind::RelaxedClock:
            return Translation::text(TextId::RelaxedNoTimeStar);
        case StarReason::Kind::AllStars:
            return Translation::text(TextId::AllStars);
    }
    return "";
}

// Last part of the tally: the reason line, then the trophies right and the energy left of the
// total. The coin joins the total when the energy has faded in.
void WinDialog::showRewards() {
    if (!_panel)
        return;
    // One line between the counters and the buttons that says why the stars are what they are,
    // drawn smaller where a language needs more room.
    if (engine::Label* reason = engine::Label::createWithBMFont("fonts/store.fnt", starReasonText(),
                                                                engine::TextHAlignment::CENTER)) {
        reason->setScale(kStarReasonScale);
        ZunNode::fitWidth(reason, 0.9f * _panel->getContentSize().width);
        reason->setOpacity(0);
        _panel->addChild(reason, 1, kStarReasonTag);
        ZunNode::setPositionRelative(reason, 0.5f, 0.222f);
        reason->runAction(FadeIn::create(kFadeIn));
    }
    auto makeReward = [this](const std::string& text, float fx, const std::string& icon,
                             float gap) -> engine::Label* {
        engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", text,
                                                               engine::TextHAlignment::CENTER);
        if (!label)
            return nullptr;
        // Set before addIconRightOf, which reads the label's scale to place and size the icon.
        label->setScale(0.8f);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setOpacity(0);
        _panel->addChild(label, 1, kRewardTag);
        ZunNode::setPositionRelative(label, fx, 0.39f);
        addIconRightOf(label, icon, gap);
        return label;
    };
    if (engine::Label* trophies = makeReward(ZunUtils::string_format("%d ", _result.trophies),
                                             0.75f, "xpmini", ZunNode::getWidthSafe(0.04f))) {
        trophies->runAction(Sequence::create({FadeIn::create(kFadeIn), CallFunc::create([trophies] {
                                                  ZunUtils::elasticWoble(trophies);
                                              })}));
    }
    if (engine::Label* energy = makeReward(ZunUtils::string_format("+%d ", _result.energyReward),
                                           0.19f, "boltmini", ZunNode::getWidthSafe(0.03f))) {
        LabelCounter* total = _total;
        energy->runAction(Sequence::create(
            {FadeIn::create(kFadeIn), CallFunc::create([energy, total] {
                 ZunUtils::elasticWoble(energy);
                 if (!total)
                     return;
                 engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName("coinmini");
                 if (!coin)
                     return;
                 // The negative anchor leaves a gap of 0.15 of the coin's width after the number.
                 // As a child of the total, the coin shrinks along with it.
                 coin->setAnchorPoint(Vec2(-0.15f, 0.39f));
                 const engine::Size size = total->getContentSize();
                 coin->setPosition(Vec2(size.width, 0.5f * size.height));
                 total->addChild(coin, 1);
                 ZunUtils::elasticShow(coin);
             })}));
    }
    if (_total) {
        // The total was built at 1.32 and shrinks to 1.1 between the two rewards.
        _total->runAction(
            Sequence::create({DelayTime::create(0.6f), engine::ScaleTo::create(0.5f, 1.1f)}));
    }
}

void WinDialog::updateScores(float) {
    // Cases set _tallyStep before they start or call anything that leads back here; the star steps
    // and a missing caption call this method directly, and with the old step still stored the same
    // case would run again.
    const int step = _tallyStep;
    switch (step) {
        case 0: {
            ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ForceSync);
            _starsShown = _result.stars;
            std::string message;
            const GameTable& texts = GameData::kqWinText;
            if (!texts.empty() && _starsShown >= 0) {
                // A random row gives the wording and the number of stars gives the column: 2 stars
                // read cells[2], headed "two stars". An empty table or a negative star count
                // leaves the message empty.
                const int row =
                    engine::RandomHelper::random_int<int>(0, static_cast<int>(texts.size()) - 1);
                const engine::ValueVector& cells = texts[static_cast<size_t>(row)];
                // Columns by stars, as the table's headings name them.
                static const char* const kStarColumns[] = {"zero stars", "one star", "two stars",
                                                           "three stars"};
                if (static_cast<size_t>(_starsShown) < cells.size())
                    message = cells[static_cast<size_t>(_starsShown)].asString();
                // The heading list has four entries, which this test protects. Rows are counted
                // from 1 in the lookup, so row 0 is asked for as "1", and the table's own cell
                // goes along as the last argument.
                if (_starsShown < 4)
                    message = Translation::tableText("kqwintext", std::to_string(row + 1),
                                                     kStarColumns[_starsShown], message);
            }
            if (_message) {
                _message->setString(message);
                _message->setOpacity(0);
                _message->runAction(FadeIn::create(kFadeIn));
            }
            if (_total) {
                _total->setOpacity(0);
                // This callback is what carries the tally on after the parts shown in steps 0, 2
                // and 4; those steps schedule no further call themselves.
                _total->setUpdateCallback(this, &WinDialog::updateScores);
            }
            showTallyPart(TextId::Score, _result.score);
            _tallyStep = 1;
            break;
        }
        case 1:
            _tallyStep = 2;
            if (_caption)
                _caption->runAction(
                    Sequence::create({DelayTime::create(kCountDelay), FadeOut::create(kFadeOut)}));
            if (_value)
                _value->runAction(
                    Sequence::create({DelayTime::create(0.25f), FadeOut::create(kFadeOut),
                                      CallFunc::create([this] { updateScores(0.f); })}));
            // The stamp appears once the score itself has been shown, and only for an improved
            // score.
            if (_result.improvedScore && _panel) {
                if (engine::Sprite* stamp = engine::Sprite::createWithSpriteFrameName("stamp")) {
                    stamp->setScale(1.15f);
                    stamp->setRotation(30.f);
                    _panel->addChild(stamp, 1, kStampTag);
                    ZunNode::setPositionRelative(stamp, 0.85f, 0.872f);
                    ZunUtils::elasticWoble(stamp);
                }
            }
            break;
        case 2:
            _tallyStep = 3;
            showTallyPart(TextId::ExtraBonus, _result.extraBonus);
            break;
        case 3:
            _tallyStep = 4;
            // The glow is switched on here and not again in step 5, where a second call would add
            // another endless rotation to it.
            hideTallyPart(true);
            break;
        case 4:
            _tallyStep = 5;
            showTallyPart(TextId::TimeBonus, _result.timeBonus);
            break;
        case 5:
            _tallyStep = 6;
            hideTallyPart(false);
            break;
        case 6:
            _tallyStep = 7;
            showTotalCaption();
            break;
        case 7:
        // Steps 7 and 8 handle stars 0 and 1. With 3 stars both wait before going on; with 1 star
        // step 7 lights it and runs through step 8 into step 9 at once; with none, both pass
        // without light or pause.
        case 8: {
            const int index = step - 7;
            _tallyStep = step + 1;
            if (_starsShown > index)
                lightStar(index);
            // The next star waits only when there is one to light.
            if (_starsShown > index + 1) {
                runAction(Sequence::create({DelayTime::create(kStarInterval),
                                            CallFunc::create([this] { updateScores(0.f); })}));
            } else {
                updateScores(0.f);
            }
            break;
        }
        case 9:
            _tallyStep = 10;
            // The third star has its own step because a pause follows it in every case, before the
            // rewards.
            if (_starsShown >= 3)
                lightStar(2);
            runAction(Sequence::create(
                {DelayTime::create(kCountDelay), CallFunc::create([this] { updateScores(0.f); })}));
            break;
        case 10:
            // A later call lands in default and changes nothing in the tally.
            _tallyStep = kTallyDone;
            showRewards();
            break;
        default:
            break;
    }
    // A step may have added nodes to the panel. A stamp added while the memory page is open, for
    // example, is hidden here until the player switches back.
    applyPage();
}

// Particles are found by batch tag and effect tag, so the pairs must match those used when the
// effects were added.
void WinDialog::stopEffects() {
    stopParticleSystems(this, kWinBatchTag, kWinEffectTag);
    for (int tag : kStarEffectTags)
        stopParticleSystems(this, kStarBatchTag, tag);
}

// Reuses the code dialog if one is registered, else creates it with this dialog's own target and
// callback. The challenge is handed over before run starts the transition.
void WinDialog::openChallengeCode() {
    auto* code = dynamic_cast<ChallengeCodeDialog*>(getDialogByTag(DialogTag::ChallengeCodeDialog));
    if (!code)
        code = ChallengeCodeDialog::create(_target, _callback, DialogTag::ChallengeCodeDialog);
    if (!code)
        return;
    code->setChallenge(_challengeBoard, _challengePlay);
    code->setStates(DialogState::Show, DialogState::Show);
    code->setPositions(DialogPosition::Below, DialogPosition::Origin);
    // This dialog is named for deactivation before and activation after the transition; coming
    // back, it gets the Activate state, which postShowHideHandler answers with input alone.
    code->setPreDeactivateTags(DialogTag::WinDialog);
    code->setPostActivateTags(DialogTag::WinDialog);
    code->run();
}

void WinDialog::closeSelf() {
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Right);
    run();
}

void WinDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    const int tag = node->getTag();
    // Page tabs and the challenge leave the dialog open, so they return before energy is spent or
    // effects are stopped.
    if (tag == kResultPageButton || tag == kMemoryPageButton) {
        SndProcessor::getInstance()->playClick();
        showMemoryPage(tag == kMemoryPageButton);
        return;
    }
    if (tag == kChallengeButton) {
        SndProcessor::getInstance()->playClick();
        openChallengeCode();
        return;
    }
    if (tag != kMenuButton && tag != kAgainButton)
        return;
    if (tag == kAgainButton) {
        CoinsManager* coins = CoinsManager::getInstance();
        // The button is greyed out when the energy does not cover the game; never go below 0.
        if (coins->getEnergy() < _result.energyCost)
            return;
        coins->substractEnergy(_result.energyCost);
        // Saved at once, so the spent energy is stored before the next game begins.
        coins->save();
    }
    // Effects end before the dialog starts sliding out, for both ways of leaving.
    stopEffects();
    SndProcessor::getInstance()->playClick();
    closeSelf();

    auto* board = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::GameDialog));
    if (tag == kMenuButton) {
        // Going to the menu moves the board out to the right as well, then brings the menu back
        // where it stands. Either dialog may be absent and is then skipped.
        if (board) {
            board->setStates(DialogState::Show, DialogState::Close);
            board->setPositions(DialogPosition::Current, DialogPosition::Right);
            board->run();
        }
        if (auto* menu = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::MainDialog))) {
            menu->setStates(DialogState::Unhide, DialogState::Show);
            menu->setPositions(DialogPosition::Current, DialogPosition::Current);
            menu->run();
        }
        return;
    }
    if (board) {
        board->setStates(DialogState::Unhide, DialogState::Show);
        board->setPositions(DialogPosition::Current, DialogPosition::Current);
        // The reset is requested before run, so the board already knows about the new deal when it
        // comes back.
        if (auto* game = dynamic_cast<GameDialog*>(board))
            game->setNeedReset(true);
        board->run();
    }
}
