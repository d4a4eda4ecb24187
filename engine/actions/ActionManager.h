#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps the running actions of every node once per frame. A running action retains its target;
// actions of a paused target keep their state and wait.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // The actions the next update advances: those of targets that are not paused.
    std::size_t getNumberOfRunningActions() const;
    // The highest frame rate the running actions ask for (infinity when one asks for the full
    // rate); 0 when none runs.
    float getFrameRateNeeded() const;
    // The actions the target runs, in the order they were started.
    std::vector<Action*> getRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Slot {
        Action* action = nullptr;      // null: removed, compacted after the frame
        unsigned long long frame = 0;  // the update during which it was added
    };
    struct Element {
        Node* target = nullptr;
        std::vector<Slot> actions;
        bool paused = false;
        bool removed = false;
    };

    Element* find(const Node* target);
    const Element* find(const Node* target) const;
    void removeSlot(Element& e, std::size_t index);
    void compact();

    std::vector<Element> _elements;
    bool _updating = false;
    bool _needsCompaction = false;
    unsigned long long _frame = 0;
};

}  // namespace engine
