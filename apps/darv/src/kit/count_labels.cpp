/*
 * Turns counts, stored dates and episode numbers into interface text, and wraps short texts as
 * badges and pills. Number formatting goes through count_digits for dates, count lists and episode
 * runs alike, while words come from UiText by numeric index. The date functions come in pairs: the
 * shorter overload reads the clock through current_local_day and passes the day number to the
 * longer one, whose result then depends on its arguments and the interface texts. Relative labels
 * fall back to date_label for future days and for those more than six days past.
 */
#include "kit/count_labels.h"

#include "kit/palette.h"
#include "kit/readable_digits.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"

#include <darv/core/date.h>
#include <darv/core/lang.h>

#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace darv::app {
namespace {

// The local time zone's offset from UTC at `now`, in seconds, rounded to quarter hours.
std::int64_t local_offset(std::time_t now) {
    std::tm local{};
    std::tm utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // Compare the two clocks field by field; the day difference counts too.
    auto seconds_of = [](const std::tm& t) {
        // The tm fields count years from 1900 and months from 0, so both are shifted to calendar
        // values first.
        auto day = core::days_from_civil(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday).value_or(0);
        return day * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
    };
    // With the local clock at 02:00 on the 2nd and UTC at 21:00 on the 1st, this is 86400 + 7200 -
    // 75600 = 18000 seconds, five hours ahead.
    std::int64_t offset = seconds_of(local) - seconds_of(utc);
    std::int64_t quarter = 900;
    // Division truncates toward zero, so half a quarter is added with the offset's own sign to
    // round to the nearest one: 20000 gives 20450 / 900 = 22 quarters, or 19800, and -20000 gives
    // -19800.
    std::int64_t rounded = (offset >= 0 ? offset + quarter / 2 : offset - quarter / 2) / quarter;
    return rounded * quarter;
}

// Rounds toward negative infinity where plain division rounds toward zero. At second 0 of 1970
// with an offset of -18000 the local day is -1, not 0. The divisor must not be zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// An unsigned decimal with an optional leading "+", or none.
std::optional<std::uint64_t> read_number(std::string_view s) {
    // Only one sign is dropped: "+" alone becomes empty and "++1" fails at the second sign, so
    // both give none.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        std::uint64_t digit = std::uint64_t(ch - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. After
        // 1844674407370955161 a digit 5 still fits, giving the largest 64-bit value, while a 6 is
        // refused.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Counts code points rather than bytes, since an Urdu digit takes two bytes in UTF-8. U8_NEXT
// moves the index on even over ill-formed bytes, which count too, so the loop ends for any
// content.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    std::int32_t i = 0;
    const auto len = static_cast<std::int32_t>(text.size());
    while (i < len) {
        UChar32 c;
        U8_NEXT(text.data(), i, len, c);
        ++n;
    }
    return n;
}

} // namespace

std::string count_digits(bool urdu, std::uint64_t count) {
    std::string digits = std::to_string(count);
    if (urdu)
        return core::localized_digits(true, digits);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: 1234567 gets them at positions 1 and 4, giving 1,234,567. The test on i prevents
        // a leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::int64_t current_local_day() {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    if (seconds < 0)
        seconds = 0;
    // The offset is added before dividing so that the day changes at local midnight: 20:00 UTC on
    // day 0, five hours ahead, is 90000 seconds and thus day 1.
    return floor_div(seconds + local_offset(std::time_t(seconds)), 86400);
}

std::string date_label(bool urdu, std::string_view day) {
    return date_label(urdu, day, current_local_day());
}

std::string date_label(bool urdu, std::string_view day, std::int64_t today) {
    std::string today_text = core::civil_date(today);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Splits at each dash and keeps empty pieces. Without a further dash the length is npos, which
    // takes the rest of the text. Pieces after the third are ignored.
    while (true) {
        std::size_t dash = day.find('-', start);
        pieces.push_back(day.substr(start, dash == std::string_view::npos ? dash : dash - start));
        if (dash == std::string_view::npos)
            break;
        start = dash + 1;
    }
    if (pieces.size() < 3)
        return std::string(day);

    // A month too large for a 32-bit number is unreadable and reads as January, as any other
    // unreadable month does; a readable month past 12 is December.
    std::optional<std::uint64_t> read_month = read_number(pieces[1]);
    std::uint64_t month = read_month && *read_month <= UINT32_MAX ? *read_month : 1;
    month = std::clamp<std::uint64_t>(month, 1, 12);
    // An unreadable day becomes 1, and a readable one is not limited to the month's length.
    // Passing through a number also drops leading zeros, so "07" shows as 7.
    std::uint64_t day_of_month = read_number(pieces[2]).value_or(1);

    const UiText& text = UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English);
    std::string label = count_digits(urdu, day_of_month);
    label += ' ';
    // Month names lie at 264 to 275. The clamp above keeps the index in that range; a month of 0
    // would reach 263, the text date_label_relative uses for yesterday.
    label += text.get(263 + month);
    std::string_view year = pieces[0];
    // The year is compared with equally many leading characters of today's date, so an empty year
    // piece matches and adds nothing.
    if (year != std::string_view(today_text).substr(0, year.size())) {
        label += ' ';
        label += core::localized_digits(urdu, year);
    }
    return label;
}

std::string date_label_relative(bool urdu, std::string_view day) {
    return date_label_relative(urdu, day, current_local_day());
}

std::string date_label_relative(bool urdu, std::string_view day, std::int64_t today) {
    std::optional<std::int64_t> number = core::parse_iso_date(day);
    if (!number)
        return std::string(day);
    const UiText& text = UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English);
    // Both are 64-bit day numbers from files; take the difference without overflowing.
    if (*number > today)
        return date_label(urdu, day, today);
    // Future days have already returned, so the distance is not negative, and unsigned subtraction
    // yields it even where a signed one would overflow: day 5 minus the lowest 64-bit day is 2^63
    // + 5.
    std::uint64_t ago = std::uint64_t(today) - std::uint64_t(*number);
    if (ago == 0)
        return std::string(text.get(262));
    if (ago == 1)
        return std::string(text.get(263));
    // Built as opening fragment, count, space, day word and closing fragment; only the space is
    // supplied here, so any other spacing must come from the texts.
    if (ago <= 6) {
        std::string label(text.get(253));
        label += count_digits(urdu, ago);
        label += ' ';
        label += text.get(248);
        label += text.get(254);
        return label;
    }
    return date_label(urdu, day, today);
}

std::vector<std::string> i18n_collect_counts(const std::vector<CountFragments>& counts,
                                             bool urdu) {
    std::vector<std::string> labels;
    // Zero counts are skipped, so a label's position need not match that of its count.
    for (const CountFragments& c : counts) {
        if (c.count == 0)
            continue;
        bool one = c.count == 1;
        // No space is put between fragment and number; the fragments must carry their own.
        std::string label(one ? c.one_before : c.many_before);
        label += count_digits(urdu, c.count);
        label += one ? c.one_after : c.many_after;
        labels.push_back(std::move(label));
    }
    return labels;
}

std::vector<std::string>
episode_collect_count_labels(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs,
                             bool urdu) {
    std::vector<std::string> labels;
    for (auto [first, last] : runs) {
        std::string label = count_digits(urdu, first);
        if (first != last) {
            label += "\u2013";
            label += count_digits(urdu, last);
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

std::string episode_ranges_text(bool urdu, const std::vector<std::uint64_t>& numbers) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    // Only the latest run can grow, and only by the next number, so the input should be ascending
    // and free of duplicates: 1, 2, 2, 3 gives the runs 1–2 and 2–3.
    for (std::uint64_t n : numbers) {
        if (!runs.empty() && runs.back().second + 1 == n)
            runs.back().second = n;
        else
            runs.emplace_back(n, n);
    }
    std::string out;
    for (const std::string& label : episode_collect_count_labels(runs, urdu)) {
        if (!out.empty())
            out += urdu ? "\u060C " : ", ";
        out += label;
    }
    return out;
}

ui::Element count_badge(bool urdu, std::string_view text, bool selected) {
    std::string shown = urdu ? core::localized_digits(true, text) : std::string(text);
    const Palette& p = palette();
    // Measured on the digits as shown, and before the text is moved into the label. Up to two
    // characters get a fixed 26 px width, so such badges are equally wide; longer ones grow with
    // their text.
    bool narrow = char_count(shown) <= 2;
    const bool urdu_digits = urdu && has_arabic_script(shown);
    ui::Text label = bilingual_text(std::move(shown), 11).color(selected ? p.on_accent
                                                                         : p.text_muted);
    if (!urdu)
        label.font(inter(ui::Weight::Medium));
    // Urdu digits are drawn larger than Latin ones, to read: the badge grows to hold their
    // line rather than cut it, and is never lower than 20 px.
    const float height = urdu_digits ? std::max(20.0f, std::ceil(urdu_number_line(11))) : 20.0f;
    ui::Container box = ui::container(std::move(label))
                            .height(height)
                            .align_y(ui::Alignment::Center)
                            .style(style_count_badge(selected));
    if (narrow)
        box.width(26).align_x(ui::Alignment::Center);
    else
        box.padding(ui::Padding(0, 6));
    return box;
}

ui::Element tag_pill(std::string_view text, bool active) {
    ui::Text label = bilingual_text_str(text, 11);
    // As in the badge, Inter is set only where the text does not need the Urdu font, here judged
    // by the tag's own direction rather than the interface's.
    if (core::text_direction(text) != core::Direction::Rtl)
        label.font(inter(ui::Weight::Medium));
    return ui::container(std::move(label)).padding(ui::Padding(1, 8)).style(style_tag_pill(active));
}

} // namespace darv::app
