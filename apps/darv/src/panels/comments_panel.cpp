/*
 * Builds the comments panel from the app's state and changes none of it: presses and edits leave
 * as messages. comments_panel puts the buttons, the list header and the list into one block and
 * hands it to note_panel, which sets it under the composer's text area. For the list,
 * listed_comments filters the script, comment_cards copies what each card shows and gives it a
 * key, and a virtual column builds cards from those copies on demand. listed_comment_index applies
 * the same filter, so its result is a card's position in that column.
 */
#include "panels/comments_panel.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/buttons.h"
#include "kit/empty_states.h"
#include "kit/headers.h"
#include "kit/count_labels.h"
#include "kit/icons.h"
#include "kit/key_names.h"
#include "kit/palette.h"
#include "kit/setting_switches.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "panels/comment_cards.h"
#include "kit/ui_message.h"
#include "kit/view_key.h"
#include "panels/note_panel.h"

#include <darv/ui/virtual_column.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace darv::app::panels {

namespace {

// A card of a scene line, a one-line quote, a one-line comment and the footer.
constexpr float comment_card_estimate = 118;

// Positions in the interface language's text catalogue, so each number must stay in step with the
// catalogue. The enum is unscoped so that a name converts to the slot parameter of panel_text
// without a cast.
enum Slot : std::size_t {
    separator = 14,
    comments_caption = 97,
    placeholder = 99,
    on_open = 100,
    on_close = 101,
    on_paragraph = 102,
    edit_heading = 103,
    comment_button = 104,
    show_resolved = 109,
    nothing_yet = 110,
    footnote = 111,
    cancel = 181,
};

// Editing wins over a quote, so a quote still held by the composer does not show while a comment
// is edited. An absent quote and an empty one both give the plain paragraph heading, which avoids
// a title with nothing quoted in it.
std::string heading(const App& app) {
    const CommentComposer& c = app.side.comment_composer;
    if (c.mode() == ComposerMode::Edit)
        return std::string(panel_text(app, edit_heading));
    if (c.quote && !c.quote->empty())
        return ui_message(ui_text(app.prefs.ui_language), on_open, {*c.quote});
    return std::string(panel_text(app, on_paragraph));
}

// The leading space takes up the free width and keeps the buttons together at one end of the row.
// Cancel is there only in edit mode; saving sends the same message in either mode, and
// save_comment gets no hint here of which one applies.
ui::Element buttons_row(const App& app) {
    const bool urdu = urdu_interface(app);
    std::vector<ui::Element> items;
    items.push_back(ui::horizontal_space());
    if (app.side.comment_composer.mode() == ComposerMode::Edit) {
        ButtonSpec c;
        c.label = std::string(panel_text(app, cancel));
        // Cancelling does not close the panel: ShowComments without a block puts the composer back
        // on the caret's block.
        c.on_press = std::any(Message(Message::ShowComments{std::nullopt}));
        c.rtl = urdu;
        c.variant = ButtonVariant::Ghost;
        items.push_back(ui::container(ui_button(std::move(c))).id("comment-cancel"));
    }
    ButtonSpec save;
    save.label = std::string(panel_text(app, comment_button));
    save.hint = key_label("⌘↩");
    save.on_press = std::any(Message(Message::SaveComment{}));
    save.rtl = urdu;
    save.variant = ButtonVariant::Primary;
    items.push_back(ui::container(ui_button(std::move(save))).id("comment-save"));
    return reading_row(urdu, std::move(items)).spacing(8).align_y(ui::Alignment::Center);
}

// The count passed in covers the unresolved comments of the whole script, so flipping the switch
// changes the list below but not this number.
ui::Element list_header(const App& app, std::uint64_t open) {
    const bool urdu = urdu_interface(app);
    const bool shown = app.side.comment_composer.show_resolved;
    std::vector<ui::Element> trailing;
    trailing.push_back(
        styled_text(TextStyle::Caption, panel_text(app, show_resolved), palette().text_faint));
    trailing.push_back(ui::container(toggle_switch_show_resolved(shown))
                           .id("comment-show-resolved"));
    std::string caption = std::string(panel_text(app, comments_caption)) +
                          std::string(panel_text(app, separator)) +
                          open_count_label(urdu, open);
    return caption_text(urdu, std::move(caption),
                        reading_row(urdu, std::move(trailing))
                            .spacing(8)
                            .align_y(ui::Alignment::Center));
}

// What one card shows, copied out of the script: the list builds its cards as they come near
// the view, which may be in a later frame than the one this view was made for.
struct CardInput {
    std::uint64_t block = 0;
    std::uint64_t ordinal = 0;
    core::Comment comment;
    std::string scene_line;
};

// Two parallel lists: keys[i] describes inputs[i], so both must grow together and in the same
// order.
struct Cards {
    std::vector<CardInput> inputs;
    // One per card: everything it shows, with the day its date is told relative to, the
    // language and the colours. A card whose key holds is neither built nor laid out again, so
    // typing in the composer leaves the cards as they were.
    std::vector<std::uint64_t> keys;
};

// Expects the comments in ascending block order, as listed_comments returns them. The scan never
// goes back, so an earlier block after a later one would get the wrong scene.
Cards comment_cards(const App& app, const std::vector<ListedComment>& listed) {
    ViewKey shared = interface_view_key(app);
    // What all cards depend on is mixed once into a common base; a new day or another language
    // therefore changes every key.
    shared.mix(static_cast<std::uint64_t>(current_local_day()));
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    Cards out;
    out.inputs.reserve(listed.size());
    out.keys.reserve(listed.size());
    std::size_t scanned = 0;
    // Stays empty until a scene heading has been passed; comments before the first heading keep an
    // empty scene line.
    std::optional<std::size_t> heading_block;
    std::string scene_line;
    for (const ListedComment& l : listed) {
        // The list runs in block order, so one walk finds each comment's scene.
        const std::optional<std::size_t> before = heading_block;
        // The comment's own block is included, so a comment on a heading belongs to that scene.
        // With headings at 0 and 5 and comments at 3, 5 and 7, the walk covers 0 to 3 and finds 0,
        // then 4 to 5 and finds 5, then 6 to 7 and keeps 5.
        for (; scanned <= l.block && scanned < blocks.size(); ++scanned)
            if (blocks[scanned].kind == core::BlockKind::SceneHeading)
                heading_block = scanned;
        // The line is made again only when the heading changes, so comments of one scene share the
        // work.
        if (heading_block != before)
            scene_line = comment_scene_line(blocks, *heading_block);
        // Whatever comment_card receives per card has to be mixed in here, or a kept card would
        // show old content. Block and ordinal count too: a paragraph inserted above shifts the
        // block and so renews the keys of the comments below it.
        ViewKey key = shared;
        key.mix(l.block)
            .mix(l.ordinal)
            .mix(scene_line)
            .mix(l.comment->text)
            .mix(l.comment->quote)
            .mix(l.comment->day)
            .mix(l.comment->resolved);
        out.keys.push_back(key.value());
        // The comment is copied, not pointed to, because the script may change before the card is
        // built.
        out.inputs.push_back({l.block, l.ordinal, *l.comment, scene_line});
    }
    return out;
}

// The column gets keys for all listed comments up front but asks for a card by index, so the keys
// and the shared inputs must come from the same comment_cards call.
ui::Element comment_list(const App& app) {
    const bool urdu = urdu_interface(app);
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    std::vector<ListedComment> listed =
        listed_comments(blocks, app.side.comment_composer.show_resolved);
    ui::Element body = ui::space();
    if (listed.empty()) {
        body = empty_state_block(icon_comment(), panel_text(app, nothing_yet));
    } else {
        // Only the cards near the view are built; the others count with an estimate of a card
        // of one line until they come near, and the list keeps the cards in view in place.
        Cards cards = comment_cards(app, listed);
        // The builder below runs after this function has returned, so it owns a share of the
        // inputs; a reference to the local would dangle. Copies of the builder share this one
        // vector.
        auto inputs = std::make_shared<const std::vector<CardInput>>(std::move(cards.inputs));
        ui::Element column =
            ui::virtual_column(std::move(cards.keys),
                               [inputs, urdu](std::size_t i) {
                                   const CardInput& in = (*inputs)[i];
                                   return comment_card(in.comment, in.block, in.ordinal, urdu,
                                                       in.scene_line);
                               })
                .spacing(8)
                .estimated_height(comment_card_estimate)
                .width(ui::Length::fill());
        body = ui::scrollable(std::move(column))
                   .style(style_scrollable)
                   .width(ui::Length::fill())
                   // Shrinks to its cards: the box's height is a limit, not a size.
                   .height(ui::Length::shrink())
                   .id(std::string(comment_list_id));
    }
    return ui::container(std::move(body))
        .max_height(comment_list_height(app.pages.viewport_height))
        .width(ui::Length::fill());
}

} // namespace

// The results point into `blocks`, so they hold only until the script's comments or blocks change;
// use them at once and do not store them.
std::vector<ListedComment> listed_comments(const std::vector<core::Block>& blocks,
                                           bool show_resolved) {
    std::vector<ListedComment> out;
    // k counts resolved comments even when they are left out, so the ordinal remains the comment's
    // index within its block and not its place in the list.
    for (std::uint64_t b = 0; b < blocks.size(); ++b)
        for (std::uint64_t k = 0; k < blocks[b].comments.size(); ++k)
            if (show_resolved || !blocks[b].comments[k].resolved)
                out.push_back({b, k, &blocks[b].comments[k]});
    return out;
}

// Counts the listed comments ahead of the given one. If block 0 holds a resolved and an open
// comment and block 2 one open comment, the latter is at 1 with resolved ones hidden and at 2 with
// them shown. The filter must match listed_comments, or scrolling by this index would reach
// another card.
std::optional<std::size_t> listed_comment_index(const std::vector<core::Block>& blocks,
                                                bool show_resolved, std::uint64_t block,
                                                std::uint64_t ordinal) {
    // The block is checked before its comments are read, and the ordinal before the comment is. A
    // resolved comment that is hidden has no position.
    if (block >= blocks.size() || ordinal >= blocks[block].comments.size() ||
        (!show_resolved && blocks[block].comments[ordinal].resolved))
        return std::nullopt;
    std::size_t index = 0;
    // Blocks before the target count in full, the target's own block only up to the ordinal, so
    // the comment itself is not counted.
    for (std::uint64_t b = 0; b <= block; ++b)
        for (std::uint64_t k = 0; k < (b == block ? ordinal : blocks[b].comments.size()); ++k)
            index += show_resolved || !blocks[b].comments[k].resolved ? 1 : 0;
    return index;
}

std::uint64_t open_comment_count(const std::vector<core::Block>& blocks) {
    std::uint64_t n = 0;
    for (const core::Block& b : blocks)
        for (const core::Comment& c : b.comments)
            n += c.resolved ? 0 : 1;
    return n;
}

// The lower limit wins in a small window: a viewport of 900 gives 480, while 500 gives 160 and not
// 80.
float comment_list_height(float viewport_height) {
    return std::max(viewport_height - 420.0f, 160.0f);
}

// The composer's block doubles as the sign that the panel is open; without one an empty space
// takes its place.
ui::Element comments_panel(const App& app) {
    if (!app.side.comment_composer.block)
        return ui::space();
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    ui::Element extra = ui::column(buttons_row(app), ui_divider_h(),
                                   list_header(app, open_comment_count(blocks)), comment_list(app))
                            .spacing(12)
                            .width(ui::Length::fill());
    NotePanelSpec spec;
    spec.title = heading(app);
    spec.icon = icon_comment();
    // Borrowed from the app's state, not copied, so it must outlive the use note_panel makes of
    // it.
    spec.content = &app.side.comment_area;
    spec.id = "comment";
    spec.placeholder = std::string(panel_text(app, placeholder));
    // The area only reports a gesture. Wrapped as CommentEdited, it reaches comment_input_action,
    // which gets the app to change.
    spec.edit_message = [](AreaAction a) {
        return std::any(Message(Message::CommentEdited{std::move(a)}));
    };
    spec.footnote = std::string(panel_text(app, footnote));
    spec.extra = std::move(extra);
    spec.rail_shown = false;
    return note_panel(app, std::move(spec));
}

} // namespace darv::app::panels
