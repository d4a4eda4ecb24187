/*
 * Runs posted functions, then per-frame updates in priority order, then timers, once for each call
 * of update. Cancelling only flags an entry, and entries added during the pass wait in pending
 * lists, because callbacks may schedule or unschedule while the lists are being walked. compact
 * merges and erases once the pass is over. Pausing is kept per target in one set, apart from the
 * entries, so it covers the target's update and its timers alike.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Scheduler() {
    _timers.reserve(128);
    _updates.reserve(32);
}

Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) {
    // Both lists are searched so that a timer added earlier in the same pass is found too. Flagged
    // entries are skipped, which lets a key be used again right after unschedule.
    for (auto* list : {&_timers, &_pendingTimers}) {
        for (Timer& t : *list) {
            if (!t.removed && t.target == target && t.key == key)
                return &t;
        }
    }
    return nullptr;
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (Timer* existing = findTimer(key, target)) {
        // Only the interval is taken over: the callback, repeat count, delay and pause flag of
        // this call are dropped, and the elapsed time is kept.
        existing->interval = interval;
        return;
    }
    Timer t;
    t.target = target;
    t.key = key;
    t.callback = std::move(callback);
    t.interval = interval;
    t.repeat = repeat;
    t.delay = delay;
    t.useDelay = delay > 0.f;
    if (_updating) {
        _pendingTimers.push_back(std::move(t));
        _needsCompaction = true;
    } else {
        _timers.push_back(std::move(t));
    }
    // This pauses the whole target, including timers it already had; passing false does not resume
    // a paused one.
    if (paused)
        _pausedTargets.insert(target);
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = findTimer(key, target)) {
        t->removed = true;
        _needsCompaction = true;
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto* list : {&_timers, &_pendingTimers}) {
        for (Timer& t : *list) {
            if (t.target == target && !t.removed) {
                t.removed = true;
                _needsCompaction = true;
            }
        }
    }
    unscheduleUpdate(target);
    _pausedTargets.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&_timers, &_pendingTimers}) {
        for (Timer& t : *list)
            t.removed = true;
    }
    for (auto* list : {&_updates, &_pendingUpdates}) {
        for (Update& u : *list)
            u.removed = true;
    }
    _needsCompaction = true;
    _pausedTargets.clear();
    if (!_updating)
        compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(SchedulerFunc callback, void* target, int priority, bool paused) {
    for (auto* list : {&_updates, &_pendingUpdates}) {
        for (Update& u : *list) {
            if (u.target == target && !u.removed)
                return;
        }
    }
    Update u;
    u.target = target;
    u.callback = std::move(callback);
    u.priority = priority;
    // Finds the first entry with a higher value, so equal priorities keep their arrival order:
    // adding 0 to 0, 0, 5 gives index 2.
    auto pos = std::find_if(_updates.begin(), _updates.end(),
                            [priority](const Update& o) { return o.priority > priority; });
    if (_updating) {
        _pendingUpdates.push_back(std::move(u));
        _needsCompaction = true;
    } else {
        _updates.insert(pos, std::move(u));
    }
    if (paused)
        _pausedTargets.insert(target);
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto* list : {&_updates, &_pendingUpdates}) {
        for (Update& u : *list) {
            if (u.target == target && !u.removed) {
                u.removed = true;
                _needsCompaction = true;
            }
        }
    }
}

void Scheduler::pauseTarget(void* target) {
    // Takes effect at once, even for entries still to come in the current pass. A paused timer
    // gathers no time, so it resumes where it stopped rather than catching up.
    _pausedTargets.insert(target);
}

void Scheduler::resumeTarget(void* target) {
    _pausedTargets.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return _pausedTargets.count(target) != 0;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_functionsMutex);
    _functionsToPerform.push_back(std::move(function));
}

std::size_t Scheduler::timerCount() const {
    auto live = [](const Timer& t) { return !t.removed; };
    return std::count_if(_timers.begin(), _timers.end(), live) +
           std::count_if(_pendingTimers.begin(), _pendingTimers.end(), live);
}

void Scheduler::runTimer(Timer& t, double dt) {
    // The first firing is not a repeat, so the count must exceed the limit: repeat 2 ends after
    // three firings, repeat 0 after one.
    auto exhausted = [&t] { return t.repeat != kRepeatForever && t.timesExecuted > t.repeat; };
    t.elapsed += dt;
    if (t.useDelay) {
        if (t.elapsed + kTimeEpsilon < t.delay)
            return;
        t.useDelay = false;
        // Time beyond the delay counts towards the interval: with delay 0.5 and frames of 0.2, the
        // third frame fires with 0.5 and leaves 0.1 for the code below.
        t.elapsed -= t.delay;
        ++t.timesExecuted;
        t.callback(static_cast<float>(t.delay));
        if (t.removed)
            return;
        if (exhausted()) {
            t.removed = true;
            _needsCompaction = true;
            return;
        }
    }
    if (t.interval <= 0) {
        if (t.elapsed <= 0)
            return;
        double frame = t.elapsed;
        t.elapsed = 0;
        ++t.timesExecuted;
        t.callback(static_cast<float>(frame));
    } else {
        // With interval 0.1 and a frame of 0.35 this fires three times and leaves 0.05. The flag
        // is tested on every round because the callback may unschedule its own timer.
        while (!t.removed && t.elapsed + kTimeEpsilon >= t.interval) {
            t.elapsed -= t.interval;
            if (t.elapsed < 0)
                t.elapsed = 0;
            ++t.timesExecuted;
            t.callback(static_cast<float>(t.interval));
            if (exhausted())
                break;
        }
    }
    if (!t.removed && exhausted()) {
        t.removed = true;
        _needsCompaction = true;
    }
}

void Scheduler::update(float frameDt) {
    double dt = static_cast<double>(frameDt) * _timeScale;
    {
        std::lock_guard<std::mutex> lock(_functionsMutex);
        // The functions are moved out under the lock and run without it, so one that posts another
        // does not deadlock; the new one runs in the next update.
        _functionsRunning.swap(_functionsToPerform);
    }
    // _updating is still false here, so a timer scheduled by one of these functions joins the live
    // list and takes part in this frame.
    for (auto& f : _functionsRunning)
        f();
    _functionsRunning.clear();

    _updating = true;
    for (Update& u : _updates) {
        if (u.removed || isTargetPaused(u.target))
            continue;
        u.callback(static_cast<float>(dt));
    }
    for (Timer& t : _timers) {
        if (t.removed || isTargetPaused(t.target))
            continue;
        runTimer(t, dt);
    }
    _updating = false;
    if (_needsCompaction)
        compact();
}

void Scheduler::compact() {
    // Pending timers join before the erase, so one cancelled in the frame it was made is dropped
    // here as well.
    for (Timer& t : _pendingTimers)
        _timers.push_back(std::move(t));
    _pendingTimers.clear();
    _timers.erase(
        std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }),
        _timers.end());
    _updates.erase(
        std::remove_if(_updates.begin(), _updates.end(), [](const Update& u) { return u.removed; }),
        _updates.end());
    // Each new update goes after those of its priority and lower: the order stays stable
    // without the scratch buffer a stable sort would allocate.
    for (Update& u : _pendingUpdates) {
        auto at = std::upper_bound(
            _updates.begin(), _updates.end(), u.priority,
            [](int priority, const Update& other) { return priority < other.priority; });
        _updates.insert(at, std::move(u));
    }
    _pendingUpdates.clear();
    _needsCompaction = false;
}

}  // namespace engine
