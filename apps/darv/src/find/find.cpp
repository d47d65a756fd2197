/*
 * Searches the open script and, with the every-episode scope on, the other stored episodes of the
 * serial, then steps through the matches and replaces them. The work centres on recompute_matches,
 * which refills the matches, the current index and the per-episode counts in `app.find`. Stepping
 * into another episode and replacing both call it again, because match positions go stale once the
 * script changes. The current index becomes an editor selection in select_current_match. Other
 * episodes are decoded once into `episode_cache`, so code that changes a stored episode has to
 * reset that cache. Scrolling and focus are handed back as Tasks.
 */
#include "find/find.h"

#include "app/counts.h"
#include "app/notices.h"
#include "editing/refresh.h"
#include "pages/app_pages.h"
#include "serial/cross_episode.h"
#include "serial/digests.h"
#include "serial/serial_state.h"

#include <darv/store/script_image.h>

#include <spdlog/spdlog.h>

#include <algorithm>

namespace darv::app::find {

namespace {

// A serial that holds nothing but the open episode counts as having no others, so the wider scope
// then behaves like the single-script one.
bool has_other_episodes(const App& app) {
    const auto& serial = app.document.serial;
    return serial && (!serial->before.empty() || !serial->after.empty());
}

} // namespace

void reset_find_state(FindState& find) {
    find = FindState{};
    find.open = true;
}

Task open_find_bar(App& app, bool replace) {
    serial::close_transient_overlays(app);
    std::string selected = app.editor.selected_text();
    // A selection becomes the query only when it lies on one line and is at most 79 bytes long;
    // the size is in bytes, not letters.
    const bool take = !selected.empty() && selected.find('\n') == std::string::npos &&
                      selected.size() < 80;
    // Only a closed bar is reset. Opening it again while it is open keeps the query and options,
    // and a plain find does not hide a replacement row already shown.
    if (!app.find.open)
        reset_find_state(app.find);
    app.find.replace_open = app.find.replace_open || replace;
    app.find.focused = true;
    if (take)
        app.find.query = std::move(selected);
    // The replacement is typed first only when there is already something to find: with Find
    // empty the writer types the search first, and Tab then leads on to the replacement.
    const bool to_replacement = replace && !app.find.query.empty();
    Task recompute = recompute_matches(app, true);
    return Task::batch(
        {std::move(recompute), Task::focus(to_replacement ? "replace-input" : "find-input")});
}

Task recompute_matches(App& app, bool jump) {
    FindState& find = app.find;
    if (!find.open)
        return Task::none();
    // The old current match is copied before `matches` is refilled, since its highlight may have
    // to be removed further down.
    std::optional<editor::FindMatch> shown;
    if (find.current && *find.current < find.matches.size())
        shown = find.matches[*find.current];
    const bool serial_scope = find.every_episode && has_other_episodes(app);
    // Decoding every episode is costly, so it happens on the first search in this scope and not on
    // each keystroke. Dropping the cache key with it forces a recount even if the query and
    // options are unchanged.
    if (serial_scope && !find.episode_cache) {
        const auto& serial = *app.document.serial;
        std::vector<std::pair<std::uint64_t, core::Script>> cache;
        std::uint64_t position = 0;
        auto decode = [&](const store::Episode& episode) {
            if (auto script = store::episode_script_from_image(*episode.image))
                cache.emplace_back(position, std::move(*script));
            // The position advances even when an image cannot be decoded, so later episodes keep
            // their true index. With two episodes before the open one, they are 0 and 1, the open
            // one is 2 and the next is 3.
            ++position;
        };
        for (const auto& episode : serial.before)
            decode(episode);
        ++position; // the open episode
        for (const auto& episode : serial.after)
            decode(episode);
        find.episode_cache = std::move(cache);
        find.cache_key.reset();
    }
    if (serial_scope && !find.query.empty() && find.episode_cache) {
        auto key = std::pair{find.query, find.options};
        // The counts depend on the query and options alone while the cache stands, so moving about
        // in the open script does not search the other episodes again.
        if (find.cache_key != key) {
            find.episode_counts.clear();
            for (const auto& [position, script] : *find.episode_cache) {
                const auto n = editor::find_matches(script, find.query, find.options).size();
                if (n > 0)
                    find.episode_counts.emplace_back(position, n);
            }
            find.cache_key = std::move(key);
        }
    } else {
        find.episode_counts.clear();
        find.cache_key.reset();
    }
    find.matches = editor::find_matches(app.editor.script(), find.query, find.options);
    if (find.matches.empty()) {
        find.current.reset();
        // The last match was selected to show it; with no match left its highlight goes too.
        const editor::Selection& sel = app.editor.selection();
        // The selection is collapsed only if it is exactly the old match; a selection the writer
        // made elsewhere stays.
        if (shown && sel.start() == editor::TextPos{shown->block, shown->start} &&
            sel.end() == editor::TextPos{shown->block, shown->end})
            app.editor.set_caret(shown->block, shown->start, editor::SelectMode::Move);
        return Task::none();
    }
    // The first match at or after the selection's start becomes current, wrapping to the first.
    // With starts 2, 10 and 20 in one block, a selection from 10 gives index 1 and one from 25
    // gives index 0. Using the start keeps a selected match current while its query grows.
    const editor::TextPos p = app.editor.selection().start();
    std::size_t i = 0;
    while (i < find.matches.size() &&
           editor::TextPos{find.matches[i].block, find.matches[i].start} < p)
        ++i;
    find.current = i == find.matches.size() ? 0 : i;
    return jump ? select_current_match(app) : Task::none();
}

Task select_current_match(App& app) {
    const FindState& find = app.find;
    if (!find.open || !find.current || *find.current >= find.matches.size())
        return Task::none();
    app.editor.select_range(find.matches[*find.current]);
    return pages::scroll_caret_into_view(app);
}

Task find_step(App& app, std::int32_t step) {
    FindState& find = app.find;
    if (!find.open)
        return Task::none();
    // Stepping leaves the episode only from its last match going forward, its first going back, or
    // when it has no matches.
    const bool at_edge =
        find.matches.empty() ||
        (find.current && (step >= 1 ? *find.current + 1 >= find.matches.size()
                                    : *find.current == 0));
    if (!find.episode_counts.empty() && app.document.serial && at_edge) {
        const std::uint64_t n = serial::episode_count(app);
        const std::uint64_t o = serial::open_position(app);
        for (std::uint64_t j = 1; j < n; ++j) {
            // Walks the other episodes in ring order from the open one. With n = 4 and o = 1,
            // forward tries 2, 3, 0 and backward tries 0, 3, 2.
            const std::uint64_t candidate = step >= 1 ? (o + j) % n : (o + n - j) % n;
            const bool listed =
                std::any_of(find.episode_counts.begin(), find.episode_counts.end(),
                            [&](const auto& entry) { return entry.first == candidate; });
            if (!listed)
                continue;
            Task opened = serial::go_to_episode(app, candidate);
            // The matches still belong to the episode just left, so they are recomputed without a
            // jump; the entry point is then chosen by direction, the first match going forward and
            // the last going back.
            Task recomputed = recompute_matches(app, false);
            if (!app.find.open || app.find.matches.empty())
                return Task::batch({std::move(opened), std::move(recomputed)});
            app.find.current = step >= 1 ? 0 : app.find.matches.size() - 1;
            Task selected = select_current_match(app);
            return Task::batch({std::move(opened), std::move(recomputed), std::move(selected)});
        }
    }
    if (find.matches.empty())
        return Task::none();
    const auto count = static_cast<std::int64_t>(find.matches.size());
    const std::int64_t k =
        find.current ? static_cast<std::int64_t>(*find.current) + std::int64_t{step} : 0;
    // The double modulo keeps the index in range for negative values: with 5 matches, stepping
    // back from 0 gives k = -1, then 4.
    find.current = static_cast<std::size_t>(((k % count) + count) % count);
    return select_current_match(app);
}

Task replace_current(App& app) {
    FindState& find = app.find;
    if (!find.open || !find.current || *find.current >= find.matches.size())
        return Task::none();
    // The change count and selection must be read before the edit, because the refresh receives
    // them as the state to compare with.
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    const editor::FindMatch match = find.matches[*find.current];
    app.editor.replace_in_block(match.block, match.start, match.end, find.replacement);
    Task refreshed = editing::refresh_after_edit(app, count, before);
    Task recomputed = recompute_matches(app, true);
    return Task::batch({std::move(refreshed), std::move(recomputed)});
}

Task replace_all(App& app) {
    FindState& find = app.find;
    if (!find.open)
        return Task::none();
    // The number is kept now because `matches` is refilled before the notice is shown.
    const std::uint64_t w = find.matches.size();
    if (w == 0 && find.episode_counts.empty())
        return Task::none();
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    if (w > 0)
        app.editor.replace_all(find.matches, find.replacement);
    std::uint64_t t = 0;
    std::uint64_t k = 0;
    if (!find.episode_counts.empty() && app.document.serial) {
        auto& doc = app.document;
        const std::uint64_t previous_total = serial::serial_word_total(app);
        std::vector<store::Episode> replaced;
        for (auto* list : {&doc.serial->before, &doc.serial->after}) {
            for (auto& episode : *list) {
                auto script = store::episode_script_from_image(*episode.image);
                if (!script) {
                    spdlog::warn("replace all: episode {} left out, its image cannot be read: {}",
                                 episode.id, script.error().message());
                    continue;
                }
                // Matches have to be found before the script is moved into the scratch editor on
                // the next step.
                auto matches = editor::find_matches(*script, find.query, find.options);
                if (matches.empty())
                    continue;
                editor::Editor scratch(std::move(*script));
                scratch.replace_all(matches, find.replacement);
                auto image = store::episode_image_from_editor(scratch.script());
                if (!image) {
                    spdlog::warn("replace all: episode {} left out, it cannot be stored: {}",
                                 episode.id, image.error().message());
                    continue;
                }
                // The old episode is saved for undo before its slot is overwritten in place.
                replaced.push_back(episode);
                episode = store::Episode::from_image(episode.id, std::move(*image));
                doc.episode_digests[episode.id] = std::make_shared<const EpisodeDigest>(
                    serial::episode_digest(scratch.script()));
                t += matches.size();
                k += 1;
            }
        }
        if (t > 0) {
            serial::record_cross_episode_undo(app, count, std::move(replaced));
            doc.document_generation += 1;
            serial::mark_document_changed(app);
            serial::refresh_find_after_episode_change(app);
            serial::log_serial_word_change(app, previous_total);
        }
    }
    Task refreshed = editing::refresh_after_edit(app, count, before);
    if (app.find.open)
        app.find.episode_cache.reset();
    // With 3 replacements here and 4 and 1 in two other episodes, t = 5 and k = 2, so the notice
    // reports 8 across 3 episodes; with none here it would be 5 across 2.
    if (k == 0)
        show_notice(app, [&](bool u) { return std::string(replaced_count_notice(u, w)); }, NoticeKind::Success);
    else
        show_notice(app, [&](bool u) { return std::string(replaced_across_serial_notice(u, t + w, w > 0 ? k + 1 : k)); },
                    NoticeKind::Success);
    Task recomputed = recompute_matches(app, false);
    return Task::batch({std::move(refreshed), std::move(recomputed)});
}

} // namespace darv::app::find
