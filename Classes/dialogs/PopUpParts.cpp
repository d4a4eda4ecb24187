#include "dialogs/PopUpParts.h"

#include "dialogs/DialogTags.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/LabelCounter.h"
#include "widgets/UiButton.h"

namespace PopUpParts {

engine::Scale9Sprite* createPanel(const std::string& frame, float widthSafe, float heightSafe) {
    engine::Scale9Sprite* panel = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    if (!panel)
        return nullptr;
    const engine::Size picture = panel->getOriginalSize();
    const float capX = picture.width / 2.5f;
    const float capY = picture.height / 2.68f;
    panel->setCapInsets(
        engine::Rect(capX, capY, picture.width - 2.f * capX, picture.height - 2.f * capY));
    panel->setPreferredSize(
        engine::Size(ZunNode::getWidthSafe(widthSafe), ZunNode::getHeightSafe(heightSafe)));
    return panel;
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
    button->setPosition(engine::Vec2(size.width - ZunNode::getWidthSafe(0.085f),
                                     size.height - ZunNode::getWidthSafe(0.087f)));
    panel->addChild(button, 2);
    return button;
}

engine::Node* addCounterBlock(engine::Node* parent, int tag, float widthSafe, float heightSafe,
                              const std::string& icon) {
    engine::Node* block = engine::Node::create();
    block->setContentSize(
        engine::Size(ZunNode::getWidthSafe(widthSafe), ZunNode::getHeightSafe(heightSafe)));
    block->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    parent->addChild(block, 1, tag);
    if (LabelCounter* counter = LabelCounter::createWithBMFont("fonts/store.fnt", "0")) {
        counter->setScale(0.9f);
        counter->setAdditionalKerning(ZunNode::getWidthSafe(0.001f));
        counter->setAnchorPoint(engine::Vec2(1.f, 0.5f));
        block->addChild(counter, 1, kCounterTag);
        ZunNode::setPositionRelative(counter, 1.f, 0.5f);
    }
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(icon)) {
        picture->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        block->addChild(picture, 1, kIconTag);
        ZunNode::setPositionRelative(picture, 1.f, 0.5f);
    }
    return block;
}

LabelCounter* getCounter(engine::Node* parent, int blockTag) {
    if (!parent)
        return nullptr;
    engine::Node* block = parent->getChildByTag(blockTag);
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
    const engine::Size size(0.45f * panelSize.width, ZunNode::getWidthSafe(0.14f));
    button->setContentSize(size);
    panel->addChild(button, 1);
    const float relY = panelSize.height > 0.f ? 0.9f * size.height / panelSize.height : 0.f;
    ZunNode::setPositionRelative(button, relX, relY);
    return button;
}

engine::ParticleSystemQuad* addPanelEffect(engine::Node* panel, const std::string& description) {
    engine::ParticleSystemQuad* effect = engine::ParticleSystemQuad::create(description);
    if (!effect)
        return nullptr;
    effect->setAutoRemoveOnFinish(true);
    effect->setStartSize(ZunNode::getWidthSafe(0.03f));
    engine::Node* group = panel->getChildByTag(kParticleGroupTag);
    if (!group) {
        group = engine::ParticleBatchNode::createWithTexture(effect->getTexture(), 500);
        if (!group)
            return nullptr;
        panel->addChild(group, 5, kParticleGroupTag);
    }
    const engine::Size size = panel->getContentSize();
    effect->setPosition(engine::Vec2(0.5f * size.width, 0.9f * size.height));
    group->addChild(effect, 0, kParticleEffectTag);
    return effect;
}

}  // namespace PopUpParts
