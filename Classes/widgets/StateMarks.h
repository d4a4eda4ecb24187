#pragma once

namespace engine {
class Node;
}

// Small round marks that tell a state by shape as well as by colour: a tick (a matched pair), a
// cross (a wrong pair) and a padlock (a locked set, a button that cannot be pressed now). Each
// is a dark-rimmed light disc of the given diameter, centred on its own origin.
namespace StateMarks {

enum class Kind { Tick, Cross, Lock };

// The name every mark carries, so one kind replaces another on the same node.
constexpr const char* kName = "state_mark";

engine::Node* create(Kind kind, float diameter);
// Puts a mark of that kind on the node (at the fraction fx, fy of its size), replacing any
// earlier mark; a node that already carries that kind keeps it.
void put(engine::Node* node, Kind kind, float diameter, float fx = 0.5f, float fy = 0.5f);
void remove(engine::Node* node);
// The kind of the node's mark; false when it has none.
bool kindOf(const engine::Node* node, Kind& kind);

}  // namespace StateMarks
