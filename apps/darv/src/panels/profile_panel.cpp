/*
 * Builds the profile panel anew from the script on each call. The character's speeches are
 * collected, their words counted, and each cue's block index is matched to a scene label through
 * the sorted positions of the scene headings. The resulting list goes to the shared note panel as
 * the section that accompanies the editable text. Nothing on the App is changed here: a pressed
 * row and an edit both leave as messages.
 */
#include "panels/profile_panel.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/count_labels.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/word_count.h"
#include "panels/note_panel.h"

#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/stats.h>

#include <algorithm>

namespace darv::app::panels {

namespace {

// Positions handed to `panel_text`; a changed number fetches a different text, so they must stay
// in step with its table.
enum Slot : std::size_t { separator = 14, placeholder = 194, footnote = 195, every_line = 196 };

// The label of the last scene starting at or before the block, if it has one.
std::optional<std::string> scene_label_at(const std::vector<std::uint64_t>& starts,
                                          const std::vector<std::string>& labels,
                                          std::uint64_t block) {
    // `upper_bound` steps past an equal entry, so a block that is itself a heading belongs to its
    // own scene. With starts 0, 5 and 9, block 7 stops at position 2, and one less gives scene 1;
    // block 5 gives scene 1 too.
    auto after = std::upper_bound(starts.begin(), starts.end(), block);
    // A cue before the first heading has no scene, and the subtraction below would wrap around on
    // position 0.
    if (after == starts.begin())
        return std::nullopt;
    std::size_t scene = std::size_t(after - starts.begin()) - 1;
    // Labels are matched to headings by ordinal, so both lists must run in script order; a missing
    // or empty label leaves the row without a badge.
    if (scene >= labels.size() || labels[scene].empty())
        return std::nullopt;
    return labels[scene];
}

ui::Element speech_row(bool urdu, const core::Speech& speech, std::optional<std::string> label) {
    const Palette& p = palette();
    // A row without a label gets a blank of fixed width, so its text doesn't slide into the
    // badge's place.
    ui::Element badge = label ? count_badge(urdu, *label, false)
                              : ui::Element(ui::space(ui::Length::fixed(26), ui::Length::shrink()));
    std::vector<ui::Element> lines;
    for (const core::SpeechLine& line : speech.lines) {
        const bool paren = line.kind == core::BlockKind::Parenthetical;
        lines.push_back(ui::container(bilingual_wrapped_label(line.text, paren ? 12 : 13,
                                                              paren ? p.text_faint : p.text, 280))
                            .width(ui::Length::fill())
                            .align_x(urdu ? ui::Alignment::End : ui::Alignment::Start));
    }
    std::vector<ui::Element> parts;
    parts.push_back(std::move(badge));
    parts.push_back(ui::column(std::move(lines)).spacing(2).width(ui::Length::fill()));
    // The whole row is the button. Its target and its id both come from the cue's block index,
    // which differs from one cue to the next.
    return ui::button(reading_row(urdu, std::move(parts)).spacing(10).align_y(ui::Alignment::Start))
        .padding(ui::Padding(6, 8))
        .width(ui::Length::fill())
        .style(style_list_row(false))
        .on_press(Message(Message::JumpToParagraph{speech.cue}))
        .id("speech-" + std::to_string(speech.cue));
}

} // namespace

ui::Element profile_panel(const App& app) {
    if (!app.side.profile_target)
        return ui::space();
    const bool urdu = urdu_interface(app);
    const std::string& name = *app.side.profile_target;
    const core::Script& script = app.editor.script();
    const Palette& p = palette();

    std::vector<core::Speech> speeches = core::character_speeches(script, name);
    std::vector<std::string> labels = core::scene_labels(script);
    // Collected in block order, so the list is ascending, as the binary search in `scene_label_at`
    // requires.
    std::vector<std::uint64_t> starts;
    for (std::uint64_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].kind == core::BlockKind::SceneHeading)
            starts.push_back(i);

    // Parentheticals are shown in the rows but left out of the total, which counts spoken words
    // only.
    std::uint64_t words = 0;
    for (const core::Speech& s : speeches)
        for (const core::SpeechLine& line : s.lines)
            if (line.kind != core::BlockKind::Parenthetical)
                words += count_words(line.text);
    std::string stats = speeches_label(urdu, speeches.size()) +
                        std::string(panel_text(app, separator)) + words_label(urdu, words);
    ui::Text stats_text = bilingual_text(stats, 11).color(p.text_faint);
    // Neutral text takes Inter as well, not just left-to-right text.
    if (core::text_direction(stats) != core::Direction::Rtl)
        stats_text.font(inter(ui::Weight::Medium));

    std::vector<ui::Element> rows;
    for (const core::Speech& s : speeches)
        rows.push_back(speech_row(urdu, s, scene_label_at(starts, labels, s.cue)));
    ui::Element list =
        ui::container(ui::scrollable(ui::column(std::move(rows)).spacing(2).width(ui::Length::fill()))
                          .style(style_scrollable)
                          .width(ui::Length::fill())
                          // Shrinks to its rows: the box's height is a limit, not a size.
                          .height(ui::Length::shrink())
                          .id("profile-speeches"))
            .max_height(340)
            .width(ui::Length::fill());
    ui::Element extra = ui::column(ui_divider_h(),
                                   caption_group(urdu, panel_text(app, every_line),
                                                 ui::Element(std::move(stats_text))),
                                   std::move(list))
                            .spacing(10)
                            .width(ui::Length::fill());

    // The spec points at the area's content on the App instead of copying it, so the App must
    // outlive the use of that pointer.
    NotePanelSpec spec;
    spec.title = name;
    spec.icon = icon_person();
    spec.content = &app.side.profile_area;
    spec.id = "character-profile";
    spec.placeholder = std::string(panel_text(app, placeholder));
    spec.edit_message = [](AreaAction a) {
        return std::any(Message(Message::CharacterProfileEdited{std::move(a)}));
    };
    spec.footnote = std::string(panel_text(app, footnote));
    spec.extra = std::move(extra);
    // The rail's own switch can stay on during focus mode, so both are asked.
    spec.rail_shown = app.main.rail_visible && !app.main.focus_mode;
    return note_panel(app, std::move(spec));
}

} // namespace darv::app::panels
