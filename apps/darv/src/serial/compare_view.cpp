/*
 * Builds the comparison screen from the document's comparison state and the script in the editor,
 * changing neither. compare_view stacks a header with the since line, the counts and the buttons,
 * then either a scrolling list of rows or one line with a check mark. The buttons only carry
 * messages, so marking, restoring and closing happen when those are handled. The interface
 * language picks both the texts and the reading direction handed to the parts.
 */
#include "serial/compare_view.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/time_labels.h"
#include "kit/buttons.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/text.h"
#include "kit/ui_message.h"
#include "kit/ui_text.h"
#include "serial/compare.h"

#include <darv/core/lang.h>

#include <chrono>

namespace darv::app::serial {

namespace {

// Whole seconds since the clock's epoch, cut and not rounded: 99.9 seconds give 99. The version's
// creation time is set against this number, so it has to count in seconds too.
std::int64_t seconds_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Fills the width it is given up to max_width; in a wider window the outer column centres it.
ui::Element box(ui::Element content, ui::Padding padding, float max_width) {
    return ui::container(std::move(content)).padding(padding).max_width(max_width).width(
        ui::Length::fill());
}

} // namespace

// Joins entry 404 with the label filled in, entry 14 and the age, in that order. The age must
// arrive already worded in the same language, since only the texts around it are looked up here.
std::string compare_since_text(UiLanguage language, std::string_view version_label,
                               std::string_view age) {
    const UiText& text = ui_text(language);
    // The age is isolated too: "19 min ago" beside an Urdu label would otherwise trade places
    // with its neighbours' digits.
    return ui_message(text, 404, {version_label}) + std::string(text.get(14)) +
           isolate_value(age);
}

ui::Element compare_view(const App& app) {
    // With no comparison open the result is an empty space, so the view can be built without
    // asking first.
    if (!app.document.compare_view)
        return ui::Element(ui::space());
    const CompareState& state = *app.document.compare_view;
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& text = ui_text(app.prefs.ui_language);
    const Palette& p = palette();
    // Decides two things below: whether there are changes to count and mark, and whether the body
    // is the list or the check mark line.
    const bool has_rows = !state.rows.empty();

    // The age is worked out from the current time at each build, so the line grows older only when
    // the view is built again.
    const std::string summary = compare_since_text(
        app.prefs.ui_language, state.version_label,
        relative_age_label(rtl, static_cast<std::int64_t>(state.created), seconds_now()));
    ui::Element secondary = ui::Element(bilingual_text(summary, 12).color(p.text_faint));

    std::vector<ui::Element> actions;
    if (has_rows) {
        actions.push_back(ui::Element(
            bilingual_text(change_summary_label(rtl, state.rewritten, state.added, state.cut), 12)
                .color(p.text_muted)));
        // Without rows there is nothing to mark, so this button comes and goes with the counts.
        ButtonSpec mark;
        mark.label = std::string(text.get(421));
        mark.on_press = Message(Message::MarkChangesSince{state.version_id});
        mark.variant = ButtonVariant::Ghost;
        mark.rtl = rtl;
        actions.push_back(ui_button(std::move(mark)));
    }
    // Restoring and going back are offered with or without rows.
    ButtonSpec restore;
    restore.label = std::string(text.get(186));
    restore.on_press = Message(Message::RestoreVersion{state.version_id});
    restore.variant = ButtonVariant::Secondary;
    restore.rtl = rtl;
    actions.push_back(ui_button(std::move(restore)));
    actions.push_back(back_to_pages_button(rtl, Message(Message::CloseCompare{})));
    ui::Element header =
        box(sheet_title_row(rtl, text.get(403), std::move(secondary), std::move(actions)),
            ui::Padding(18, 28), 1176);

    std::vector<ui::Element> parts;
    parts.push_back(std::move(header));
    if (has_rows) {
        // The column headings stay outside the scrollable, so they keep their place while the rows
        // move. Only the first names the version; the second column is the script in the editor.
        std::vector<ui::Element> headings;
        headings.push_back(compare_column_header(rtl, text.get(418), state.version_label));
        headings.push_back(compare_column_header(rtl, text.get(419), std::nullopt));
        parts.push_back(box(reading_row(rtl, std::move(headings)).spacing(12),
                            ui::Padding(0, 28), 1176));
        std::vector<ui::Element> rows;
        for (const CompareRow& row : state.rows) {
            // A row holds either a heading or a block change. A further kind in CompareRow would
            // make the std::get below throw, so it would need a branch of its own here.
            if (const auto* heading = std::get_if<CompareHeading>(&row)) {
                // A heading stands where its own script starts, as the changed lines under it
                // do: an Urdu heading at the right in the English interface too.
                const std::string shown = compare_heading_text(rtl, heading->text);
                const core::Direction direction = core::text_direction(shown);
                // Right-to-left text counts as such in both interfaces, and text with no direction
                // of its own follows the interface: a neutral heading starts at the right in Urdu
                // and at the left in English.
                const bool heading_rtl = direction == core::Direction::Rtl ||
                                         (direction == core::Direction::Neutral && rtl);
                rows.push_back(ui::container(align_start_end(
                                                 heading_rtl, ui::Element(bilingual_strong_text(
                                                                  shown, 12, p.text_muted))))
                                   .padding(ui::Padding(14, 0, 2, 0))
                                   .width(ui::Length::fill()));
            } else {
                // The older side comes from the blocks kept in the comparison state, the newer one
                // from the editor as it is at this moment.
                rows.push_back(compare_row_view(rtl, std::get<core::BlockChange>(row),
                                                state.version.blocks,
                                                app.editor.script().blocks));
            }
        }
        ui::Element list = ui::container(ui::column(std::move(rows)).spacing(6))
                               .max_width(1120)
                               .width(ui::Length::fill())
                               .padding(ui::Padding(8, 28, 48, 28));
        // The scrollable spans the full width; only the list inside it is capped and centred.
        parts.push_back(ui::scrollable(ui::container(std::move(list))
                                           .width(ui::Length::fill())
                                           .align_x(ui::Alignment::Center))
                            .id("compare")
                            .width(ui::Length::fill())
                            .height(ui::Length::fill()));
    } else {
        std::vector<ui::Element> done;
        done.push_back(ui_icon(icon_check(), 26, p.success));
        done.push_back(ui::Element(bilingual_text_str(text.get(420), 14).color(p.text_muted)));
        parts.push_back(box(reading_row(rtl, std::move(done)).spacing(10).align_y(
                                ui::Alignment::Center),
                            ui::Padding(18, 28), 1120));
    }
    return ui::container(ui::column(std::move(parts)).spacing(10).align_x(ui::Alignment::Center))
        .id("compare-view")
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style([](const ui::Theme&) {
            // The palette is read when the style is asked for, not when the view is built, so the
            // lambda needs to capture nothing.
            ui::ContainerStyle s;
            s.background = palette().background;
            return s;
        });
}

} // namespace darv::app::serial
