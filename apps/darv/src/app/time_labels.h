#pragma once

// The local time zone's offset from UTC and the age of a stored version as a short phrase.

#include <cstdint>
#include <string>

namespace darv::app {

// Broken-down calendar time, as the system reports it.
struct CalendarTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The offset in seconds from two readings of the same instant, rounded to a quarter hour.
std::int64_t utc_offset_between(const CalendarTime& utc, const CalendarTime& local);
// The local zone's offset from UTC now, a multiple of 900 seconds.
std::int64_t local_utc_offset();
// The local day number of a Unix time.
std::int64_t local_day(std::int64_t unix_seconds, std::int64_t offset);

// "just now" below a minute (and for times in the future), else a count and unit and " ago".
std::string relative_age_label(bool urdu, std::int64_t then, std::int64_t now);

} // namespace darv::app
