#include "editing/refresh.h"

#include "app/state.h"
#include "find/find.h"
#include "pages/app_pages.h"
#include "serial/digests.h"

#include <darv/editor/completion.h>
#include <darv/editor/find.h>

namespace darv::app::editing {

Task refresh_after_edit(App& app, std::uint64_t count_before, editor::Selection before) {
    const editor::Selection& now = app.editor.selection();
    if (app.editor.change_count() == count_before) {
        if (now == before)
            return Task::none();
        app.completion.completions.reset();
        return pages::scroll_caret_into_view(app);
    }
    app.document.compare_view.reset();
    pages::relayout_document(app);
    app.completion.completions.reset();
    if (now.is_empty()) {
        // In a serial a cue is offered the cast of every episode, this one's names first: a
        // recurring character need not be typed out in full in each new episode.
        const auto& blocks = app.editor.script().blocks;
        const bool cue = now.caret.block < blocks.size() &&
                         blocks[now.caret.block].kind == core::BlockKind::Character;
        const std::vector<std::string> others =
            cue && app.document.serial ? serial::other_episodes_cast(app)
                                       : std::vector<std::string>{};
        // A heading's places and times come from the headings the index keeps, not a walk
        // over every block of the script.
        // A cue's names likewise come ranked from the index's cues, counted again only when
        // another cue changed.
        const bool heading = now.caret.block < blocks.size() &&
                             blocks[now.caret.block].kind == core::BlockKind::SceneHeading;
        const ScriptIndex& index = script_index(app);
        app.completion.completions = editor::complete_suggestions(
            app.editor, now.caret.block, now.caret.byte, others, heading ? &index.headings : nullptr,
            cue ? &index.ranked_names(app.editor.script(), now.caret.block) : nullptr);
    }
    app.completion.completion_highlight = 0;
    recompute_find_matches(app);
    return pages::scroll_caret_into_view(app);
}

void cycle_completion(App& app, std::int32_t step) {
    const std::optional<editor::CompletionList>& list = app.completion.completions;
    if (!list || list->suggestions.empty())
        return;
    std::int64_t n = std::int64_t(list->suggestions.size());
    std::int64_t at = (std::int64_t(app.completion.completion_highlight) + step) % n;
    if (at < 0)
        at += n;
    app.completion.completion_highlight = std::uint64_t(at);
}

Task accept_completion(App& app, std::uint64_t index) {
    std::optional<editor::CompletionList> list = std::move(app.completion.completions);
    app.completion.completions.reset();
    if (!list || index >= list->suggestions.size())
        return Task::none();
    std::uint64_t count = app.editor.change_count();
    editor::Selection before = app.editor.selection();
    app.editor.replace_in_block(list->block, list->start, list->end, list->suggestions[index]);
    return refresh_after_edit(app, count, before);
}

void recompute_find_matches(App& app) {
    (void)find::recompute_matches(app, false);
}

} // namespace darv::app::editing
