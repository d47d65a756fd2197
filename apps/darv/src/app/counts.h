#pragma once

// Counts and the sentences built around values, in English and Urdu. A sentence with a value is
// joined from pieces around the value so each language puts it where its grammar wants it;
// singular and plural are separate pieces chosen by the count being exactly 1. Numbers are
// written in Urdu digits in the Urdu interface and with comma grouping from 1,000 in English.

#include <cstdint>
#include <string>
#include <string_view>

namespace darv::app {

std::string count_text(bool urdu, std::uint64_t n);
std::string localize_digits(bool urdu, std::string_view text);
std::string percent_label(bool urdu, std::uint64_t n);
std::string page_eighths_label(bool urdu, float pages);
std::string hour_label(bool urdu, unsigned hour);
std::string writing_hours_label(bool urdu, unsigned start_hour, unsigned end_hour);
std::string words_since_label(bool urdu, std::int64_t difference);
std::string nothing_changed_label(bool urdu, std::uint64_t changed, std::string_view version);
std::string change_summary_label(bool urdu, std::uint64_t rewritten, std::uint64_t added,
                                 std::uint64_t cut);
std::string ago_label(bool urdu, std::uint64_t n, std::string_view singular_unit,
                      std::string_view plural_unit);
// The user's first preferred interface language begins with "ur".
bool system_prefers_urdu();
bool prefers_urdu(std::string_view locale_name);

std::string days_label(bool urdu, std::uint64_t n);
std::string longest_streak_label(bool urdu, std::uint64_t n);
std::string written_days_label(bool urdu, std::uint64_t n);
std::string pages_label(bool urdu, std::uint64_t n);
std::string scenes_label(bool urdu, std::uint64_t n);
std::string speeches_label(bool urdu, std::uint64_t n);
std::string alternate_count_label(bool urdu, std::uint64_t n);
std::string words_label(bool urdu, std::uint64_t n);
std::string words_of_label(bool urdu, std::uint64_t a, std::uint64_t b);
std::string goal_words_label(bool urdu, std::uint64_t n);
std::string goal_today_label(bool urdu, std::uint64_t words, std::uint64_t goal);
std::string open_count_label(bool urdu, std::uint64_t n);
std::string minutes_estimate_label(bool urdu, std::uint64_t n);
std::string x_of_y_label(bool urdu, std::uint64_t a, std::uint64_t b);
std::string page_of_label(bool urdu, std::uint64_t a, std::uint64_t b);
std::string page_label_of(bool urdu, std::string_view a, std::string_view b);
std::string page_ref_label(bool urdu, std::string_view label);
std::string go_to_page_label(bool urdu, std::uint64_t n);
std::string episode_label(bool urdu, std::uint64_t n);
std::string episode_of_label(bool urdu, std::uint64_t a, std::uint64_t b);
std::string more_in_episode_label(bool urdu, std::uint64_t n, std::string_view names, bool several);
std::string draft_label(bool urdu, std::uint64_t n, std::string_view text);
std::string omit_scene_title(bool urdu, std::string_view label, bool numbers_locked);
std::string scene_omitted_notice(bool urdu, std::string_view label, bool numbers_locked);
std::string marked_revision_notice(bool urdu, std::string_view colour);
std::string rename_done_notice(bool urdu, std::string_view old_name, std::string_view new_name,
                               std::uint64_t n);
std::string replaced_count_notice(bool urdu, std::uint64_t n);
std::string replaced_across_serial_notice(bool urdu, std::uint64_t n, std::uint64_t m);
std::string kept_alternate_notice(bool urdu, std::uint64_t versions);
std::string episode_added_notice(bool urdu, std::uint64_t n);
std::string cut_episode_notice(bool urdu, std::uint64_t n);
std::string now_episode_notice(bool urdu, std::uint64_t n);
std::string episodes_exported_notice(bool urdu, std::uint64_t n);
std::string exported_notice(bool urdu, std::string_view file_name);
std::string export_failed_notice(bool urdu, std::string_view error);
std::string inpage_import_notice(bool urdu, std::uint64_t unrecognised);
std::string sprint_start_title(bool urdu, std::uint64_t minutes);
std::string sprint_done_notice(bool urdu, std::uint64_t words, std::uint64_t minutes);
std::string sprint_left_label(bool urdu, std::string_view time, std::int64_t words);
std::string update_out_label(bool urdu, std::string_view version);
std::string version_out_label(bool urdu, std::string_view version);
std::string update_ready_label(bool urdu, std::string_view version);
std::string up_to_date_label(bool urdu, std::string_view version);
std::string downloading_update_label(bool urdu, std::string_view version);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8_or_replacement(std::string_view text);

} // namespace darv::app
