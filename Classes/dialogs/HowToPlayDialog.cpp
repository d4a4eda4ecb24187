/*
 * Builds a page of rules in a few updates and shows them as rows in a scrolling list. openOver
 * finds or makes the page and runs it above the dialog it was called from. The build then adds the
 * panel, the close button with the title, and the rows, in that order, because the later parts are
 * placed inside the panel. The rows are measured first and positioned afterwards, since their
 * places are counted down from the total height.
 */
#include "dialogs/HowToPlayDialog.h"

#include <algorithm>
#include <vector>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/PopUpParts.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/ScrollPage.h"

namespace {

// One rule: the picture the game shows for it and its text.
struct Rule {
    const char* frame;
    int textId;
};

// The order here is the order on the page. An added entry becomes a row without any other change,
// as addRules walks the whole table.
constexpr Rule kRules[] = {
    {"set0", TextId::RulePairs},       {"moves", TextId::RuleMisses},
    {"watchmini", TextId::RuleClock},  {"star", TextId::RuleStars},
    {"coinmini", TextId::RuleRewards}, {"dfc11", TextId::RulePlain},
    {"dfc21", TextId::RuleGravity},    {"dfc31", TextId::RuleSwapping},
    {"flagmini", TextId::RuleDaily},
};

constexpr float kPanelWidth = 0.92f;   // of the safe width
constexpr float kPanelHeight = 0.8f;   // of the safe height
constexpr float kListWidth = 0.86f;    // of the panel
constexpr float kListHeight = 0.8f;    // of the panel
constexpr float kListY = 0.45f;        // of the panel, the list's middle
constexpr float kTitleY = 0.92f;       // of the panel
constexpr float kTitleRoom = 0.66f;    // of the panel's width, clear of the close button
constexpr float kPictureSide = 0.13f;  // of the safe width
constexpr float kRowGap = 0.04f;       // of the safe width
const engine::Color3B kTitleColor(110, 62, 30);

}  // namespace

HowToPlayDialog* HowToPlayDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new HowToPlayDialog(), target, callback, tag);
}

HowToPlayDialog* HowToPlayDialog::openOver(Dialog* over) {
    // A page that already exists under the tag is used again, so a second call does not stack
    // another one. The caller must pass a real dialog, as `over` is used unchecked.
    auto* page = dynamic_cast<HowToPlayDialog*>(over->getDialogByTag(DialogTag::HowToPlayDialog));
    if (!page)
        page = create(over->getTarget(), over->getCallback(), DialogTag::HowToPlayDialog);
    if (!page)
        return nullptr;
    page->setStates(DialogState::Show, DialogState::Show);
    page->setPositions(DialogPosition::Right, DialogPosition::Origin);
    page->setPreDeactivateTags(over->getTag());
    page->setPostActivateTags(over->getTag());
    page->run();
    return page;
}

void HowToPlayDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Step 3 ends the build and returns before the step is raised. Values beyond it change nothing, so
// the rows cannot be added twice.
void HowToPlayDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            _panel = PopUpParts::addCentredPanel(
                this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), kPanelWidth,
                                              kPanelHeight));
            break;
        case 2:
            PopUpParts::addPlainCloseButton(_panel, touchHandler());
            addTitle();
            break;
        case 3:
            addRules();
            finishContentBuild();
            return;
        default:
            return;
    }
    ++_buildStep;
}

void HowToPlayDialog::addTitle() {
    if (!_panel)
        return;
    engine::Label* title =
        engine::Label::createWithBMFont("fonts/store.fnt", Translation::text(TextId::HowToPlay));
    if (!title)
        return;
    title->setColor(kTitleColor);
    _panel->addChild(title, 1, kTitleTag);
    ZunNode::setPositionRelative(title, 0.5f, kTitleY);
    // Done last, when the label has its text. The title is centred, so a limit of 0.66 leaves 0.17
    // of the panel's width free on either side.
    ZunNode::fitWidth(title, kTitleRoom * _panel->getContentSize().width);
}

void HowToPlayDialog::addRules() {
    if (!_panel)
        return;
    const engine::Size panel = _panel->getContentSize();
    const engine::Size view(panel.width * kListWidth, panel.height * kListHeight);
    const float side = ZunNode::getWidthSafe(kPictureSide);
    const float gap = ZunNode::getWidthSafe(kRowGap);
    // What the picture and the gap leave over: a view 800 wide with a side of 130 and a gap of 40
    // gives lines of 630.
    const float textWidth = view.width - side - gap;

    // Each row: the picture in a square on the left, the text beside it from the row's top.
    struct Row {
        engine::Sprite* picture;
        engine::Label* text;
        float height;
    };
    std::vector<Row> rows;
    float total = 0.f;
    for (const Rule& rule : kRules) {
        engine::Label* text = engine::Label::createWithBMFont(
            "fonts/credits.fnt", Translation::text(rule.textId), engine::TextHAlignment::LEFT,
            static_cast<int>(textWidth));
        // Without its text the whole rule is left out. A missing picture only leaves its square
        // empty, and the text keeps its place.
        if (!text)
            continue;
        // Anchored at its top left corner, so the row's top can be used directly as the text's
        // height position.
        text->setAnchorPoint(engine::Vec2(0.f, 1.f));
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(rule.frame);
        if (picture) {
            const engine::Size own = picture->getContentSize();
            // The smaller factor keeps the whole picture inside the square without distorting it:
            // 200 by 100 in a square of 130 is scaled by 0.65 to 130 by 65. The size test avoids a
            // division by zero.
            if (own.width > 0.f && own.height > 0.f)
                picture->setScale(std::min(side / own.width, side / own.height));
        }
        // A row is never lower than its picture's square. With a side of 130 and a gap of 40, a
        // text 90 high gives 170 and a text 210 high gives 250.
        const float height = std::max(side, text->getContentSize().height) + gap;
        rows.push_back({picture, text, height});
        total += height;
    }

    engine::Node* block = engine::Node::create();
    block->setContentSize(engine::Size(view.width, total));
    // Heights count upwards from the block's bottom, so the first row starts at the total. Rows of
    // 170 and 250 start at 420 and 250, and the last gap stays free below the second.
    float top = total;
    for (const Row& row : rows) {
        if (row.picture) {
            // The picture is placed by its middle, hence the half side from the left and from the
            // row's top.
            row.picture->setPosition(engine::Vec2(side / 2.f, top - side / 2.f));
            block->addChild(row.picture, 1);
        }
        row.text->setPosition(engine::Vec2(side + gap, top));
        block->addChild(row.text, 1);
        top -= row.height;
    }

    ScrollPage* list = ScrollPage::create();
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setClippingEnabled(true);
    list->setContentSize(view);
    list->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _panel->addChild(list, 1);
    ZunNode::setPositionRelative(list, 0.5f, kListY);
    // The block goes in complete, with its size set and its rows placed, and finalize follows as
    // the last call on the list.
    list->addBlock(block);
    list->finalize();
}

void HowToPlayDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, kWaitInterval);
}

void HowToPlayDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    // Nothing but the close button reacts here; null stands for a touch that is to be ignored.
    if (!node || node->getTag() != kCloseButton)
        return;
    SndProcessor::getInstance()->playClick();
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Above);
    run();
}
