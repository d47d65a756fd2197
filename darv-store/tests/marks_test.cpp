/*
 * Fixes the text form of marks, "start-end:flags" items joined by semicolons, and the repair of
 * ranges against the text they belong to. Writing and parsing are checked apart and then as a
 * round trip, which keeps order and empty ranges. Parsing judges only the form of an item; bounds
 * are left to the fitting step, which is given the text.
 */
#include <darv/store/marks.h>

#include <gtest/gtest.h>

namespace darv::store {
namespace {

using core::Mark;

Mark mark(std::uint64_t start, std::uint64_t end, bool b = false, bool i = false, bool u = false) {
    return Mark{{start, end}, {b, i, u}};
}

TEST(MarksText, WritesItemsWithFlagsInOrder) {
    EXPECT_EQ(marks_text({}), "");
    EXPECT_EQ(marks_text({mark(0, 5, true), mark(10, 14, false, true, true)}), "0-5:b;10-14:iu");
    EXPECT_EQ(marks_text({mark(3, 7)}), "3-7:");
    EXPECT_EQ(marks_text({mark(2, 9, true, true, true)}), "2-9:biu");
}

TEST(MarksText, ParsesAndDropsMalformedItems) {
    // "x" has no range and "4-9" no colon, so both are dropped while their neighbours survive; a
    // single leading "+" is accepted.
    EXPECT_EQ(parse_marks("0-5:b;x;7-9:u;4-9;+2-3:"),
              (std::vector<Mark>{mark(0, 5, true), mark(7, 9, false, false, true), mark(2, 3)}));
    EXPECT_TRUE(parse_marks("").empty());
    // Flags may come in any order and unknown letters are ignored.
    EXPECT_EQ(parse_marks("1-2:uxb"), (std::vector<Mark>{mark(1, 2, true, false, true)}));
    // Signs other than a single "+", empty numbers, overflow and blanks drop the item.
    EXPECT_TRUE(parse_marks("-1-2:b;1--2:;++1-2:;1-:b;-:b;1-99999999999999999999:b; 1-2:").empty());
    EXPECT_EQ(parse_marks("0-18446744073709551615:"),
              (std::vector<Mark>{mark(0, 18446744073709551615ull)}));
}

TEST(MarksText, RoundTrips) {
    const std::vector<Mark> marks = {mark(0, 3, true, false, true), mark(3, 3),
                                     mark(4, 90, false, true)};
    EXPECT_EQ(parse_marks(marks_text(marks)), marks);
}

TEST(FitMarks, ClampsReversedAndOutOfRangeMarksOntoCharacterBoundaries) {
    // "aé" + U+0628: bytes a(0) é(1,2) ب(3,4); length 5.
    const std::string text = "a\xC3\xA9\xD8\xA8";
    struct Case {
        const char* name;
        Mark in;
        Mark out;
    };
    // Character boundaries are 0, 1, 3 and 5; a start moves down to one and an end moves up. The
    // two are put in order before that: the huge case becomes 2 to 5, then 1 to 5, whereas
    // rounding first would give 3 to 5.
    const Case cases[] = {
        {"inside", mark(0, 3, true), mark(0, 3, true)},
        {"end past text", mark(1, 40, false, true), mark(1, 5, false, true)},
        {"both past text", mark(90, 100), mark(5, 5)},
        {"reversed", mark(3, 1), mark(1, 3)},
        {"start inside a character", mark(2, 5), mark(1, 5)},
        {"end inside a character", mark(0, 4), mark(0, 5)},
        {"huge", mark(18446744073709551615ull, 2), mark(1, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_marks({c.in}, text), std::vector<Mark>{c.out});
    }
    // An empty text keeps the mark as an empty range instead of dropping it.
    EXPECT_EQ(fit_marks({mark(0, 9)}, ""), std::vector<Mark>{mark(0, 0)});
}

} // namespace
} // namespace darv::store
