#pragma once

#include <string>
#include <type_traits>

#include "engine/scene/Label.h"

// A bitmap-font label that shows an integer with thousands separators and counts to a new
// value in about five visible steps, one every 0.05 s. On arrival it can bounce its parent once
// and call back its owner.
class LabelCounter : public engine::Label {
public:
    // A member function of the owner, called with 0.0 on each arrival.
    using UpdateCallback = void (engine::Ref::*)(float);

    // Null when the font cannot be loaded. The count stays 0 until set.
    static LabelCounter* createWithBMFont(
        const std::string& fontFile, const std::string& text,
        engine::TextHAlignment alignment = engine::TextHAlignment::LEFT, int maxLineWidth = 0,
        const engine::Vec2& imageOffset = engine::Vec2::ZERO);

    // Counts to value; see animate().
    bool animate(int value);
    // Shows 0 at the next tick and counts up (or down) to value.
    bool animateFromZeroTo(int value);
    // (Re)starts counting to the target. True when the shown value differs from the target;
    // a tick runs either way, so the text, the bounce and the callback still happen.
    bool animate();

    void setTargetCount(int value) { _targetCount = value; }
    void setCurrentCount(int value) { _currentCount = value; }
    int getTargetCount() const { return _targetCount; }
    int getCurrentCount() const { return _currentCount; }
    int getCountStep() const { return _countStep; }
    bool isCounting() const;
    // Shows the current count at once.
    void redraw();
    // Keeps every count within maxWidth (in the parent's space): a count wider than that at
    // the label's present scale is shown smaller, never larger. 0 lets the count grow freely.
    void setMaxCountWidth(float maxWidth);

    // Bounce the parent once at the next arrival.
    void setWobleWithParent(bool woble) { _wobleWithParent = woble; }
    bool getWobleWithParent() const { return _wobleWithParent; }
    // Target is not retained: it is the owner, which outlives its counter.
    void setUpdateCallback(engine::Ref* target, UpdateCallback callback);
    template <typename Target>
    void setUpdateCallback(Target* target, void (Target::*callback)(float)) {
        static_assert(std::is_base_of_v<engine::Ref, Target>,
                      "the target must be an engine object");
        setUpdateCallback(static_cast<engine::Ref*>(target), static_cast<UpdateCallback>(callback));
    }

protected:
    LabelCounter() = default;

private:
    void tick(float dt);
    void arrive();

    void fitCount();

    float _maxCountWidth = 0.f;
    float _fullScale = 1.f;  // the scale a count that fits is shown at
    int _currentCount = 0;
    int _targetCount = 0;
    int _countStep = 0;
    bool _wobleWithParent = false;
    float _parentScale = 0.f;
    engine::Ref* _updateTarget = nullptr;
    UpdateCallback _updateCallback = nullptr;
};
