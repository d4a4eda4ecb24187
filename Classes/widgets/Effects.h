#pragma once

namespace engine {
class ActionInterval;
class Node;
}  // namespace engine

// Finds node's child tag 30009 (the panel), its child groupTag and that one's child effectTag;
// stops that particle system and removes it with clean-up. Any missing level ends the call.
void stopParticleSystems(engine::Node* node, int groupTag, int effectTag);

// Moves node horizontally by one visible width (right when toRight, else left) from where it is
// now, over 0.37 s, eased quadratic-out; y stays.
engine::ActionInterval* getButtonMoveAction(bool toRight, engine::Node* node);
