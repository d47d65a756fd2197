#pragma once

// Comments on paragraphs: the quote taken from the selection, the composer that writes a new
// comment or edits one, and resolve, reopen, delete and go to. Every change of a comment is one
// undoable edit that never merges with typing; none of them changes the pages' layout.

#include "app/task.h"
#include "panels/messages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace darv::editor {
class Editor;
}

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// At most 80 characters kept; longer texts are cut at the last space of the first 80 and end
// in "…".
std::string comment_quote(std::string_view text);

// The body, or the resolved flag, of one comment as one undoable edit; false (and no undo
// step) when the comment is missing or would not change.
bool set_comment_text(editor::Editor& editor, std::uint64_t block, std::uint64_t ordinal,
                      std::string_view body);
bool comment_set_resolved(editor::Editor& editor, std::uint64_t block, std::uint64_t ordinal,
                          bool resolved);

Task comment_on_selection(App& app);
Task open_comment_composer(App& app, std::uint64_t block, std::string quote);
// The composer on a given block, or on the caret's block, without a quote.
Task show_comments(App& app, std::optional<std::uint64_t> block);
Task edit_comment(App& app, std::uint64_t block, std::uint64_t ordinal);
Task save_comment(App& app);
Task comment_input_action(App& app, const AreaAction& action);
Task delete_comment(App& app, std::uint64_t block, std::uint64_t ordinal);
Task go_to_comment(App& app, std::uint64_t block);
void show_resolved_comments(App& app, bool show);

} // namespace darv::app::panels
