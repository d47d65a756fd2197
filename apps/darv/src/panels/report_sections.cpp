/*
 * Turns breakdown and cast data into the report's cards and tables. Pure helpers first work out
 * the figures: page shares by class, word shares by speaker, and one merged cast for a serial. The
 * panel functions then lay those out with the shared table and row helpers, and they receive the
 * reading direction from the caller. Rows that lead somewhere are buttons whose message carries a
 * scene index, a block index or a name, so those values must keep to the script's own numbering
 * and spelling.
 */
#include "panels/report_sections.h"

#include "app/counts.h"
#include "app/message.h"
#include "kit/count_labels.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "panels/report_tables.h"

#include <darv/core/heading.h>
#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace darv::app::panels {

namespace {

// Lower bound for a divisor, so that classes totalling no pages do not divide by zero.
constexpr float smallest_total = 1.1920929e-7f;

const UiText& texts(bool urdu) { return ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English); }

// Rounds halves away from zero into an unsigned value, negatives and not-a-number giving 0.
std::uint64_t rounded(float value) {
    const float r = std::round(value);
    // The negated test also catches not-a-number, for which every ordered comparison is false.
    if (!(r > 0))
        return 0;
    // Converting a float beyond the integer's range is undefined, so values near 2^64 (about
    // 1.845e19) are capped before the cast.
    if (r >= 1.8e19f)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(r);
}

// Adds each scene's length to the class its enum value points at. The enum's numeric value is the
// index, so the callers must list their classes in the enum's order.
std::vector<ShareClass> classes_of(const BreakdownData& data, std::vector<ShareClass> classes,
                                   bool int_ext) {
    for (auto& c : classes)
        c.pages = -0.0f;
    // Rows and lengths are parallel; the shorter one sets the limit, so a scene without a length
    // is not counted.
    const std::size_t n = std::min(data.rows.size(), data.lengths.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t cls = int_ext ? static_cast<std::size_t>(data.rows[i].int_ext)
                                        : static_cast<std::size_t>(data.rows[i].day_night);
        // A value beyond the given classes is skipped instead of indexing past the end.
        if (cls < classes.size())
            classes[cls].pages += data.lengths[i];
    }
    return classes;
}

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += separator;
        out += names[i];
    }
    return out;
}

// The first line of a note that is not blank, trimmed.
std::optional<std::string> first_note_line(std::string_view note) {
    std::size_t start = 0;
    // The test allows start to equal the size, which a note ending in a newline reaches: the last,
    // empty line is looked at and the loop then ends at the missing newline. For "\r\n  Tall
    // \nOld" the first line is blank once its \r is gone, and the second gives "Tall".
    while (start <= note.size()) {
        std::size_t end = note.find('\n', start);
        std::string_view line = note.substr(start, end == std::string_view::npos ? end : end - start);
        // Splitting on \n leaves the \r of a Windows line ending on the line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view trimmed = core::trim_white_space(line);
        if (!trimmed.empty())
            return std::string(trimmed);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}


// Makes a whole table row one click target, with 10 of padding at the sides and the caller's
// choice above and below.
ui::Element list_row_button(ui::Element content, float vertical, std::any on_press) {
    return ui::button(std::move(content))
        .width(ui::Length::fill())
        .padding(ui::Padding(vertical, 10))
        .style(style_list_row(false))
        .on_press(std::move(on_press));
}

std::string title_of_heading(std::string_view heading) {
    // A heading that does not parse, or names no place, is shown whole, so the row still has a
    // title.
    auto parts = core::parse_scene_heading(core::trim_white_space(heading));
    if (parts && !parts->place.empty())
        return core::to_upper(parts->place);
    return core::to_upper(core::trim_white_space(heading));
}

} // namespace

std::vector<ShareClass> int_ext_classes(bool urdu, const BreakdownData& data) {
    const Palette& p = palette();
    const UiText& t = texts(urdu);
    // Labels and colours must stay in the order of the `int_ext` values, which `classes_of` uses
    // as indexes; the zeros are overwritten there.
    return classes_of(data,
                      {{std::string(t.get(378)), 0, p.accent},
                       {std::string(t.get(379)), 0, p.tag_green},
                       {std::string(t.get(380)), 0, p.tag_violet},
                       {std::string(t.get(381)), 0, p.border_strong}},
                      true);
}

std::vector<ShareClass> day_night_classes(bool urdu, const BreakdownData& data) {
    const Palette& p = palette();
    const UiText& t = texts(urdu);
    // The same rule applies to the `day_night` values: three classes here, and a scene with a
    // higher value is counted in none.
    return classes_of(data,
                      {{std::string(t.get(383)), 0, p.accent},
                       {std::string(t.get(384)), 0, p.tag_blue},
                       {std::string(t.get(385)), 0, p.border_strong}},
                      false);
}

// Pages of 3, 0 and 1 total 4 and give two figures: class 0 with portion 750 and 75 percent, class
// 2 with 250 and 25 percent. Each figure carries its class index because empty classes are left
// out.
std::vector<ShareFigure> share_figures(const std::vector<ShareClass>& classes) {
    float total = 0;
    for (const auto& c : classes)
        total += c.pages;
    if (!(total > smallest_total))
        total = smallest_total;
    std::vector<ShareFigure> out;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (!(classes[i].pages > 0))
            continue;
        // At least 1, so that a very short class still gets a sliver of the bar. Percentages are
        // rounded one by one and need not reach 100: three equal classes show 33 each.
        const std::uint64_t portion = std::max<std::uint64_t>(1, rounded(classes[i].pages / total * 1000));
        out.push_back({i, static_cast<std::uint16_t>(std::min<std::uint64_t>(portion, 65535)),
                       rounded(classes[i].pages / total * 100)});
    }
    return out;
}

// The two results have different bases: the share is of all words, the bar's weight is relative to
// the most talkative speaker. Words of 300 and 100 give shares of 75 and 25 percent but weights of
// 1000 and 333.
std::vector<CastFigure> cast_figures(const std::vector<core::CastRow>& rows) {
    std::uint64_t total = 0;
    std::uint64_t most = 0;
    for (const auto& row : rows) {
        total += row.words;
        most = std::max(most, row.words);
    }
    // When nobody has a word, both divisors become 1, giving shares of 0 and the minimum weight.
    if (total == 0)
        total = 1;
    if (most == 0)
        most = 1;
    std::vector<CastFigure> out;
    for (const auto& row : rows) {
        const std::uint64_t weight =
            rounded(static_cast<float>(row.words) / static_cast<float>(most) * 1000.0f);
        // Adding half the total before the integer division rounds to the nearest percent: (10000
        // + 200) / 400 is 25. The weight stays within 1 to 1000, which the bar in
        // `cast_report_panel` relies on.
        out.push_back({(row.words * 100 + total / 2) / total,
                       static_cast<std::uint32_t>(std::clamp<std::uint64_t>(weight, 1, 1000))});
    }
    return out;
}

// Merges the casts by upper-cased name, so "Sara" in one episode and "SARA" in another share an
// entry, shown in the spelling met first. Positions count from 0, the listed episode numbers from
// 1.
std::vector<SerialCastEntry> serial_cast_entries(const std::vector<EpisodeCast>& episodes) {
    std::vector<SerialCastEntry> entries;
    std::unordered_map<std::string, std::size_t> index;
    for (const EpisodeCast& episode : episodes)
        for (const core::CastRow& row : episode.cast) {
            const std::string key = core::to_upper(row.name);
            // The stored index is the size before the push, which is exactly where the new entry
            // lands.
            auto [it, added] = index.try_emplace(key, entries.size());
            if (added) {
                entries.push_back({row.name, row.words, {episode.position + 1}});
            } else {
                entries[it->second].words += row.words;
                entries[it->second].episodes.push_back(episode.position + 1);
            }
        }
    // Sorting must wait until the merge is done, since it makes the positions held in `index`
    // wrong. Most words come first, with equal counts ordered by name.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.words != b.words ? a.words > b.words : a.name < b.name;
    });
    return entries;
}

// Draws a segmented bar and, under it, a line for each class. Both come from the same figures, so
// a segment and its line share order and colour, and a class without pages appears in neither.
ui::Element share_panel(bool rtl, std::string_view title, const std::vector<ShareClass>& classes) {
    const Palette& p = palette();
    const std::vector<ShareFigure> figures = share_figures(classes);
    std::vector<ui::Element> segments;
    std::vector<ui::Element> lines;
    for (const ShareFigure& f : figures) {
        const ShareClass& c = classes[f.cls];
        ui::ContainerStyle flat;
        flat.background = c.colour;
        segments.push_back(ui::container(ui::space())
                               .width(ui::Length::fill_portion(f.portion))
                               .height(8)
                               .style(flat));
        ui::ContainerStyle dot;
        dot.background = c.colour;
        dot.border.color = at(p.text, 0.25f);
        dot.border.width = 1;
        dot.border.radius = 999;
        std::vector<ui::Element> items;
        items.push_back(ui::container(ui::space()).width(8.0f).height(8.0f).style(dot));
        items.push_back(bilingual_text_str(c.label, 12).color(p.text_muted));
        // The stretching gap keeps dot and label at the reading start and sends the lengths and
        // percentages to the other end.
        items.push_back(ui::space(ui::Length::fill(), ui::Length::shrink()));
        items.push_back(bilingual_text(page_eighths_label(rtl, c.pages), 12).color(p.text_faint));
        items.push_back(ui::container(bilingual_text(percent_label(rtl, f.percent), 12).color(p.text))
                            .width(44.0f)
                            .align_x(rtl ? ui::Alignment::Start : ui::Alignment::End));
        lines.push_back(reading_row(rtl, std::move(items)).spacing(8).align_y(ui::Alignment::Center));
    }
    ui::Element bar = ui::container(reading_row(rtl, std::move(segments)).spacing(2).width(ui::Length::fill()))
                          .width(ui::Length::fill());
    ui::Element heading = ui::container(bilingual_text_str(title, 12).color(p.text_muted))
                              .width(ui::Length::fill())
                              .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start)
                              .align_y(ui::Alignment::Center);
    return ui::container(ui::column(std::move(heading), std::move(bar),
                                    ui::column(std::move(lines)).spacing(4).width(ui::Length::fill()))
                             .spacing(10)
                             .width(ui::Length::fill()))
        .width(ui::Length::fill_portion(1))
        .padding(ui::Padding(14, 16))
        .style(style_card);
}

ui::Element cast_name_cell(bool rtl, const core::Script& script, std::string_view name) {
    const Palette& p = palette();
    ui::Element label = bilingual_label(core::to_upper(name), 13, p.text, false);
    // The profile is looked up in the script passed in, so a speaker with no profile there, or
    // with a blank note, gets the name alone.
    std::optional<std::string> line;
    if (auto profile = script.profile_for(name))
        line = first_note_line(profile->note);
    if (!line)
        return label;
    // The column fills its cell, so the name keeps to the reading start like the line under
    // it; left to the column it would sit at the left of an Urdu cell.
    return ui::column(align_start_end(rtl, std::move(label)),
                      align_start_end(rtl, bilingual_label(*line, 11, p.text_faint, false)))
        .spacing(2)
        .width(ui::Length::fill());
}

ui::Element cast_report_panel(bool rtl, const core::Script& script,
                              const std::vector<core::CastRow>& rows) {
    const Palette& p = palette();
    const UiText& t = texts(rtl);
    // Five columns, matched by position with the header texts and the cells pushed below; a change
    // in one has to be made in all three.
    const std::vector<ColumnWidth> columns = {portion_column(3), fixed_column(64), fixed_column(72),
                                              fixed_column(72), portion_column(3)};
    ui::Column table;
    table.spacing(2).width(ui::Length::fill());
    table.push(report_table_header(rtl, columns,
                                   {std::string(t.get(387)), std::string(t.get(388)),
                                    std::string(t.get(389)), std::string(t.get(390)),
                                    std::string(t.get(391))}));
    const std::vector<CastFigure> figures = cast_figures(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const core::CastRow& row = rows[i];
        ui::ContainerStyle fill;
        // Scales the colour's own opacity, so a faint tone that is already translucent stays
        // proportionally lighter.
        fill.background = at(p.text_faint, 0.75f * p.text_faint.a);
        fill.border.radius = 2;
        // The bar is two stretching pieces whose portions sum to 1001. A weight of 1000 leaves 1
        // for the empty piece and a weight of 333 leaves 668, so neither portion falls to 0.
        std::vector<ui::Element> parts;
        parts.push_back(ui::container(ui::space()).width(ui::Length::fill_portion(
                                                       static_cast<std::uint16_t>(figures[i].weight)))
                            .height(4.0f)
                            .style(fill));
        parts.push_back(ui::space(ui::Length::fill_portion(
                                      static_cast<std::uint16_t>(1001 - figures[i].weight)),
                                  ui::Length(4.0f)));
        ui::Element track = ui::container(reading_row(rtl, std::move(parts)).width(ui::Length::fill()))
                                .width(ui::Length::fill())
                                .style(style_bar_track);
        std::vector<ui::Element> share;
        share.push_back(std::move(track));
        share.push_back(ui::container(bilingual_text(percent_label(rtl, figures[i].share), 12)
                                          .color(p.text_muted))
                            .width(40.0f)
                            .align_x(rtl ? ui::Alignment::Start : ui::Alignment::End));
        std::vector<ui::Element> cells;
        cells.push_back(cast_name_cell(rtl, script, row.name));
        cells.push_back(count_cell(rtl, row.scenes));
        cells.push_back(count_cell(rtl, row.speeches));
        cells.push_back(count_cell(rtl, row.words));
        cells.push_back(reading_row(rtl, std::move(share))
                            .spacing(10)
                            .align_y(ui::Alignment::Center)
                            .width(ui::Length::fill()));
        table.push(list_row_button(report_table_row(rtl, columns, std::move(cells)).width(ui::Length::fill()),
                                   7, Message(Message::OpenReportCharacter{row.name})));
    }
    return report_section(rtl, t.get(386), std::move(table));
}

// Lists the scenes whose note has more than white space, or returns nothing when there is none, so
// the caller can leave the section out.
std::optional<ui::Element> scene_notes_panel(bool rtl, const core::Script& script) {
    const Palette& p = palette();
    const std::vector<std::string> labels = core::scene_labels(script);
    ui::Column rows;
    rows.spacing(2).width(ui::Length::fill());
    std::uint64_t ordinal = 0;
    for (std::size_t b = 0; b < script.blocks.size(); ++b) {
        const core::Block& block = script.blocks[b];
        if (block.kind != core::BlockKind::SceneHeading)
            continue;
        // Counted before the blank-note test, so scenes without a note still use up a number. If
        // only the third scene has one, its ordinal is 2 and it takes the third label.
        const std::uint64_t here = ordinal++;
        const std::string_view note = core::trim_white_space(block.note);
        if (note.empty())
            continue;
        const std::string label = here < labels.size() ? labels[here] : std::string();
        ui::Element text =
            ui::column(align_start_end(rtl, bilingual_label(title_of_heading(block.text), 12,
                                                            p.text_muted, true)),
                       align_start_end(rtl, bilingual_wrapped_label(note, 13, p.text, 860)))
                .spacing(4)
                .width(ui::Length::fill());
        std::vector<ui::Element> parts;
        parts.push_back(ui::container(count_badge(rtl, label, false)).padding(ui::Padding(2, 0, 0, 0)));
        parts.push_back(std::move(text));
        rows.push(list_row_button(reading_row(rtl, std::move(parts)).spacing(12).width(ui::Length::fill()),
                                  8, Message(Message::OpenSceneNoteAt{b})));
    }
    if (rows.size() == 0)
        return std::nullopt;
    return report_section(rtl, texts(rtl).get(393), std::move(rows));
}

ui::Element scene_breakdown_panel(bool rtl, const core::Script& script, const BreakdownData& data) {
    const Palette& p = palette();
    const UiText& t = texts(rtl);
    // Seven columns for the seven header texts, 394 to 400; the cells below are pushed in the same
    // order.
    const std::vector<ColumnWidth> columns = {fixed_column(40), fixed_column(64), portion_column(4),
                                              fixed_column(112), fixed_column(52), fixed_column(56),
                                              portion_column(3)};
    std::vector<std::string> header;
    for (std::size_t slot = 394; slot <= 400; ++slot)
        header.emplace_back(t.get(slot));
    ui::Column table;
    table.spacing(2).width(ui::Length::fill());
    table.push(report_table_header(rtl, columns, header));
    const std::vector<std::string> labels = core::scene_labels(script);
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        const core::SceneRow& row = data.rows[i];
        // Labels, page labels and lengths are parallel to the rows but may be shorter. A missing
        // one falls back to the row's own label, page 1 or a length of 0, so no index runs past
        // its list.
        const std::string label = i < labels.size() ? labels[i] : row.label;
        const std::string page = i < data.page_labels.size() ? data.page_labels[i] : "1";
        const float length = i < data.lengths.size() ? data.lengths[i] : 0.0f;
        std::vector<ui::Element> cells;
        cells.push_back(count_badge(rtl, label, false));
        // Long names and times wrap inside their own column instead of running over the next
        // one ("NIGHT [CONTINUOUS]" over the page number), and only between words.
        cells.push_back(whole_words_label(core::to_upper(row.prefix), 12, p.text_muted));
        cells.push_back(whole_words_label(core::to_upper(row.place), 13, p.text));
        cells.push_back(whole_words_label(core::to_upper(row.time), 12, p.text_muted));
        cells.push_back(bilingual_text(localize_digits(rtl, page), 12).color(p.text_muted));
        cells.push_back(bilingual_text(page_eighths_label(rtl, length), 12).color(p.text_muted));
        cells.push_back(whole_words_label(joined(row.characters, ", "), 12, p.text_muted));
        table.push(list_row_button(report_table_row(rtl, columns, std::move(cells)).width(ui::Length::fill()),
                                   6, Message(Message::OpenReportScene{i})));
    }
    return report_section(rtl, t.get(392), std::move(table));
}

// Shows the merged cast of all the episodes passed in, while the note under a name comes from the
// one script given. A character without a profile there is still listed, without that line.
ui::Element serial_cast_panel(bool rtl, const core::Script& script,
                              const std::vector<EpisodeCast>& episodes) {
    const Palette& p = palette();
    const std::vector<ColumnWidth> columns = {portion_column(3), fixed_column(80), fixed_column(80),
                                              portion_column(3)};
    ui::Column table;
    table.spacing(2).width(ui::Length::fill());
    const UiText& t = texts(rtl);
    table.push(report_table_header(rtl, columns,
                                   {std::string(t.get(324)), std::string(t.get(325)),
                                    std::string(t.get(326)), std::string(t.get(327))}));
    for (const SerialCastEntry& entry : serial_cast_entries(episodes)) {
        std::vector<ui::Element> cells;
        cells.push_back(cast_name_cell(rtl, script, entry.name));
        // The number of episodes the character appears in; the last column spells out which ones.
        cells.push_back(count_cell(rtl, entry.episodes.size()));
        cells.push_back(count_cell(rtl, entry.words));
        // In Urdu the runs are set as Urdu text, right to left with the digits at the size they
        // have among letters: without a letter they fell to the Latin face, tiny and ordered left
        // to right, so that «۱، ۳» read as «۱.۳».
        const std::string ranges = episode_ranges_text(rtl, entry.episodes);
        cells.push_back(bilingual_text(rtl ? "\u200F" + ranges : ranges, 13).color(p.text_muted));
        // These rows are plain containers, not buttons, with the same 7 by 10 padding as the
        // clickable cast rows, so the columns of both tables line up.
        table.push(ui::container(report_table_row(rtl, columns, std::move(cells)).width(ui::Length::fill()))
                       .padding(ui::Padding(7, 10))
                       .width(ui::Length::fill()));
    }
    return report_section(rtl, t.get(323), std::move(table));
}

} // namespace darv::app::panels
