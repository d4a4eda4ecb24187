#include "engine/ui/PointerTarget.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {

namespace {

enum class Found { Nothing, Target, Blocked };

bool containsPoint(const Node* node, const Vec2& worldPoint) {
    const Vec2 local = node->convertToNodeSpace(worldPoint);
    const Size size = node->getContentSize();
    return local.x >= 0.f && local.y >= 0.f && local.x <= size.width && local.y <= size.height;
}

// Front to back: the children drawn after the node (z >= 0) from the last, the node, then the
// children drawn before it.
template <typename Wanted>
Found search(Node* node, const Vec2& point, Wanted*& result) {
    if (!node->isVisible())
        return Found::Nothing;
    std::vector<Node*> children = node->getChildren();
    std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->getLocalZOrder() < 0)
            continue;
        if (const Found found = search(*it, point, result); found != Found::Nothing)
            return found;
    }
    if (auto* wanted = dynamic_cast<Wanted*>(node)) {
        if (wanted->isEnabled() && wanted->hitTest(point) &&
            wanted->isClippingParentContainsPoint(point)) {
            result = wanted;
            return Found::Target;
        }
    }
    // A colour layer that shows (a pop-up's shade) covers what lies beneath; a see-through one
    // (a screen's fade layer at rest) covers nothing.
    if (dynamic_cast<LayerColor*>(node) && node->getDisplayedOpacity() > 0 &&
        containsPoint(node, point))
        return Found::Blocked;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->getLocalZOrder() >= 0)
            continue;
        if (const Found found = search(*it, point, result); found != Found::Nothing)
            return found;
    }
    return Found::Nothing;
}

template <typename Wanted>
Wanted* frontMost(Node* root, const Vec2& point) {
    // Only a Target answer writes this, so a blocked search, an empty one and a null root yield
    // null.
    Wanted* result = nullptr;
    if (root)
        search(root, point, result);
    return result;
}

}  // namespace

ScrollView* scrollViewAt(Node* root, const Vec2& worldPoint) {
    return frontMost<ScrollView>(root, worldPoint);
}

Button* buttonAt(Node* root, const Vec2& worldPoint) {
    return frontMost<Button>(root, worldPoint);
}

}  // namespace engine::ui
