#pragma once

#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

// Repeat count meaning "until unscheduled".
constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;

// Time comparisons tolerate accumulated rounding of frame steps (0.1 added ten times is not 1.0).
constexpr double kTimeEpsilon = 1e-6;

using SchedulerFunc = std::function<void(float)>;

// Timers and per-frame updates keyed by (target, key). Timers fire in the order they were
// scheduled; a timer scheduled while the scheduler is updating first fires in the next frame.
// A frame that spans several intervals fires the timer once per whole interval, each time with
// the interval as its time; the remainder carries over.
class Scheduler {
public:
    static constexpr int kPrioritySystem = std::numeric_limits<int>::min();

    Scheduler();
    ~Scheduler();

    // interval 0 fires every frame with the frame's time. repeat counts the firings after the
    // first (kRepeatForever for no end). delay is the time before the first firing, counted from
    // now. Scheduling an existing (target, key) again changes its interval and keeps it in place.
    void schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(SchedulerFunc callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    // A per-frame update for target; lower priority values run first, equal ones by arrival.
    void scheduleUpdate(SchedulerFunc callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Runs a function on the main thread at the start of the next update. Safe from any thread.
    void performFunctionInMainThread(std::function<void()> function);

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    void update(float dt);

    std::size_t timerCount() const;

private:
    struct Timer {
        void* target = nullptr;
        std::string key;
        SchedulerFunc callback;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool removed = false;
    };
    struct Update {
        void* target = nullptr;
        SchedulerFunc callback;
        int priority = 0;
        bool removed = false;
    };

    void runTimer(Timer& timer, double dt);
    Timer* findTimer(const std::string& key, const void* target);
    void compact();

    // Entries made while updating wait in the pending lists, so running entries never move.
    std::vector<Timer> _timers;
    std::vector<Timer> _pendingTimers;
    std::vector<Update> _updates;
    std::vector<Update> _pendingUpdates;
    std::unordered_set<const void*> _pausedTargets;
    bool _updating = false;
    bool _needsCompaction = false;
    float _timeScale = 1.f;

    std::mutex _functionsMutex;
    std::vector<std::function<void()>> _functionsToPerform;
    std::vector<std::function<void()>> _functionsRunning;
};

}  // namespace engine
