/*
 * Runs jobs on SDL threads and collects their results for the event loop. A spawned job goes into
 * one of two queues, a worker takes it from the front, runs it, stores the result and calls the
 * wake function, and take_results then empties the store. One mutex guards both queues, the
 * results and the stop flag, while each queue has its own condition variable.
 */
#include "executor.h"

#include <spdlog/spdlog.h>

#include <string>

namespace darv::ui {

Executor::Executor(std::function<void()> wake) : m_wake(std::move(wake)) {
    // Each thread keeps a pointer to its element, so the vector must not reallocate while threads
    // are being started; the loop adds exactly pool_size + 1 workers.
    m_workers.reserve(pool_size + 1);
    for (int i = 0; i <= pool_size; ++i) {
        bool is_blocking = i == pool_size;
        m_workers.push_back(Worker{this, is_blocking ? &m_blocking : &m_quick});
        std::string name = is_blocking ? "darv-blocking" : "darv-job-" + std::to_string(i);
        // SDL threads, so SDL's per-thread data is released when they end.
        SDL_Thread* thread = SDL_CreateThread(&Executor::work, name.c_str(), &m_workers.back());
        if (!thread) {
            spdlog::error("cannot start the job thread {}: {}", name, SDL_GetError());
            continue;
        }
        m_threads.push_back(thread);
        if (is_blocking)
            m_has_blocking_thread = true;
    }
}

Executor::~Executor() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Sleeping workers of both queues must wake to see the flag, and the joins below must finish
    // before the mutex and queues are destroyed.
    m_quick.ready.notify_all();
    m_blocking.ready.notify_all();
    for (SDL_Thread* thread : m_threads)
        SDL_WaitThread(thread, nullptr);
}

void Executor::spawn(std::function<std::any()> job, JobKind kind) {
    if (m_threads.empty()) {
        // No thread could be started: the job runs here rather than never.
        std::any result = job();
        std::lock_guard lock(m_mutex);
        m_results.push_back(std::move(result));
        return;
    }
    // Without its own thread nothing would drain the blocking queue, so the job joins the quick
    // ones.
    if (kind == JobKind::Blocking && !m_has_blocking_thread)
        kind = JobKind::Quick;
    Queue& queue = queue_for(kind);
    {
        std::lock_guard lock(m_mutex);
        queue.jobs.push_back(std::move(job));
    }
    queue.ready.notify_one();
}

std::vector<std::any> Executor::take_results() {
    std::lock_guard lock(m_mutex);
    std::vector<std::any> out = std::move(m_results);
    m_results.clear();
    return out;
}

int Executor::work(void* worker) {
    auto* w = static_cast<Worker*>(worker);
    w->executor->run(*w->queue);
    return 0;
}

void Executor::run(Queue& queue) {
    while (true) {
        std::function<std::any()> job;
        {
            std::unique_lock lock(m_mutex);
            queue.ready.wait(lock, [&] { return m_stop || !queue.jobs.empty(); });
            // Stop is checked before the queue, so jobs still waiting at shutdown are dropped.
            if (m_stop)
                return;
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        // The lock is not held here, so other workers and spawn can go on during a long job.
        std::any result = job();
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
        }
        if (m_wake)
            m_wake();
    }
}

} // namespace darv::ui
