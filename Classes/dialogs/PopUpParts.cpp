/*
 * Builds the parts that pop-ups share: panels, buttons, labels, counters and short effects, plus
 * the hand-over from a result dialog to the menu. Most functions create a node, size it from the
 * safe screen area or its panel, attach it and return it, giving null when the main part can't be
 * made, so callers must check. Nothing is remembered between calls; parts are found again through
 * their tags, as getCounter does with what addCounterBlock built. The parent owns what is
 * returned.
 */
#include "dialogs/PopUpParts.h"

#include <algorithm>

#include "content/SndProcessor.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/Pref.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/LabelCounter.h"
#include "widgets/UiButton.h"

namespace PopUpParts {

namespace {
// Seconds between the call and the header's appearance.
constexpr float kHeaderDelay = 0.5f;
constexpr int kHeaderSound = kSndTitle;
}  // namespace

engine::Scale9Sprite* createPanel(const std::string& frame, float widthSafe, float heightSafe) {
    engine::Scale9Sprite* panel = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    if (!panel)
        return nullptr;
    const engine::Size picture = panel->getOriginalSize();
    // The cap insets keep the borders unstretched. A picture 250 by 268 gets caps of 100 on every
    // side and a stretching centre of 50 by 68. Both divisors must stay above 2, or no centre is
    // left.
    const float capX = picture.width / 2.5f;
    const float capY = picture.height / 2.68f;
    panel->setCapInsets(
        engine::Rect(capX, capY, picture.width - 2.f * capX, picture.height - 2.f * capY));
    panel->setPreferredSize(
        engine::Size(ZunNode::getWidthSafe(widthSafe), ZunNode::getHeightSafe(heightSafe)));
    return panel;
}

// The blank has the size the panel would have had, so content laid out relative to it still lands
// in the right places when the picture is missing.
engine::Scale9Sprite* createPanelOrBlank(const std::string& frame, float widthSafe,
                                         float heightSafe) {
    if (engine::Scale9Sprite* panel = createPanel(frame, widthSafe, heightSafe))
        return panel;
    engine::Scale9Sprite* blank = engine::Scale9Sprite::create();
    if (blank)
        blank->setContentSize(
            engine::Size(ZunNode::getWidthSafe(widthSafe), ZunNode::getHeightSafe(heightSafe)));
    return blank;
}

engine::Node* addCentredPanel(engine::Node* dialog, engine::Node* panel) {
    // Accepts null so that createPanel's result can be passed straight in; `dialog` itself must
    // not be null.
    if (!panel)
        return nullptr;
    dialog->addChild(panel, 1, NodeTag::DialogPanel);
    ZunNode::setPositionRelative(panel, 0.5f, 0.5f);
    return panel;
}

void showHeaderLater(engine::Node* panel, const std::string& picture, bool fromFrame) {
    if (!panel)
        return;
    // The action runs on the panel that the callback captures, which ties the wait to that panel.
    // The picture's name is captured by value because the caller's string may be gone by the time
    // the delay ends.
    panel->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kHeaderDelay),
         engine::CallFunc::create([panel, picture, fromFrame] {
             engine::Sprite* header = fromFrame ? engine::Sprite::createWithSpriteFrameName(picture)
                                                : engine::Sprite::create(picture);
             // Without its picture the header is skipped altogether, sound included.
             if (!header)
                 return;
             panel->addChild(header, 100, kPanelHeaderTag);
             ZunNode::setPositionRelative(header, 0.5f, 0.98f);
             ZunUtils::elasticShow(header);
             SndProcessor::getInstance()->playSound(kHeaderSound);
         })}));
}

WobleButton* addCloseButton(engine::Node* panel, const std::string& normal,
                            const std::string& disabled,
                            engine::ui::Widget::ccWidgetTouchCallback callback) {
    WobleButton* button =
        createUiButton(normal, normal, disabled, engine::ui::TextureResType::PLIST,
                       std::move(callback), ButtonTag::Close);
    if (!button)
        return nullptr;
    const engine::Size size = panel->getContentSize();
    // Both offsets come from the safe width, so the button keeps the same distance from the corner
    // whatever the panel's size. On a panel 1000 wide with a safe width of 1000, x is 915. The
    // panel must not be null here.
    button->setPosition(engine::Vec2(size.width - ZunNode::getWidthSafe(0.085f),
                                     size.height - ZunNode::getWidthSafe(0.087f)));
    panel->addChild(button, 2);
    return button;
}

WobleButton* addPlainCloseButton(engine::Node* panel,
                                 engine::ui::Widget::ccWidgetTouchCallback callback) {
    if (!panel)
        return nullptr;
    WobleButton* close = addCloseButton(panel, "btnclose1off", "", std::move(callback));
    // The picture is shown whole rather than stretched in nine parts.
    if (close)
        close->setScale9Enabled(false);
    return close;
}

// Laid out from the right: the icon touches the right edge and the counter ends just left of it,
// growing leftwards as its number gets longer. `parent` must not be null.
engine::Node* addCounterBlock(engine::Node* parent, int tag, float widthSafe, float heightSafe,
                              const std::string& icon) {
    engine::Node* block = engine::Node::create();
    block->setContentSize(
        engine::Size(ZunNode::getWidthSafe(widthSafe), ZunNode::getHeightSafe(heightSafe)));
    block->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    parent->addChild(block, 1, tag);
    const engine::Size size = block->getContentSize();
    float iconWidth = 0.f;
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(icon)) {
        picture->setAnchorPoint(engine::Vec2(1.f, 0.5f));
        block->addChild(picture, 1, kIconTag);
        ZunNode::setPositionRelative(picture, 1.f, 0.5f);
        // Uses the icon's drawn width. It stays 0 without an icon, and the counter then moves over
        // to the right edge, less the gap.
        iconWidth = picture->getContentSize().width * picture->getScaleX();
    }
    if (LabelCounter* counter = LabelCounter::createWithBMFont("fonts/store.fnt", "0")) {
        counter->setScale(0.9f);
        counter->setAdditionalKerning(ZunNode::getWidthSafe(0.001f));
        counter->setAnchorPoint(engine::Vec2(1.f, 0.5f));
        block->addChild(counter, 1, kCounterTag);
        const float gap = ZunNode::getWidthSafe(0.01f);
        // In a block 300 wide with an icon of 60 and a gap of 10, the counter ends at 230, and the
        // same 230 is its greatest width.
        counter->setPosition(engine::Vec2(size.width - iconWidth - gap, size.height * 0.5f));
        counter->setMaxCountWidth(size.width - iconWidth - gap);
    }
    return block;
}

LabelCounter* getCounter(engine::Node* parent, int blockTag) {
    if (!parent)
        return nullptr;
    engine::Node* block = parent->getChildByTag(blockTag);
    // The cast also gives null when the block has no counter, so a missing block and a missing
    // counter look alike to the caller.
    return block ? dynamic_cast<LabelCounter*>(block->getChildByTag(kCounterTag)) : nullptr;
}

WobleButton* addPanelTextButton(engine::Node* panel, const std::string& normal,
                                const std::string& disabled, int tag, const std::string& title,
                                float relX, engine::ui::Widget::ccWidgetTouchCallback callback) {
    WobleButton* button = createUiButton(
        normal, normal, disabled, engine::ui::TextureResType::PLIST, std::move(callback), tag,
        title, "fonts/button.fnt", 32.f * ZunNode::getPtmScale());
    if (!button)
        return nullptr;
    const engine::Size panelSize = panel->getContentSize();
    // At 0.45 of the panel's width, two buttons fit side by side, for example at `relX` 0.25 and
    // 0.75.
    const engine::Size size(0.45f * panelSize.width, ZunNode::getWidthSafe(0.14f));
    button->setContentSize(size);
    panel->addChild(button, 1);
    // Places the button 0.9 of its own height above the panel's bottom: 100 high on a panel of 500
    // gives 0.18, or 90 units up. A panel without height gets 0 instead of a division by zero.
    const float relY = panelSize.height > 0.f ? 0.9f * size.height / panelSize.height : 0.f;
    ZunNode::setPositionRelative(button, relX, relY);
    return button;
}

// The result and the board leave to the right while the menu comes back in place. For each dialog
// the states and positions are set before run(), which acts on them. The board and menu are looked
// up through the result, and one that isn't there is skipped.
void closeResultToMenu(Dialog* result) {
    result->setStates(DialogState::Close, DialogState::Close);
    result->setPositions(DialogPosition::Current, DialogPosition::Right);
    result->run();
    if (auto* board = dynamic_cast<Dialog*>(result->getDialogByTag(DialogTag::GameDialog))) {
        board->setStates(DialogState::Show, DialogState::Close);
        board->setPositions(DialogPosition::Current, DialogPosition::Right);
        board->run();
    }
    if (auto* menu = dynamic_cast<Dialog*>(result->getDialogByTag(DialogTag::MainDialog))) {
        menu->setStates(DialogState::Unhide, DialogState::Show);
        menu->setPositions(DialogPosition::Current, DialogPosition::Current);
        menu->run();
    }
}

void fitCaption(engine::Label* caption, float scale, float room) {
    if (!caption)
        return;
    // The content size doesn't include the scale, so the test below multiplies by it and the line
    // width divides by it. At scale 0.8 with room for 300, a caption 500 wide would show at 400,
    // so it wraps at 375, which shows as 300.
    caption->setScale(scale);
    if (caption->getContentSize().width * scale > room &&
        caption->getString().find(' ') != std::string::npos)
        caption->setMaxLineWidth(room / scale);
    // Comes last to catch what wrapping couldn't solve, such as one word longer than a line.
    ZunNode::fitWidth(caption, room);
}

engine::Label* addPanelLabel(engine::Node* panel, const char* font, const std::string& text,
                             int tag, float scale, const engine::Vec2& at, float widthFraction) {
    engine::Label* label =
        panel ? engine::Label::createWithBMFont(font, text, engine::TextHAlignment::CENTER)
              : nullptr;
    if (!label)
        return nullptr;
    label->setScale(scale);
    // Follows setScale because the fit starts from the wanted scale; the other way round, setScale
    // would undo it.
    ZunNode::fitWidth(label, panel->getContentSize().width * widthFraction);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->addChild(label, 1, tag);
    ZunNode::setPositionRelative(label, at);
    return label;
}

engine::Node* showAmount(engine::Node* panel, int amount, const std::string& icon,
                         const engine::Vec2& relPosition) {
    if (!panel)
        return nullptr;
    // Sign first, then the digits appended (prepending to a temporary trips gcc's -Wrestrict).
    std::string text = amount >= 0 ? "+" : "-";
    // The sign is already written, so the digits are made from the positive amount. Zero shows as
    // "+0" and counts as a gain.
    text += ZunUtils::toStringWithSeparator(amount >= 0 ? amount : -amount);
    engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", text);
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(icon);
    if (!label)
        return nullptr;
    const float gap = ZunNode::getWidthSafe(0.01f);
    const float textWidth = label->getContentSize().width;
    const float iconWidth = picture ? picture->getContentSize().width : 0.f;
    const float height =
        std::max(label->getContentSize().height, picture ? picture->getContentSize().height : 0.f);
    auto* amountNode = engine::Node::create();
    // The fade below runs on the parent node; without cascading, the text and icon would stay
    // fully visible until removed.
    amountNode->setCascadeOpacityEnabled(true);
    amountNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Text of 80, a gap of 10 and an icon of 40 make 130. With the anchor in the middle, text and
    // icon are centred as a pair; without an icon the gap is dropped too.
    amountNode->setContentSize(engine::Size(textWidth + (picture ? gap + iconWidth : 0.f), height));
    // Gains in green, costs in red.
    label->setColor(amount >= 0 ? engine::Color3B(150, 240, 120) : engine::Color3B(255, 130, 115));
    label->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    label->setPosition(0.f, height / 2.f);
    amountNode->addChild(label, 0);
    if (picture) {
        picture->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        picture->setPosition(textWidth + gap, height / 2.f);
        amountNode->addChild(picture, 0, kIconTag);
    }
    panel->addChild(amountNode, 50, kAmountTag);
    ZunNode::setPositionRelative(amountNode, relPosition.x, relPosition.y);

    // With reduced motion the amount neither bounces in nor rises, but it still fades and
    // disappears on time.
    const bool still = Pref::getInstance()->getReduceMotion();
    if (!still)
        ZunUtils::elasticShow(amountNode);
    const float rise = still ? 0.f : ZunNode::getHeightSafe(0.04f);
    // Holds for 60% of kAmountSeconds, then rises and fades together over the other 40% and
    // removes itself. The returned node is therefore short-lived, and callers shouldn't keep the
    // pointer beyond that.
    amountNode->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kAmountSeconds * 0.6f),
         engine::Spawn::create(
             {engine::MoveBy::create(kAmountSeconds * 0.4f, engine::Vec2(0.f, rise)),
              engine::FadeOut::create(kAmountSeconds * 0.4f)}),
         engine::RemoveSelf::create()}));
    return amountNode;
}

engine::ParticleSystemQuad* addEffectToPanel(engine::Node* panel, const std::string& description,
                                             int groupTag, int groupZ, int effectTag,
                                             const engine::Vec2& position) {
    if (Pref::getInstance()->getReduceMotion())
        return nullptr;  // no bursts for a player who asked for less motion
    engine::ParticleSystemQuad* effect = engine::ParticleSystemQuad::create(description);
    if (!effect)
        return nullptr;
    // Only the finished effect goes; its group stays on the panel for the next one.
    effect->setAutoRemoveOnFinish(true);
    engine::Node* group = panel->getChildByTag(groupTag);
    if (!group) {
        // The group takes its texture from the first effect, and a batch draws with one texture.
        // Effects using the same `groupTag` on a panel must therefore share it.
        group = engine::ParticleBatchNode::createWithTexture(effect->getTexture(), 500);
        if (!group)
            return nullptr;
        panel->addChild(group, groupZ, groupTag);
    }
    effect->setPosition(position);
    group->addChild(effect, 0, effectTag);
    return effect;
}

engine::ParticleSystemQuad* addPanelEffect(engine::Node* panel, const std::string& description) {
    const engine::Size size = panel->getContentSize();
    // Top centre of the panel: 600 by 1000 gives (300, 900).
    engine::ParticleSystemQuad* effect =
        addEffectToPanel(panel, description, kParticleGroupTag, 5, kParticleEffectTag,
                         engine::Vec2(0.5f * size.width, 0.9f * size.height));
    if (effect)
        effect->setStartSize(ZunNode::getWidthSafe(0.03f));
    return effect;
}

}  // namespace PopUpParts
