// Built as a release build is, so that the checks below hold without assertions.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "darv/core/result.h"

#include <gtest/gtest.h>

#include <string>

namespace darv {
namespace {

// The three spellings of an error's text the components use.
struct MessageMember {
    std::string message() const { return "the disk is full"; }
};
struct TextMember {
    std::string text() const { return "not a Final Draft file: two roots"; }
};

// Failing results come from functions so that the text of the call can be checked in the DARV_MUST
// message below.
Result<void> fails() { return unexpected(Error{"cannot write notes.darv"}); }
Result<int> fails_int() { return unexpected(Error{"no number here"}); }

// EXPECT_DEATH runs each statement in a child process and searches its error output for the
// pattern, so part of the message is enough. Both value() and the dereference must stop, for void
// results too.
TEST(ResultDeathTest, ReadingAFailedResultStopsWithTheErrorText) {
    EXPECT_DEATH(fails().value(), "value of a failed result: cannot write notes.darv");
    EXPECT_DEATH(*fails(), "cannot write notes.darv");
    EXPECT_DEATH(static_cast<void>(fails_int().value()), "no number here");
    EXPECT_DEATH(static_cast<void>(*fails_int()), "no number here");
    using MessageResult = Result<void, MessageMember>;
    using TextResult = Result<int, TextMember>;
    EXPECT_DEATH(MessageResult(unexpected(MessageMember{})).value(), "the disk is full");
    EXPECT_DEATH(static_cast<void>(TextResult(unexpected(TextMember{})).value()), "two roots");
    // The reverse misuse, asking a successful result for its error, stops as well.
    EXPECT_DEATH(static_cast<void>(Result<int>(3).error()), "error of a successful result");
}

TEST(ResultDeathTest, MustStopsWithTheExpressionAndTheErrorText) {
    // The pattern is a regular expression, so the parentheses of the quoted expression are
    // escaped.
    EXPECT_DEATH(DARV_MUST(fails()), "DARV_MUST\\(fails\\(\\)\\) failed: cannot write notes.darv");
    EXPECT_DEATH(static_cast<void>(DARV_MUST(fails_int())), "no number here");
    // On success the macro is an expression that yields the held value.
    EXPECT_EQ(DARV_MUST(Result<int>(7)), 7);
}

} // namespace
} // namespace darv
