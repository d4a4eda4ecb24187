/*
 * Runs queued tasks on threads that share one mutex, one queue and a stack of parked threads.
 * Posting wakes at most one parked thread. A worker takes tasks until the queue is empty and only
 * then parks or ends, so joining lets accepted tasks finish.
 */
#include "server/core/WorkerPool.h"

#include <algorithm>

namespace server {

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i)
        _threads.emplace_back([this] { run(); });
}

void WorkerPool::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopping)
        return;
    _tasks.push_back(std::move(task));
    if (!_idle.empty()) {
        Idle* latest = _idle.back();
        // Taken off the stack here, so the next post wakes a different thread.
        _idle.pop_back();
        latest->woken = true;
        // Under the lock: the woken thread's signal lives on its stack and ends with it.
        latest->wake.notify_one();
    }
}

void WorkerPool::join() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        for (Idle* idle : _idle) {
            idle->woken = true;
            idle->wake.notify_one();
        }
        _idle.clear();
    }
    for (auto& thread : _threads) {
        if (thread.joinable())
            thread.join();
    }
    _threads.clear();
}

void WorkerPool::run() {
    Idle self;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        if (!_tasks.empty()) {
            std::function<void()> task = std::move(_tasks.front());
            _tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;  // what it holds is released outside the lock
            lock.lock();
            continue;
        }
        if (_stopping)
            return;
        // Reset under the lock, before a poster can see self. A woken thread that finds its task
        // already taken comes back here and parks again.
        self.woken = false;
        _idle.push_back(&self);
        self.wake.wait(lock, [&self] { return self.woken; });
    }
}

}  // namespace server
