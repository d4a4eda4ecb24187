/*
 * Spreads buttons evenly along one axis of an area. Each added button triggers a full new layout,
 * because one more button can shrink and shift those already placed. The line keeps plain
 * pointers, so the buttons must outlive it or at least its last add.
 */
#include "widgets/ButtonLine.h"

#include <algorithm>

#include "engine/ui/Button.h"

ButtonLine::ButtonLine(Direction direction, const engine::Rect& area,
                       const engine::Size& buttonSize, float gap)
    : _direction(direction), _area(area), _buttonSize(buttonSize), _gap(gap) {}

void ButtonLine::add(engine::ui::Button* button) {
    if (!button)
        return;
    _buttons.push_back(button);
    layOut();
}

void ButtonLine::layOut() {
    if (_buttons.empty())
        return;
    const bool row = _direction == Direction::Row;
    const float count = static_cast<float>(_buttons.size());
    const float room = row ? _area.size.width : _area.size.height;
    const float asked = row ? _buttonSize.width : _buttonSize.height;
    // With room 320, gap 10 and three buttons asked at 120, each gets (320 - 20) / 3 = 100, and
    // the middles lie at -110, 0 and 110 from the area's middle. If the gaps alone exceed the
    // room, the length is 0, not negative.
    const float along = std::max(0.f, std::min(asked, (room - _gap * (count - 1.f)) / count));
    const engine::Size size =
        row ? engine::Size(along, _buttonSize.height) : engine::Size(_buttonSize.width, along);
    const float length = along * count + _gap * (count - 1.f);
    // The first button's middle; rows run left to right, columns top to bottom.
    float at = row ? _area.getMidX() - length / 2.f + along / 2.f
                   : _area.getMidY() + length / 2.f - along / 2.f;
    for (engine::ui::Button* button : _buttons) {
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        button->setContentSize(size);
        button->setPosition(row ? engine::Vec2(at, _area.getMidY())
                                : engine::Vec2(_area.getMidX(), at));
        at += row ? along + _gap : -(along + _gap);
    }
}
