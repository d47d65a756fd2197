/*
 * Builds the rows of a scene breakdown and of a cast report. The scene rows join labels and cards
 * that were computed separately, matched by position. The cast rows take speech and word totals
 * from the script but count scenes from the rows passed in, so those rows should come from the
 * same script.
 */
#include "darv/core/report.h"

#include "darv/core/scene_labels.h"
#include "darv/core/stats.h"
#include "darv/core/text.h"

#include <algorithm>

namespace darv::core {

std::vector<SceneRow> scene_breakdown_rows(const Script& script) {
    std::vector<std::string> labels = scene_labels(script);
    std::vector<SceneCard> cards = scene_cards(script);
    std::vector<SceneRow> rows;
    rows.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SceneCard& card = cards[i];
        const std::string& heading = script.blocks[card.block].text;
        SceneRow row;
        // Labels and cards both hold one entry per scene heading in script order, so one index
        // serves both; the position is the fallback.
        row.label = i < labels.size() ? labels[i] : std::to_string(i + 1);
        if (std::optional<HeadingParts> parts = parse_scene_heading(heading)) {
            row.prefix = std::move(parts->prefix);
            row.place = std::move(parts->place);
            row.time = parts->time.value_or("");
        } else {
            // A heading that does not parse still gets a row, with its whole trimmed text as the
            // place.
            row.place = std::string(trim_white_space(heading));
        }
        row.characters = std::move(card.characters);
        row.block = card.block;
        row.day_night = heading_day_or_night(heading);
        row.int_ext = heading_int_ext(heading);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SceneRow> SceneRow::from_scenes(const Script& script) {
    return scene_breakdown_rows(script);
}

std::vector<CastRow> cast_report_rows(const Script& script, const std::vector<SceneRow>& rows) {
    // Upper-case every row's characters once rather than once per cast member.
    std::vector<std::vector<std::string>> row_names;
    row_names.reserve(rows.size());
    for (const SceneRow& row : rows) {
        std::vector<std::string> names;
        names.reserve(row.characters.size());
        for (const std::string& c : row.characters) {
            names.push_back(to_upper(c));
        }
        row_names.push_back(std::move(names));
    }
    std::vector<CastRow> out;
    for (const CharacterStat& stat : collect_characters(script)) {
        // Names match by upper-cased form because a row may hold another spelling of the same
        // name.
        std::string upper = to_upper(stat.name);
        std::uint64_t scenes = 0;
        for (const std::vector<std::string>& names : row_names) {
            // A row counts once however often the character speaks in it: five cues in one scene
            // give one scene and five speeches.
            if (std::find(names.begin(), names.end(), upper) != names.end()) {
                ++scenes;
            }
        }
        out.push_back({stat.name, scenes, stat.speeches, stat.words});
    }
    return out;
}

} // namespace darv::core
