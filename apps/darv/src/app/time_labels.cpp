/*
 * Turns clock readings into a zone offset, a local day number and a short age phrase. Calendar
 * readings become plain seconds through `seconds_of`, so subtracting two of them gives the zone's
 * offset, which `local_day` takes as an argument and adds before dividing into days.
 */
#include "app/time_labels.h"

#include "app/counts.h"

#include <darv/core/date.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace darv::app {

namespace {

std::int64_t day_number(const CalendarTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    // A date that does not parse counts as day 0 instead of failing.
    return core::parse_iso_date(text).value_or(0);
}

std::int64_t seconds_of(const CalendarTime& t) {
    return day_number(t) * 86400 + std::int64_t(t.hour) * 3600 + std::int64_t(t.minute) * 60 +
           t.second;
}

CalendarTime from_tm(const std::tm& tm) {
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                        tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

} // namespace

std::int64_t utc_offset_between(const CalendarTime& utc, const CalendarTime& local) {
    // Rounding absorbs a small difference between the readings: 18001 / 900 is about 20.001, which
    // gives 20 and so 18000.
    const double quarters = std::round(double(seconds_of(local) - seconds_of(utc)) / 900.0);
    if (std::isnan(quarters))
        return 0;
    const double limit = double(std::numeric_limits<std::int64_t>::max() / 900);
    const double clamped = std::fmax(-limit, std::fmin(limit, quarters));
    return static_cast<std::int64_t>(clamped) * 900;
}

std::int64_t local_utc_offset() {
    // One instant feeds both conversions; two clock reads could fall in different seconds.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    std::tm local{};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    return utc_offset_between(from_tm(utc), from_tm(local));
}

std::int64_t local_day(std::int64_t unix_seconds, std::int64_t offset) {
    const std::int64_t t = unix_seconds + offset;
    // Integer division truncates towards zero, so negative times are rounded down by hand: -1
    // gives -(86400 / 86400) = -1, not day 0.
    return t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
}

std::string relative_age_label(bool urdu, std::int64_t then, std::int64_t now) {
    const std::int64_t age = now - then;
    if (age < 60)
        return urdu ? "ابھی ابھی" : "just now";
    struct Unit {
        std::int64_t from;
        std::int64_t length;
        const char *en_one, *en_many, *ur_one, *ur_many;
    };
    // Longest unit first, because the loop takes the first that fits: an age of 7200 passes over
    // the day row and gives 2 hours.
    static constexpr Unit units[] = {
        {31536000, 31536000, "year", "years", "سال", "سال"},
        {2592000, 2592000, "month", "months", "مہینہ", "مہینے"},
        {86400, 86400, "day", "days", "دن", "دن"},
        {3600, 3600, "hour", "hours", "گھنٹہ", "گھنٹے"},
        {60, 60, "min", "min", "منٹ", "منٹ"},
    };
    for (const Unit& u : units)
        if (age >= u.from)
            return ago_label(urdu, std::uint64_t(age / u.length), urdu ? u.ur_one : u.en_one,
                             urdu ? u.ur_many : u.en_many);
    return urdu ? "ابھی ابھی" : "just now";
}

} // namespace darv::app
