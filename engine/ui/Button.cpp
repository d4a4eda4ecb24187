/*
 * Shows a button made of three stacked pictures (normal, pressed, disabled) and an optional title.
 * Loading a picture records whether it was found and how big it is; onSizeChanged then fits each
 * renderer to the content size and stores its resting scale. The press-state handlers choose which
 * renderers are visible and base the picture scales on those stored values, so layout has to be
 * current before a state is applied. Where no pressed or disabled picture is loaded, the normal
 * one stands in, zoomed or greyed.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include <cstdio>

#include "engine/actions/IntervalActions.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scale9Sprite.h"

namespace engine::ui {

namespace {

// The title's higher order puts it over the pictures, and both are negative so that children added
// at zero or above lie over the button's own parts.
constexpr int kRendererZ = -2;
constexpr int kTitleZ = -1;
constexpr float kZoomActionTime = 0.05f;
constexpr uint8_t kGreyLevel = 140;

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test must come first: the sizes are unsigned, so subtracting a longer tail would
    // wrap round. The match is case-sensitive, so "A.FNT" does not end with ".fnt".
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The frame a picture name stands for; null when it cannot be found (the caches log it).
SpriteFrame* frameFor(const std::string& name, TextureResType type) {
    // An empty name means that no picture is wanted, so the caches are not asked and nothing is
    // logged.
    if (name.empty())
        return nullptr;
    if (type == TextureResType::PLIST) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    if (!texture)
        return nullptr;
    // A plain file is wrapped as a frame covering the whole texture, so loadInto handles both
    // kinds of source the same way.
    return SpriteFrame::create(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

// Loads a picture into a renderer; returns whether it is loaded and sets its original size.
bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType type, Size& size) {
    SpriteFrame* frame = frameFor(name, type);
    if (!frame || !renderer->setSpriteFrame(frame)) {
        // Clearing the size keeps a failed load from leaving the previous picture's measurements
        // behind for layout.
        size = Size::ZERO;
        return false;
    }
    size = renderer->getOriginalSize();
    return true;
}

}  // namespace

Button::Button() = default;
// Only the title has a reference of its own, taken in setTitleLabel. The three picture renderers
// are held as children of the node.
Button::~Button() {
    if (_titleRenderer)
        _titleRenderer->release();
}

Button* Button::create() {
    auto* b = new Button();
    if (!b->init()) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    return b;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* b = new Button();
    if (!b->initWithTextures(normalImage, selectedImage, disableImage, texType)) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool Button::init() {
    // The renderers are made before Widget::init so that a size or state callback raised from
    // there already finds them.
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* r :
         {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        r->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        r->setScale9Enabled(false);
        // Cascading lets a colour or opacity set on the renderer, such as the grey of a disabled
        // button, reach its children as well.
        r->setCascadeColorEnabled(true);
        r->setCascadeOpacityEnabled(true);
        // Naming Node explicitly bypasses any override of addChild, so the button's own parts go
        // straight into the node's child list.
        Node::addChild(r, kRendererZ);
    }
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    if (!Widget::init())
        return false;
    setTouchEnabled(true);
    return true;
}

bool Button::initWithTextures(const std::string& normal, const std::string& selected,
                              const std::string& disabled, TextureResType texType) {
    if (!init())
        return false;
    // Pictures that cannot be found do not fail creation; the button then exists with the matching
    // loaded flags false.
    loadTextures(normal, selected, disabled, texType);
    return true;
}

// ---- pictures ----

void Button::loadTextures(const std::string& normal, const std::string& selected,
                          const std::string& disabled, TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    // The original colour is restored before the picture changes. If the button is disabled, the
    // handler at the end decides afresh whether to grey, since that depends on which pictures are
    // now loaded.
    setNormalGrey(false);
    _normalTextureLoaded = loadInto(_buttonNormalRenderer, normal, texType, _normalTextureSize);
    // The normal picture sets the button's natural size; the pressed and disabled ones are only
    // fitted to whatever size results.
    updateContentSizeWithTextureSize(getVirtualRendererSize());
    if (!_bright)
        onPressStateChangedToDisabled();
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    _pressedTextureLoaded =
        loadInto(_buttonClickedRenderer, selected, texType, _pressedTextureSize);
    onSizeChanged();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    _disabledTextureLoaded =
        loadInto(_buttonDisabledRenderer, disabled, texType, _disabledTextureSize);
    onSizeChanged();
    // A disabled button may have been showing the greyed normal picture, so the handler runs again
    // to switch to the new one.
    if (!_bright)
        onPressStateChangedToDisabled();
}

void Button::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    for (Scale9Sprite* r :
         {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        r->setScale9Enabled(enabled);
    }
    // The two modes stretch differently, one through the preferred size and the other through the
    // scale, so all three renderers must be fitted again.
    onSizeChanged();
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    _buttonNormalRenderer->setCapInsets(capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    _buttonClickedRenderer->setCapInsets(capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    _buttonDisabledRenderer->setCapInsets(capInsets);
}

Node* Button::getVirtualRenderer() {
    // Mirrors the fallbacks of the state handlers: without a disabled or pressed picture, the
    // normal renderer represents that state.
    if (!_bright)
        return _disabledTextureLoaded ? _buttonDisabledRenderer : _buttonNormalRenderer;
    if (_brightStyle == BrightStyle::HIGHLIGHT && _pressedTextureLoaded) {
        return _buttonClickedRenderer;
    }
    return _buttonNormalRenderer;
}

Size Button::getVirtualRendererSize() const {
    // The title supplies the size only when no normal picture is loaded and it has text; with
    // neither, the size is zero.
    if (_normalTextureLoaded)
        return _normalTextureSize;
    if (_titleRenderer && !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return Size::ZERO;
}

// ---- layout ----

Vec2 Button::adaptRenderer(Scale9Sprite* renderer, const Size& textureSize, bool loaded) {
    // Centring applies even to a renderer without a picture. Its size means nothing then, so the
    // function stops there and reports a neutral scale of 1.
    renderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
    if (!loaded)
        return Vec2(1.f, 1.f);
    if (_scale9Enabled) {
        // In nine-slice mode the renderer is laid out at the full content size, so its scale stays
        // 1; scaling as well would stretch the picture twice.
        renderer->setPreferredSize(_contentSize);
        renderer->setScale(1.f);
        return Vec2(1.f, 1.f);
    }
    renderer->setPreferredSize(textureSize);
    Vec2 fit(1.f, 1.f);
    // Each axis is fitted separately: a 100 x 100 picture in a 200 x 50 button gets scale (2,
    // 0.5). The test for positive sizes avoids dividing by zero, and with _ignoreSize the picture
    // keeps its own size.
    if (!_ignoreSize && textureSize.width > 0.f && textureSize.height > 0.f) {
        fit =
            Vec2(_contentSize.width / textureSize.width, _contentSize.height / textureSize.height);
    }
    renderer->setScale(fit.x, fit.y);
    return fit;
}

void Button::onSizeChanged() {
    // The renderers are created together in init, so a null normal one means that a size change
    // arrived before any of them existed.
    if (!_buttonNormalRenderer)
        return;
    // These are the resting scales that the state handlers return to or add the zoom to, so they
    // are refreshed at every layout.
    _normalTextureScale =
        adaptRenderer(_buttonNormalRenderer, _normalTextureSize, _normalTextureLoaded);
    _pressedTextureScale =
        adaptRenderer(_buttonClickedRenderer, _pressedTextureSize, _pressedTextureLoaded);
    _disabledTextureScale =
        adaptRenderer(_buttonDisabledRenderer, _disabledTextureSize, _disabledTextureLoaded);
    updateTitleLocation();
}

void Button::updateTitleLocation() {
    if (_titleRenderer) {
        _titleRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
        refreshTitleFit();
    }
}

void Button::refreshTitleFit() {
    _titleFitScale = 1.f;
    if (!_titleRenderer || !_titleFitEnabled)
        return;
    const Size text = _titleRenderer->getContentSize();
    if (text.width > 0.f && text.height > 0.f && _contentSize.width > 0.f &&
        _contentSize.height > 0.f) {
        // The tighter axis wins, and the 1 in the list means that text is shrunk but never
        // enlarged: ratios of 0.5 for width and 0.8 for height give 0.5, while 1.5 and 2 give 1.
        // An empty text or button keeps 1 and avoids a division by zero.
        _titleFitScale = std::min({1.f, _contentSize.width * kTitleFillWidth / text.width,
                                   _contentSize.height * kTitleFillHeight / text.height});
    }
    _titleRenderer->setScale(_titleFitScale);
}

// ---- states ----

void Button::setNormalGrey(bool grey) {
    // Without this return a second request for grey would save the already greyed colour as the
    // original, and a white channel would go from 255 to 140 and then to 76, with no way back.
    if (grey == _normalGrey)
        return;
    _normalGrey = grey;
    if (grey) {
        _normalColorBeforeGrey = _buttonNormalRenderer->getColor();
        const Color3B c = _normalColorBeforeGrey;
        _buttonNormalRenderer->setColor(Color3B(static_cast<uint8_t>(c.r * kGreyLevel / 255),
                                                static_cast<uint8_t>(c.g * kGreyLevel / 255),
                                                static_cast<uint8_t>(c.b * kGreyLevel / 255)));
    } else {
        _buttonNormalRenderer->setColor(_normalColorBeforeGrey);
    }
}

void Button::onPressStateChangedToNormal() {
    setNormalGrey(false);
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    if (_pressedTextureLoaded) {
        if (_pressedActionEnabled) {
            // A zoom still running from the press would keep writing the scale, so it is stopped
            // before the new one starts. The clicked renderer is hidden by now and is reset at
            // once; only the normal one is animated back.
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            _buttonNormalRenderer->runAction(
                ScaleTo::create(kZoomActionTime, _normalTextureScale.x, _normalTextureScale.y));
            _buttonClickedRenderer->setScale(_pressedTextureScale.x, _pressedTextureScale.y);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                _titleRenderer->runAction(ScaleTo::create(kZoomActionTime, 1.f, 1.f));
            }
        }
    } else {
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalTextureScale.x, _normalTextureScale.y);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScale(1.f, 1.f);
        }
    }
}

void Button::onPressStateChangedToPressed() {
    setNormalGrey(false);
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            // The zoom is added to the resting scale, not multiplied: with _zoomScale at 0.1, a
            // picture resting at 1 goes to 1.1 and one resting at 2 goes to 2.1.
            _buttonClickedRenderer->runAction(ScaleTo::create(kZoomActionTime,
                                                              _pressedTextureScale.x + _zoomScale,
                                                              _pressedTextureScale.y + _zoomScale));
            // The hidden normal renderer is put at the zoomed scale straight away, so the
            // animation back on release begins from there.
            _buttonNormalRenderer->setScale(_pressedTextureScale.x + _zoomScale,
                                            _pressedTextureScale.y + _zoomScale);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                _titleRenderer->runAction(
                    ScaleTo::create(kZoomActionTime, 1.f + _zoomScale, 1.f + _zoomScale));
            }
        }
    } else {
        // No pressed picture: the normal one grows (or shrinks) by the zoom scale.
        _buttonNormalRenderer->setVisible(true);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalTextureScale.x + _zoomScale,
                                        _normalTextureScale.y + _zoomScale);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScale(1.f + _zoomScale, 1.f + _zoomScale);
        }
    }
}

void Button::onPressStateChangedToDisabled() {
    if (_disabledTextureLoaded) {
        // The normal picture may still be grey from before a disabled picture was loaded, so its
        // colour is restored before it is hidden.
        setNormalGrey(false);
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    } else {
        _buttonNormalRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_normalTextureLoaded)
            setNormalGrey(true);
    }
    _buttonClickedRenderer->setVisible(false);
    // Actions are stopped before the scales are set; a running zoom would otherwise overwrite them
    // on its next step.
    _buttonNormalRenderer->stopAllActions();
    _buttonClickedRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(_normalTextureScale.x, _normalTextureScale.y);
    _buttonClickedRenderer->setScale(_pressedTextureScale.x, _pressedTextureScale.y);
    if (_titleRenderer) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScale(1.f, 1.f);
    }
}

// ---- title ----

Label* Button::ensureTitle() {
    // The title is created on first need, from the stored font name, size and colour, so the title
    // setters can be called in any order before a label exists.
    if (!_titleRenderer) {
        Label* label = Label::create();
        if (!_fontName.empty()) {
            if (endsWith(_fontName, ".fnt")) {
                label->setBMFontFilePath(_fontName);
            } else {
                label->setSystemFontName(_fontName);
            }
        }
        label->setSystemFontSize(_fontSize);
        label->setTextColor(Color4B(_titleColor, 255));
        setTitleLabel(label);
    }
    return _titleRenderer;
}

void Button::setTitleLabel(Label* label) {
    // Setting the current label again must do nothing, since the steps below would release it
    // before putting it back.
    if (label == _titleRenderer)
        return;
    if (_titleRenderer) {
        // The button's own reference keeps the label alive while it is taken out of the tree, so
        // the release has to come second.
        Node::removeChild(_titleRenderer, true);
        _titleRenderer->release();
        _titleRenderer = nullptr;
    }
    if (!label)
        return;
    _titleRenderer = label;
    // Retained before it is detached, because its former parent may hold the last reference. A
    // label can have only one parent, so it must leave that one before being added here.
    _titleRenderer->retain();
    _titleRenderer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (_titleRenderer->getParent())
        _titleRenderer->removeFromParentAndCleanup(false);
    Node::addChild(_titleRenderer, kTitleZ);
    updateTitleLocation();
}

void Button::setTitleText(const std::string& text) {
    // Unchanged text returns before ensureTitle, so setting an empty text on a button without a
    // title creates no label.
    if (text == getTitleText())
        return;
    ensureTitle()->setString(text);
    // A button that takes its natural size is measured again after the text changes, which matters
    // when the title is what supplies that size. The title is then centred in the result.
    if (_ignoreSize)
        updateContentSizeWithTextureSize(getVirtualRendererSize());
    updateTitleLocation();
}

std::string Button::getTitleText() const {
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color) {
    _titleColor = color;
    ensureTitle()->setTextColor(Color4B(color, 255));
}

void Button::setTitleFontSize(float size) {
    // The size is stored even when a bitmap font ignores it, so that a later switch to a system
    // font can apply it.
    _fontSize = size;
    Label* title = ensureTitle();
    // A bitmap font keeps the size it was drawn at.
    if (!title->isBMFont())
        title->setSystemFontSize(size);
}

void Button::setTitleFontName(const std::string& fontName) {
    // Stored before ensureTitle so that a label created by that call already starts with this
    // font.
    _fontName = fontName;
    Label* title = ensureTitle();
    if (endsWith(fontName, ".fnt")) {
        if (!title->setBMFontFilePath(fontName)) {
            std::fprintf(stderr, "ui: button title font %s not loaded\n", fontName.c_str());
        }
    } else {
        title->setSystemFontName(fontName);
        title->setSystemFontSize(_fontSize);
    }
    // Another font changes the size of the text, so the title's fit has to be worked out again.
    updateTitleLocation();
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
    ensureTitle()->setAlignment(hAlignment);
}

std::string Button::describe() const {
    std::string text = getTitleText();
    return text.empty() ? "Button" : "Button \"" + text + "\"";
}

}  // namespace engine::ui
