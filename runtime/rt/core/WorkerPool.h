#pragma once
// A few worker threads for costly work that touches no display object:
// decoding pictures and reading art packages. A job runs on a worker and its
// result comes back on the loop's thread (through Loop::post) to the
// requester that asked for it:
//   - a requester's results arrive in the order it asked for them, whatever
//     order the workers finish in;
//   - a requester is a weak_ptr (its liveness token): once it is gone, its
//     jobs that have not started are not run, and results that are ready or
//     still running are dropped on the loop thread, never delivered;
//   - an exception thrown by a job is thrown again on the loop, where its
//     result would have been delivered.
// Work must not touch the display tree, the loop or anything else owned by
// the loop's thread; it gets its input by value and returns its result. On a
// worker, the current runtime context is a view of the asking thread's: its
// fonts, classes and art memory, nothing of the loop's thread.
//
// Inline pools (a loop on a ManualClock makes one) run each job on the loop
// thread at the next turn instead, so tests stay deterministic: loop.drain()
// delivers every result.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace rt {

class Loop;

class WorkerPool {
public:
    // `threads` workers (at least 1), or none when `runInline`.
    WorkerPool(Loop& loop, int threads, bool runInline);
    // Drops jobs not started, waits for running ones; no result is delivered after.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs work() on a worker, then done(result) on the loop thread, unless
    // the requester is gone by then. Call on the loop thread.
    template <class R>
    void submit(std::weak_ptr<const void> requester, std::function<R()> work, std::function<void(R)> done) {
        auto result = std::make_shared<std::optional<R>>();
        submitJob(
            std::move(requester), [result, work = std::move(work)]() mutable { result->emplace(work()); },
            [result, done = std::move(done)]() mutable {
                auto value = std::move(**result);
                result->reset();
                done(std::move(value));
            },
            [result] { result->reset(); });
    }

    bool runsInline() const { return inline_; }
    int threads() const { return int(threads_.size()); }
    // Jobs asked for and neither delivered nor dropped yet.
    std::size_t pending() const;
    // Waits (in real time, at most ms) until no job is queued or running on
    // a worker; their results are then posted to the loop, and the loop's
    // next turn (or drain()) delivers them. True when idle.
    bool waitUntilIdle(double ms);

    // The size a loop gives its pool: small, leaving cores to the loop.
    static int defaultThreads();
    // Workers run this much nicer than the thread that made them.
    static constexpr int LOWER_PRIORITY = 10;

private:
    struct Job {
        std::weak_ptr<const void> requester;
        std::function<void()> run;     // on a worker (or inline on the loop)
        std::function<void()> deliver; // on the loop, to a live requester
        std::function<void()> discard; // on the loop, frees the result
        std::exception_ptr error;
        bool finished = false;
    };
    using Line = std::deque<std::shared_ptr<Job>>;
    // What the pool's posted tasks reach; gone with the pool.
    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable wake, idle;
        std::deque<std::shared_ptr<Job>> queue; // waiting for a worker
        // Every requester's jobs in the order it asked; the identity is the
        // requester's control block, which a weak_ptr keeps from being reused.
        std::map<std::weak_ptr<const void>, Line, std::owner_less<std::weak_ptr<const void>>> lines;
        int running = 0;
        bool stopping = false;
    };

    void submitJob(std::weak_ptr<const void> requester, std::function<void()> run, std::function<void()> deliver,
                   std::function<void()> discard);
    void work();
    static void runJob(Job& job);
    // On the loop: hands over the finished jobs at the head of a requester's line.
    static void deliverReady(Loop& loop, const std::weak_ptr<Shared>& shared, const std::weak_ptr<const void>& key);

    Loop& loop_;
    bool inline_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<std::thread> threads_;
};

} // namespace rt
