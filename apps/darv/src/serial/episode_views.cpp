/*
 * Draws a serial's episodes from their digests in two forms: a list item for the sheet and a
 * five-column report table. opening_place names an episode by its first scene heading;
 * episode_subtitle puts that name before the word count, and the list item relies on this order to
 * set its direction marks. The table first finds the longest episode, then scales each bar against
 * it. Positions count from 0 in ids and messages, and from 1 in the labels shown.
 */
#include "serial/episode_views.h"

#include "app/counts.h"
#include "app/message.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "panels/report_tables.h"

#include <darv/core/heading.h>
#include <darv/core/text.h>

#include <algorithm>
#include <cmath>

namespace darv::app::serial {

namespace {

const UiText& catalogue(bool rtl) { return ui_text(rtl ? UiLanguage::Urdu : UiLanguage::English); }

// The sheet's row: raised when it is the open episode, hover colour otherwise.
ui::ButtonStyleFn style_sheet_row(bool selected) {
    // The lambda holds only the flag and reads the palette each time it is called for a style.
    return [selected](const ui::Theme&, ui::ButtonStatus status) {
        const Palette& p = palette();
        ui::ButtonStyle s;
        // Returns early, so hovering or pressing does not change the look of the open episode.
        if (selected) {
            s.background = p.surface_raised;
            s.text_color = p.text;
            s.border = ui::Border{p.sheet_border, 1, 8};
            s.shadow = {alpha_times(p.shadow, 0.6f), {0, 1}, 3};
            return s;
        }
        s.text_color = p.text_muted;
        // The border is invisible but keeps the radius of 8, which gives the hover background the
        // same corners as the raised row.
        s.border = ui::Border{ui::Color::transparent, 0, 8};
        if (status == ui::ButtonStatus::Hovered || status == ui::ButtonStatus::Pressed)
            s.background = p.hover;
        return s;
    };
}

// The report's row: the list-row look with rounded corners.
ui::ButtonStyleFn style_report_row(bool selected) {
    return [selected](const ui::Theme& theme, ui::ButtonStatus status) {
        // Takes the complete list-row style for this status and replaces only the radius, so a
        // change to style_list_row shows here too.
        ui::ButtonStyle s = style_list_row(selected)(theme, status);
        s.border.radius = 8;
        return s;
    };
}

// The five columns of the table, in reading order: fixed widths and portions of the rest.
ui::Length column_width(std::size_t column) {
    // The fixed columns take 88 + 64 + 80 = 232, and the four gaps of 8 in table_row take 32. A
    // row 964 wide leaves 700, split 4 to 3 into 400 for the second column and 300 for the last.
    switch (column) {
    case 0:
        return ui::Length::fixed(88);
    case 1:
        return ui::Length::fill_portion(4);
    case 2:
        return ui::Length::fixed(64);
    case 3:
        return ui::Length::fixed(80);
    default:
        return ui::Length::fill_portion(3);
    }
}

// A cell gets its width from its index alone, so cells must come in the order of column_width.
// Header and episode rows both pass through here, which keeps their columns in line.
ui::Element table_row(bool rtl, std::vector<ui::Element> cells) {
    std::vector<ui::Element> sized;
    for (std::size_t i = 0; i < cells.size(); ++i)
        sized.push_back(ui::container(std::move(cells[i])).width(column_width(i)));
    return reading_row(rtl, std::move(sized)).spacing(8).width(ui::Length::fill());
}

ui::Element count_cell(bool rtl, std::uint64_t n) {
    return align_start_end(rtl, ui::Element(bilingual_text(count_text(rtl, n), 13)
                                                .color(palette().text_muted)));
}

// Divides the width between a filled and an empty part as share to 1001 - share; 375 gives 375 to
// 626. The share must lie between 1 and 1000, as length_share ensures: then neither part is 0 and
// both fit in 16 bits.
ui::Element length_bar(bool rtl, std::uint64_t share) {
    const Palette& p = palette();
    ui::Element filled = ui::container(ui::space())
                             .width(ui::Length::fill_portion(static_cast<std::uint16_t>(share)))
                             .height(ui::Length::fixed(4))
                             .style([](const ui::Theme&) {
                                 ui::ContainerStyle s;
                                 s.background = at(palette().text_faint, 0.75f);
                                 s.border.radius = 2;
                                 return s;
                             });
    // This part has no colour of its own; the background of the outer container shows through as
    // the track.
    ui::Element empty =
        ui::container(ui::space())
            .width(ui::Length::fill_portion(static_cast<std::uint16_t>(1001 - share)))
            .height(ui::Length::fixed(4));
    std::vector<ui::Element> parts;
    parts.push_back(std::move(filled));
    parts.push_back(std::move(empty));
    (void)p;
    return ui::container(reading_row(rtl, std::move(parts)).width(ui::Length::fill()))
        .width(ui::Length::fill())
        .style([](const ui::Theme&) {
            ui::ContainerStyle s;
            s.background = palette().border;
            s.border.radius = 2;
            return s;
        });
}

} // namespace

// Only the first heading counts: if it is blank there is no place, even when later headings name
// one. When no place can be parsed from it, the whole heading stands in, trimmed. A returned place
// is never empty.
std::optional<std::string> opening_place(const EpisodeDigest& digest) {
    if (digest.headings.empty())
        return std::nullopt;
    const std::string& first = digest.headings.front();
    if (auto parts = core::parse_scene_heading(first); parts && !parts->place.empty())
        return core::to_upper(parts->place);
    // A heading left empty names no place; the rows then show what they show without one.
    const std::string_view trimmed = core::trim_white_space(first);
    if (trimmed.empty())
        return std::nullopt;
    return core::to_upper(trimmed);
}

// A known place is followed by the word count even when that is 0; entry 303 appears only when
// there is neither a place nor a word. The place must stay at the very front, because
// episode_list_item looks for it there.
std::string episode_subtitle(bool rtl, const EpisodeDigest& digest) {
    if (auto place = opening_place(digest))
        return *place + (rtl ? "، " : "  ·  ") + words_label(rtl, digest.words);
    if (digest.words > 0)
        return words_label(rtl, digest.words);
    return std::string(catalogue(rtl).get(303));
}

// The length in thousandths of the longest episode: 450 words against 1200 give 375. An episode
// without words still gets 1, and more words than the longest are held at 1000. A longest of 0
// counts as 1, which avoids dividing by zero.
std::uint64_t length_share(std::uint64_t words, std::uint64_t longest) {
    const double share = std::round(double(words) / double(std::max<std::uint64_t>(longest, 1)) *
                                    1000.0);
    return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(share), 1, 1000);
}

ui::Element episode_list_item(bool rtl, const EpisodeEntry& entry) {
    const Palette& p = palette();
    // With a temporary as the other choice, this expression yields a copy of the digest, which the
    // reference keeps alive until the function ends.
    const EpisodeDigest& digest = entry.digest ? *entry.digest : EpisodeDigest{};
    ui::Element title = ui::Element(bilingual_strong_text(episode_label(rtl, entry.position + 1),
                                                          13, entry.open ? p.text : p.text_muted));
    // The place may be in the other script. Left to itself the text would take its reading
    // direction from the place, and the count's digits would join the place's run; a mark of
    // the interface's direction before and after the place keeps the count on its own side.
    const std::string mark = rtl ? "\u200F" : "\u200E";
    std::string shown = episode_subtitle(rtl, digest);
    if (auto place = opening_place(digest); place && shown.starts_with(*place))
        shown.insert(place->size(), mark);
    ui::Element subtitle =
        align_start_end(rtl, bilingual_label(mark + shown, 11, p.text_faint, false));
    ui::Element column =
        ui::column(align_start_end(rtl, std::move(title)), std::move(subtitle)).spacing(2);
    // The open episode needs no change of episode, so choosing it only closes the overlays.
    const Message message = entry.open ? Message(Message::CloseOverlays{})
                                       : Message(Message::GoToEpisode{entry.position});
    return ui::button(std::move(column))
        .id("episode-" + std::to_string(entry.position))
        .width(ui::Length::fill())
        .padding(ui::Padding(6, 10))
        .style(style_sheet_row(entry.open))
        .on_press(message);
}

ui::Element episodes_report_panel(bool rtl, const std::vector<EpisodeEntry>& entries) {
    const Palette& p = palette();
    const UiText& text = catalogue(rtl);
    // The longest episode must be known before the first row is built, hence a separate pass.
    // Starting at 1 keeps the value usable when no episode has words.
    std::uint64_t longest = 1;
    for (const auto& entry : entries)
        longest = std::max(longest, entry.digest ? entry.digest->words : 0);
    std::vector<ui::Element> header;
    // Five consecutive entries caption the five columns. Another column needs a caption here, a
    // cell in each row below and a width in column_width.
    for (std::size_t slot = 318; slot <= 322; ++slot)
        header.push_back(align_start_end(
            rtl, ui::Element(bilingual_strong_text_str(text.get(slot), 11, p.text_faint))));
    std::vector<ui::Element> rows;
    // The side padding of 10 equals that of the row buttons below; with another value the captions
    // would stand beside their columns.
    rows.push_back(ui::container(table_row(rtl, std::move(header))).padding(ui::Padding(0, 10)));
    for (const auto& entry : entries) {
        const EpisodeDigest& digest = entry.digest ? *entry.digest : EpisodeDigest{};
        const std::string label = episode_label(rtl, entry.position + 1);
        std::vector<ui::Element> cells;
        cells.push_back(align_start_end(
            rtl, entry.open ? ui::Element(bilingual_strong_text(label, 13, p.text))
                            : ui::Element(bilingual_text(label, 13).color(p.text))));
        const auto place = opening_place(digest);
        // Unlike the list item's subtitle, this cell shows entry 303 whenever there is no place,
        // even if the episode has words, since the words have a column of their own.
        cells.push_back(align_start_end(
            rtl, bilingual_label(place ? *place : std::string(text.get(303)), 13, p.text_muted,
                                 false)));
        cells.push_back(count_cell(rtl, digest.headings.size()));
        cells.push_back(count_cell(rtl, digest.words));
        cells.push_back(length_bar(rtl, length_share(digest.words, longest)));
        // Here the open episode's row sends GoToEpisode like the others and differs only in its
        // style and its stronger label.
        rows.push_back(ui::button(table_row(rtl, std::move(cells)))
                           .id("episode-row-" + std::to_string(entry.position))
                           .width(ui::Length::fill())
                           .padding(ui::Padding(7, 10))
                           .style(style_report_row(entry.open))
                           .on_press(Message(Message::GoToEpisode{entry.position})));
    }
    return panels::report_section(rtl, text.get(317),
                                  ui::column(std::move(rows)).spacing(2).width(ui::Length::fill()));
}


} // namespace darv::app::serial
