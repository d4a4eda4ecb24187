#pragma once

#include "engine/base/Ref.h"

// The flip state of one card, attached to the card as its user object.
class FlipState : public engine::Ref {
public:
    enum Type : int {
        FaceDown = 0,     // back shown, at rest
        TurningUp = 1,    // the turn-up animation runs
        FaceUp = 2,       // picture shown
        TurningDown = 3,  // the turn-down animation runs after a bad match
    };

    static FlipState* create(int cardTag) {
        auto* flip = new FlipState();
        flip->cardTag = cardTag;
        flip->autorelease();
        return flip;
    }

    int state = FaceDown;
    int cardTag = -1;

private:
    FlipState() = default;
};
