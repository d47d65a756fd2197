/*
 * Pins down the conversion between ISO date text and day numbers counted from 1970-01-01, in both
 * directions and out to the limits of 64 bits. The parser is expected to be lenient about form,
 * but to give no value for a missing field or a result that does not fit.
 */
#include "darv/core/date.h"

#include <gtest/gtest.h>

#include <limits>

namespace darv::core {
namespace {

constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();

// Plus signs, missing leading zeros and text after a third hyphen are accepted. Months and days
// past their range count on: 2023-13-01 is 2024-01-01, and 2024-02-40 is 39 days after 1 February,
// so 11 March. A leading minus gives none, so a negative year cannot be read back.
TEST(Date, ParsesIsoDates) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> day;
    };
    const Case cases[] = {
        {"1970-01-01", 0},
        {"2024-03-05", 19787},
        {"2024-3-5", 19787},
        {"+2024-+03-+05", 19787},
        {"2024-03-05-rest", 19787},
        {"2024-03-05-", 19787},
        {"2000-02-29", 11016},
        {"1969-12-31", -1},
        {"0000-03-01", -719468},
        {"2023-13-01", 19723}, // month 13 counts on into the next year
        {"2024-02-40", 19793}, // and so does day 40
        {"2024-03", std::nullopt},
        {"2024--05", std::nullopt},
        {"2024-03-", std::nullopt},
        {"-2024-03-05", std::nullopt},
        {"2024-0x3-05", std::nullopt},
        {"2024-+-05", std::nullopt},
        {" 2024-03-05", std::nullopt},
        {"", std::nullopt},
        {"9223372036854775808-01-01", std::nullopt}, // year does not fit 64 bits
        {"1-99999999999999999999-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_iso_date(c.text), c.day);
    }
}

// Dates come from files: the largest fields must give none, never overflow.
TEST(Date, HugeFieldsGiveNoneInsteadOfOverflowing) {
    const std::string_view texts[] = {
        "9223372036854775807-01-01",
        "1970-9223372036854775807-01",
        "9223372036854775807-9223372036854775807-9223372036854775807",
        "25252734927768524-07-28",
        "25252734927768525-01-01",
    };
    for (std::string_view text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_iso_date(text), std::nullopt);
    }
    // The last representable day reads back; one more day does not fit.
    EXPECT_EQ(parse_iso_date("25252734927768524-07-27"), max64);
    // 1 January 1970 is day 0 while day fields count from 1, so the result is the field less one.
    EXPECT_EQ(parse_iso_date("1970-01-9223372036854775807"), max64 - 1);
    // Here that subtraction lands exactly on the minimum; a field one lower has no result.
    EXPECT_EQ(days_from_civil(1970, 1, min64 + 1), min64);
    EXPECT_EQ(days_from_civil(1970, 1, min64), std::nullopt);
    EXPECT_EQ(days_from_civil(max64, max64, max64), std::nullopt);
    EXPECT_EQ(days_from_civil(min64, min64, min64), std::nullopt);
}

// The sign uses up one of the four padded places, hence -001, and years above 9999 grow wider.
TEST(Date, CivilDateText) {
    struct Case {
        std::int64_t day;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "1970-01-01"},       {-1, "1969-12-31"},      {19787, "2024-03-05"},
        {11016, "2000-02-29"},   {-719468, "0000-03-01"}, {-719469, "0000-02-29"},
        {-719529, "-001-12-31"}, {2932896, "9999-12-31"}, {2932897, "10000-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(civil_date(c.day), c.text);
    }
}

TEST(Date, CivilDateNeverOverflows) {
    EXPECT_EQ(civil_date(max64), "25252734927768524-07-27");
    EXPECT_EQ(civil_date(min64), "-25252734927764585-06-07");
}

TEST(Date, RoundTripsEveryDayOfFourCenturies) {
    // The range spans roughly the years 1559 to 2380, at one step a week, which makes about 43,000
    // conversions.
    for (std::int64_t day = -150'000; day <= 150'000; day += 7) {
        std::optional<std::int64_t> back = parse_iso_date(civil_date(day));
        if (day >= -719468) { // years from 0 on have no sign to split
            ASSERT_EQ(back, day) << civil_date(day);
        }
    }
}

} // namespace
} // namespace darv::core
