/*
 * Runs the comment composer and the changes made to comments. The composer is open while its
 * `block` is set; `editing` with `edit_block` points at an existing comment, and a present
 * `quote`, even an empty one, allows a new comment to be added. Opening the composer sets these,
 * saving reads them to choose between changing and adding, and deleting or jumping to a comment
 * adjusts them so that they do not point at the wrong one. The comments themselves are changed
 * through the editor, never directly in the script's blocks.
 */
#include "panels/comments.h"

#include "app/message.h"
#include "app/state.h"
#include "kit/count_labels.h"
#include "pages/app_pages.h"
#include "panels/comments_panel.h"
#include "panels/notes_area.h"

#include <darv/core/date.h>
#include <darv/core/text.h>

#include <algorithm>

namespace darv::app::panels {

namespace {

constexpr std::string_view comment_id = "comment";
// Counted in UTF-8 characters, not bytes, so Urdu text gets as long a quote as English.
constexpr std::size_t quote_limit = 80;

// Replaces one comment through the history, the caret and selection left where they were.
bool replace_comment(editor::Editor& editor, std::uint64_t block, std::uint64_t ordinal,
                     const auto& change) {
    const std::vector<core::Block>& blocks = editor.script().blocks;
    if (block >= blocks.size() || ordinal >= blocks[block].comments.size())
        return false;
    // The change is made on a copy of the block, and only replace_blocks puts it into the script.
    core::Block copy = blocks[block];
    core::Comment& comment = copy.comments[ordinal];
    const core::Comment before = comment;
    change(comment);
    // A change that alters nothing makes no edit. The false returned here is the same as for a
    // missing comment, so callers that must tell the two apart have to check the indices
    // themselves.
    if (comment == before)
        return false;
    // Copied before the edit, because replace_blocks is given only a caret; the full selection is
    // put back afterwards.
    const editor::Selection selection = editor.selection();
    std::vector<core::Block> replacement;
    replacement.push_back(std::move(copy));
    editor.replace_blocks(block, block + 1, std::move(replacement), selection.caret.block,
                          selection.caret.byte, editor::EditKind::Structure);
    editor.set_selection(selection);
    return true;
}

std::uint64_t comment_caret_block(const App& app) {
    const std::size_t n = app.editor.script().blocks.size();
    // The caret's block is held within the script, and an empty script gives 0 instead of letting
    // n - 1 wrap around.
    return std::min<std::uint64_t>(app.editor.selection().caret.block, n == 0 ? 0 : n - 1);
}

} // namespace

std::string comment_quote(std::string_view text) {
    std::size_t end = 0;
    std::size_t chars = 0;
    while (end < text.size() && chars < quote_limit) {
        // Moves by whole characters, so the cut never falls inside a multi-byte sequence.
        end += core::utf8_sequence_length(text, end);
        ++chars;
    }
    if (end >= text.size())
        return std::string(text);
    std::string_view head = text.substr(0, end);
    // Cuts back to the last space so as not to end inside a word. For a longer text whose last
    // space within the first 80 characters is at byte 76, bytes 0 to 75 stay and the ellipsis
    // follows. With no space, all 80 characters are kept.
    if (std::size_t space = head.rfind(' '); space != std::string_view::npos)
        head = head.substr(0, space);
    return std::string(core::trim_white_space_end(head)) + "…";
}

bool set_comment_text(editor::Editor& editor, std::uint64_t block, std::uint64_t ordinal,
                      std::string_view body) {
    std::string clean = core::valid_utf8(body);
    return replace_comment(editor, block, ordinal,
                           [&](core::Comment& c) { c.text = std::move(clean); });
}

bool comment_set_resolved(editor::Editor& editor, std::uint64_t block, std::uint64_t ordinal,
                          bool resolved) {
    return replace_comment(editor, block, ordinal,
                           [&](core::Comment& c) { c.resolved = resolved; });
}

Task comment_on_selection(App& app) {
    const editor::Selection& sel = app.editor.selection();
    const editor::TextPos s = sel.start();
    const editor::TextPos e = sel.end();
    std::string quote;
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    // Only a non-empty selection within one paragraph is quoted. In other cases the composer opens
    // with an empty quote, on the caret's block.
    if (s.block == e.block && s.byte < e.byte && s.block < blocks.size()) {
        const std::string& text = blocks[s.block].text;
        std::size_t from = std::min(s.byte, text.size());
        std::size_t to = std::min(e.byte, text.size());
        quote = comment_quote(core::trim_white_space(std::string_view(text).substr(from, to - from)));
    }
    return open_comment_composer(app, comment_caret_block(app), std::move(quote));
}

Task open_comment_composer(App& app, std::uint64_t block, std::string quote) {
    CommentComposer& c = app.side.comment_composer;
    // Read before close_overlays and written back after it, so the filter carries over when the
    // composer was already open. Opening it from closed starts with resolved comments hidden.
    const bool keep_resolved = c.block && c.show_resolved;
    Task closing = close_overlays(app);
    empty_area(app.side.comment_area);
    c.show_resolved = keep_resolved;
    c.block = block;
    c.editing.reset();
    c.quote = std::move(quote);
    app.side.watch.comment_target.reset();
    return Task::batch({std::move(closing), Task::focus(std::string(comment_id))});
}

Task show_comments(App& app, std::optional<std::uint64_t> block) {
    const std::uint64_t target = block.value_or(comment_caret_block(app));
    Task opening = open_comment_composer(app, target, std::string());
    // Opened on a paragraph with comments (its marker in the margin), the list starts at the
    // paragraph's first listed comment.
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    const bool resolved = app.side.comment_composer.show_resolved;
    // Comments that the list does not show have no row and are passed over. If the first is
    // resolved and hidden, the second one's row is used; if none is listed, the composer opens
    // without scrolling.
    for (std::uint64_t k = 0; target < blocks.size() && k < blocks[target].comments.size(); ++k)
        if (auto row = listed_comment_index(blocks, resolved, target, k))
            return Task::batch(
                {std::move(opening), Task::scroll_to_row(std::string(comment_list_id), *row)});
    return opening;
}

Task edit_comment(App& app, std::uint64_t block, std::uint64_t ordinal) {
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (block >= blocks.size() || ordinal >= blocks[block].comments.size())
        return Task::none();
    load_area(app, PendingArea::Comment, blocks[block].comments[ordinal].text);
    CommentComposer& c = app.side.comment_composer;
    if (c.block) {
        // The edited comment's block is kept apart from `block`, so the paragraph for the next new
        // comment is not lost.
        c.editing = ordinal;
        c.edit_block = block;
        app.side.watch.comment_edit.reset();
    }
    return Task::focus(std::string(comment_id));
}

Task save_comment(App& app) {
    CommentComposer& c = app.side.comment_composer;
    if (!c.block)
        return Task::none();
    const std::string body(core::trim_white_space(app.side.comment_area.text));
    if (body.empty())
        return Task::none();
    bool saved = false;
    if (c.editing) {
        const std::vector<core::Block>& blocks = app.editor.script().blocks;
        // An unchanged body is no edit, but the composer still returns to a new comment.
        saved = c.edit_block < blocks.size() && *c.editing < blocks[c.edit_block].comments.size();
        // The result is not used: it is false for an unchanged body too, which still counts as
        // saved.
        if (saved)
            set_comment_text(app.editor, c.edit_block, *c.editing, body);
    } else if (c.quote) {
        // Reached only with a quote present. With neither an edit nor a quote, nothing is saved
        // and the text stays.
        core::Comment comment;
        comment.quote = *c.quote;
        comment.text = body;
        comment.day = core::civil_date(current_local_day());
        saved = app.editor.add_comment(*c.block, std::move(comment));
    }
    // A comment that could not be added keeps its text in the composer.
    if (!saved)
        return Task::none();
    empty_area(app.side.comment_area);
    c.editing.reset();
    // Emptied but kept present, so another comment can follow on the same paragraph without the
    // old quotation.
    if (c.quote)
        c.quote = std::string();
    return Task::none();
}

Task comment_input_action(App& app, const AreaAction& action) {
    if (!app.side.comment_composer.block)
        return Task::none();
    apply_area_action(app.side.comment_area, action);
    return Task::none();
}

Task delete_comment(App& app, std::uint64_t block, std::uint64_t ordinal) {
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (block >= blocks.size() || ordinal >= blocks[block].comments.size())
        return Task::none();
    app.editor.remove_comment(block, ordinal);
    CommentComposer& c = app.side.comment_composer;
    // Removing a comment moves the later ones in its block down by one. When comment 2 is being
    // edited, deleting 1 or 2 would leave the ordinal on the wrong comment, so the edit ends;
    // deleting 3 does not disturb it.
    if (c.block && c.editing && c.edit_block == block && *c.editing >= ordinal) {
        c.editing.reset();
        app.side.watch.comment_edit.reset();
        // The typed text is still in the area, and a present quote lets it be saved as a new
        // comment.
        if (!c.quote)
            c.quote = std::string();
    }
    return Task::none();
}

Task go_to_comment(App& app, std::uint64_t block) {
    CommentComposer& c = app.side.comment_composer;
    // Only a composer set for a new comment moves to the paragraph; an edit under way keeps its
    // target. The jump itself happens either way.
    if (c.mode() == ComposerMode::New && block < app.editor.script().blocks.size()) {
        c.block = block;
        c.quote = std::string();
        app.side.watch.comment_target.reset();
    }
    return pages::go_to_paragraph(app, block);
}

void show_resolved_comments(App& app, bool show) {
    // Has no effect while the composer is closed.
    if (app.side.comment_composer.block)
        app.side.comment_composer.show_resolved = show;
}

} // namespace darv::app::panels
