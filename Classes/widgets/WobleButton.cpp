/*
 * Animates a button's pictures and caption when it is pressed and released. The engine's button
 * reports a change of state through the two handlers, which switch the visible picture and then
 * either start springs or set the scales at once. Which way is taken depends on whether a pressed
 * picture is loaded and the press action is on. Running actions are stopped before new scales are
 * applied, as two scale actions on one node would work against each other.
 */
#include "widgets/WobleButton.h"

#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Scale9Sprite.h"
#include "framework/Pref.h"

using engine::EaseElasticOut;
using engine::ScaleTo;

namespace {
constexpr float kSpringTime = 0.8f;
constexpr float kCaptionReleaseTime = 1.3f;
constexpr float kReleasePeriod = 0.2f;
constexpr float kPressPeriod = 0.22f;
constexpr float kPressedScale = 0.9f;
constexpr float kPlainSpringTime = 0.08f;

// The spring of a press or release: elastic, or a short plain scale when motion is reduced.
engine::ActionInterval* spring(float time, float scale, float period) {
    // Asked at each press and release, so a changed setting takes effect from the next one. The
    // plain scale ignores the given time and period but ends at the same scale.
    if (Pref::getInstance()->getReduceMotion())
        return ScaleTo::create(kPlainSpringTime, scale);
    return EaseElasticOut::create(ScaleTo::create(time, scale), period);
}
}  // namespace

WobleButton* WobleButton::create(const std::string& normal, const std::string& pressed,
                                 const std::string& disabled,
                                 engine::ui::TextureResType resourceType) {
    auto* button = new WobleButton();
    if (!button->initWithTextures(normal, pressed, disabled, resourceType)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

engine::Node* WobleButton::getVirtualRenderer(int style) const {
    switch (style) {
        case 0:
            return _buttonNormalRenderer;
        case 1:
            return _buttonClickedRenderer;
        default:
            return nullptr;
    }
}

void WobleButton::onPressStateChangedToNormal() {
    setNormalGrey(false);
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    // Without a pressed picture the normal one serves both states, so its scale and the caption's
    // are put back at once, with no spring.
    if (!_pressedTextureLoaded) {
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalTextureScale.x, _normalTextureScale.y);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScale(getTitleFitScale());
        }
    } else if (_pressedActionEnabled) {
        _buttonNormalRenderer->stopAllActions();
        _buttonClickedRenderer->stopAllActions();
        _buttonNormalRenderer->runAction(spring(kSpringTime, 1.f, kReleasePeriod));
        // This picture has just been hidden, so its scale can be reset without a visible jump and
        // is ready for the next press.
        _buttonClickedRenderer->setScale(_pressedTextureScale.x, _pressedTextureScale.y);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            // The caption springs back to its fitted scale and not to 1, otherwise a long text
            // would outgrow the button again. It takes 1.3 s against 0.8 s for the picture.
            _titleRenderer->runAction(
                spring(kCaptionReleaseTime, getTitleFitScale(), kReleasePeriod));
        }
    }
    if (_titleRenderer)
        _titleRenderer->setOpacity(255);
}

void WobleButton::onPressStateChangedToPressed() {
    setNormalGrey(false);
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            _buttonClickedRenderer->runAction(spring(kSpringTime, kPressedScale, kPressPeriod));
            // The normal picture is hidden now, but this is the scale from which the release will
            // spring it to 1. With a pressed scale of 1 and a zoom of -0.04 it starts from 0.96.
            _buttonNormalRenderer->setScale(_pressedTextureScale.x + _zoomScale,
                                            _pressedTextureScale.y + _zoomScale);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                // The press scale multiplies the fitted one: a caption shrunk to 0.8 goes to 0.9 *
                // 0.8 = 0.72.
                _titleRenderer->runAction(
                    spring(kSpringTime, kPressedScale * getTitleFitScale(), kPressPeriod));
            }
        }
    } else {
        _buttonNormalRenderer->setVisible(true);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        _buttonNormalRenderer->stopAllActions();
        // No spring on this path: the zoom is added to the picture's scale, while the caption is
        // multiplied by it. With a zoom of -0.04 and a fitted scale of 0.8, the caption gets 0.96
        // * 0.8 = 0.768.
        _buttonNormalRenderer->setScale(_normalTextureScale.x + _zoomScale,
                                        _normalTextureScale.y + _zoomScale);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScale((1.f + _zoomScale) * getTitleFitScale());
        }
    }
    if (_titleRenderer)
        _titleRenderer->setOpacity(255);
}

std::string WobleButton::describe() const {
    return "Woble" + engine::ui::Button::describe();
}
