#include "rt/core/WorkerPool.h"

#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rt {

WorkerPool::WorkerPool(Loop& loop, int threads, bool runInline) : loop_(loop), inline_(runInline) {
    if (inline_) return;
    threads = std::max(1, threads);
    threads_.reserve(std::size_t(threads));
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
        shared_->queue.clear();
    }
    shared_->wake.notify_all();
    for (auto& t : threads_) t.join();
    // Results not delivered are freed here, on the thread that ends the pool;
    // tasks already posted find the pool gone and do nothing.
    std::map<std::weak_ptr<const void>, Line, std::owner_less<std::weak_ptr<const void>>> lines;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        lines.swap(shared_->lines);
    }
    for (auto& [key, line] : lines)
        for (auto& job : line)
            if (job->discard) job->discard();
}

int WorkerPool::defaultThreads() {
    int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 2);
}

std::size_t WorkerPool::pending() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::size_t n = 0;
    for (auto& [key, line] : shared_->lines) n += line.size();
    return n;
}

bool WorkerPool::waitUntilIdle(double ms) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (inline_) return shared_->lines.empty();
    return shared_->idle.wait_for(lock, std::chrono::duration<double, std::milli>(ms),
                                  [&] { return shared_->queue.empty() && shared_->running == 0; });
}

void WorkerPool::submitJob(std::weak_ptr<const void> requester, std::function<void()> run,
                           std::function<void()> deliver, std::function<void()> discard) {
    auto job = std::make_shared<Job>();
    job->requester = requester;
    // On a worker the job sees the thread-safe part of the asking thread's
    // runtime context (fonts, classes, art memory).
    if (auto* context = inline_ ? nullptr : RuntimeContext::currentOrNull()) {
        run = [shared = context->shared(), work = std::move(run)] {
            RuntimeContext view(shared);
            work();
        };
    }
    job->run = std::move(run);
    job->deliver = std::move(deliver);
    job->discard = std::move(discard);
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->lines[requester].push_back(job);
        if (!inline_) shared_->queue.push_back(job);
    }
    if (!inline_) {
        shared_->wake.notify_one();
        return;
    }
    std::weak_ptr<Shared> weak = shared_;
    Loop& loop = loop_;
    loop_.post([&loop, weak, job, requester] {
        auto shared = weak.lock();
        if (!shared) return;
        if (!requester.expired()) runJob(*job);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            job->finished = true;
        }
        deliverReady(loop, weak, requester);
    });
}

void WorkerPool::runJob(Job& job) {
    try {
        if (job.run) job.run();
    } catch (...) {
        job.error = std::current_exception();
    }
    // The job's input goes as soon as it is used.
    job.run = nullptr;
}

void WorkerPool::work() {
    // Below the loop's thread, so that when the cores are busy the frame gets
    // the CPU before a decode does. Best effort: a refusal changes nothing.
    {
        auto tid = id_t(::syscall(SYS_gettid));
        errno = 0;
        int nice = ::getpriority(PRIO_PROCESS, tid);
        if (errno == 0) ::setpriority(PRIO_PROCESS, tid, std::min(19, nice + LOWER_PRIORITY));
    }
    std::weak_ptr<Shared> weak = shared_;
    Shared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (true) {
        s.wake.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
        if (s.stopping) return;
        auto job = std::move(s.queue.front());
        s.queue.pop_front();
        ++s.running;
        lock.unlock();
        // A requester that is gone gets nothing, so its work is not done.
        if (!job->requester.expired()) runJob(*job);
        std::weak_ptr<const void> key = job->requester;
        lock.lock();
        job->finished = true;
        // The loop frees the result; this thread lets go of the job first.
        job.reset();
        lock.unlock();
        Loop& loop = loop_;
        loop_.post([&loop, weak, key] { deliverReady(loop, weak, key); });
        lock.lock();
        // Idle only once the result is on its way to the loop.
        --s.running;
        if (s.queue.empty() && s.running == 0) s.idle.notify_all();
    }
}

void WorkerPool::deliverReady(Loop& loop, const std::weak_ptr<Shared>& weak, const std::weak_ptr<const void>& key) {
    while (true) {
        auto shared = weak.lock();
        if (!shared) return;
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            auto it = shared->lines.find(key);
            if (it == shared->lines.end() || it->second.empty() || !it->second.front()->finished) return;
            job = std::move(it->second.front());
            it->second.pop_front();
            if (it->second.empty()) shared->lines.erase(it);
        }
        shared.reset();
        if (job->requester.expired()) {
            job->discard();
            continue;
        }
        try {
            if (job->error) std::rethrow_exception(job->error);
            job->deliver();
        } catch (...) {
            // Later results of this requester that are ready still come, on a later turn.
            job->discard();
            loop.post([&loop, weak, key] { deliverReady(loop, weak, key); });
            throw;
        }
        job->discard();
    }
}

} // namespace rt
