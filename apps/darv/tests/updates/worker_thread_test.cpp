/*
 * Runs a job on a thread of its own and checks that its result comes back to the caller, or an
 * empty optional if the job throws.
 */
#include "updates/worker_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace darv::app::updates {
namespace {

TEST(WorkerThread, AnswersThroughTheChannel) {
    auto caller = std::this_thread::get_id();
    auto answer = run_on_own_thread<std::string>([caller] {
        return std::this_thread::get_id() == caller ? std::string("same thread")
                                                    : std::string("own thread");
    });
    EXPECT_EQ(answer, std::optional<std::string>("own thread"));
}

TEST(WorkerThread, AThreadThatEndsWithoutAnsweringGivesNone) {
    // The exception must be caught on the worker, because one that leaves a thread's function ends
    // the whole program.
    auto answer = run_on_own_thread<int>([]() -> int { throw std::runtime_error("gone"); });
    EXPECT_EQ(answer, std::nullopt);
}

} // namespace
} // namespace darv::app::updates
