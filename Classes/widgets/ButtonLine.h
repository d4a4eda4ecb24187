#pragma once

#include <vector>

#include "engine/math/Geometry.h"

namespace engine::ui {
class Button;
}  // namespace engine::ui

// Places text buttons of one parent in a row or a column of an area of that parent: in the
// order added, each of the same size (the size asked for, or smaller so that all fit with
// their gaps), the line centred in the area; a caption fits itself to its button. The buttons stay
// children of their parent for its whole life; the line only places them, so a screen can add one
// more button without knowing the others.
class ButtonLine {
public:
    enum class Direction { Row, Column };

    ButtonLine() = default;
    ButtonLine(Direction direction, const engine::Rect& area, const engine::Size& buttonSize,
               float gap);

    // Takes the button into the line and places every button again.
    void add(engine::ui::Button* button);
    std::size_t size() const { return _buttons.size(); }

private:
    Direction _direction = Direction::Row;
    engine::Rect _area;
    engine::Size _buttonSize;
    float _gap = 0.f;
    std::vector<engine::ui::Button*> _buttons;
    void layOut();
};
