#include "darv/render/workers.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace darv::render {

std::uint16_t worker_count(unsigned parallelism) {
    if (parallelism <= 1)
        return 0;
    return std::uint16_t(std::min<unsigned>(parallelism - 1, max_worker_threads));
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

} // namespace darv::render
