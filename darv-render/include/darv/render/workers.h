#pragma once

// The small pool of threads renders use. A `WorkerPool` keeps its threads alive between renders
// (starting threads for every band cost more than drawing it); `run_jobs` starts threads for one
// call and joins them before it returns.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace darv::render {

// The most worker threads a render uses; one processor is always left to the rest of the
// program.
inline constexpr std::uint16_t max_worker_threads = 4;

// min(parallelism − 1, 4), and 0 when the parallelism is unknown (0) or 1.
std::uint16_t worker_count(unsigned parallelism);

// The processors a load (the one-minute average of runnable threads) leaves free, rounded, and
// at least one: on a busy machine more threads only take turns, and work split across them
// costs more in all. A load that is not a number leaves every processor free.
unsigned idle_processors(unsigned processors, double load);
// The same for this machine now; all its processors when its load cannot be read.
unsigned idle_processors();

// Runs job(0) … job(job_count − 1), each exactly once, on up to `workers` threads started for
// this call; with 0 workers (or a single job) everything runs on the calling thread. Returns
// when every job has finished. Jobs must not throw.
void run_jobs(std::size_t job_count, unsigned workers, const std::function<void(std::size_t)>& job);

// Threads that wait for jobs. `run` hands out jobs to the pool's threads and the calling thread
// together and returns when all have finished; one `run` at a time (later callers wait).
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return unsigned(m_threads.size()); }
    void run(std::size_t job_count, const std::function<void(std::size_t)>& job);

private:
    void work();
    // Takes and runs jobs of the current batch until none is left.
    void drain(std::unique_lock<std::mutex>& lock);

    std::mutex m_run; // one batch at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_next = 0;
    std::size_t m_count = 0;
    std::size_t m_running = 0;
    std::uint64_t m_batch = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace darv::render
