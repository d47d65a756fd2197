/*
 * Recognises English and Urdu scene headings and splits them into prefix, place and time of day.
 * scene_heading_prefix_length decides whether a text is a heading at all, and the other functions
 * build on its answer. parse_scene_heading cuts the rest at the first spaced dash, and
 * heading_int_ext and heading_day_or_night classify the parts it returns. heading_place does its
 * own shorter parse and gives an upper-case place name. Lengths and positions are in UTF-8 bytes.
 */
#include "darv/core/heading.h"

#include "darv/core/script.h"
#include "darv/core/text.h"

#include <array>

namespace darv::core {

namespace {

// The first match wins, so "INT./EXT" must come before "INT": the "." after INT is a terminator,
// and the shorter prefix would be taken.
constexpr std::array<std::string_view, 7> english_prefixes = {
    "INT./EXT", "INT/EXT", "I/E", "INT", "EXT", "EST", "E/I",
};

constexpr std::array<std::string_view, 3> urdu_prefixes = {
    "اندرونی/بیرونی",
    "اندرونی",
    "بیرونی",
};

constexpr std::string_view urdu_full_stop = "۔";
constexpr std::string_view en_dash = "–";

// Searched for in upper-cased text, so English entries here and in day_words must be upper case.
constexpr std::array<std::string_view, 4> night_words = {"NIGHT", "EVENING", "رات", "شام"};
constexpr std::array<std::string_view, 8> day_words = {
    "DAY", "MORNING", "AFTERNOON", "NOON", "دن", "صبح", "دوپہر", "سہ پہر",
};

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A prefix must be followed by a space, stop or dash. This rejects "INTERIOR" and a bare "INT",
// and since "/" is no terminator, "اندرونی" does not match the start of "اندرونی/بیرونی".
bool is_terminator_at(std::string_view text, std::size_t at) {
    std::string_view rest = text.substr(at);
    if (rest.empty()) {
        return false;
    }
    char c = rest.front();
    return c == ' ' || c == '.' || c == '-' || starts_with(rest, urdu_full_stop) ||
           starts_with(rest, en_dash);
}

// Skips every space, "." and "۔" from the start of the text.
std::string_view skip_stops(std::string_view text) {
    while (!text.empty()) {
        if (text.front() == ' ' || text.front() == '.') {
            text.remove_prefix(1);
        } else if (starts_with(text, urdu_full_stop)) {
            text.remove_prefix(urdu_full_stop.size());
        } else {
            break;
        }
    }
    return text;
}

// The length of a leading "-" or "–", or 0.
std::size_t dash_length(std::string_view text) {
    if (starts_with(text, "-")) {
        return 1;
    }
    if (starts_with(text, en_dash)) {
        return en_dash.size();
    }
    return 0;
}

// The earliest " - " or " – " separator: its position and length.
std::optional<std::pair<std::size_t, std::size_t>> find_separator(std::string_view text) {
    std::size_t hyphen = text.find(" - ");
    std::size_t dash = text.find(" – ");
    if (hyphen == std::string_view::npos && dash == std::string_view::npos) {
        return std::nullopt;
    }
    if (dash == std::string_view::npos || (hyphen != std::string_view::npos && hyphen < dash)) {
        return std::pair{hyphen, std::size_t{3}};
    }
    // Measured rather than written as 3, because the en dash takes three bytes in UTF-8 and the
    // separator five.
    return std::pair{dash, std::string_view(" – ").size()};
}

std::string_view clean_place(std::string_view place) {
    place = trim_white_space(place);
    // dash_length gives 0 when no dash leads, which ends the loop.
    while (std::size_t n = dash_length(place)) {
        place.remove_prefix(n);
    }
    return trim_white_space(place);
}

bool contains_any(std::string_view text, const auto& words) {
    for (std::string_view w : words) {
        if (text.find(w) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

// Expects text without leading white space; callers trim first. English prefixes match in any
// letter case, Urdu ones byte for byte. The length leaves out the terminator: "int. HOUSE" gives
// 3.
std::optional<std::size_t> scene_heading_prefix_length(std::string_view text) {
    for (std::string_view prefix : english_prefixes) {
        if (text.size() > prefix.size() &&
            ascii_eq_ignore_case(text.substr(0, prefix.size()), prefix) &&
            is_terminator_at(text, prefix.size())) {
            return prefix.size();
        }
    }
    for (std::string_view prefix : urdu_prefixes) {
        if (text.size() > prefix.size() && starts_with(text, prefix) &&
            is_terminator_at(text, prefix.size())) {
            return prefix.size();
        }
    }
    return std::nullopt;
}

bool looks_like_scene_heading(std::string_view text) {
    return scene_heading_prefix_length(trim_white_space_start(text)).has_value();
}

// "INT. HOUSE - NIGHT" has prefix length 3 and gives prefix "INT.", place "HOUSE" and time
// "NIGHT". Without a known prefix there is no result; a prefix with nothing after it still gives
// parts.
std::optional<HeadingParts> parse_scene_heading(std::string_view text) {
    std::string_view t = trim_white_space(text);
    std::optional<std::size_t> length = scene_heading_prefix_length(t);
    if (!length) {
        return std::nullopt;
    }
    HeadingParts parts;
    parts.prefix = std::string(t.substr(0, *length));
    std::string_view after = t.substr(*length);
    // An ASCII stop is kept as part of the prefix, so code comparing prefixes must strip it, as
    // heading_int_ext does. An Urdu full stop is skipped without being kept.
    if (starts_with(after, ".")) {
        parts.prefix += '.';
    }
    std::string_view rest = skip_stops(after);
    if (rest.empty()) {
        return parts;
    }
    // A dash straight after the prefix means there is no place: "INT. - NIGHT" sets just the time.
    if (std::size_t n = dash_length(rest)) {
        std::string_view time = trim_white_space(rest.substr(n));
        if (!time.empty()) {
            parts.time = std::string(time);
        }
        return parts;
    }
    // The earliest separator splits, so "INT. HOUSE - KITCHEN - NIGHT" gives place "HOUSE" and
    // time "KITCHEN - NIGHT".
    if (auto separator = find_separator(rest)) {
        parts.place = std::string(clean_place(rest.substr(0, separator->first)));
        std::string_view time = trim_white_space(rest.substr(separator->first + separator->second));
        if (!time.empty()) {
            parts.time = std::string(time);
        }
    } else {
        parts.place = std::string(clean_place(rest));
    }
    return parts;
}

// Upper-casing lets "INT. house - day" and "EXT. HOUSE" both give "HOUSE". A heading without a
// place gives no value rather than an empty string.
std::optional<std::string> heading_place(std::string_view text) {
    std::string_view t = trim_white_space(text);
    std::optional<std::size_t> length = scene_heading_prefix_length(t);
    if (!length) {
        return std::nullopt;
    }
    std::string_view rest = skip_stops(t.substr(*length));
    if (dash_length(rest) > 0) {
        return std::nullopt;
    }
    if (auto separator = find_separator(rest)) {
        rest = rest.substr(0, separator->first);
    }
    rest = trim_white_space(rest);
    if (rest.empty()) {
        return std::nullopt;
    }
    return to_upper(rest);
}

IntExt heading_int_ext(std::string_view text) {
    std::optional<HeadingParts> parts = parse_scene_heading(text);
    if (!parts) {
        return IntExt::Unmarked;
    }
    std::string prefix = to_upper(parts->prefix);
    // Removes the stop that parse_scene_heading added, while the inner one in "INT./EXT" stays.
    while (!prefix.empty() && prefix.back() == '.') {
        prefix.pop_back();
    }
    if (prefix == "INT" || prefix == "اندرونی") {
        return IntExt::Interior;
    }
    if (prefix == "EXT" || prefix == "EST" || prefix == "بیرونی") {
        return IntExt::Exterior;
    }
    if (prefix == "I/E" || prefix == "E/I" || prefix == "INT/EXT" || prefix == "INT./EXT" ||
        prefix == "اندرونی/بیرونی") {
        return IntExt::Both;
    }
    // Each prefix in the two tables is handled above; one added there without a case here ends up
    // as Unmarked.
    return IntExt::Unmarked;
}

DayNight heading_day_or_night(std::string_view text) {
    std::optional<HeadingParts> parts = parse_scene_heading(text);
    if (!parts || !parts->time) {
        return DayNight::Other;
    }
    std::string time = to_upper(*parts->time);
    // Words are found anywhere in the time, so "KITCHEN - NIGHT" counts as night. Night is tested
    // first, which makes "DAY TO NIGHT" night as well.
    if (contains_any(time, night_words)) {
        return DayNight::Night;
    }
    if (contains_any(time, day_words)) {
        return DayNight::Day;
    }
    return DayNight::Other;
}

} // namespace darv::core
