#pragma once

// The small pool of threads a render may use: they are started for one render and joined
// before it returns, so nothing of a render outlives the call.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace darv::render {

// The most worker threads a render uses; one processor is always left to the rest of the
// program.
inline constexpr std::uint16_t max_worker_threads = 4;

// min(parallelism − 1, 4), and 0 when the parallelism is unknown (0) or 1.
std::uint16_t worker_count(unsigned parallelism);

// Runs job(0) … job(job_count − 1), each exactly once, on up to `workers` threads started for
// this call; with 0 workers (or a single job) everything runs on the calling thread. Returns
// when every job has finished. Jobs must not throw.
void run_jobs(std::size_t job_count, unsigned workers, const std::function<void(std::size_t)>& job);

} // namespace darv::render
