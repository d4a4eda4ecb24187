#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "widgets/WobleButton.h"

// The one factory of the game's buttons: nine-slice on, the tag, touch and the press action on,
// the callback as touch-event listener, the pressed picture tinted (200, 200, 200), zoom scale
// -0.04. A caption is made only when both title and fontFile are given; a ".fnt" font keeps its
// own size, any other font takes fontSize.
WobleButton* createUiButton(const std::string& normalPicture, const std::string& pressedPicture,
                            const std::string& disabledPicture,
                            engine::ui::TextureResType resourceType,
                            engine::ui::Widget::ccWidgetTouchCallback callback, int tag,
                            const std::string& title = "", const std::string& fontFile = "",
                            float fontSize = 0.f);

// The smallest area a finger must be able to hit: 48 dp on a phone 360 dp wide, as a share of
// the safe area's shorter side. Every button takes touches at least that far about its centre.
constexpr float kMinimumTouchTargetDp = 48.f;
constexpr float kPhoneWidthDp = 360.f;
float minimumTouchTarget();

// gray = true: a bright button becomes not bright and disabled; gray = false: a not-bright
// button becomes bright and enabled. A button already in the asked state keeps it. A grey
// button carries a padlock mark as well, so its state does not rest on colour alone.
void setGrayButton(engine::ui::Button* button, bool gray);
