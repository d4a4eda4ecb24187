#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scale9Sprite;
}  // namespace engine

namespace engine::ui {

// A push button with a normal, a pressed and a disabled picture and an optional title. The
// pictures are nine-slice sprites: with nine-slice scaling on they are drawn as panels of the
// button's size; with it off each keeps its own size and is scaled to the button's size (its
// fit scale). The button's size is the normal picture's size until a size is set. Pressing shows
// the pressed picture (or, without one, grows the normal picture by the zoom scale); with the
// press action on, the change is a short zoom. Not bright: the disabled picture (or a greyed
// normal picture). Touch is enabled from creation.
class Button : public Widget {
public:
    static Button* create();
    // Empty names leave that picture out.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureResType texType = TextureResType::LOCAL);
    ~Button() override;

    void loadTextures(const std::string& normal, const std::string& selected,
                      const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal,
                           TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected,
                            TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled,
                             TextureResType texType = TextureResType::LOCAL);
    bool isNormalTextureLoaded() const { return _normalTextureLoaded; }
    bool isPressedTextureLoaded() const { return _pressedTextureLoaded; }
    bool isDisabledTextureLoaded() const { return _disabledTextureLoaded; }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Cap insets (original picture pixels, origin top-left) for all three pictures.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);

    // The pictures, for callers that tint them or hang children on them.
    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }
    Scale9Sprite* getNormalRenderer() const { return _buttonNormalRenderer; }
    // The picture of the current state.
    Node* getVirtualRenderer();
    // The scale that fits each picture to the button (1 with nine-slice scaling on).
    Vec2 getNormalTextureScaleInSize() const { return _normalTextureScale; }
    Vec2 getPressedTextureScaleInSize() const { return _pressedTextureScale; }
    Vec2 getDisabledTextureScaleInSize() const { return _disabledTextureScale; }
    const Size& getNormalTextureSize() const { return _normalTextureSize; }

    // Pressing adds zoomScale to the pictures' fit scale (negative shrinks).
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }

    // Title. The label is made on first use, centred on the button. A font name ending in ".fnt"
    // is a bitmap font (which keeps its own size); other names are system or TrueType fonts.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const { return _titleColor; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _fontSize; }
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return _fontName; }
    void setTitleAlignment(TextHAlignment hAlignment);
    Label* getTitleRenderer() const { return _titleRenderer; }
    // Replaces the title label (null removes it).
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return _titleRenderer; }
    // With title fitting on, a title wider or taller than the button (less a margin) is drawn
    // smaller until it fits; the scale it needs is the title's resting scale. Laid out again
    // whenever the size or the title changes, or on refreshTitleFit (after a text-scale change).
    void setTitleFitEnabled(bool enabled) {
        _titleFitEnabled = enabled;
        refreshTitleFit();
    }
    bool isTitleFitEnabled() const { return _titleFitEnabled; }
    float getTitleFitScale() const { return _titleFitScale; }
    void refreshTitleFit();
    static constexpr float kTitleFillWidth = 0.86f;
    static constexpr float kTitleFillHeight = 0.8f;

    std::string describe() const override;

protected:
    Button();
    bool init() override;
    bool initWithTextures(const std::string& normal, const std::string& selected,
                          const std::string& disabled, TextureResType texType);

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    Size getVirtualRendererSize() const override;

    // Lays a picture out for the current size and returns its fit scale.
    Vec2 adaptRenderer(Scale9Sprite* renderer, const Size& textureSize, bool loaded);
    void updateTitleLocation();
    Label* ensureTitle();
    // The greyed look of the normal picture when there is no disabled picture.
    void setNormalGrey(bool grey);

    Scale9Sprite* _buttonNormalRenderer = nullptr;
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;

    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    Size _normalTextureSize, _pressedTextureSize, _disabledTextureSize;
    Vec2 _normalTextureScale{1.f, 1.f}, _pressedTextureScale{1.f, 1.f},
        _disabledTextureScale{1.f, 1.f};

    bool _scale9Enabled = false;
    float _zoomScale = 0.1f;
    bool _pressedActionEnabled = false;

    std::string _fontName;
    float _fontSize = 14.f;
    Color3B _titleColor = Color3B::WHITE;

    bool _titleFitEnabled = false;
    float _titleFitScale = 1.f;
    bool _normalGrey = false;
    Color3B _normalColorBeforeGrey;
};

}  // namespace engine::ui
