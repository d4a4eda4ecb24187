#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventListenerTouchOneByOne;
}  // namespace engine

// States of a dialog transition. The pre side acts when a transition starts, the post side when
// it has ended. Activate and Deactivate are handed to other dialogs through the tag lists.
namespace DialogState {
enum Type : int {
    Idle = 0,
    Show = 1,
    Unhide = 2,
    Hide = 3,
    Close = 5,
    Activate = 6,
    Deactivate = 7,
};
}  // namespace DialogState

// Where a transition starts and ends, as fractions of the holder's size. A value above 9 leaves
// the corresponding position as it was.
namespace DialogPosition {
enum Type : int {
    Current = 0,
    Origin = 1,
    Above = 2,
    Right = 3,
    Below = 4,
    Left = 5,
    HalfAbove = 6,
    HalfRight = 7,
    HalfBelow = 8,
    HalfLeft = 9,
};
}  // namespace DialogPosition

// The button callback of a dialog: a member function of its target taking the sender.
using DialogCallback = void (engine::Ref::*)(engine::Ref*);

// Turns a member function of a target class into a DialogCallback:
// dialogCallback(&HelloWorld::processDialogCalls).
template <typename Target>
DialogCallback dialogCallback(void (Target::*method)(engine::Ref*)) {
    static_assert(std::is_base_of_v<engine::Ref, Target>, "the target must be an engine object");
    return static_cast<DialogCallback>(method);
}

class Dialog;
// The front-most visible dialog of a holder (highest z-order, then the latest to arrive), or
// null: the one the player is looking at.
Dialog* frontDialogIn(engine::Node* holder);

// The base of every screen and pop-up: a full-screen layer in the main scene's dialog holder
// with a staged content build, one transition mechanism for show, unhide, hide and close, tag
// lists that chain other dialogs, global input blocking while a transition runs and a background
// that swallows touches meant for the dialogs underneath.
class Dialog : public engine::Layer {
public:
    // Transition durations and the timings of the staged build, in seconds.
    static constexpr float kShowDuration = 0.47f;
    static constexpr float kHideDuration = 0.32f;
    static constexpr float kElasticPeriod = 1.1f;
    static constexpr float kWaitInterval = 0.1f;
    static constexpr float kBuildInterval = 0.04f;
    static constexpr float kBuildDelay = 0.05f;
    static constexpr float kShadeFadeIn = 0.36f;
    static constexpr float kShadeFadeOut = 0.1f;
    static constexpr uint8_t kShadeOpacity = 187;
    static constexpr float kBackgroundFade = 0.17f;
    // A transition without movement, when the player asked for less motion.
    static constexpr float kReducedShow = 0.15f;
    static constexpr int kHolderZOrder = 1000;
    static constexpr int kPopUpZOrder = 1001;
    static constexpr int kHiddenZOrder = 100;
    // The build step of a dialog whose content is complete.
    static constexpr int kBuilt = -1;

    ~Dialog() override;

    // Sets the tag, stores target and callback, initialises the dialog and adds it to the holder
    // unless the holder already has a child with this tag. False only when initialisation fails.
    bool initWith(engine::Ref* target, DialogCallback callback, int tag);

    // The target's child of tag 9999 when it is a layer, else the target's parent when it is a
    // layer, else null.
    engine::Layer* getHolder() const;
    // The holder's last child with this tag, or null.
    engine::Node* getDialogByTag(int tag) const;

    void setStates(DialogState::Type from, DialogState::Type to);
    void setPositions(DialogPosition::Type start, DialogPosition::Type end);
    void run();
    void waitForDialog(float dt);
    void preShowHideActionFinishHandler();
    void postShowHideActionFinishHandler();

    // Tag lists, each ended by a 0. The first two append; the other three replace.
    template <typename... Tags>
    void setPostHideTags(int tag, Tags... more) {
        appendTags(_postHideTags, {tag, static_cast<int>(more)...});
    }
    template <typename... Tags>
    void setPostCloseTags(int tag, Tags... more) {
        appendTags(_postCloseTags, {tag, static_cast<int>(more)...});
    }
    template <typename... Tags>
    void setPreDeactivateTags(int tag, Tags... more) {
        replaceTags(_preDeactivateTags, {tag, static_cast<int>(more)...});
    }
    template <typename... Tags>
    void setPreCloseShowTags(int tag, Tags... more) {
        replaceTags(_preCloseShowTags, {tag, static_cast<int>(more)...});
    }
    template <typename... Tags>
    void setPostActivateTags(int tag, Tags... more) {
        replaceTags(_postActivateTags, {tag, static_cast<int>(more)...});
    }

    void setAsPopUp() { _isPopUp = true; }
    void setIsDelayIgnored(bool ignored) { _delayIgnored = ignored; }

    // Switch the engine's event dispatcher on or off as a whole.
    void enableDialogToucHandler();
    void disableDialogToucHandler();
    // With a delay, the switch happens that many seconds later through an action on the dialog;
    // a delayed switch on waits further while a dialog of the holder is in a transition.
    void setDialogTouchEnabled(bool enabled, float delay);
    void setEnabledCustomListeners(bool enabled);
    // Removes the stored listener from the dispatcher, then keeps the new one.
    void setNotificationListener(engine::EventListenerCustom* listener);
    // Registers this dialog's onNotification for the "_notification" event as its notification
    // listener (removed when the dialog leaves).
    void listenForNotifications();

    void setBackgroundColor(const engine::Color3B& start, const engine::Color3B& end,
                            uint8_t opacity);
    // The view took another shape and the safe rectangle moved by `moved`: the dialog and its
    // background cover the new view, and every other piece (placed in the safe rectangle)
    // moves with it, keeping its shape.
    void followSafeRect(const engine::Vec2& moved);
    // The dialog and its background take the size of the view as it is now.
    void coverView();
    void setBackgroundOpacity(uint8_t opacity);
    void backgroudColorFade(bool animated, uint8_t opacity);

    // Hands a widget's touch to the target's callback, whatever the event type.
    virtual void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The node a widget touch ended on, or null for any other touch event: the start of a
    // dialog's touchEvent, which acts on ended touches only.
    static engine::Node* endedTouchNode(engine::Ref* sender,
                                        engine::ui::Widget::TouchEventType type);
    // The touch callback every widget of the dialog gets: it calls this dialog's touchEvent.
    engine::ui::Widget::ccWidgetTouchCallback touchHandler();

    // Called when a transition has ended with the new state, and with Activate.
    virtual void postShowHideHandler(DialogState::Type state) = 0;
    // Called when a transition starts with the current state, and with Deactivate.
    virtual void preShowHideHandler(DialogState::Type state) = 0;
    // The dialog's handler of the "_notification" event.
    virtual void onNotification(engine::EventCustom* event) = 0;
    // One step of the staged content build.
    virtual void updateme(float dt) = 0;
    // A key the dialog uses itself while it is in front (true), before the focus navigation
    // sees it. Most dialogs leave every key to the navigation.
    virtual bool takeKey(engine::EventKeyboard::KeyCode) { return false; }

    // Every subclass overrides entry and calls this first: it registers the background's
    // touch-swallowing listener.
    void onEnter() override = 0;
    void onExit() override;

    // Read access for callers and tests.
    bool isInTransition() const { return _inTransition; }
    engine::Ref* getTarget() const { return _target; }
    DialogCallback getCallback() const { return _callback; }
    int getBuildStep() const { return _buildStep; }
    // The staged build has run its last step: the content is complete.
    bool isBuilt() const { return _buildStep == kBuilt; }
    DialogState::Type getState() const { return _state; }
    DialogState::Type getFromState() const { return _fromState; }
    DialogState::Type getToState() const { return _toState; }
    const engine::Vec2& getStartPosition() const { return _startPosition; }
    const engine::Vec2& getEndPosition() const { return _endPosition; }
    bool isPopUp() const { return _isPopUp; }
    bool isDelayIgnored() const { return _delayIgnored; }
    const std::vector<int>& getPostHideTags() const { return _postHideTags; }
    const std::vector<int>& getPostCloseTags() const { return _postCloseTags; }
    const std::vector<int>& getPreDeactivateTags() const { return _preDeactivateTags; }
    const std::vector<int>& getPreCloseShowTags() const { return _preCloseShowTags; }
    const std::vector<int>& getPostActivateTags() const { return _postActivateTags; }
    engine::LayerGradient* getBackground() const { return _background; }
    engine::LayerColor* getTopLayer() const { return _topLayer; }
    engine::EventListenerCustom* getNotificationListener() const { return _notificationListener; }

protected:
    Dialog() = default;

    // Finishes a subclass's create(): initWith, then autorelease, or destroy on failure.
    template <typename T>
    static T* finishCreate(T* dialog, engine::Ref* target, DialogCallback callback, int tag) {
        if (dialog && dialog->initWith(target, callback, tag)) {
            dialog->autorelease();
            return dialog;
        }
        delete dialog;
        return nullptr;
    }

    // The same for a pop-up: the dialog dims what lies behind it.
    template <typename T>
    static T* finishCreatePopUp(T* dialog, engine::Ref* target, DialogCallback callback, int tag) {
        T* created = finishCreate(dialog, target, callback, tag);
        if (created)
            created->setAsPopUp();
        return created;
    }

    bool init() override;

    // Starts the staged build, or resumes it on a new entry: updateme every 0.04 s, the first
    // call after 0.05 s. Nothing happens once the content is complete.
    void scheduleContentBuild();
    // The last build step: stops updateme and marks the content complete.
    void finishContentBuild();
    // Listeners switched off while a transition runs; kept retained until exit.
    void addCustomListener(engine::EventListener* listener);

    engine::Ref* _target = nullptr;  // not retained: the target owns the holder owning us
    DialogCallback _callback = nullptr;
    int _buildStep = 0;
    DialogState::Type _state = DialogState::Idle;
    DialogState::Type _fromState = DialogState::Idle;
    DialogState::Type _toState = DialogState::Idle;
    engine::Vec2 _startPosition;
    engine::Vec2 _endPosition;
    engine::LayerGradient* _background = nullptr;
    engine::LayerColor* _topLayer = nullptr;
    std::vector<int> _postHideTags;
    std::vector<int> _postCloseTags;
    std::vector<int> _preDeactivateTags;
    std::vector<int> _preCloseShowTags;
    std::vector<int> _postActivateTags;
    bool _isPopUp = false;
    bool _delayIgnored = false;
    engine::EventListenerCustom* _notificationListener = nullptr;  // retained
    std::vector<engine::EventListener*> _customListeners;          // retained

private:
    static void appendTags(std::vector<int>& list, std::initializer_list<int> tags);
    static void replaceTags(std::vector<int>& list, std::initializer_list<int> tags);
    // The holder's dialog with this tag, or null when there is none or it is no dialog.
    Dialog* holderDialog(int tag) const;
    engine::Vec2 positionFor(DialogPosition::Type position, bool asEnd,
                             const engine::Vec2& unchanged) const;
    void releaseCustomListeners();
    // Whether a dialog of the holder has run a transition that has not ended yet.
    bool isAnyTransitionRunning() const;
    void enableInputOnceNoTransitionRuns();
    // A reduced-motion transition fades the whole dialog: for its length every node under it
    // passes its opacity on; the nodes that did not are put back afterwards.
    void beginFade();
    void endFade();
    std::vector<engine::Node*> _fadeCascaded;  // retained while a fade runs
    bool _fadeCascadedSelf = false;
    bool _inTransition = false;  // from run() until the transition's end handler

    engine::EventListenerTouchOneByOne* _backgroundListener = nullptr;  // retained
    engine::LayerColor* _shade = nullptr;  // this pop-up's shade in the holder, retained
};
