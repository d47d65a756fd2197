/*
 * Builds the export panel's element tree from the App state and changes none of it: a press or a
 * keystroke only sends a Message, and the new choice is read back from app.overlays when the panel
 * is next built. The format, the scope, the watermark and the highlighted name all live there. The
 * page figures and the speaker chips both ask every_episode whether to describe the serial or the
 * open script, so the two cannot disagree about the scope. Running the export is left to whoever
 * receives RunExport.
 */
#include "documents/export_panel.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "documents/document_actions.h"
#include "field/text_field.h"
#include "kit/buttons.h"
#include "kit/chips.h"
#include "kit/empty_states.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/segmented.h"
#include "kit/settings_section.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "serial/export_figures.h"
#include "text_input/urdu_typing.h"

#include <darv/core/lang.h>
#include <darv/core/stats.h>

#include <algorithm>
#include <cmath>

namespace darv::app::documents {

namespace {

// The elements in order; an initializer list would copy them.
template <typename... E>
std::vector<ui::Element> elements(E&&... children) {
    // The comma fold runs left to right, so the order of the arguments is the order on screen, and
    // forwarding lets temporaries be moved in.
    std::vector<ui::Element> out;
    (out.push_back(ui::Element(std::forward<E>(children))), ...);
    return out;
}

// Three U+2009 characters, put before the watermark's placeholder only when that text runs right
// to left.
constexpr std::string_view thin_spaces = "\u2009\u2009\u2009";
// The chip for no highlight comes on top of these, so the block holds at most six chips: two full
// rows of three.
constexpr std::size_t highlight_chips = 5;
constexpr std::size_t chips_per_row = 3;

// The title and description slots of each format, in the panel's order.
constexpr std::size_t format_title_slot(std::uint8_t format) {
    // A title sits in an even slot and its description in the odd one after it: format 0 has 32
    // and 33, format 4 has 40 and 41. The catalogue must keep these pairs together and in the
    // order of ExportFormat.
    return 32 + 2 * format;
}

// Exporting every episode of a serial writes all of them, so the figures and the speakers offered
// are the whole serial's; otherwise they are the open script's.
bool every_episode(const App& app) {
    // The flag alone is not enough: a choice of all episodes counts for nothing when the document
    // has no others, which is also when the panel hides the scope control.
    return app.overlays.export_all_episodes && serial_has_other_episodes(app);
}

// The page count, with an estimate of the running time after it when there is something to time.
std::string summary_text(const App& app, const UiText& t) {
    const bool urdu = t.is_urdu();
    std::uint64_t numbered = 0;
    float length = 0;
    std::uint64_t words = 0;
    if (every_episode(app)) {
        const auto figures = serial::serial_export_figures(app);
        numbered = figures.numbered_pages;
        length = figures.length_in_pages;
        words = figures.words;
    } else {
        const auto& pages = app.pages.paginated.pages;
        // Only pages with a number above 0 are counted, so the label can be lower than the number
        // of sheets exported.
        numbered = std::uint64_t(std::count_if(pages.begin(), pages.end(),
                                               [](const auto& page) { return page.number > 0; }));
        length = app.pages.paginated.length_in_pages();
        words = app.editor.word_count();
    }
    std::string text = pages_label(urdu, numbered);
    // Without words, or without any length, an estimate would still say one minute because of the
    // floor below, so it is left out.
    if (words > 0 && length > 0) {
        // A page is taken as a minute, rounded to the nearest: 12.4 pages give 12 and 12.5 give
        // 13. The floor of 1 keeps a script of 0.3 pages from showing zero minutes.
        const auto minutes = std::max<std::uint64_t>(1, std::uint64_t(std::lround(length)));
        text += std::string(t.get(13)) + minutes_estimate_label(urdu, minutes);
    }
    return text;
}

ui::Element summary(const App& app, const UiText& t) {
    const Palette& p = palette();
    const std::string text = summary_text(app, t);
    ui::Text label = bilingual_text(text, 12).color(p.text_faint);
    // The direction of the finished text decides, not the interface language; a right-to-left line
    // is left as bilingual_text made it.
    if (core::text_direction(text) != core::Direction::Rtl)
        label.font(inter());
    return ui::container(std::move(label)).id("export-summary");
}

// One format as a pressable row. The description is added only to the selected row, so the list
// grows by a single line whichever format is chosen.
ui::Element format_row(const App& app, const UiText& t, std::uint8_t format) {
    const Palette& p = palette();
    const bool rtl = t.is_urdu();
    const bool selected = std::uint8_t(app.overlays.export_format) == format;
    auto ring = ui::container(ui::space(ui::Length::fixed(14), ui::Length::fixed(14)))
                    .width(14)
                    .height(14)
                    .style(style_ring(selected));
    auto title = bilingual_label(t.get(format_title_slot(format)), 13,
                                 selected ? p.text : p.text_muted, selected);
    std::vector<ui::Element> lines;
    lines.push_back(
        align_start_end(rtl, reading_row(rtl, elements(std::move(ring), std::move(title)))
                                 .spacing(12)
                                 .align_y(ui::Alignment::Center)));
    if (selected) {
        // 26 is the ring's width of 14 plus the row's spacing of 12, which starts the description
        // right under the title. The padding goes on the side where the ring stands: right in
        // Urdu, left otherwise. Changing the ring or the spacing means changing this too.
        const ui::Padding indent = rtl ? ui::Padding(0, 26, 0, 0) : ui::Padding(0, 0, 0, 26);
        lines.push_back(
            ui::container(
                align_start_end(rtl, bilingual_text_str(t.get(format_title_slot(format) + 1), 11)
                                         .color(p.text_faint)))
                .width(ui::Length::fill())
                .padding(indent));
    }
    // The row's number is cast straight to ExportFormat, so the enum's values must stay 0 to 4 in
    // the order of the title slots.
    return ui::button(ui::column_of(std::move(lines)).spacing(2))
        .id("export-format-" + std::to_string(format))
        .width(ui::Length::fill())
        .padding(ui::Padding(7, 10))
        .style(style_list_row(selected))
        .on_press(Message(Message::SetExportFormat{ExportFormat(format)}));
}

ui::Element watermark_block(const App& app, const UiText& t) {
    const Palette& p = palette();
    const bool rtl = t.is_urdu();
    std::string placeholder(t.get(77));
    if (core::text_direction(placeholder) == core::Direction::Rtl)
        placeholder.insert(0, thin_spaces);
    // The field holds no text of its own here: it shows the stored watermark, and its alignment is
    // worked out from that text as well as from the interface's direction. Enter in the field
    // starts the export just as the button does.
    const std::string& value = app.overlays.watermark;
    auto field = text_field(std::move(placeholder), value)
                     .id("watermark")
                     .size(13)
                     .line_height(ui::LineHeight::relative(2.2f))
                     .padding(ui::Padding(2, 12))
                     .style(style_text_input)
                     .alignment(field_alignment_for(value, rtl))
                     .urdu_keys(urdu_typing(app.prefs))
                     .on_input([](std::string text) {
                         return Message(Message::WatermarkChanged{std::move(text)});
                     })
                     .on_submit(Message(Message::RunExport{}));
    return ui::column(caption_group(rtl, t.get(47), std::nullopt), std::move(field),
                      align_start_end(rtl, bilingual_text_str(t.get(78), 11).color(p.text_faint)))
        .spacing(6);
}

// The names keep the order of their source, which matters because highlight_block offers only the
// first few. When the editor has no character statistics to give, the list is empty and the block
// is not shown.
std::vector<std::string> speakers(const App& app) {
    if (every_episode(app))
        return serial::serial_speakers(app);
    std::vector<std::string> names;
    if (const auto characters = app.editor.character_stats())
        for (const auto& character : *characters)
            names.push_back(character.name);
    return names;
}

std::optional<ui::Element> highlight_block(const App& app, const UiText& t) {
    const std::vector<std::string> characters = speakers(app);
    if (characters.empty())
        return std::nullopt;
    const Palette& p = palette();
    const bool rtl = t.is_urdu();
    const auto& chosen = app.overlays.export_highlight;
    std::vector<ui::Element> chips;
    // This chip sends the message without a name, which is how a highlight is taken off again; it
    // shows as selected while no name is stored.
    chips.push_back(ui::container(chip_button(std::string(t.get(49)), !chosen,
                                              Message(Message::SetHighlightCharacter{})))
                        .id("highlight-none"));
    // The message carries the speaker's name and not the index, so a stored choice still means the
    // same person if the order of the speakers changes. The index serves only the element's id.
    for (std::size_t i = 0; i < std::min(highlight_chips, characters.size()); ++i) {
        const std::string& name = characters[i];
        chips.push_back(ui::container(chip_button(name, chosen && *chosen == name,
                                                  Message(Message::SetHighlightCharacter{name})))
                            .id("highlight-" + std::to_string(i)));
    }
    std::vector<ui::Element> rows;
    // The chips are cut into rows of three and moved out of the list as they are placed: six make
    // two rows, four make a row of three and one of one. The inner bound stops the last row at the
    // end of the list.
    for (std::size_t at = 0; at < chips.size(); at += chips_per_row) {
        std::vector<ui::Element> row;
        for (std::size_t i = at; i < std::min(at + chips_per_row, chips.size()); ++i)
            row.push_back(std::move(chips[i]));
        rows.push_back(align_start_end(rtl, reading_row(rtl, std::move(row)).spacing(6)));
    }
    return ui::column(caption_group(rtl, t.get(48), std::nullopt),
                      ui::column_of(std::move(rows)).spacing(6),
                      align_start_end(rtl, bilingual_text_str(t.get(46), 11).color(p.text_faint)))
        .spacing(6);
}

} // namespace

ui::Element export_panel(const App& app) {
    const UiText& t = ui_text(app.prefs.ui_language);
    const bool rtl = t.is_urdu();
    const auto format = std::uint8_t(app.overlays.export_format);
    const bool pdf = app.overlays.export_format == ExportFormat::Pdf;

    SettingsSection section;
    section.title = std::string(t.get(27));
    section.trailing = summary(app, t);
    section.width = 380;
    section.padding = 18;
    section.spacing = 16;
    section.right_to_left = rtl;

    if (serial_has_other_episodes(app))
        section.rows.push_back(
            ui::container(segmented_control_main(rtl, app.overlays.export_all_episodes ? 1 : 0,
                                                 [](std::uint32_t value) {
                                                     // The control reports the index of the pressed
                                                     // segment, here 1 for every episode and 0 for the
                                                     // open one, and takes its message wrapped in
                                                     // std::any.
                                                     return std::any(Message(
                                                         Message::SetExportScope{value == 1}));
                                                 }))
                .id("export-scope"));
    std::vector<ui::Element> formats;
    // The count must match ExportFormat and the pairs of slots from 32 on; a format added to the
    // enum alone would get no row.
    for (std::uint8_t i = 0; i < 5; ++i)
        formats.push_back(format_row(app, t, i));
    section.rows.push_back(ui::column_of(std::move(formats)).spacing(2));
    // Only the PDF writer takes a watermark and a highlight, so the other formats do not offer
    // them. The stored values are not cleared by this and come back when PDF is chosen again.
    if (pdf) {
        section.rows.push_back(watermark_block(app, t));
        if (auto highlights = highlight_block(app, t))
            section.rows.push_back(ui::container(std::move(*highlights)).id("export-highlights"));
    }

    ButtonSpec run;
    run.label = std::string(t.get(30)) + std::string(t.get(format_title_slot(format))) +
                std::string(t.get(31));
    run.icon = icon_export();
    run.medium = true;
    run.large = true;
    run.rtl = rtl;
    run.on_press = Message(Message::RunExport{});
    section.footer = ui::container(ui_button(std::move(run))).id("export-run");

    // The backdrop comes first in the stack and so lies under the card: a press beside the card
    // closes the panel, one on the card reaches its controls.
    return ui::stack(click_backdrop(Message(Message::CloseOverlays{})),
                     edge_padded(rtl, false, 12, app.main.focus_mode ? 16 : 52,
                                 settings_section(std::move(section))));
}

} // namespace darv::app::documents
