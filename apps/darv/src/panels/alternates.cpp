/*
 * Carries out the commands on a line's versions and draws one version as a list card. The editing
 * commands share a pattern: note the change count and selection, let the editor make the edit,
 * then hand both notes to refresh_after_edit. The panel's subject is overlays.alternates_target,
 * which show_alternates sets and delete_alternate clears once the line has no alternates left. The
 * cards send messages with the block and the version's index, the same pair that use_alternate and
 * delete_alternate take.
 */
#include "panels/alternates.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "editing/refresh.h"
#include "kit/buttons.h"
#include "kit/chips.h"
#include "kit/count_labels.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "pages/app_pages.h"
#include "panels/notes_area.h"

#include <darv/core/text.h>

namespace darv::app::panels {

namespace {

// Positions in the interface text table. The three `kept` pieces are joined around two numbers in
// keep_alternate, so their spaces and word order belong to the texts.
enum Slot : std::size_t {
    delete_tip = 108,
    kept = 334, // "Kept as alternate ", n - 1, " of ", n, ". Write the new one over it; …"
    kept_of = 335,
    kept_end = 336,
    write_first = 337,
    no_alternates = 338,
    in_use = 339,
    use_this = 340,
};

// Takes the language as a flag because show_notice calls back with one, so a notice can be worded
// for the language it asks for. The result is a copy that the caller owns.
std::string text_of(bool urdu, std::size_t slot) {
    return std::string(ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English).get(slot));
}

std::uint64_t caret_block(const App& app) {
    return app.editor.caret_block();
}

} // namespace

// Adds a version to the caret's line and leaves the line's text selected, so that typing replaces
// it.
Task keep_alternate(App& app) {
    const std::uint64_t block = caret_block(app);
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    // A line of white space has no wording worth keeping. The index is tested first, so the text
    // is not read for a block that does not exist.
    if (block >= blocks.size() || core::trim_white_space(blocks[block].text).empty()) {
        show_notice(app, [&](bool u) { return std::string(text_of(u, write_first)); }, NoticeKind::Warning);
        return Task::none();
    }
    // Both values must be taken before the edit; afterwards the editor would report the new state
    // and refresh_after_edit would have no earlier one to work from.
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    editor::AlternateAdded added = app.editor.add_alternate(block);
    // When the editor adds nothing, the selection stays as it was and no notice claims a success.
    if (!added)
        return Task::none();
    // Move drops the old selection at the start of the line and Extend stretches it to the end.
    // The length is read from the script again after the edit, as the block may have changed.
    app.editor.set_caret(block, 0, editor::SelectMode::Move);
    app.editor.set_caret(block, app.editor.script().blocks[block].text.size(),
                         editor::SelectMode::Extend);
    // The count includes the version now being written, so with three versions the notice reads 2
    // of 3.
    const std::uint64_t n = added.versions;
    show_notice(app,
                [&](bool u) { return std::string(text_of(u, kept) + count_text(u, n - 1) + text_of(u, kept_of) +
                    count_text(u, n) + text_of(u, kept_end)); },
                NoticeKind::Success);
    return editing::refresh_after_edit(app, count, before);
}

// The sign of `step` gives the direction. A line without alternates returns before the editor is
// touched, so it causes no refresh.
Task cycle_alternates(App& app, std::int64_t step) {
    const std::uint64_t block = caret_block(app);
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (block >= blocks.size() || blocks[block].alternates.empty())
        return Task::none();
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    app.editor.cycle_alternate(block, step);
    return editing::refresh_after_edit(app, count, before);
}

Task use_alternate(App& app, std::uint64_t block, std::uint64_t version) {
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    app.editor.choose_alternate(block, version);
    return editing::refresh_after_edit(app, count, before);
}

// The order matters: the edit first, then the test on the script as it stands after it, then the
// refresh.
Task delete_alternate(App& app, std::uint64_t block, std::uint64_t version) {
    const std::uint64_t count = app.editor.change_count();
    const editor::Selection before = app.editor.selection();
    app.editor.remove_alternate(block, version);
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    // Clearing the target makes alternates_panel draw an empty space, so no panel stays open for a
    // line that has nothing left to choose from.
    if (block >= blocks.size() || blocks[block].alternates.empty())
        app.overlays.alternates_target.reset();
    return editing::refresh_after_edit(app, count, before);
}

// Without a wanted block the caret's line is used. Other overlays close in both outcomes; a line
// with no alternates then gets a warning in place of the panel.
Task show_alternates(App& app, std::optional<std::uint64_t> wanted) {
    const std::uint64_t block = wanted.value_or(caret_block(app));
    // Runs before the target is set, so closing the overlays cannot clear the target chosen below.
    Task closing = close_overlays(app);
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (block < blocks.size() && !blocks[block].alternates.empty()) {
        app.overlays.alternates_target = block;
        // Both tasks are returned together, because dropping the closing task would lose whatever
        // work it still carries.
        return Task::batch({std::move(closing), pages::go_to_paragraph(app, block)});
    }
    show_notice(app, [&](bool u) { return std::string(text_of(u, no_alternates)); }, NoticeKind::Warning);
    return closing;
}

// `number` counts from zero, as block.alternate_at does. The reader sees number + 1, while the
// messages and ids keep the zero-based value.
ui::Element alternates_list_view(const core::TextVersion& version, std::uint64_t number,
                                 const core::Block& block, std::uint64_t block_index,
                                 bool urdu) {
    const Palette& p = palette();
    const bool current = number == block.alternate_at;
    std::vector<ui::Element> items;
    items.push_back(bilingual_text(count_text(urdu, number + 1), 11).color(p.text_faint));
    items.push_back(ui::container(align_start_end(urdu, bilingual_label(version.text, 13,
                                                                        current ? p.text
                                                                                : p.text_muted,
                                                                        false)))
                        .width(ui::Length::fill()));
    // The version in use gets a pill and no buttons, so it cannot be deleted from its own row.
    if (current) {
        items.push_back(tag_pill(text_of(urdu, in_use), true));
    } else {
        ButtonSpec use;
        use.label = text_of(urdu, use_this);
        use.on_press = std::any(Message(Message::UseAlternate{block_index, number}));
        use.rtl = urdu;
        use.variant = ButtonVariant::Secondary;
        items.push_back(ui_button(std::move(use)));
        items.push_back(icon_button(urdu, icon_trash(), text_of(urdu, delete_tip), true,
                                    Message(Message::DeleteAlternate{block_index, number})));
    }
    if (urdu)
        std::swap(items.front(), items.back());
    ui::Element row = ui::row(std::move(items))
                          .spacing(4)
                          .padding(ui::Padding(6))
                          .align_y(ui::Alignment::Center)
                          .width(ui::Length::fill());
    ui::Container card = ui::container(std::move(row))
                             .padding(ui::Padding(10, 12))
                             .width(ui::Length::fill());
    // The current card returns without a mouse area, since pressing it would choose what is
    // already chosen. It still gets its id, so rows are named alike in both branches.
    if (current) {
        card.style(style_card_selected).id("alternate-" + std::to_string(number));
        return card;
    }
    card.style(style_card);
    // Pressing the card sends the same message as its use button, which makes the whole card a
    // larger target for the same action.
    return ui::mouse_area(std::move(card))
        .on_press(Message(Message::UseAlternate{block_index, number}))
        .interaction(ui::Interaction::Pointer)
        .id("alternate-" + std::to_string(number));
}

} // namespace darv::app::panels
