// The request threads' pool: every task runs, the thread that went idle last takes the next task,
// and joining runs what is queued.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "server/core/WorkerPool.h"

namespace servertest {
namespace {

// Runs one task and waits for it; the thread it ran on.
std::thread::id runAndWait(server::WorkerPool& pool) {
    std::mutex mutex;
    std::condition_variable done;
    std::thread::id ranOn;
    bool finished = false;
    pool.post([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ranOn = std::this_thread::get_id();
        finished = true;
        done.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
    return ranOn;
}

TEST(WorkerPool, TasksOneAfterAnotherStayOnTheThreadThatWentIdleLast) {
    server::WorkerPool pool(8);
    // Let every thread go idle first, so that each could take the task.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::set<std::thread::id> threads;
    for (int i = 0; i < 50; ++i)
        threads.insert(runAndWait(pool));
    // A pool that woke the thread idle longest would go round all eight; here the thread that
    // just finished, or the one woken while it finished, takes the next task (a few at most when
    // the machine is busy).
    EXPECT_LE(threads.size(), 5u);
}

TEST(WorkerPool, EveryTaskRunsAndJoiningRunsTheQueuedOnes) {
    std::atomic<int> ran{0};
    {
        server::WorkerPool pool(3);
        std::vector<std::thread> posters;
        for (int p = 0; p < 4; ++p) {
            posters.emplace_back([&] {
                for (int i = 0; i < 500; ++i)
                    pool.post([&] { ++ran; });
            });
        }
        for (auto& t : posters)
            t.join();
        pool.join();
        EXPECT_EQ(ran.load(), 2000);
        // After the join a task is dropped, not run on the caller's thread.
        pool.post([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 2000);
}

}  // namespace
}  // namespace servertest
