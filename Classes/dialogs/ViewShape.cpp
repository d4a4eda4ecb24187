/*
 * Refreshes the layout values from the current view, then walks the holder's children so that each
 * adapts in its own way.
 */
#include "dialogs/ViewShape.h"

#include "dialogs/Dialog.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "engine/base/Director.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"

void followViewShape(engine::Node* dialogHolder) {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView())
        return;
    // Read before followViewFrame changes it, otherwise the shift passed to the dialogs would be
    // zero.
    const engine::Vec2 safeBefore = ZunNode::saferect.origin;
    ZunUtils::followViewFrame(director, director->getOpenGLView());
    if (!dialogHolder)
        return;
    const engine::Vec2 moved = ZunNode::saferect.origin - safeBefore;
    const engine::Size visible = ZunNode::getRelativeRect().size;
    for (engine::Node* child : dialogHolder->getChildren()) {
        // The specific types come first: a board also counts as a Dialog and would otherwise just
        // be shifted.
        if (auto* menu = dynamic_cast<MainDialog*>(child))
            menu->relayOut();
        else if (auto* board = dynamic_cast<GameDialog*>(child))
            board->relayOut();
        else if (auto* dialog = dynamic_cast<Dialog*>(child))
            dialog->followSafeRect(moved);
        else
            child->setContentSize(visible);  // a pop-up's shade over the whole view
    }
}
