/*
 * Assembles the panel for the line named by overlays.alternates_target: a scrolling list of
 * versions, two hints, and a short context beside the title. alternates_context finds that context
 * by walking backwards through the blocks, first to a character cue for spoken lines, then to a
 * scene heading. The rows come from alternates_list_view, and the target is checked against the
 * script on each build because it is a bare index.
 */
#include "panels/alternates_panel.h"

#include "app/state.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/settings_section.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "panels/alternates.h"
#include "panels/note_panel.h"

#include <darv/core/heading.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <algorithm>

namespace darv::app::panels {

namespace {

enum Slot : std::size_t { title = 329, switch_hint = 341, prints_hint = 342 };

// These kinds follow a character cue, so it makes sense to look above them for a speaker. Other
// kinds go straight to the scene heading.
bool is_spoken(core::BlockKind k) {
    return k == core::BlockKind::Parenthetical || k == core::BlockKind::Dialogue ||
           k == core::BlockKind::Lyric;
}

ui::Element faint_line(bool urdu, std::string_view text) {
    return ui::container(
               align_start_end(urdu, bilingual_text_str(text, 11).color(palette().text_faint)))
        .width(ui::Length::fill());
}

} // namespace

std::string alternates_context(const std::vector<core::Block>& blocks, std::uint64_t block) {
    if (block >= blocks.size())
        return {};
    if (is_spoken(blocks[block].kind)) {
        // The test runs before the decrement, so the unsigned index counts down to 0 without
        // wrapping. The walk starts at the block above, and block 0 makes no pass at all.
        for (std::size_t i = block; i-- > 0;) {
            if (blocks[i].kind != core::BlockKind::Character)
                continue;
            std::string_view name = core::character_key(blocks[i].text);
            if (!name.empty())
                return std::string(name);
            // The nearest cue decides. If it yields no name, the search stops and the scene's
            // place is used, rather than the name of an earlier speaker.
            break;
        }
    }
    // Starting from block + 1 makes the first index the block itself, so a scene heading finds its
    // own place.
    for (std::size_t i = block + 1; i-- > 0;) {
        if (blocks[i].kind != core::BlockKind::SceneHeading)
            continue;
        std::optional<core::HeadingParts> parts = core::parse_scene_heading(blocks[i].text);
        if (parts && !parts->place.empty())
            return parts->place;
        // A heading that cannot be parsed, or has no place, is shown as typed; this too ends the
        // search at the nearest heading.
        return std::string(core::trim_white_space(blocks[i].text));
    }
    return {};
}

// A viewport of 600 gives 340. At 400 the difference is 140, so the floor of 160 applies and the
// list stays usable.
float alternates_list_height(float viewport_height) {
    return std::max(viewport_height - 260.0f, 160.0f);
}

ui::Element alternates_panel(const App& app) {
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    const std::optional<std::uint64_t> target = app.overlays.alternates_target;
    // An edit can leave the index past the end of the script, so it is checked here before the
    // block is read.
    if (!target || *target >= blocks.size())
        return ui::space();
    const bool urdu = urdu_interface(app);
    const core::Block& block = blocks[*target];

    std::vector<ui::Element> rows;
    std::vector<core::TextVersion> versions = block.versions();
    // The position in versions() is the number the row sends back in its messages, so the list
    // must not be filtered or sorted on the way.
    for (std::uint64_t i = 0; i < versions.size(); ++i)
        rows.push_back(alternates_list_view(versions[i], i, block, *target, urdu));
    ui::Element list =
        ui::container(ui::scrollable(ui::column(std::move(rows)).spacing(8).width(ui::Length::fill()))
                          .style(style_scrollable)
                          .width(ui::Length::fill())
                          // Shrinks to its rows: the box's height is a limit, not a size.
                          .height(ui::Length::shrink())
                          .id("alternates-list"))
            .max_height(alternates_list_height(app.pages.viewport_height))
            .width(ui::Length::fill());

    SettingsSection section;
    section.rows.push_back(std::move(list));
    section.rows.push_back(faint_line(urdu, panel_text(app, switch_hint)));
    section.rows.push_back(faint_line(urdu, panel_text(app, prints_hint)));
    section.title = std::string(panel_text(app, title));
    section.icon = icon_swap();
    section.trailing =
        bilingual_strong_text(alternates_context(blocks, *target), 11, palette().text_faint);
    section.width = 380;
    section.padding = 18;
    section.spacing = 16;
    section.right_to_left = urdu;
    // panel_top supplies the vertical offset, while the direction flag lets the panel follow the
    // interface language.
    return edge_padded(urdu, false, 12, panel_top(app), settings_section(std::move(section)));
}

} // namespace darv::app::panels
