/*
 * Derives the side rail's and the status footer's numbers and texts from the App without changing
 * it. Scenes are handled by their ordinal among the headings, and the script index supplies
 * headings, row heights and cue counts. The row functions take plain heights and share one layout,
 * each row followed by a 2 px gap, so a change to that spacing has to be made in all of them. The
 * footer's texts and its progress bar both start from the page found at a third of the view.
 */
#include "panels/rail.h"

#include "app/counts.h"
#include "app/state.h"
#include "kit/list_helpers.h"
#include "kit/word_count.h"
#include "pages/geometry.h"
#include "panels/stats.h"
#include "sprint/sprint.h"

#include <darv/core/scene_labels.h>
#include <darv/core/stats.h>
#include <darv/core/text.h>
#include <darv/editor/editor.h>
#include <darv/layout/locate.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <string>

namespace darv::app::panels {

std::optional<std::uint64_t> current_rail_scene(const App& app) {
    const core::Script& script = app.editor.script();
    const pages::PageViewState& view = app.pages;
    const pages::PageGeometry geometry = pages::page_geometry(view);
    const editor::TextPos caret = app.editor.selection().caret;
    // With the board shown the pages are hidden and their scroll tells nothing: the rail
    // highlights the board's current card, the caret's scene.
    const ScriptIndex& index = script_index(app);
    if (app.main.main_mode != BoardMode::Pages)
        return index.scene_at_or_before(std::min(caret.block, script.blocks.size() - 1));
    // The caret's place is laid out in points within its page, so it is scaled to pixels and added
    // to the page's top before it is compared with the scroll. Only the caret's top edge has to be
    // inside the view.
    if (auto rect = layout::find_caret_rect(view.paginated, caret.block, caret.byte)) {
        const float y = geometry.page_top(rect->page) + rect->top * geometry.pixels_per_point;
        if (view.scroll_y <= y && y < view.scroll_y + view.viewport_height)
            return index.scene_at_or_before(std::min(caret.block, script.blocks.size() - 1));
    }
    const std::size_t scenes = index.headings.size();
    if (scenes == 0)
        return std::nullopt;
    // With a scroll of 300 and a view 900 high the line is at 600; headings at 100, 550 and 800
    // give scene 1. The loop keeps the last match, and the result is an ordinal, not a block
    // index.
    const float line = view.scroll_y + view.viewport_height / 3;
    std::optional<std::uint64_t> found;
    for (std::size_t j = 0; j < view.scene_positions.size() && j < scenes; ++j)
        if (view.scene_positions[j] <= line)
            found = j;
    return found.value_or(0);
}

editor::CharacterList rail_characters(const App& app) {
    editor::CharacterList all = app.editor.character_stats();
    const editor::Selection& selection = app.editor.selection();
    const std::size_t caret = selection.caret.block;
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (!all || selection.anchor != selection.caret || caret >= blocks.size() ||
        blocks[caret].kind != core::BlockKind::Character)
        return all;
    // A cue whose speech follows is written, even with the caret back on it.
    if (caret + 1 < blocks.size() && (blocks[caret + 1].kind == core::BlockKind::Dialogue ||
                                      blocks[caret + 1].kind == core::BlockKind::Parenthetical))
        return all;
    // A name that has another cue elsewhere stays in the list even while the caret is in one of
    // its cues.
    auto only_here = [caret](const core::CharacterStat& c) {
        return c.cues.size() == 1 && c.cues.front() == caret;
    };
    // With nothing to leave out, the editor's own shared list is returned and no copy is made. The
    // list is never altered in place; a filtered one is built below.
    if (std::none_of(all->begin(), all->end(), only_here))
        return all;
    std::vector<core::CharacterStat> settled;
    std::copy_if(all->begin(), all->end(), std::back_inserter(settled),
                 [&](const core::CharacterStat& c) { return !only_here(c); });
    return std::make_shared<const std::vector<core::CharacterStat>>(std::move(settled));
}

// Repeats the conditions of `rail_characters` without the cast list; a condition changed in one
// must be changed in the other, or the count and the listed names disagree.
std::uint64_t rail_character_count(const App& app) {
    const ScriptIndex& index = script_index(app);
    std::uint64_t count = index.cue_counts.size();
    // As `rail_characters`: a name whose only cue is the one being typed is not counted yet.
    const editor::Selection& selection = app.editor.selection();
    const std::size_t caret = selection.caret.block;
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (selection.anchor != selection.caret || caret >= blocks.size() ||
        blocks[caret].kind != core::BlockKind::Character)
        return count;
    if (caret + 1 < blocks.size() && (blocks[caret + 1].kind == core::BlockKind::Dialogue ||
                                      blocks[caret + 1].kind == core::BlockKind::Parenthetical))
        return count;
    // The caret's block is itself a cue with this name, so a count of 1 can only mean this one.
    // The key is put in upper case to match the index, and a cue with an empty key has nothing to
    // take off.
    const std::string_view key = core::character_key(blocks[caret].text);
    if (!key.empty() && index.cues_named(core::to_upper(key)) == 1)
        --count;
    return count;
}

std::vector<float> rail_row_heights(const App& app) {
    const ScriptIndex& index = script_index(app);
    // A copy, so the extra heights added below stay out of the index.
    std::vector<float> heights = index.row_heights;
    // A heading with no words yet is titled in the interface's language: an Urdu title needs the
    // taller row, or its second line is cut.
    if (app.prefs.ui_language == UiLanguage::Urdu) {
        // Raises a 48 px row to 64 and leaves a 64 px row as it is.
        for (std::size_t k = 0; k < heights.size() && k < index.blank_headings.size(); ++k)
            if (index.blank_headings[k])
                heights[k] = std::max(heights[k], 64.0f);
    }
    if (const auto& picker = app.overlays.tag_picker) {
        // The picker names a block, so its row is found by binary search in the ascending
        // headings. The equality test is needed because `lower_bound` gives the next heading when
        // the block isn't one. A 48 px row becomes 80.
        const auto at = std::lower_bound(index.headings.begin(), index.headings.end(), *picker);
        if (at != index.headings.end() && *at == *picker)
            heights[std::size_t(at - index.headings.begin())] += 32;
    }
    return heights;
}

// For heights 48, 64 and 48, row 1 starts at 2 + 48 + 2 = 52 and ends at 116. An ordinal past the
// end gives a span of no height after the last row, here at 168.
RailRowSpan rail_row_span(const std::vector<float>& heights, std::uint64_t ordinal) {
    float top = 2;
    for (std::size_t k = 0; k < heights.size() && k < ordinal; ++k)
        top += heights[k] + 2;
    const float height = ordinal < heights.size() ? heights[ordinal] : 0;
    return {top, top + height};
}

// For heights 48 and 64 the middles are at 26 and 84: y = 30 gives slot 1, and y = 90 gives slot
// 2, after the last row.
std::uint64_t rail_drop_target(const std::vector<float>& heights, float y) {
    float top = 2;
    for (std::size_t k = 0; k < heights.size(); ++k) {
        if (y < top + heights[k] / 2)
            return k;
        top += heights[k] + 2;
    }
    return heights.size();
}

RailWindow rail_window(const std::vector<float>& heights, std::size_t count, float scroll_y,
                       float viewport_height) {
    const float start = scroll_y - 600;
    const float end = scroll_y + viewport_height + 600;
    RailWindow window;
    float top = 0;
    bool seen_built = false;
    for (std::size_t j = 0; j < count; ++j) {
        // A row with no known height counts as 48 plus the gap, so `count` may exceed the number
        // of heights.
        const float takes = j < heights.size() ? heights[j] + 2 : 50;
        // Tops only grow, so the built rows form one unbroken run: a row outside the range is
        // above it until the first built one and below it afterwards. The two spaces plus the
        // built rows add up to the full list, which keeps the scroll length steady.
        const bool built = top <= end && top + takes >= start;
        if (built) {
            if (!seen_built)
                window.first = j;
            seen_built = true;
            window.end = j + 1;
        } else if (!seen_built) {
            window.before += takes;
        } else {
            window.after += takes;
        }
        top += takes;
    }
    // With no row in range, as when the scroll is far past the end, the loop has put the whole
    // height in `before`, and the empty range sits at the end.
    if (!seen_built) {
        window.first = window.end = count;
        window.after = 0;
    }
    return window;
}

std::uint64_t footer_page_index(const App& app) {
    const pages::PageViewState& view = app.pages;
    const pages::PageGeometry geometry = pages::page_geometry(view);
    const std::size_t count = view.paginated.pages.size();
    const float raw = std::floor((view.viewport_height / 3 + view.scroll_y - pages::page_gap) /
                                 geometry.pitch);
    // A negative or non-finite quotient becomes page 0 before the conversion, which is undefined
    // for such values. With no pages laid out the index isn't clamped, so callers compare it with
    // the page count before using it.
    std::uint64_t index = raw > 0 && std::isfinite(raw) ? static_cast<std::uint64_t>(raw) : 0;
    if (count > 0)
        index = std::min<std::uint64_t>(index, count - 1);
    return index;
}

namespace {

// Only the title page, always the first, is not numbered: the last page's number counts them.
std::uint64_t numbered_pages(const layout::PaginatedScript& pages) {
    return pages.pages.empty() || !pages.pages.back().numbered ? 0 : pages.pages.back().number;
}

} // namespace

std::uint32_t minutes_estimate(const App& app) {
    return minutes_from(app.editor.word_count(), app.pages.paginated.length_in_pages());
}

std::uint32_t minutes_from(std::uint64_t words, float length) {
    if (words == 0)
        return 0;
    // Written as a negation so that NaN also ends here.
    if (!(length > 0))
        return 0;
    // A length of 2.5 gives 3 minutes, and 0.2 rounds to 0 but is raised to 1.
    const double rounded = std::max(std::round(static_cast<double>(length)), 1.0);
    // Compared as doubles, since converting a value too large for the integer is undefined.
    if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rounded);
}

std::vector<std::string> footer_status_parts(const App& app, ui::Instant now,
                                             std::int64_t today) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    const layout::PaginatedScript& laid = app.pages.paginated;
    const std::uint64_t index = footer_page_index(app);
    std::string page;
    if (script_index(app).has_page_locks()) {
        // The title page has no label of its own: it reads as the first numbered page, as
        // without locks, never as "Page 0".
        std::string here = "1";
        std::string last = "1";
        std::optional<std::string> first;
        // For a title page followed by pages labelled 1, 1A and 2, `first` ends as "1" and `last`
        // as "2"; on the title page `here` takes `first`.
        for (const auto& p : laid.pages)
            if (p.numbered) {
                last = p.label_text();
                if (!first)
                    first = last;
            }
        if (index < laid.pages.size())
            here = laid.pages[index].numbered ? laid.pages[index].label_text() : first.value_or("1");
        page = page_label_of(urdu, here, last);
    } else {
        std::uint64_t number = index < laid.pages.size() ? laid.pages[index].number : 0;
        page = page_of_label(urdu, number == 0 ? 1 : number, numbered_pages(laid));
    }
    const std::uint32_t goal = app.prefs.daily_goal;
    std::string words;
    // A running sprint takes precedence over the daily goal, and the goal over the plain word
    // count. Today's words are signed and may be below zero, so they are raised to 0 before the
    // unsigned conversion.
    if (app.sprint)
        words = sprint::sprint_line(app, now);
    else if (goal > 0)
        words = goal_today_label(urdu, static_cast<std::uint64_t>(std::max<std::int64_t>(
                                           words_today(app, today), 0)),
                                 goal);
    else
        words = word_count_label(app);
    const std::uint32_t minutes = minutes_estimate(app);
    std::vector<std::string> parts;
    parts.push_back(std::move(page));
    // The sprint's time left and its words are joined by the same separator as the parts, so
    // they are two parts here: on a narrow line each keeps whole.
    const std::string separator = footer_separator(app);
    // Splits at the first separator only; if the sprint's line doesn't contain this exact string,
    // it stays one part.
    const std::size_t cut = app.sprint ? words.find(separator) : std::string::npos;
    if (cut != std::string::npos) {
        parts.push_back(words.substr(0, cut));
        parts.push_back(words.substr(cut + separator.size()));
    } else if (!words.empty()) {
        parts.push_back(std::move(words));
    }
    if (minutes > 0)
        parts.push_back(minutes_estimate_label(urdu, minutes));
    return parts;
}

// A goal or a sprint selects the tighter separators. `footer_status_parts` also searches the
// sprint's line for this string, so the spacing here must match what that line uses.
std::string footer_separator(const App& app) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    const bool narrow = app.prefs.daily_goal > 0 || app.sprint.has_value();
    return narrow ? (urdu ? "، " : "  ·  ") : (urdu ? "   |   " : "   ·   ");
}

std::string footer_status_text(const App& app, ui::Instant now, std::int64_t today) {
    const std::string separator = footer_separator(app);
    std::string out;
    for (const std::string& part : footer_status_parts(app, now, today)) {
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

// The bar follows the daily goal when one is set and the place in the script otherwise; a sprint
// doesn't affect it. 250 of 1000 words and page 3 of 12 both give 250.
std::uint32_t footer_progress(const App& app, std::int64_t today) {
    double ratio = 0;
    if (app.prefs.daily_goal > 0) {
        const std::int64_t done = words_today(app, today);
        ratio = static_cast<double>(done < 1 ? 0 : done) / app.prefs.daily_goal;
    } else {
        const layout::PaginatedScript& laid = app.pages.paginated;
        const std::uint64_t index = footer_page_index(app);
        std::uint64_t number = index < laid.pages.size() ? laid.pages[index].number : 0;
        // Both numbers are at least 1, so an unnumbered title page counts as page 1 and the
        // division never meets a zero.
        ratio = static_cast<double>(std::max<std::uint64_t>(number, 1)) /
                static_cast<double>(std::max<std::uint64_t>(numbered_pages(laid), 1));
    }
    // Capped before scaling, so passing the goal leaves the bar full; the lower bound keeps one
    // thousandth filled even at no words.
    const double q = std::round(std::min(ratio, 1.0) * 1000);
    return static_cast<std::uint32_t>(std::clamp(q, 1.0, 1000.0));
}

} // namespace darv::app::panels
