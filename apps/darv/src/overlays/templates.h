#pragma once

// The six starting points of a new script: their names and descriptions, the script each one
// yields with its settings, title fields and blocks, where the caret starts, the miniature page
// drawn on its card, and the card itself. Installing a template's script in place of the open
// document is `install_template_script`, run once the unsaved-changes prompt lets it.

#include "app/task.h"
#include "documents/messages.h"
#include "kit/palette.h"

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::overlays {

using documents::ScriptTemplate;

// The display order of the chooser, three to a row.
inline constexpr std::array<ScriptTemplate, 6> script_templates{
    ScriptTemplate::Screenplay, ScriptTemplate::ShortFilm,       ScriptTemplate::TvSeries,
    ScriptTemplate::UrduScript, ScriptTemplate::UrduDramaSerial, ScriptTemplate::Bilingual,
};

std::string_view template_name(ScriptTemplate t, bool urdu);
std::string_view template_description(ScriptTemplate t, bool urdu);

// The script a template yields: untitled, with no profiles and no writing log.
core::Script new_script_from_template(ScriptTemplate t);
// Where writing starts: the first scene heading, or the empty block after it when the heading
// already holds text; block 0 in a script without a heading.
std::size_t template_caret_block(const core::Script& script);
// The serial templates start as a serial of one episode.
bool template_is_serial(ScriptTemplate t);

// Before a new script from a template is installed: drops what belonged to the outgoing
// document, raises the document generation and paginates again from the top.
void reset_for_new_script(App& app);

// Replaces the open document by the template's script with the caret where writing starts,
// clears what belonged to the old document, lays the new one out and returns the task that
// scrolls the pages to the top.
Task install_template_script(App& app, ScriptTemplate t);

// One bar of a miniature page. `x` and `width` are fractions of the text width, `gap` the empty
// space above the bar in units of width / 78; style 0 dark, 1 text, 2 faint; `rtl` mirrors the
// bar inside the text width.
struct ThumbnailLine {
    float x = 0;
    float width = 0;
    float gap = 0;
    std::uint8_t style = 0;
    std::uint8_t rtl = 0;
    bool operator==(const ThumbnailLine&) const = default;
};

std::vector<ThumbnailLine> thumbnail_lines(ScriptTemplate t);

// The measures of a miniature page of width `w`: text width, left text edge and scale.
struct ThumbnailMeasures {
    float text_width = 0;
    float margin = 0;
    float scale = 0;
    ui::Color ink;
};
std::vector<ui::Element> thumbnail_line_elements(const std::vector<ThumbnailLine>& lines,
                                                 const ThumbnailMeasures& measures);
// The miniature page of a template at width `w`, in the ink and paper of the palette.
ui::Element template_thumbnail(ScriptTemplate t, float w, PaletteIndex palette);
// The page's height for its width: A4 for the Urdu and bilingual templates, else US Letter.
float thumbnail_height(ScriptTemplate t, float w);

// What a card needs from its chooser.
struct TemplateCardEnv {
    float thumbnail_width = 78;
    float box_height = 142;
    bool rtl = false;
    PaletteIndex palette = PaletteIndex::Light;
    std::size_t row = 0;
    std::size_t row_width = 3;
    std::uint64_t highlight = 0;
};

// One card per template of `templates`, appended to `out`; the card's overall index is
// row × row width + its position in the slice. Card ids read "template-card-<index>".
void new_script_template_rows(std::span<const ScriptTemplate> templates,
                              const TemplateCardEnv& env, std::vector<ui::Element>& out);
ui::Element template_card(ScriptTemplate t, std::size_t index, const TemplateCardEnv& env);

} // namespace darv::app::overlays
