/*
 * Decides how many threads to use for a batch of indexed jobs and runs the batch, either on
 * threads made for that one call or on a pool that lives across calls. In the pool, the caller
 * publishes a batch under the mutex, wakes the threads and takes jobs beside them. Both ways
 * return only after every job has finished, so a job may refer to the caller's locals.
 */
#include "darv/render/workers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace darv::render {

std::uint16_t worker_count(unsigned parallelism) {
    if (parallelism <= 1)
        return 0;
    return std::uint16_t(std::min<unsigned>(parallelism - 1, max_worker_threads));
}

unsigned idle_processors(unsigned processors, double load) {
    processors = std::max(processors, 1u);
    if (!(load >= 0))
        return processors;
    // Rounds to the nearest whole processor: 8 processors at load 2.6 give floor(5.9) = 5. A load
    // above the processor count still yields 1.
    const double idle = std::floor(double(processors) - load + 0.5);
    return idle < 1 ? 1u : std::min(processors, unsigned(idle));
}

unsigned idle_processors() {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    double load = 0;
    if (getloadavg(&load, 1) != 1)
        return processors;
    return idle_processors(processors, load);
}

void run_jobs(std::size_t job_count, unsigned workers,
              const std::function<void(std::size_t)>& job) {
    std::size_t threads = std::min<std::size_t>(workers, job_count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < job_count; ++i)
            job(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < job_count; i = next++)
            job(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (auto& thread : pool)
        thread.join();
}

WorkerPool::WorkerPool(unsigned threads) {
    m_threads.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

// Expects the lock held and returns with it held, releasing it only around the job. Counting the
// job as running before unlocking keeps the batch from looking finished while its last index is
// still in progress.
void WorkerPool::drain(std::unique_lock<std::mutex>& lock) {
    while (m_next < m_count) {
        std::size_t i = m_next++;
        ++m_running;
        const auto* job = m_job;
        lock.unlock();
        (*job)(i);
        lock.lock();
        --m_running;
    }
    if (m_running == 0)
        m_done.notify_all();
}

void WorkerPool::run(std::size_t job_count, const std::function<void(std::size_t)>& job) {
    if (m_threads.empty() || job_count <= 1) {
        for (std::size_t i = 0; i < job_count; ++i)
            job(i);
        return;
    }
    std::lock_guard batch(m_run);
    std::unique_lock lock(m_mutex);
    m_job = &job;
    m_next = 0;
    m_count = job_count;
    ++m_batch;
    m_wake.notify_all();
    drain(lock);
    // The caller's own drain can end while pool threads are still inside jobs, so running out of
    // indices is not enough to return.
    m_done.wait(lock, [&] { return m_next >= m_count && m_running == 0; });
    m_job = nullptr;
    m_count = 0;
}

void WorkerPool::work() {
    std::unique_lock lock(m_mutex);
    std::uint64_t seen = 0;
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_batch != seen && m_next < m_count); });
        if (m_stop)
            return;
        seen = m_batch;
        drain(lock);
    }
}

} // namespace darv::render
