#include <darv/render/workers.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace darv::render {
namespace {

TEST(Workers, CountLeavesOneProcessorAndNeverUnderflows) {
    struct Case {
        unsigned parallelism;
        std::uint16_t workers;
    };
    for (auto c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{5, 4}, Case{64, 4}}) {
        SCOPED_TRACE(c.parallelism);
        EXPECT_EQ(worker_count(c.parallelism), c.workers);
    }
}

TEST(Workers, RunsEveryJobExactlyOnce) {
    for (unsigned workers : {0u, 1u, 4u, 16u}) {
        SCOPED_TRACE(workers);
        std::vector<std::atomic<int>> runs(37);
        run_jobs(runs.size(), workers, [&](std::size_t i) { ++runs[i]; });
        for (const auto& r : runs)
            EXPECT_EQ(r.load(), 1);
    }
}

TEST(Workers, PoolRunsEveryJobOfEveryBatchExactlyOnce) {
    for (unsigned threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        // Many batches of every size through the same threads, each finished when run returns.
        for (std::size_t jobs : {0u, 1u, 2u, 7u, 64u, 3u, 1u, 100u}) {
            std::vector<std::atomic<int>> runs(jobs);
            pool.run(jobs, [&](std::size_t i) { ++runs[i]; });
            for (const auto& r : runs)
                EXPECT_EQ(r.load(), 1);
        }
    }
}

} // namespace
} // namespace darv::render
