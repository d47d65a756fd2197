/*
 * Composes the report page from the script, its pagination and, for a serial, the other episodes'
 * digests. `report_page` places a fixed header over a scrolling column holding the figure tiles,
 * the writing card and the panels. Tiles and panels sit in lazy elements keyed by
 * `report_body_key`, so whatever they draw must be reflected in that key or they go stale.
 * `open_report` sets the state under which the page is shown.
 */
#include "panels/report.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "app/document_title.h"
#include "kit/buttons.h"
#include "kit/count_labels.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "kit/view_key.h"
#include "panels/breakdown.h"
#include "panels/rail.h"
#include "panels/report_sections.h"
#include "panels/report_tables.h"
#include "panels/stats.h"
#include "serial/digests.h"
#include "serial/episode_views.h"

#include <darv/core/scene_labels.h>
#include <darv/core/stats.h>
#include <darv/core/text.h>
#include <darv/ui/lazy.h>

#include <algorithm>
#include <cstdint>

namespace darv::app::panels {

namespace {

// Counts by each page's `numbered` flag, so the figure can be lower than the number of laid-out
// pages.
std::uint64_t numbered_page_count(const App& app) {
    const auto& pages = app.pages.paginated.pages;
    return static_cast<std::uint64_t>(
        std::count_if(pages.begin(), pages.end(), [](const auto& p) { return p.numbered; }));
}

// The open episode is in neither list, hence the + 1: one episode before and none after makes two.
// A lone episode gets no serial panels.
bool is_serial_of_two(const App& app) {
    const auto& serial = app.document.serial;
    return serial && serial->before.size() + serial->after.size() + 1 >= 2;
}

// Each episode's cast as its digest lists it, in serial order.
std::vector<EpisodeCast> serial_casts(const std::vector<serial::EpisodeEntry>& entries) {
    std::vector<EpisodeCast> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) {
        EpisodeCast episode;
        episode.position = entry.position;
        // An episode without a digest keeps its place with an empty cast. The 0 fills the scene
        // count, which the serial cast table does not read.
        if (entry.digest)
            for (const auto& row : entry.digest->cast)
                episode.cast.push_back(core::CastRow{row.name, 0, row.speeches, row.words});
        out.push_back(std::move(episode));
    }
    return out;
}

ui::Element header(const App& app, bool rtl, bool with_csv) {
    const UiText& t = ui_text(app.prefs.ui_language);
    std::vector<ui::Element> actions;
    // The CSV button is offered only when the caller found scene headings, since the breakdown has
    // a row for each.
    if (with_csv) {
        ButtonSpec csv;
        csv.label = std::string(t.get(401));
        csv.icon = icon_download();
        csv.on_press = Message(Message::PickBreakdownCsvPath{});
        csv.variant = ButtonVariant::Ghost;
        csv.rtl = rtl;
        actions.push_back(ui::container(ui_button(std::move(csv))).id("report-csv"));
    }
    ButtonSpec back;
    back.label = std::string(t.get(466));
    back.hint = "Esc";
    back.on_press = Message(Message::CloseReport{});
    back.variant = ButtonVariant::Secondary;
    back.rtl = rtl;
    actions.push_back(ui::container(ui_button(std::move(back))).id("report-back"));
    ui::Element subtitle = bilingual_label(document_title(app), 12, palette().text_faint, false);
    return ui::container(sheet_title_row(rtl, t.get(370), std::move(subtitle), std::move(actions)))
        .padding(ui::Padding(18, 28))
        .max_width(1096)
        .width(ui::Length::fill());
}

} // namespace

// The order is fixed by the tile labels: `figure_tiles` pairs figure i with text 371 + i, so a
// reordering here must be made there too.
std::array<std::uint64_t, 6> report_figures(const App& app) {
    const BreakdownData data = breakdown_rows(app);
    const core::Script& script = app.editor.script();
    return {numbered_page_count(app), data.rows.size(), minutes_estimate(app),
            core::script_word_count(script), data.cast.size(), core::collect_places(script).size()};
}

ui::Element report_page(const App& app) {
    // Reads the clock once and hands it on, so the other overload can be called with a chosen
    // moment and day.
    return report_page(app, ui::Clock::now(), current_local_day());
}

namespace {

// Everything the report shows but the writing card: the script (its editor and the edits made
// in it), its pages, the serial's episodes with their digests, the interface language and the
// palette. The writing card reads the clock, so a sprint's tick rebuilds that card alone.
std::uint64_t report_body_key(const App& app) {
    // Anything newly drawn in the tiles or panels has to be mixed in here, or a change in it would
    // leave the old element on screen.
    ViewKey key = interface_view_key(app);
    key.mix(std::uint64_t{app.editor.serial()}).mix(std::uint64_t{app.editor.change_count()});
    const layout::PaginatedScript& paginated = app.pages.paginated;
    key.mix(std::uint64_t{paginated.pages.size()}).mix(paginated.length_in_pages());
    // The memo's address stands for the layout's identity, catching a new layout whose page count
    // and length happen to equal the old one's.
    key.mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(paginated.memo.get())));
    const auto& serial = app.document.serial;
    key.mix(serial.has_value()).mix(std::uint64_t{app.document.document_generation});
    if (serial) {
        key.mix(std::uint64_t(serial->episode_id));
        const auto& digests = app.document.episode_digests;
        for (const auto* side : {&serial->before, &serial->after}) {
            // The size marks where one side ends. Episodes A and B give the same sequence whether
            // split one and one around the open episode or both before it; the sizes 1, 1 against
            // 2, 0 tell them apart.
            key.mix(std::uint64_t{side->size()});
            for (const store::Episode& episode : *side) {
                key.mix(std::uint64_t(episode.id)).mix(std::uint64_t{episode.hash});
                const auto digest = digests.find(episode.id);
                // A missing digest mixes in 0, so the key changes when one arrives as well as when
                // it is replaced by another object.
                key.mix(std::uint64_t(digest == digests.end()
                                          ? 0
                                          : reinterpret_cast<std::uintptr_t>(digest->second.get())));
            }
        }
    }
    return key.value();
}

ui::Element figure_tiles(const App& app, bool rtl) {
    const UiText& t = ui_text(app.prefs.ui_language);
    // Works the breakdown out from scratch, as `report_panels` does again for itself; the lazy
    // elements keep that from happening on each rebuild.
    const std::array<std::uint64_t, 6> figures = report_figures(app);
    std::vector<ui::Element> tiles;
    for (std::size_t i = 0; i < figures.size(); ++i)
        tiles.push_back(report_stat_tile(rtl, count_text(rtl, figures[i]), t.get(371 + i)));
    return ui::container(reading_row(rtl, std::move(tiles)).spacing(10).width(ui::Length::fill()))
        .id("report-tiles")
        .width(ui::Length::fill());
}

// The panels under the writing card, in a column spaced as the report's own.
ui::Element report_panels(const App& app, bool rtl) {
    const UiText& t = ui_text(app.prefs.ui_language);
    const core::Script& script = app.editor.script();
    const BreakdownData data = breakdown_rows(app);
    ui::Column content;
    content.spacing(14).width(ui::Length::fill());
    if (is_serial_of_two(app)) {
        // One list of digests feeds both serial panels, so their episodes agree.
        const auto entries = serial::episode_digests(app);
        content.push(ui::container(serial::episodes_report_panel(rtl, entries))
                         .id("report-episodes")
                         .width(ui::Length::fill()));
        content.push(ui::container(serial_cast_panel(rtl, script, serial_casts(entries)))
                         .id("report-serial-cast")
                         .width(ui::Length::fill()));
    }
    // Cast, notes and breakdown all hang on there being scene rows. A serial whose open script has
    // no scene heading therefore shows just its two serial panels.
    if (!data.rows.empty()) {
        std::vector<ui::Element> shares;
        shares.push_back(share_panel(rtl, t.get(377), int_ext_classes(rtl, data)));
        shares.push_back(share_panel(rtl, t.get(382), day_night_classes(rtl, data)));
        content.push(ui::container(reading_row(rtl, std::move(shares)).spacing(10).width(ui::Length::fill()))
                         .id("report-shares")
                         .width(ui::Length::fill()));
        if (!data.cast.empty())
            content.push(ui::container(cast_report_panel(rtl, script, data.cast))
                             .id("report-cast")
                             .width(ui::Length::fill()));
        // The panel is absent when no scene carries a note, and then nothing is pushed, not even
        // an empty frame.
        if (auto notes = scene_notes_panel(rtl, script))
            content.push(ui::container(std::move(*notes)).id("report-notes").width(ui::Length::fill()));
        content.push(ui::container(scene_breakdown_panel(rtl, script, data))
                         .id("report-breakdown")
                         .width(ui::Length::fill()));
    }
    return content;
}

} // namespace

ui::Element report_page(const App& app, ui::Instant now, std::int64_t today) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    // A breakdown row stands for each scene heading.
    const bool has_scenes = !script_index(app).headings.empty();

    // The figures and the panels are kept while the script, its pages and the serial stay as
    // they were: a sprint's tick every second changes only the writing card's clock.
    const std::uint64_t key = report_body_key(app);
    // Mixing in a part number gives the two lazy elements different keys, though both derive from
    // the same body key.
    const auto part = [key](std::uint64_t which) { return ViewKey().mix(key).mix(which).value(); };
    // The builders hold a pointer rather than a copy of the App, so the App must outlive the
    // elements that may run them.
    const App* shown = &app;
    ui::Column content;
    content.spacing(14).max_width(1040).width(ui::Length::fill());
    content.push(ui::lazy(part(1), [shown, rtl] { return figure_tiles(*shown, rtl); }));
    content.push(writing_card(app, now, today));
    // Uses the same conditions as the panels inside, so a document with neither adds no empty
    // element and no extra spacing to the column.
    if (is_serial_of_two(app) || has_scenes)
        content.push(ui::lazy(part(2), [shown, rtl] { return report_panels(*shown, rtl); }));

    ui::Scrollbar bar;
    bar.width = 6;
    bar.margin = 3;
    bar.scroller_width = 6;
    ui::Element scroll =
        ui::scrollable(ui::container(std::move(content))
                           .width(ui::Length::fill())
                           .align_x(ui::Alignment::Center)
                           .padding(ui::Padding(0, 28, 48, 28)))
            .id(report_id)
            .vertical_scrollbar(bar)
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .style(style_scrollable);
    // The header stays outside the scrollable, so its buttons remain in reach however far the
    // report is scrolled.
    return ui::container(ui::column(header(app, rtl, has_scenes), std::move(scroll))
                             .align_x(ui::Alignment::Center)
                             .width(ui::Length::fill())
                             .height(ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style_window);
}

Task open_report(App& app) {
    (void)app.update(Message::CloseOverlays{});
    // Leaving the board mode and the comparison now means that closing the report later finds the
    // pages beneath it.
    app.main.main_mode = BoardMode::Pages;
    app.document.compare_view.reset();
    app.main.report_open = true;
    // The scroll offset belongs to the widget with this id, so it has to be reset by a task;
    // otherwise a reopened report could keep its former position.
    return Task::snap_to(report_id, ui::RelativeOffset{0, 0});
}

} // namespace darv::app::panels
