#pragma once

// Date and count labels in the interface language: version dates ("Today", "Yesterday", a few
// days ago, a day and month), lists of counts with their singular and plural fragments, runs of
// episode numbers, and the two small widgets that show counts and tags.

#include <darv/ui/ui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace darv::app {

// A count in the interface's digits: Urdu digits without grouping in the Urdu interface,
// otherwise ASCII digits with a comma every three digits from 1,000 on.
std::string count_digits(bool urdu, std::uint64_t count);

// Today's local day number: the clock in whole seconds (0 before 1970) plus the local offset
// from UTC, rounded down to days.
std::int64_t current_local_day();

// Day and month name of a stored "year-month-day", with the year when it is not this year.
// A text without three "-"-separated pieces is shown unchanged.
std::string date_label(bool urdu, std::string_view day);
std::string date_label(bool urdu, std::string_view day, std::int64_t today);
// "Today", "Yesterday", two to six days ago, else the date label.
std::string date_label_relative(bool urdu, std::string_view day);
std::string date_label_relative(bool urdu, std::string_view day, std::int64_t today);

// One count with the fragments around it: the first pair for exactly 1, the second otherwise.
struct CountFragments {
    std::uint64_t count = 0;
    std::string_view one_before;
    std::string_view one_after;
    std::string_view many_before;
    std::string_view many_after;
};
// The labels of the non-zero counts, in order.
std::vector<std::string> i18n_collect_counts(const std::vector<CountFragments>& counts,
                                             bool urdu);
// One label per (first, last) run: a number alone, or both joined by an en dash.
std::vector<std::string>
episode_collect_count_labels(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs,
                             bool urdu);
// Episode numbers with consecutive ones as runs ("1–3, 5"), joined by the interface's comma.
std::string episode_ranges_text(bool urdu, const std::vector<std::uint64_t>& numbers);

// A small rounded badge holding a count, accent-filled when selected.
ui::Element count_badge(bool urdu, std::string_view text, bool selected);
// A small pill holding a tag name, accent-tinted when active.
ui::Element tag_pill(std::string_view text, bool active);

} // namespace darv::app
