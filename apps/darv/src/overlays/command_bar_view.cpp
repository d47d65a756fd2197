/*
 * Draws the command bar as a pure function of the app's state: the view reads the open query,
 * filters the commands once, and turns the results into rows, captions and highlights. Nothing
 * here changes state; presses, typing and Enter leave as messages, and the handlers filter again
 * with the stored query to find the entry a position stands for. The list is described twice, as
 * lines with known heights in the result list and as arithmetic in the row-bottom function that
 * the selection handler scrolls by. Both must place captions, gaps and rows alike, or the
 * highlighted row ends up scrolled to the wrong place.
 */
#include "overlays/command_bar_view.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "field/text_field.h"
#include "kit/count_labels.h"
#include "kit/headers.h"
#include "kit/icons.h"
#include "kit/key_names.h"
#include "kit/modal_sheet.h"
#include "kit/palette.h"
#include "window/elements.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/view_key.h"
#include "text_input/urdu_typing.h"

#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>
#include <darv/layout/locate.h>
#include <darv/ui/virtual_column.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace darv::app::overlays {

namespace {

// The width is fixed, so the sheet keeps its shape while the results change with the query. The
// other two values go to the modal area that places the sheet.
constexpr float sheet_width = 640;
constexpr float sheet_top = 96;
constexpr float sheet_max_height = 470;

// Scene rows are told apart by the command's kind alone. The captions, the badge and the page
// reference all depend on this one test, here and in command_row_bottom.
bool is_scene_row(const CommandEntry& e) {
    return e.command.kind == CommandKind::GoToScene;
}

// Works on code points rather than bytes, so white space outside ASCII is trimmed too and no
// multi-byte character is cut. For " go " the bounds become 1 and 3, leaving "go"; a text of
// nothing but white space makes the bounds meet and gives an empty string, which the callers take
// as a blank query.
std::string trimmed(std::string_view text) {
    std::u32string cps = code_points(text);
    std::size_t a = 0, b = cps.size();
    while (a < b && is_white_space(cps[a])) ++a;
    while (b > a && is_white_space(cps[b - 1])) --b;
    std::string out;
    for (std::size_t i = a; i < b; ++i) core::append_utf8(out, cps[i]);
    return out;
}

// The fixed height is part of the scroll arithmetic: result_list and command_row_bottom both count
// a caption as command_caption_height, whatever its text would need.
ui::Element section_caption(bool rtl, std::string_view caption) {
    return ui::container(caption_group(rtl, caption, std::nullopt))
        .width(ui::Length::fill())
        .height(ui::Length::fixed(command_caption_height))
        .align_y(ui::Alignment::Center)
        .padding(ui::Padding(8, 10));
}

// Builds one result row. `position` indexes the filtered order, not the entries, and goes into
// both the element's id and the press message; RunCommandAt looks it up in the same order.
// `labels` is indexed by scene ordinal, and `page` is used for scene rows only.
ui::Element row_of(const CommandEntry& entry, const std::vector<std::string>& labels, const std::string& page,
                   std::string_view query, std::uint64_t position, bool selected, bool rtl) {
    const Palette& p = palette();
    const bool urdu = rtl;
    ui::Element leading = ui::space();
    ui::Element trailing = ui::space(ui::Length::fixed(0), ui::Length::shrink());
    if (is_scene_row(entry)) {
        const auto* at = std::get_if<PositionArgument>(&entry.command.argument);
        // A scene command that carries no position counts as scene 0. An ordinal past the labels,
        // or a script without scenes, gives an empty badge instead of reading outside the vector.
        const std::uint64_t ordinal = at ? at->position : 0;
        const std::string label = ordinal < labels.size() ? labels[ordinal] : std::string();
        leading = count_badge(urdu, label, selected);
        const std::string ref = page_ref_label(urdu, page);
        trailing = nudge_text(ref, bilingual_text(ref, 11).color(p.text_faint));
    } else {
        // The fixed width gives the icons one column, so the titles of command rows start at the
        // same place whichever icon they have.
        leading = ui::container(ui_icon(command_icon(entry.command), 16, selected ? p.accent_text : p.text_faint))
                      .width(ui::Length::fixed(26))
                      .align_x(ui::Alignment::Center);
        if (entry.shortcut)
            trailing = keycap(key_label("⌘" + std::string(*entry.shortcut)));
    }
    ui::Element title = align_start_end(rtl, highlighted_match_text(entry.title, query,
                                                                    selected ? p.text : p.text_muted));
    ui::Element cells = reading_row(rtl, window::elements(std::move(leading), std::move(title), std::move(trailing)))
                            .spacing(10)
                            .align_y(ui::Alignment::Center)
                            .width(ui::Length::fill());
    // The button's height must stay command_row_height, since the list's estimates and the scroll
    // offsets are computed from it without measuring the row.
    return ui::button(std::move(cells))
        .id("command-row-" + std::to_string(position))
        .width(ui::Length::fill())
        .height(ui::Length::fixed(command_row_height))
        .padding(ui::Padding(0, 10))
        .align_y(ui::Alignment::Center)
        .style(style_list_row(selected))
        .on_press(Message(Message::RunCommandAt{position}));
}

// Stands in for the result list when the filter returns nothing. It carries the same id as the
// real list, so the bar has one scrollable under that id in either case.
ui::Element nothing_matches(bool rtl) {
    const std::string_view none = rtl ? "کچھ نہیں ملا۔ منظر کا عنوان یا «پی ڈی ایف» لکھ کر دیکھیں۔"
                                      : "Nothing matches. Try a scene heading or “export”.";
    ui::Element text = ui::container(nudge_text(none, bilingual_text_str(none, 13).color(palette().text_faint)))
                           .width(ui::Length::fill())
                           .padding(ui::Padding(22, 16))
                           .align_x(ui::Alignment::Center);
    return ui::scrollable(ui::column(window::elements(std::move(text)))
                              .padding(ui::Padding(command_list_padding))
                              .width(ui::Length::fill()))
        .id(std::string(command_results_id))
        .width(ui::Length::fill())
        .height(ui::Length::shrink())
        .style(style_scrollable);
}

// One line of the list: the room above the first row, a section's caption, a result, or the
// room below the last row.
struct ListLine {
    enum class Kind { Top, Caption, Row, Bottom } kind;
    // Indexes both the results' order and ListInput's pages. Lines of the other kinds leave it at
    // 0, where it means nothing, so check the kind before using it.
    std::uint64_t position = 0; // of a result row
    // A view, not a copy: it must point at text that outlives the list. result_list gives it
    // string literals only.
    std::string_view caption{};
};

// What the list's lines are built from, taken when the view is built: the lines are built later,
// as they come near the view.
struct ListInput {
    // A copy, because the results passed in are a local of command_bar_view and are gone by the
    // time a line is built.
    CommandResults results;
    std::vector<ListLine> lines;
    // Scene labels in script order, indexed by the scene ordinal a command carries, not by the
    // row's position.
    std::vector<std::string> labels;
    // The page of each result row that goes to a scene, by position.
    std::vector<std::string> pages;
    std::string query;
    // The highlighted position, where a negative value means that no row is highlighted.
    std::int32_t selected = -1;
    bool rtl = false;
};

// Builds line `i` on demand. The lookup goes from the line to its position, then through the order
// to the entry. Top and Bottom lines keep the blank space made at the start.
ui::Element list_line(const ListInput& in, std::size_t i) {
    const ListLine& line = in.lines[i];
    // One row gap is left out because the column adds its own spacing next to this line: 8 - 2 = 6
    // of space plus a gap of 2 puts the first line at 8, the offset command_row_bottom starts
    // from.
    ui::Element shown = ui::space(ui::Length::fill(), ui::Length::fixed(command_list_padding - command_row_gap));
    if (line.kind == ListLine::Kind::Caption) {
        shown = section_caption(in.rtl, line.caption);
    } else if (line.kind == ListLine::Kind::Row) {
        const CommandEntry& entry = in.results.entries[in.results.order[line.position]];
        const bool selected = in.selected >= 0 && std::uint64_t(in.selected) == line.position;
        shown = row_of(entry, in.labels, in.pages[line.position], in.query, line.position, selected, in.rtl);
    }
    return ui::container(std::move(shown))
        .width(ui::Length::fill())
        .padding(ui::Padding(0, command_list_padding));
}

// The list builds and lays out only the lines near its scroll offset: each letter of a query
// brings new results and new highlights, and the rows out of sight would cost the most. Every
// line's height is known before it is built, so each sits where a whole column puts it and the
// offsets the selection scrolls to stay exact.
ui::Element result_list(const App& app, const std::string& query, const CommandResults& results) {
    // Shared ownership keeps the input alive for the builder passed to the virtual column, which
    // may call it after this function has returned.
    auto in = std::make_shared<ListInput>();
    in->results = results;
    in->labels = core::scene_labels(app.editor.script());
    in->query = query;
    in->selected = app.overlays.command_selected;
    in->rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const bool rtl = in->rtl;
    const auto& blocks = app.editor.script().blocks;
    // Maps a scene ordinal to its block index, which the page lookup needs. With the blocks
    // heading, action, heading this holds 0 and 2, so scene 1 is found at block 2.
    std::vector<std::uint64_t> headings;
    for (std::uint64_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].kind == core::BlockKind::SceneHeading) headings.push_back(i);

    // Captions appear only while the query is blank. command_row_bottom makes the same test on the
    // same trimmed text; changing one without the other shifts the scroll offsets.
    const bool captions = trimmed(query).empty();
    // Each caption is used at most once, ahead of the first row of its sort. Were commands and
    // scenes to alternate in the order, later rows would get no further caption.
    bool action_caption = false, scene_caption = false;
    const std::uint64_t shown = std::min<std::uint64_t>(results.order.size(), command_rows_shown);
    in->lines.push_back({ListLine::Kind::Top});
    // One slot for each shown row, so a row's position can index it directly; the slots of command
    // rows stay empty.
    in->pages.resize(shown);
    for (std::uint64_t position = 0; position < shown; ++position) {
        const CommandEntry& entry = results.entries[results.order[position]];
        const bool scene = is_scene_row(entry);
        if (captions && !scene && !action_caption) {
            action_caption = true;
            in->lines.push_back({ListLine::Kind::Caption, 0, rtl ? "کام" : "Actions"});
        }
        if (captions && scene && !scene_caption) {
            scene_caption = true;
            in->lines.push_back({ListLine::Kind::Caption, 0, rtl ? "مناظر" : "Scenes"});
        }
        in->lines.push_back({ListLine::Kind::Row, position});
        if (scene) {
            const auto* at = std::get_if<PositionArgument>(&entry.command.argument);
            const std::uint64_t ordinal = at ? at->position : 0;
            // The page falls back to "1" when the ordinal has no heading or the page layout has no
            // label for that block.
            std::string page = "1";
            if (ordinal < headings.size())
                if (auto on_page = layout::page_label_of_block(app.pages.paginated, headings[ordinal]))
                    page = *on_page;
            in->pages[position] = std::move(page);
        }
    }
    in->lines.push_back({ListLine::Kind::Bottom});

    // Each line's key holds everything it shows: a row whose title, highlights, badge, page and
    // selection stay keeps its layout.
    std::vector<std::uint64_t> keys;
    std::vector<float> heights;
    keys.reserve(in->lines.size());
    heights.reserve(in->lines.size());
    // The interface-wide part of the key is computed once, and each line starts from a copy of it.
    const ViewKey base = interface_view_key(app);
    for (std::size_t i = 0; i < in->lines.size(); ++i) {
        const ListLine& line = in->lines[i];
        ViewKey key = base;
        key.mix(line.kind).mix(std::uint64_t{i});
        // Must equal the height of the blank space list_line makes for Top and Bottom, just as the
        // two heights set below must equal those of the caption and the row.
        float height = command_list_padding - command_row_gap;
        if (line.kind == ListLine::Kind::Caption) {
            key.mix(line.caption);
            height = command_caption_height;
        } else if (line.kind == ListLine::Kind::Row) {
            const CommandEntry& entry = results.entries[results.order[line.position]];
            key.mix(line.position).mix(entry.title).mix(entry.command.kind).mix(entry.shortcut);
            // The icon is identified by the address of its handle, which command_icon returns by
            // reference. Commands that share a handle therefore add the same value here.
            key.mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(&command_icon(entry.command))));
            key.mix(in->query).mix(in->pages[line.position]);
            // Whether this row is selected goes in, rather than the selected position: moving the
            // highlight from row 2 to row 3 changes this part for those two rows and leaves the
            // others alone.
            key.mix(in->selected >= 0 && std::uint64_t(in->selected) == line.position);
            // The label itself is mixed in, not just the ordinal, so a renumbered scene gets a new
            // key. The argument type is tested rather than the kind, so other commands that carry
            // a position pass here too.
            if (const auto* at = std::get_if<PositionArgument>(&entry.command.argument))
                key.mix(at->position < in->labels.size() ? std::string_view(in->labels[at->position])
                                                         : std::string_view());
            height = command_row_height;
        }
        keys.push_back(key.value());
        heights.push_back(height);
    }
    // Keys and heights are parallel to the lines, one of each per line, and the builder receives
    // the same index. The lambda copies the shared pointer, which is what keeps the input alive.
    return ui::scrollable(ui::virtual_column(std::move(keys), [in](std::size_t i) { return list_line(*in, i); })
                              .spacing(command_row_gap)
                              .estimated_heights(std::move(heights))
                              .estimated_height(command_row_height)
                              .margin(2 * command_row_height)
                              .width(ui::Length::fill()))
        .id(std::string(command_results_id))
        .width(ui::Length::fill())
        .height(ui::Length::shrink())
        .style(style_scrollable);
}

} // namespace

// Walks the title once, each query character searching from just after the previous match. For the
// title "Zoom in" the query "zi" gives 0 and 5, while "ooo" gives none because the title has only
// two. White space inside the query is skipped, so "zoom in" also matches "ZoomIn".
std::optional<std::vector<std::size_t>> match_positions(std::string_view title, std::string_view query) {
    std::u32string lowered = code_points(title);
    // Lower-casing maps one code point to one code point, so the length stays the same and a
    // position found here is valid in the original title as well.
    for (char32_t& c : lowered) c = char32_t(u_tolower(UChar32(c)));
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (char32_t q : code_points(trimmed(query))) {
        if (is_white_space(q)) continue;
        q = char32_t(u_tolower(UChar32(q)));
        std::size_t i = from;
        while (i < lowered.size() && lowered[i] != q) ++i;
        if (i == lowered.size()) return std::nullopt;
        at.push_back(i);
        // Starting after the match stops one title character from serving two query characters,
        // and keeps the positions strictly increasing.
        from = i + 1;
    }
    if (at.empty()) return std::nullopt;
    return at;
}

// Turns the matched positions into runs of like colour, so neighbouring matches share a span.
// "Zoom in" with "zi" becomes four spans: "Z" in accent, "oom " in the given colour, "i" in accent
// and "n" in the given colour.
ui::Element highlighted_match_text(std::string_view title, std::string_view query, ui::Color colour) {
    const auto plain = [&] {
        return nudge_text(title, bilingual_text(std::string(title), 13).color(colour));
    };
    // Arabic letters join to their neighbours, so such a title is kept as one piece of text rather
    // than cut into spans.
    if (has_arabic_script(title)) return plain();
    const auto positions = match_positions(title, query);
    if (!positions) return plain();
    const std::u32string cps = code_points(title);
    // Sized by the title's code points, the same count match_positions indexes, so the marks below
    // stay in range.
    std::vector<bool> marked(cps.size(), false);
    for (std::size_t i : *positions) marked[i] = true;
    std::vector<ui::Span> spans;
    const ui::Color accent = palette().accent_text;
    for (std::size_t i = 0; i < cps.size();) {
        std::size_t j = i;
        // The first pass always takes the character at `i`, since it is compared with itself; `j`
        // therefore moves past `i` and the outer loop ends.
        std::string run;
        while (j < cps.size() && marked[j] == marked[i]) core::append_utf8(run, cps[j++]);
        spans.push_back(ui::Span(std::move(run)).with_size(13.0f).with_font(inter()).with_color(marked[i] ? accent : colour));
        i = j;
    }
    return ui::rich_text(std::move(spans)).size(13).font(inter());
}

// Repeats the list's layout as a sum. With a blank query and two commands first, row 1 ends at 8 +
// 34 for the caption and its gap, then a row, a gap of 2 and another row: 44 plus two row heights.
// If row 1 is the first scene, its caption adds another 34.
float command_row_bottom(const CommandResults& results, std::string_view query, std::uint64_t position) {
    float y = command_list_padding;
    const bool captions = trimmed(query).empty();
    bool action_caption = false, scene_caption = false;
    // The row at `position` is visited too, because a caption or a gap directly above it pushes it
    // down. Its own height is left to the return.
    for (std::uint64_t i = 0; i <= position && i < results.order.size(); ++i) {
        const bool scene = is_scene_row(results.entries[results.order[i]]);
        if (captions && !scene && !action_caption) {
            action_caption = true;
            y += command_caption_height + command_row_gap;
        }
        if (captions && scene && !scene_caption) {
            scene_caption = true;
            y += command_caption_height + command_row_gap;
        }
        // This is the gap that follows the previous row. With a caption in between there are two
        // gaps, one on each side, and the caption's step above has added the other.
        if (i > 0) y += command_row_gap;
        if (i < position) y += command_row_height;
    }
    return y + command_row_height;
}

// Whether the query exists decides if the bar is open: an empty string is an open bar with nothing
// typed, and shows the unfiltered view with captions.
ui::Element command_bar_view(const App& app) {
    if (!app.overlays.command_query)
        return ui::space(ui::Length::fixed(0), ui::Length::fixed(0));
    const std::string& query = *app.overlays.command_query;
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const Palette& p = palette();
    // Filtered once for the whole view, so the choice between the empty notice and the list rests
    // on the same results the rows are built from.
    const CommandResults results = filter_commands(app, query);

    std::string placeholder = rtl ? "کمانڈ یا منظر لکھیں…" : "Type a command or a scene…";
    // The thin spaces go into the placeholder only, so they never become part of the query. The
    // test looks at the text's own direction, not at the language setting.
    if (core::text_direction(placeholder) == core::Direction::Rtl)
        placeholder = "\u2009\u2009\u2009" + placeholder;
    // The field shows the stored query and reports edits as messages; CommandQueryChanged stores
    // the new text and moves the highlight back to the first row. Enter sends no index, which
    // RunCommandAt takes to mean the highlighted row.
    ui::Element field = text_field(std::move(placeholder), query)
                            .id(std::string(command_input_id))
                            .size(16.0f)
                            .line_height(ui::LineHeight::relative(2.2f))
                            .padding(ui::Padding(3, 12))
                            .style(style_text_input_plain)
                            .alignment(field_alignment_for(query, rtl))
                            .urdu_keys(urdu_typing(app.prefs))
                            .on_input([](std::string text) { return Message(Message::CommandQueryChanged{std::move(text)}); })
                            .on_submit(Message(Message::RunCommandAt{std::nullopt}));
    ui::Element input = reading_row(rtl, window::elements(ui_icon(icon_search(), 18, p.text_faint), std::move(field), keycap("esc")))
                            .spacing(10)
                            .padding(ui::Padding(6, 16))
                            .align_y(ui::Alignment::Center)
                            .width(ui::Length::fill());

    ui::Element list = results.order.empty() ? nothing_matches(rtl) : result_list(app, query, results);
    ui::Element sheet = ui::column(std::move(input), ui_divider_h(), std::move(list))
                            .width(ui::Length::fixed(sheet_width));
    // CloseOverlays closes more than this bar: its handler also resets the other sheets, the
    // pickers and the side editors.
    return modal_sheet_area(ui::container(std::move(sheet)).id("command-bar"), sheet_top, sheet_max_height,
                            Message(Message::CloseOverlays{}));
}

// Returns a reference whose address result_list uses in its row keys, so the handle must be a
// lasting object and never a temporary made here.
const ui::SvgHandle& command_icon(const Command& command) {
    using K = CommandKind;
    // An argument that is missing or of another type reads as 0, which gives the moon for
    // Appearance and the upward chevron for MoveScene.
    const auto byte = [&]() -> std::uint8_t {
        const auto* b = std::get_if<ByteArgument>(&command.argument);
        return b ? b->value : 0;
    };
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added kind. The return after the switch serves values outside the enumerators.
    switch (command.kind) {
    case K::Open: return icon_folder();
    case K::ExportPdf: return icon_export();
    case K::ToggleRail: return icon_sidebar();
    case K::ZoomIn: return icon_zoom_in();
    case K::ZoomOut: return icon_zoom_out();
    case K::ActualSize: return icon_search();
    case K::FitWidth: return icon_zoom_in();
    case K::InterfaceLanguage: return icon_language();
    case K::Paper: return icon_sliders();
    case K::SceneNumbers: return icon_sliders();
    case K::Numerals: return icon_hash();
    case K::ScriptLanguage: return icon_language();
    case K::NewScript: return icon_document_plus();
    case K::Save: return icon_save();
    case K::Undo: return icon_undo();
    case K::Redo: return icon_redo();
    case K::Element: return icon_lines_arrow();
    // Italic is tested first, then underline, and bold is the fallback: a command that sets both
    // bold and italic shows the italic icon, and one without an emphasis argument shows bold.
    case K::ToggleEmphasis: {
        const auto* e = std::get_if<EmphasisArgument>(&command.argument);
        if (e && e->italic) return icon_italic();
        if (e && e->underline) return icon_underline();
        return icon_bold();
    }
    case K::ExportAs: return icon_export();
    case K::Find:
    case K::FindReplace: return icon_search();
    case K::UrduKeyboard: return icon_keyboard();
    case K::Versions: return icon_history();
    case K::SaveVersion: return icon_save();
    case K::FocusMode: return icon_focus();
    case K::MarkChanges:
    case K::NextRevision:
    case K::ClearRevisionMarks: return icon_pen_line();
    case K::LockPages: return icon_sliders();
    case K::LockSceneNumbers: return icon_pen_line();
    case K::IndexCards: return icon_cards();
    case K::Report: return icon_bars();
    case K::Preferences: return icon_sliders();
    case K::CheckForUpdates: return icon_download();
    case K::About: return icon_info();
    case K::Print: return icon_export();
    case K::Sprint: return icon_history();
    case K::SceneNote: return icon_note();
    case K::AddComment:
    case K::Comments: return icon_comment();
    case K::NewEpisode:
    case K::GoToEpisode:
    case K::StepEpisode:
    case K::CutEpisode:
    case K::MoveEpisode: return icon_copy();
    case K::AddAlternate:
    case K::Alternates: return icon_swap();
    case K::KeyboardShortcuts: return icon_keyboard();
    case K::DualDialogue: return icon_lines_arrow();
    case K::SceneColour: return icon_clapper();
    case K::GoToPage: return icon_sliders();
    case K::Typewriter: return icon_align_lines();
    // Only the value 1 gives the sun; the other appearance values share the moon.
    case K::Appearance: return byte() == 1 ? icon_sun() : icon_moon();
    case K::EditTitlePage: return icon_sliders();
    case K::MoveScene: return byte() != 0 ? icon_chevron_down() : icon_chevron_up();
    case K::OmitScene: return icon_close();
    case K::OpenRecent: return icon_folder();
    case K::GoToScene: return icon_clapper();
    }
    return icon_sliders();
}

} // namespace darv::app::overlays
