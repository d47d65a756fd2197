#pragma once

// Runs the jobs a task starts the way the runtime's workers do, for the serial export's tests and
// its benchmark.

#include "app/message.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace darv::app::testing {

// Runs every job of `task` at once, each on a thread of its own, and hands back their messages
// in the order given by `order` (indices into the jobs; empty for the jobs' own order).
inline std::vector<Message> run_jobs_side_by_side(const Task& task,
                                                  std::vector<std::size_t> order = {}) {
    std::vector<std::function<Message()>> jobs;
    for (const auto* leaf : task.leaves())
        if (const auto* perform = std::get_if<Task::Perform>(leaf))
            jobs.push_back(perform->job);
    std::vector<std::optional<Message>> answers(jobs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = jobs[i](); });
    for (auto& thread : threads)
        thread.join();
    if (order.empty())
        for (std::size_t i = 0; i < jobs.size(); ++i)
            order.push_back(i);
    std::vector<Message> out;
    for (std::size_t i : order)
        out.push_back(*answers.at(i));
    return out;
}

} // namespace darv::app::testing
