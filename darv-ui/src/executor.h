#pragma once

// The runtime's job runner: jobs run off the main thread, each result is handed back and the
// event loop woken by one SDL user event.

#include <SDL.h>

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace darv::ui {

// One thread that runs jobs in order.
class Executor {
public:
    explicit Executor(Uint32 wake_event);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    void spawn(std::function<std::any()> job);
    std::vector<std::any> take_results();

private:
    void work();

    Uint32 m_wake_event;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<std::any()>> m_jobs;
    std::vector<std::any> m_results;
    bool m_stop = false;
    SDL_Thread* m_thread = nullptr;
};

} // namespace darv::ui
