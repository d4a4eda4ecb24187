/*
 * A bitmap-font label that counts towards a target in scheduled ticks. Starting a count fixes the
 * step and schedules the tick; each tick moves the number, redraws it and fits its width. On
 * reaching the target the tick is unscheduled, the parent bounces if that was asked for, and the
 * callback runs.
 */
#include "widgets/LabelCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/ZunUtils.h"

namespace {
const char* const kTickKey = "label_counter_tick";
constexpr float kTickInterval = 0.05f;
}  // namespace

LabelCounter* LabelCounter::createWithBMFont(const std::string& fontFile, const std::string& text,
                                             engine::TextHAlignment alignment, int maxLineWidth,
                                             const engine::Vec2& imageOffset) {
    auto* label = new LabelCounter();
    // Until autorelease is called the label belongs to this function, so a failed setup must
    // delete it here.
    if (!label->init() || !label->setBMFontFilePath(fontFile, imageOffset)) {
        delete label;
        return nullptr;
    }
    label->setHorizontalAlignment(alignment);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth > 0 ? maxLineWidth : 0));
    label->setString(text);
    label->autorelease();
    return label;
}

bool LabelCounter::animate(int value) {
    _targetCount = value;
    return animate();
}

bool LabelCounter::animateFromZeroTo(int value) {
    _targetCount = value;
    // The text on screen stays as it is until the first tick redraws it.
    _currentCount = 0;
    return animate();
}

bool LabelCounter::animate() {
    // Drops the tick of a count still running, which then goes on from the number it had reached
    // with a new step.
    unschedule(kTickKey);
    bool differs = false;
    if (_currentCount != _targetCount) {
        // The distance in double precision: int subtraction could overflow at the extremes.
        const double distance =
            std::fabs(static_cast<double>(_targetCount) - static_cast<double>(_currentCount));
        // A fifth of the distance, fixed for the whole count: from 0 to 103 the step is 20, five
        // ticks reach 100 and the sixth stops at 103. Distances under 5 would give 0 and use 1
        // instead.
        const double step = std::floor(distance * 0.2);
        _countStep = step < 1.0 ? 1 : static_cast<int>(step);
        differs = true;
    }
    // Scheduled even when there is nothing to count, so the arrival and its callback still come
    // with the next tick; the return value tells the two cases apart.
    schedule([this](float dt) { tick(dt); }, kTickInterval, kTickKey);
    return differs;
}

bool LabelCounter::isCounting() const {
    return isScheduled(kTickKey);
}

void LabelCounter::redraw() {
    setString(ZunUtils::toStringWithSeparator(_currentCount));
    fitCount();
}

void LabelCounter::setMaxCountWidth(float maxWidth) {
    _maxCountWidth = maxWidth;
    // The current scale becomes the upper limit for fitCount, so a scale of one's own must be set
    // before this call.
    _fullScale = getScaleX();
    fitCount();
}

void LabelCounter::fitCount() {
    if (_maxCountWidth <= 0.f)
        return;
    const float width = getContentSize().width;
    // At full scale 1, a text 200 wide with a limit of 150 is shown at 0.75; when the text gets
    // shorter again, the full scale returns.
    const float scale = width * _fullScale > _maxCountWidth ? _maxCountWidth / width : _fullScale;
    setScale(scale);
}

void LabelCounter::setUpdateCallback(engine::Ref* target, UpdateCallback callback) {
    _updateTarget = target;
    _updateCallback = callback;
}

void LabelCounter::tick(float) {
    // Steps in 64 bits so that a step never wraps past the target.
    const long long current = _currentCount;
    const long long step = _countStep < 1 ? 1 : _countStep;
    // Both directions stop exactly at the target. Equal values take the second branch and stay
    // unchanged.
    if (current < _targetCount) {
        _currentCount = static_cast<int>(std::min<long long>(current + step, _targetCount));
    } else {
        _currentCount = static_cast<int>(std::max<long long>(current - step, _targetCount));
    }
    redraw();
    if (_currentCount == _targetCount)
        arrive();
}

void LabelCounter::arrive() {
    // Comes first, so that a new count started from the callback is not cancelled.
    unschedule(kTickKey);
    engine::Node* parent = getParent();
    if (_wobleWithParent && parent) {
        // Zero means that the parent's resting scale has not been recorded yet.
        if (_parentScale == 0.f) {
            _parentScale = parent->getScale();
        } else if (parent->getScale() != _parentScale) {
            // A bounce cut short by an earlier arrival leaves the parent at a wrong scale.
            parent->setScale(_parentScale);
        } else {
            _parentScale = parent->getScale();
        }
        // This ends every action on the parent, not just an earlier bounce.
        if (parent->getNumberOfRunningActions() > 0)
            parent->stopAllActions();
        ZunUtils::elasticWoble(parent);
        // The request holds for one arrival and must be set again for the next bounce.
        _wobleWithParent = false;
    }
    if (_updateTarget && _updateCallback)
        (_updateTarget->*_updateCallback)(0.f);
}
