#include "executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

using namespace darv::ui;

namespace {

// Collects results as the executor wakes the (here simulated) event loop; waits are bounded
// so a fault fails the test instead of hanging it.
class Loop {
public:
    std::function<void()> waker() {
        return [this] {
            std::lock_guard lock(m_mutex);
            ++m_wakes;
            m_woken.notify_all();
        };
    }
    // Results until `count` have arrived or five seconds have passed.
    std::vector<int> wait_for(Executor& executor, std::size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_got.size() < count) {
            // Note the wakes seen before taking results, so a wake that comes between the
            // take and the wait is not lost.
            int seen;
            {
                std::lock_guard lock(m_mutex);
                seen = m_wakes;
            }
            for (std::any& r : executor.take_results())
                m_got.push_back(std::any_cast<int>(r));
            if (m_got.size() >= count)
                break;
            std::unique_lock lock(m_mutex);
            if (!m_woken.wait_until(lock, deadline, [&] { return m_wakes != seen; }))
                break;
        }
        return m_got;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
    std::vector<int> m_got;
};

} // namespace

TEST(Executor, AnInstantJobIsNotHeldBackByASlowOneOfEitherKind) {
    for (JobKind slow_kind : {JobKind::Quick, JobKind::Blocking}) {
        SCOPED_TRACE(slow_kind == JobKind::Quick ? "quick" : "blocking");
        Loop loop;
        Executor executor(loop.waker());
        // The slow job cannot end before the test has seen the instant one's result: run one
        // after the other, this would never finish.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        executor.spawn(
            [released] {
                released.wait_for(std::chrono::seconds(5));
                return std::any(1);
            },
            slow_kind);
        executor.spawn([] { return std::any(2); });
        EXPECT_EQ(loop.wait_for(executor, 1), (std::vector<int>{2}));
        release.set_value();
        EXPECT_EQ(loop.wait_for(executor, 2), (std::vector<int>{2, 1}));
    }
}

TEST(Executor, BlockingJobsDoNotTakeThePoolAndEveryJobAnswersOnce) {
    Loop loop;
    Executor executor(loop.waker());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // A dialog-like job that waits, and a second behind it on the same dedicated thread.
    executor.spawn(
        [released] {
            released.wait_for(std::chrono::seconds(5));
            return std::any(100);
        },
        JobKind::Blocking);
    executor.spawn([] { return std::any(101); }, JobKind::Blocking);
    // More quick jobs than pool threads all finish meanwhile.
    for (int i = 0; i < 3 * Executor::pool_size; ++i)
        executor.spawn([i] { return std::any(i); });
    std::vector<int> quick = loop.wait_for(executor, 3 * Executor::pool_size);
    ASSERT_EQ(quick.size(), std::size_t(3 * Executor::pool_size));
    std::sort(quick.begin(), quick.end());
    for (int i = 0; i < 3 * Executor::pool_size; ++i)
        EXPECT_EQ(quick[std::size_t(i)], i);
    release.set_value();
    std::vector<int> all = loop.wait_for(executor, 3 * Executor::pool_size + 2);
    ASSERT_EQ(all.size(), std::size_t(3 * Executor::pool_size + 2));
    // Blocking jobs run in the order they were started.
    EXPECT_EQ(all[all.size() - 2], 100);
    EXPECT_EQ(all.back(), 101);
}

TEST(Tasks, ABlockingJobKeepsItsKindThroughMapping) {
    auto task = Task<int>::perform_blocking([] { return 1; }, [](int x) { return x + 1; });
    Task<long> mapped = task.map<long>([](int x) { return long(x); });
    auto* perform = std::get_if<Task<long>::Perform>(&mapped.action);
    ASSERT_NE(perform, nullptr);
    EXPECT_EQ(perform->kind, JobKind::Blocking);
    EXPECT_EQ(perform->job(), 2);
    EXPECT_EQ(std::get<Task<int>::Perform>(
                  Task<int>::perform([] { return 0; }, [](int x) { return x; }).action)
                  .kind,
              JobKind::Quick);
}
