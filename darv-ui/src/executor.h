#pragma once

// The runtime's job runner. Quick jobs run side by side on a small pool of threads; jobs that
// block for long run one after another on a thread of their own. Each result is handed back
// in the order jobs finish, and `wake` is called so the event loop picks it up.

#include "darv/ui/task.h"

#include <SDL.h>

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace darv::ui {

class Executor {
public:
    static constexpr int pool_size = 4;

    // `wake` is called on a worker thread after each result is stored.
    explicit Executor(std::function<void()> wake);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    void spawn(std::function<std::any()> job, JobKind kind = JobKind::Quick);
    std::vector<std::any> take_results();

private:
    struct Queue {
        std::deque<std::function<std::any()>> jobs;
        std::condition_variable ready;
    };
    struct Worker {
        Executor* executor;
        Queue* queue;
    };
    static int work(void* worker);
    void run(Queue& queue);
    Queue& queue_for(JobKind kind) { return kind == JobKind::Blocking ? m_blocking : m_quick; }

    std::function<void()> m_wake;
    std::mutex m_mutex;
    Queue m_quick;
    Queue m_blocking;
    bool m_has_blocking_thread = false;
    std::vector<std::any> m_results;
    bool m_stop = false;
    std::vector<Worker> m_workers;
    std::vector<SDL_Thread*> m_threads;
};

} // namespace darv::ui
