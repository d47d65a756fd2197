/*
 * Checks how stored dates, counts and number ranges turn into English or Urdu labels, and how wide
 * the badges showing such numbers become. The date and count tests are plain calls with the
 * current day passed in, so they do not depend on the clock; only the badge test opens a window
 * and measures the layout.
 */
#include "kit/count_labels.h"

#include "kit/ui_text.h"
#include "support/kit_harness.h"

#include <darv/core/date.h>

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {
// The parse result is dereferenced during static initialisation, so the literal must be a valid
// date. The expected labels below are all counted from this day.
const std::int64_t k_today = *darv::core::parse_iso_date("2026-12-15");
}

TEST(CountLabels, DatesReadAsDayAndMonthWithTheYearOnlyWhenItIsNotThisYear) {
    struct Case {
        std::string_view stored;
        bool urdu;
        std::string_view relative;
        std::string_view plain;
    };
    // Relative wording ends at six days: the 9th is 15 - 9 = 6 days back and reads "6 days ago",
    // while the 8th is 7 back and falls to the plain date. Text that is not a full date, such as
    // "2026-05", comes back unchanged from both functions.
    const Case cases[] = {
        {"2026-12-15", false, "Today", "15 Dec"},
        {"2026-12-14", false, "Yesterday", "14 Dec"},
        {"2026-12-12", false, "3 days ago", "12 Dec"},
        {"2026-12-09", false, "6 days ago", "9 Dec"},
        {"2026-12-08", false, "8 Dec", "8 Dec"},
        {"2025-03-02", false, "2 Mar 2025", "2 Mar 2025"},
        {"2027-01-05", false, "5 Jan 2027", "5 Jan 2027"}, // in the future
        {"2026-12-15", true, "آج", "۱۵ دسمبر"},
        {"2026-12-14", true, "کل", "۱۴ دسمبر"},
        {"2026-12-12", true, "۳ دن پہلے", "۱۲ دسمبر"},
        {"2025-03-02", true, "۲ مارچ ۲۰۲۵", "۲ مارچ ۲۰۲۵"},
        {"draft two", false, "draft two", "draft two"},
        {"2026-05", false, "2026-05", "2026-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(date_label_relative(c.urdu, c.stored, k_today), c.relative);
        EXPECT_EQ(date_label(c.urdu, c.stored, k_today), c.plain);
    }
}

TEST(CountLabels, UnreadableMonthsAndDaysFallBackAndMonthsAreClamped) {
    struct Case {
        std::string_view stored;
        std::string_view plain;
    };
    // Month 13 is clamped to December and 0 to January, and an unreadable month also counts as
    // January. 4294967295 still fits 32 unsigned bits and clamps to December, but 4294967296 does
    // not and is treated as unreadable. Days fall back to 1 but have no upper clamp, so 1234 is
    // printed with its thousands comma.
    const Case cases[] = {
        {"2026-13-04", "4 Dec"},  {"2026-00-04", "4 Jan"},  {"2026-xx-04", "4 Jan"},
        {"2026--04", "4 Jan"},    {"2026-+-04", "4 Jan"},   {"2026-+7-+9", "9 Jul"},
        {"2026-07-", "1 Jul"},    {"2026-07-zz", "1 Jul"},  {"2026-99999999999999999999-3", "3 Jan"},
        {"2026-4294967296-3", "3 Jan"}, {"2026-4294967295-3", "3 Dec"},
        {"2026-07-1234", "1,234 Jul"}, {"99-07-03", "3 Jul 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(date_label(false, c.stored, k_today), c.plain);
    }
    // Both labels stay total at the ends of the day numbers.
    EXPECT_EQ(date_label_relative(false, "2026-12-01", INT64_MIN), "1 Dec 2026");
    // With today at the largest value only a non-empty label is required; the exact words are left
    // open.
    EXPECT_FALSE(date_label_relative(false, "1970-01-01", INT64_MAX).empty());
}

TEST(CountLabels, CountsTakeTheirSingularOrPluralFragmentsAndZeroIsLeftOut) {
    const UiText& en = UiText::english();
    const UiText& ur = UiText::urdu();
    // The four fragments are passed by position, so their order matters. Their language comes from
    // the UiText, while the digits follow the flag given to i18n_collect_counts, so the two must
    // agree.
    auto speeches = [](const UiText& t, std::uint64_t n) {
        return CountFragments{n, t.get(9), t.get(10), t.get(11), t.get(12)};
    };
    // Three counts go in and two labels come out: the zero is dropped, not shown as "0 speeches".
    EXPECT_EQ(i18n_collect_counts({speeches(en, 0), speeches(en, 1), speeches(en, 2)}, false),
              (std::vector<std::string>{"1 speech", "2 speeches"}));
    // Urdu digits carry no thousands separator, unlike the 12,345 of the English case below.
    EXPECT_EQ(i18n_collect_counts({speeches(ur, 1), speeches(ur, 1234)}, true),
              (std::vector<std::string>{"۱ مکالمہ", "۱۲۳۴ مکالمے"}));
    EXPECT_EQ(i18n_collect_counts({speeches(en, 12345)}, false),
              (std::vector<std::string>{"12,345 speeches"}));
    EXPECT_TRUE(i18n_collect_counts({speeches(en, 0)}, false).empty());

    // A range whose ends are equal collapses to one number, so {3, 3} gives "3"; otherwise an en
    // dash joins the two ends.
    EXPECT_EQ(episode_collect_count_labels({{3, 3}, {3, 5}}, false),
              (std::vector<std::string>{"3", "3\u20135"}));
    EXPECT_EQ(episode_collect_count_labels({{10, 12}}, true),
              (std::vector<std::string>{"۱۰\u2013۱۲"}));
    EXPECT_EQ(count_digits(false, 999), "999");
    EXPECT_EQ(count_digits(false, 1000), "1,000");
    EXPECT_EQ(count_digits(false, 1234567), "1,234,567");
    EXPECT_EQ(count_digits(true, 1234567), "۱۲۳۴۵۶۷");
}

TEST(CountLabels, BadgesOfOneOrTwoCharactersAreFixedWidthAndLongerOnesPadded) {
    auto h = render_blocks([] {
        return ui::Element(ui::row(ui::container(count_badge(false, "7", false)).id("one"),
                                   ui::container(count_badge(false, "12", true)).id("two"),
                                   ui::container(count_badge(true, "128", false)).id("three"),
                                   ui::container(tag_pill("INT.", true)).id("pill")));
    });
    ui::DumpNode root = h->dump();
    EXPECT_EQ(root.find_id("one")->bounds.width, 26);
    EXPECT_EQ(root.find_id("one")->bounds.height, 20);
    EXPECT_EQ(root.find_id("two")->bounds.width, 26);
    const ui::DumpNode* three = root.find_id("three");
    const ui::DumpNode* digits = three->find_kind("text");
    EXPECT_EQ(digits->text, "۱۲۸");
    // A badge of three characters is as wide as its measured digits plus 12 in total, where one or
    // two characters get the fixed 26.
    EXPECT_NEAR(three->bounds.width, digits->bounds.width + 12, 0.01);
    // Urdu digits are drawn larger than Latin ones: the badge grows to hold their line.
    EXPECT_GE(three->bounds.height, 20);
    EXPECT_GE(three->bounds.height + 0.01f, digits->bounds.height);
    EXPECT_GE(digits->bounds.y + 0.01f, three->bounds.y);
    EXPECT_LE(digits->bounds.bottom(), three->bounds.bottom() + 0.01f);
    const ui::DumpNode* pill = root.find_id("pill")->find_kind("text");
    EXPECT_EQ(pill->font, "Inter Medium 11");
}
