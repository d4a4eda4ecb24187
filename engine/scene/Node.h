#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Touch;

constexpr int kInvalidTag = -1;

// A node of the scene graph. Children draw in (z-order, arrival) order: those with z < 0 before
// the node itself, the rest after it. Setting a different z-order re-stacks the node after the
// siblings of its new order. Schedules and actions of a node run only while it is in the running
// scene; they pause when it leaves and resume when it enters again.
class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    // Identity.
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // Hierarchy.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In draw order.
    const std::vector<Node*>& getChildren() const { return _children; }
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    // Stops actions and schedules and removes the listeners of this node and its descendants.
    virtual void cleanup();

    // Stacking.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    unsigned long long getOrderOfArrival() const { return _orderOfArrival; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    float getScale() const { return _scaleX; }
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }
    // Horizontal factor of a turn around the vertical axis (set by the orbit action), 1 = facing.
    void setOrbitScaleX(float factor) { _orbitScaleX = factor; }
    float getOrbitScaleX() const { return _orbitScaleX; }

    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    // Transforms and spaces.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // Opacity and colour; with cascading on, children multiply by this node's displayed values.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

    // User data: the object is retained, the pointer is not owned.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // Life cycle.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return _running; }

    // Scheduling, keyed by name per node.
    void schedule(SchedulerFunc callback, const std::string& key);
    void schedule(SchedulerFunc callback, float interval, const std::string& key);
    void schedule(SchedulerFunc callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(SchedulerFunc callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Pauses or resumes this node's schedules, actions and listeners.
    void pause();
    void resume();

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Drawing: visit draws children with z < 0, then this node, then the others.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer* renderer, const AffineTransform& transform);

    // A short description for scene dumps; drawable nodes add what they show (a label its text).
    virtual std::string describe() const;

    // Set by the event dispatcher before a touch dispatch: the node's draw-order index.
    void setEventOrder(unsigned order) { _eventOrder = order; }
    unsigned getEventOrder() const { return _eventOrder; }

protected:
    Node();
    virtual bool init() { return true; }
    void insertChild(Node* child, int z);
    void detachChild(Node* child, std::size_t index, bool cleanup);

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    int _tag = kInvalidTag;
    std::string _name;
    int _localZOrder = 0;
    unsigned long long _orderOfArrival = 0;
    unsigned _eventOrder = 0;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1.f, _scaleY = 1.f;
    float _rotation = 0.f;
    float _skewX = 0.f, _skewY = 0.f;
    float _orbitScaleX = 1.f;
    bool _visible = true;

    uint8_t _realOpacity = 255, _displayedOpacity = 255;
    Color3B _realColor, _displayedColor;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    Ref* _userObject = nullptr;
    void* _userData = nullptr;
    bool _running = false;
};

}  // namespace engine
