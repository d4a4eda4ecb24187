#pragma once

// A fixed set of threads that run posted tasks in the order they came. An idle thread waits on
// a signal of its own, and the thread that went idle last takes the next task: under light load
// the same few threads do the work with warm caches, instead of every task waking the thread
// that slept longest.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool() { join(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the task; dropped once the pool is joined.
    void post(std::function<void()> task);
    // Runs the tasks posted so far, then ends the threads. Safe to call more than once.
    void join();

private:
    struct Idle {
        std::condition_variable wake;
        bool woken = false;
    };
    void run();

    std::mutex _mutex;
    std::deque<std::function<void()>> _tasks;
    std::vector<Idle*> _idle;  // the thread idle longest first
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace server
