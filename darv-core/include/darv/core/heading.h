#pragma once

// Scene headings such as "INT. HOUSE - DAY" or "اندرونی۔ گھر – دن", split into prefix, place and
// time of day, and classified as interior/exterior and day/night. Pure functions of one text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace darv::core {

// The parts of a heading. `prefix` keeps the writer's case and its "." when one follows.
struct HeadingParts {
    std::string prefix;
    std::string place;
    std::optional<std::string> time;

    bool operator==(const HeadingParts&) const = default;
};

enum class IntExt : std::uint8_t { Interior = 0, Exterior = 1, Both = 2, Unmarked = 3 };
enum class DayNight : std::uint8_t { Day = 0, Night = 1, Other = 2 };

// Whether the text, after leading white space, begins with a heading prefix and a terminator.
bool looks_like_scene_heading(std::string_view text);
// The parts of a trimmed heading, or none when it has no prefix.
std::optional<HeadingParts> parse_scene_heading(std::string_view text);
// The upper-cased place, the key by which scenes group into places; none when there is no place.
std::optional<std::string> heading_place(std::string_view text);
IntExt heading_int_ext(std::string_view text);
DayNight heading_day_or_night(std::string_view text);

// The byte length of the heading prefix at the start of `text` (which callers trim first), or
// none. English prefixes match ignoring ASCII case only, so the length is always an offset of
// `text` itself and never falls inside a character.
std::optional<std::size_t> scene_heading_prefix_length(std::string_view text);

} // namespace darv::core
