/*
 * Converts between calendar dates and a signed day count in which 1970-01-01 is day 0. Text goes
 * through parse_iso_date, which splits it into three number fields and hands them to
 * days_from_civil; civil_date goes the other way and prints the date. Both directions count years
 * from March, so that a leap day falls at the end of its year, and group years into 400-year eras
 * of 146097 days.
 */
#include "darv/core/date.h"

#include <limits>

namespace darv::core {

namespace {

using Wide = __int128;

// Rounds toward negative infinity, where / rounds toward zero: floor_div(-1, 400) is -1, which
// leaves year 399 of the era instead of a negative one.
Wide floor_div(Wide a, Wide b) {
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

std::optional<std::int64_t> parse_field(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    constexpr auto limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        std::uint64_t digit = std::uint64_t(c - '0');
        // Tested before multiplying, so value * 10 + digit cannot pass the int64 maximum.
        if (value > (limit - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return std::int64_t(value);
}

std::string padded(Wide value, int width) {
    bool negative = value < 0;
    std::string digits;
    Wide v = negative ? -value : value;
    do {
        digits.insert(digits.begin(), char('0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    // Like printf's "%0*d": the sign counts toward the width.
    int wanted = width - (negative ? 1 : 0);
    while (int(digits.size()) < wanted) {
        digits.insert(digits.begin(), '0');
    }
    return negative ? "-" + digits : digits;
}

} // namespace

std::optional<std::int64_t> days_from_civil(std::int64_t year, std::int64_t month,
                                            std::int64_t day) {
    // 128-bit arithmetic: every intermediate of 64-bit fields fits, and only the result is
    // checked against the 64-bit range.
    Wide y = Wide(year) - (month <= 2 ? 1 : 0);
    Wide era = floor_div(y, 400);
    Wide yoe = y - era * 400;
    // March becomes month 0 and February month 11. For 1970-01-01, y is 1969, era 4, yoe 369, m
    // 10, doy 306 and doe 135080, so the result is 584388 + 135080 - 719468 = 0.
    Wide m = month <= 2 ? Wide(month) + 9 : Wide(month) - 3;
    Wide doy = floor_div(153 * m + 2, 5) + Wide(day) - 1;
    Wide doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    Wide result = era * 146097 + doe - 719468;
    if (result < std::numeric_limits<std::int64_t>::min() ||
        result > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return std::int64_t(result);
}

std::optional<std::int64_t> parse_iso_date(std::string_view text) {
    std::int64_t fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        std::size_t dash = text.find('-');
        if (i < 2 && dash == std::string_view::npos) {
            return std::nullopt;
        }
        // A leading "-" makes the first field empty, which parse_field rejects, so a negative year
        // does not parse.
        std::optional<std::int64_t> value = parse_field(text.substr(0, dash));
        if (!value) {
            return std::nullopt;
        }
        fields[i] = *value;
        text = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
    }
    return days_from_civil(fields[0], fields[1], fields[2]);
}

std::string civil_date(std::int64_t day) {
    Wide z = Wide(day) + 719468;
    Wide era = floor_div(z, 146097);
    Wide doe = z - era * 146097;
    // Takes the leap days out of doe before dividing by 365: day 0 has doe 135080 and gives 134991
    // / 365 = 369.
    Wide yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    Wide doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    Wide mp = (5 * doy + 2) / 153;
    Wide d = doy - (153 * mp + 2) / 5 + 1;
    Wide m = mp < 10 ? mp + 3 : mp - 9;
    Wide y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return padded(y, 4) + "-" + padded(m, 2) + "-" + padded(d, 2);
}

} // namespace darv::core
