#include <darv/render/workers.h>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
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

// A busy machine leaves fewer processors to a job split across threads, never none; a load that
// cannot be a load leaves them all.
TEST(Workers, IdleProcessorsAreThoseTheLoadLeavesFree) {
    struct Case {
        unsigned processors;
        double load;
        unsigned idle;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto c : {Case{8, 0, 8}, Case{8, 0.4, 8}, Case{8, 2.6, 5}, Case{8, 7.8, 1},
                   Case{8, 40, 1}, Case{2, 0.5, 2}, Case{2, 1.2, 1}, Case{1, 0, 1}, Case{0, 0, 1},
                   Case{4, -1, 4}, Case{4, nan, 4}}) {
        SCOPED_TRACE(testing::Message() << c.processors << " at " << c.load);
        EXPECT_EQ(idle_processors(c.processors, c.load), c.idle);
    }
    EXPECT_GE(idle_processors(), 1u);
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
