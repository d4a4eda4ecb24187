/*
 * Runs submitted jobs away from the caller: on worker threads that share one queue, or in the
 * browser build through the engine's scheduler. Once stop has set _stopping, submit refuses new
 * jobs and those not yet started are dropped.
 */
#include "platform/desktop/WorkerPool.h"

#include <pthread.h>

#include <string>

#ifdef __EMSCRIPTEN__

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

// The browser build has no threads: each job runs on the page's thread in the next frame.
WorkerPool::WorkerPool(int, const char*) {}

WorkerPool::~WorkerPool() {
    stop();
}

bool WorkerPool::submit(std::function<void()> job) {
    if (_stopping.load())
        return false;
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, job = std::move(job)] {
            // Tested again because stop may have been called between submit and the frame that
            // runs the job.
            if (!_stopping.load())
                job();
        });
    return true;
}

void WorkerPool::stop() {
    _stopping.store(true);
}

std::size_t WorkerPool::pendingJobs() const {
    return 0;
}

#else

WorkerPool::WorkerPool(int threads, const char* name) {
    if (threads < 1)
        threads = 1;
    // Linux limits a thread name to 15 characters and a NUL; a longer one would be refused, not
    // shortened.
    const std::string threadName = std::string(name ? name : "").substr(0, 15);
    _threads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        _threads.emplace_back([this, threadName] {
            if (!threadName.empty())
                pthread_setname_np(pthread_self(), threadName.c_str());
            run();
        });
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

bool WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping.load())
            return false;
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
    return true;
}

// Waits for running jobs to finish, so it must not be called from a job, which would join its own
// thread. A second call, as from the destructor, finds nothing joinable.
void WorkerPool::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the mutex so that a worker between its test and its sleep cannot miss the
        // wake-up.
        _stopping.store(true);
        _jobs.clear();
    }
    _wake.notify_all();
    for (std::thread& t : _threads) {
        if (t.joinable())
            t.join();
    }
}

// Counts waiting jobs only; one that a worker has taken is no longer in the queue.
std::size_t WorkerPool::pendingJobs() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _jobs.size();
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping.load() || !_jobs.empty(); });
            if (_stopping.load())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Run with the mutex released, so other workers and submit can go on meanwhile. An
        // exception that leaves a job ends the program.
        job();
    }
}

#endif
