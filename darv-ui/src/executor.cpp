#include "executor.h"

namespace darv::ui {

Executor::Executor(Uint32 wake_event) : m_wake_event(wake_event) {
    // An SDL thread, so SDL's per-thread data is released when it ends.
    m_thread = SDL_CreateThread(
        [](void* self) {
            static_cast<Executor*>(self)->work();
            return 0;
        },
        "darv-executor", this);
}

Executor::~Executor() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_ready.notify_all();
    if (m_thread)
        SDL_WaitThread(m_thread, nullptr);
}

void Executor::spawn(std::function<std::any()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_ready.notify_one();
}

std::vector<std::any> Executor::take_results() {
    std::lock_guard lock(m_mutex);
    std::vector<std::any> out = std::move(m_results);
    m_results.clear();
    return out;
}

void Executor::work() {
    while (true) {
        std::function<std::any()> job;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::any result = job();
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
        }
        SDL_Event wake{};
        wake.type = m_wake_event;
        SDL_PushEvent(&wake);
    }
}

} // namespace darv::ui
