#pragma once

// Calendar dates as day numbers: signed days since 1970-01-01 in the proleptic Gregorian
// calendar, and their year-month-day text. Dates come from files, so neither direction may
// overflow on any input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace darv::core {

// Reads "Y-M-D" (three decimal fields, each with an optional "+"; later fields ignored). Months
// and days out of their usual range are counted on (2024-13-01 is 2025-01-01). None when a
// field is missing, empty or not a number, or when the day number would not fit 64 bits.
std::optional<std::int64_t> parse_iso_date(std::string_view text);

// The date text of a day number: the year zero-padded to at least four digits, month and day
// to two, joined by "-". Defined for every 64-bit day number.
std::string civil_date(std::int64_t day);

// The day number of a date, with the same rules as parse_iso_date; none when out of range.
std::optional<std::int64_t> days_from_civil(std::int64_t year, std::int64_t month,
                                            std::int64_t day);

} // namespace darv::core
