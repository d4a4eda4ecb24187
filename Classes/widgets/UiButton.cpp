/*
 * Makes buttons with one common set-up and switches them between their normal and grey states. The
 * factory applies the settings in a fixed order and adds the caption last, if there is one.
 * Greying changes the button's own state and also places or removes a padlock mark through
 * StateMarks, so both have to be changed together here.
 */
#include "widgets/UiButton.h"

#include <algorithm>

#include "engine/scene/Scale9Sprite.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/StateMarks.h"

WobleButton* createUiButton(const std::string& normalPicture, const std::string& pressedPicture,
                            const std::string& disabledPicture,
                            engine::ui::TextureResType resourceType,
                            engine::ui::Widget::ccWidgetTouchCallback callback, int tag,
                            const std::string& title, const std::string& fontFile, float fontSize) {
    WobleButton* button =
        WobleButton::create(normalPicture, pressedPicture, disabledPicture, resourceType);
    if (!button)
        return nullptr;
    button->setScale9Enabled(true);
    button->setTag(tag);
    button->setTouchEnabled(true);
    // With a pressed picture loaded, WobleButton runs its springs only when this is on.
    button->setPressedActionEnabled(true);
    button->addTouchEventListener(std::move(callback));

    button->getRendererClicked()->setColor(engine::Color3B(200, 200, 200));
    button->setBrightStyle(engine::ui::Widget::BrightStyle::NORMAL);
    // Added to the picture scales in WobleButton's press handling, so a scale of 1 becomes 0.96.
    button->setZoomScale(-0.04f);
    button->setMinimumHitSize(minimumTouchTarget());
    // Longer languages and larger text shrink a caption to its button instead of spilling.
    button->setTitleFitEnabled(true);

    if (!title.empty() && !fontFile.empty()) {
        button->setTitleFontName(fontFile);
        if (!ZunUtils::stringEndWith(fontFile, ".fnt"))
            button->setTitleFontSize(fontSize);
        button->setTitleText(title);
    }
    return button;
}

float minimumTouchTarget() {
    // A shorter side of 1080 gives 1080 * 48 / 360 = 144.
    return ZunNode::getSafeSizeMin() * kMinimumTouchTargetDp / kPhoneWidthDp;
}

void setGrayButton(engine::ui::Button* button, bool gray) {
    if (!button)
        return;
    if (gray) {
        if (button->isBright()) {
            button->setBright(false);
            button->setEnabled(false);
        }
        // Grey alone would tell it only by colour: a padlock in the corner says it too.
        const engine::Size size = button->getContentSize();
        // Runs for a button that is already grey too, where put() finds the padlock and keeps it.
        // On a button of 200 by 80 the mark is 80 * 0.36 = 28.8 across and sits at (172, 64).
        StateMarks::put(button, StateMarks::Kind::Lock, std::min(size.width, size.height) * 0.36f,
                        0.86f, 0.8f);
    } else {
        if (!button->isBright()) {
            button->setBright(true);
            button->setEnabled(true);
        }
        StateMarks::remove(button);
    }
}
