#pragma once

#include <string>

#include "engine/ui/Button.h"

// The game's push button: press and release make its pictures and caption spring elastically
// (to the absolute scales 0.9 on press and 1.0 on release) instead of snapping. Two free slots
// carry an owner's integer and text (an item number, a product id).
class WobleButton : public engine::ui::Button {
public:
    // The button over the three pictures (empty names leave a picture out). Missing pictures
    // leave the button without them, as the engine's button does.
    static WobleButton* create(
        const std::string& normal, const std::string& pressed = "",
        const std::string& disabled = "",
        engine::ui::TextureResType resourceType = engine::ui::TextureResType::LOCAL);

    // 0 the normal picture, 1 the pressed picture, any other style nothing.
    engine::Node* getVirtualRenderer(int style) const;
    using engine::ui::Button::getVirtualRenderer;

    int getIntProperty() const { return _intProperty; }
    void setIntProperty(int value) { _intProperty = value; }
    const std::string& getStringProperty() const { return _stringProperty; }
    void setStringProperty(const std::string& text) { _stringProperty = text; }

    std::string describe() const override;

protected:
    WobleButton() = default;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;

private:
    int _intProperty = 0;
    std::string _stringProperty;
};
