#pragma once

// Playing through the main menu as a person does: picking an item of the sets or modes list and
// finding every pair on the board.

#include <gtest/gtest.h>

#include <string>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/Harness.h"

namespace testsupport {

// The item of a menu list panel by its name, or null.
inline engine::Node* menuListItem(engine::Node* panel, const std::string& name) {
    auto* page =
        panel ? dynamic_cast<engine::ui::ScrollView*>(panel->getChildByTag(NodeTag::ScrollPage))
              : nullptr;
    engine::Node* block = page ? page->getChildByName("content") : nullptr;
    if (!block)
        return nullptr;
    for (engine::Node* node : block->getChildren()) {
        if (node->getName() == name)
            return node;
    }
    return nullptr;
}

// Scrolls the item's list so the item stands mid-screen, then taps it.
inline void tapMenuListItem(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<engine::ui::ScrollView*>(node->getParent()->getParent()->getParent());
    ASSERT_NE(page, nullptr);
    page->setInnerContainerPosition(
        engine::Vec2(page->getContentSize().width / 2.f - node->getPositionX(),
                     page->getInnerContainerPosition().y));
    advance(0.05f);
    tap(node);
    advance(0.1f);
}

// The first card still on the board with the same face as `tag`, or -1.
inline int partnerCardOf(const GameDialog* board, int tag) {
    const auto& faces = board->getCardFaces();
    for (int other : board->getCardTags()) {
        if (other != tag && board->getCard(other) &&
            faces[static_cast<size_t>(other - 1000)] == faces[static_cast<size_t>(tag - 1000)])
            return other;
    }
    return -1;
}

// Turns up every pair, one after the other, as a player who remembers everything; returns the
// number of pairs found.
inline int findEveryPair(GameDialog* board) {
    int pairs = 0;
    for (int guard = 0; guard < 40; ++guard) {
        int first = -1;
        for (int tag : board->getCardTags()) {
            if (board->getCard(tag)) {
                first = tag;
                break;
            }
        }
        if (first == -1)
            break;
        const int second = partnerCardOf(board, first);
        if (second == -1)
            break;
        tap(board->getCard(first));
        advance(0.6f);
        tap(board->getCard(second));
        advance(1.1f);
        ++pairs;
    }
    return pairs;
}

}  // namespace testsupport
