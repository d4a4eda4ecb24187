#pragma once

// What a mouse pointer that is not pressed acts on: the front-most list under it (for the
// wheel) and the front-most button under it (for the hover look). Nodes are searched front to
// back in draw order; a colour layer under the pointer (a pop-up's shade, a screen's own
// background or header) hides whatever lies behind it, so the wheel never scrolls a list
// behind a pop-up.

#include "engine/math/Geometry.h"

namespace engine {
class Node;
namespace ui {
class Button;
class ScrollView;

ScrollView* scrollViewAt(Node* root, const Vec2& worldPoint);
Button* buttonAt(Node* root, const Vec2& worldPoint);

}  // namespace ui
}  // namespace engine
