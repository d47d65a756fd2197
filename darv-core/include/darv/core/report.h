#pragma once

// The rows of the report: the scene breakdown (also exported as CSV and kept in episode digests)
// and the cast.

#include "darv/core/heading.h"
#include "darv/core/script.h"

#include <cstdint>
#include <string>
#include <vector>

namespace darv::core {

// One scene of the breakdown. A heading that does not parse has an empty prefix and time and
// the whole trimmed heading as its place.
struct SceneRow {
    std::string label;
    std::string prefix;
    std::string place;
    std::string time;
    std::vector<std::string> characters;
    std::size_t block = 0;
    DayNight day_night = DayNight::Other;
    IntExt int_ext = IntExt::Unmarked;

    // The same rows as scene_breakdown_rows.
    static std::vector<SceneRow> from_scenes(const Script& script);

    bool operator==(const SceneRow&) const = default;
};

// One row of the cast report.
struct CastRow {
    std::string name;
    std::uint64_t scenes = 0;
    std::uint64_t speeches = 0;
    std::uint64_t words = 0;

    bool operator==(const CastRow&) const = default;
};

// One row per SceneHeading block, in order.
std::vector<SceneRow> scene_breakdown_rows(const Script& script);
// One row per character, in the order of collect_characters; `scenes` counts the given rows
// whose characters include the character.
std::vector<CastRow> cast_report_rows(const Script& script, const std::vector<SceneRow>& rows);

} // namespace darv::core
