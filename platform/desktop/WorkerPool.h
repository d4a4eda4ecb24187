#pragma once

// A fixed number of worker threads taking jobs from one queue, so that any number of pending
// jobs costs memory but never threads. stop() drops the jobs not started, tells the running
// ones through stopping() and joins every thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // Each thread carries the name (at most 15 characters), so it can be told apart from
    // other threads of the process in a debugger or in /proc.
    WorkerPool(int threads, const char* name);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False once stop() has begun (the job is then dropped).
    bool submit(std::function<void()> job);
    void stop();
    // True once stop() has begun; long jobs poll it to end early.
    bool stopping() const { return _stopping.load(); }
    std::size_t threadCount() const { return _threads.size(); }
    std::size_t pendingJobs() const;

private:
    void run();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _threads;
    std::atomic<bool> _stopping{false};
};
