/*
 * Carries out the editing messages: `handle` visits the variant and overload resolution picks the
 * matching `on`. Handlers that edit at the caret mostly go through `edited`, which notes the state
 * beforehand and ends in `refresh_after_edit`. Those that change settings, locks or a scene chosen
 * by index lay the pages out again themselves, and undo and rename are passed on to the serial
 * commands. Notices are built from a language flag handed to a callback, and report success only
 * once the editor says something changed or the new setting is in place.
 */
#include "editing/messages.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "editing/refresh.h"
#include "kit/ui_message.h"
#include "kit/ui_text.h"
#include "pages/app_pages.h"
#include "serial/cross_episode.h"

#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>
#include <darv/formats/inpage.h>
#include <darv/layout/locate.h>

#include <limits>
#include <variant>

namespace darv::app::editing {

namespace {

// Slots of the interface text catalogue used by these handlers.
enum Slot : std::size_t {
    renamed = 66, // "Renamed ", old, " to ", new, " in ", count, " places"
    renamed_to = 67,
    renamed_in = 68,
    renamed_places = 69,
    dual_refused = 71,
    numbers_locked = 448,
    numbers_unlocked = 449,
    pages_locked = 454,
    pages_unlocked = 455,
    marks_cleared = 458,
    marked_as = 464, // "Changes are marked as the ", name, " revision."
    marked_revision = 465,
    omitted_label = 511,
    omitted_label_urdu = 512,
    omitted_kept = 513, // "Scene ", label, " omitted; …"
    omitted_kept_end = 514,
    omitted_deleted = 515, // "Scene ", label, " deleted. …"
    omitted_deleted_end = 516,
};

bool urdu_ui(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

std::string text_of(bool urdu, std::size_t slot) {
    return std::string(ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English).get(slot));
}

std::string text_of(const App& app, std::size_t slot) { return text_of(urdu_ui(app), slot); }

// Notes the selection and change count, runs the edit, then the after-edit step.
template <typename F>
Task edited(App& app, F edit) {
    // Both readings must come before the edit: `refresh_after_edit` compares them with the
    // editor's state afterwards to tell a changed script from a moved caret. The selection is kept
    // as a copy because the edit may move it.
    std::uint64_t count = app.editor.change_count();
    editor::Selection before = app.editor.selection();
    edit(app.editor);
    return refresh_after_edit(app, count, before);
}

std::string revision_name(bool urdu, std::uint8_t level) {
    core::RevisionColour colour = core::revision_colour(level);
    return std::string(urdu ? colour.urdu : colour.english);
}

void show_revision_notice(App& app) {
    std::uint8_t level = app.editor.script().settings.revision;
    show_notice(app, [&](bool u) { return std::string(text_of(u, marked_as) + revision_name(u, level) +
                         text_of(u, marked_revision)); },
                NoticeKind::Success);
}

// The flag picks the direction for the shared command: false undoes and true redoes.
Task on(App& app, const Undo&) { return serial::undo_command(app, false); }

Task on(App& app, const Redo&) { return serial::undo_command(app, true); }

Task on(App& app, const SetElement& m) {
    // The picker closes even when the edit leaves the block as it was.
    app.overlays.element_picker_open = false;
    return edited(app, [&](editor::Editor& e) { e.set_kind(m.kind); });
}

Task on(App& app, const ToggleEmphasis& m) {
    return edited(app, [&](editor::Editor& e) {
        e.toggle_emphasis(core::Emphasis{m.bold, m.italic, m.underline});
    });
}

Task on(App& app, const AcceptCompletion& m) {
    return accept_completion(app, m.index);
}

Task on(App& app, const Paste& m) {
    return edited(app, [&](editor::Editor& e) {
        // With no text the edit does nothing, so `refresh_after_edit` finds the same count and
        // selection and returns an empty task.
        if (!m.text)
            return;
        std::string text = *m.text;
        // Text that the converter does not take is inserted as it came.
        if (std::optional<std::string> converted = formats::inpage_paste_text(text))
            text = std::move(*converted);
        e.insert_multiline(text);
    });
}

Task on(App& app, const ToggleDualDialogue&) {
    // `edited` runs the lambda before it returns, so the flag is already settled when it is tested
    // below.
    bool refused = false;
    Task task = edited(app, [&](editor::Editor& e) { refused = !e.toggle_dual_dialogue(); });
    if (refused)
        show_notice(app, [&](bool u) { return std::string(text_of(u, dual_refused)); }, NoticeKind::Warning);
    return task;
}

Task on(App& app, const MoveScene& m) {
    return edited(app, [&](editor::Editor& e) {
        e.move_current_scene(m.down ? editor::SceneDirection::Down : editor::SceneDirection::Up);
    });
}

Task on(App& app, const MoveSceneAt& m) {
    // The scene is named by index and need not hold the caret, so this skips `refresh_after_edit`
    // and does not ask for the caret to be scrolled into view. An unchanged count means no move
    // happened and no layout is needed.
    std::uint64_t count = app.editor.change_count();
    app.editor.move_scene(m.scene,
                          m.down ? editor::SceneDirection::Down : editor::SceneDirection::Up);
    if (app.editor.change_count() != count)
        pages::relayout_document(app);
    return Task::none();
}

Task on(App& app, const OmitScene& m) {
    const core::Script& script = app.editor.script();
    std::optional<std::size_t> heading;
    std::uint64_t seen = 0;
    // `m.scene` counts headings from 0, and `seen` rises only at headings because the kind is
    // tested first. With headings at blocks 0 and 7, scene 1 fails at block 0 (0 == 1) and stops
    // at block 7 (1 == 1).
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].kind == core::BlockKind::SceneHeading && seen++ == m.scene) {
            heading = i;
            break;
        }
    if (!heading)
        return Task::none();
    // The heading's own direction picks the slot for the omitted text, while the interface
    // language picks the catalogue it is read from.
    bool rtl = core::text_direction(script.blocks[*heading].text) == core::Direction::Rtl;
    std::string omitted = text_of(app, rtl ? omitted_label_urdu : omitted_label);
    // The lock state and the label are read before the omission, since `script` refers to the
    // editor's live script and the scene may no longer carry its label afterwards.
    bool locked = script.has_locked_scene_numbers();
    std::vector<std::string> labels = core::scene_labels(script);
    std::string label = m.scene < labels.size() ? labels[m.scene] : std::string();

    std::uint64_t count = app.editor.change_count();
    editor::Selection before = app.editor.selection();
    // A refusal by the editor ends here, with neither a refresh nor a notice.
    if (!app.editor.omit_scene(m.scene, omitted))
        return Task::none();
    Task task = refresh_after_edit(app, count, before);
    show_notice(
        app,
        [&](bool u) {
            const std::string shown = isolate_value(core::localized_digits(u, label));
            // With locked numbers the notice says the scene was omitted and its number kept;
            // otherwise it says the scene was deleted.
            return locked ? text_of(u, omitted_kept) + shown + text_of(u, omitted_kept_end)
                          : text_of(u, omitted_deleted) + shown + text_of(u, omitted_deleted_end);
        },
        NoticeKind::Success);
    return task;
}

Task on(App& app, const SetSceneTag& m) {
    app.overlays.tag_picker.reset();
    // 6 stands for no swatch, so a picker opened later starts without a stale highlight.
    app.overlays.hovered_tag_swatch = 6;
    app.editor.set_scene_tag(m.block, m.colour);
    return Task::none();
}

Task on(App& app, const ToggleTagPicker& m) {
    // Asking again for the block whose picker is open closes it, and so does a message without a
    // block. Another block moves the picker there.
    if (m.block && app.overlays.tag_picker != m.block)
        app.overlays.tag_picker = m.block;
    else
        app.overlays.tag_picker.reset();
    app.overlays.hovered_tag_swatch = 6;
    return Task::none();
}

Task on(App& app, const HoverTagSwatch& m) {
    app.overlays.hovered_tag_swatch = m.swatch;
    return Task::none();
}

Task on(App& app, const MarkChanges& m) {
    core::ScriptSettings settings = app.editor.script().settings;
    // Marking needs a level of at least 1, so 0 becomes 1 and a higher level is kept. Switching
    // marks off leaves the level alone, so switching them on again resumes the same revision.
    if (m.on && settings.revision == 0)
        settings.revision = 1;
    settings.mark_revisions = m.on;
    app.editor.set_settings(settings);
    pages::repaginate(app);
    if (m.on)
        show_revision_notice(app);
    return Task::none();
}

Task on(App& app, const NextRevision&) {
    core::ScriptSettings settings = app.editor.script().settings;
    // The level stops at 255, the largest value that fits the `std::uint8_t` taken by
    // `revision_name`.
    if (settings.revision < 255)
        ++settings.revision;
    settings.mark_revisions = true;
    app.editor.set_settings(settings);
    pages::repaginate(app);
    show_revision_notice(app);
    return Task::none();
}

Task on(App& app, const ClearRevisionMarks&) {
    if (app.editor.clear_revision_marks()) {
        pages::relayout_document(app);
        show_notice(app, [&](bool u) { return std::string(text_of(u, marks_cleared)); }, NoticeKind::Success);
    }
    return Task::none();
}

Task on(App& app, const LockSceneNumbers& m) {
    bool changed = false;
    if (m.lock) {
        // Locking switches scene numbers on first when they are off. Unlocking does not switch
        // them off again.
        if (!app.editor.script().settings.scene_numbers) {
                    core::ScriptSettings settings = app.editor.script().settings;
            settings.scene_numbers = true;
            app.editor.set_settings(settings);
        }
        changed = app.editor.lock_scene_numbers();
    } else {
        changed = app.editor.unlock_scene_numbers();
    }
    // The layout runs even when `changed` is false, because the branch above may have switched the
    // numbers on.
    pages::relayout_document(app);
    if (changed)
        show_notice(app, [&](bool u) { return std::string(text_of(u, m.lock ? numbers_locked : numbers_unlocked)); },
                    NoticeKind::Success);
    return Task::none();
}

Task on(App& app, const LockPages& m) {
    bool changed = false;
    if (m.lock) {
        std::vector<editor::PageLockEntry> entries;
        // The lock is taken from the labels of the current pagination, so the pages must already
        // match the script when this message arrives.
        for (const layout::PageLabelEntry& e : layout::page_labels(app.pages.paginated))
            entries.push_back({e.block, e.label, e.continues});
        changed = app.editor.lock_pages(entries);
    } else {
        changed = app.editor.unlock_pages();
    }
    pages::relayout_document(app);
    if (changed)
        show_notice(app, [&](bool u) { return std::string(text_of(u, m.lock ? pages_locked : pages_unlocked)); },
                    NoticeKind::Success);
    return Task::none();
}

template <typename F>
Task set_page_setting(App& app, F set) {
    // The settings are copied, changed in one place and written back whole, so the other settings
    // keep their values.
    core::ScriptSettings settings = app.editor.script().settings;
    set(settings);
    app.editor.set_settings(settings);
    pages::repaginate(app);
    return Task::none();
}

Task on(App& app, const SetPaper& m) {
    return set_page_setting(app, [&](core::ScriptSettings& s) { s.paper = m.paper; });
}
Task on(App& app, const SetSceneNumbers& m) {
    return set_page_setting(app, [&](core::ScriptSettings& s) { s.scene_numbers = m.on; });
}
Task on(App& app, const SetNumerals& m) {
    return set_page_setting(app, [&](core::ScriptSettings& s) { s.numerals = m.numerals; });
}
Task on(App& app, const SetScriptLanguage& m) {
    return set_page_setting(app, [&](core::ScriptSettings& s) { s.language = m.language; });
}

Task on(App& app, const StartRename& m) {
    // The other overlays are closed before the rename state is set; in the reverse order, closing
    // could take the new panel down with them. The closing task is batched with the focus and
    // selection of the field.
    Task closing = app.update(Message::CloseOverlays{});
    app.overlays.rename = RenameState{m.name, m.name};
    return Task::batch({std::move(closing), Task::focus("rename"), Task::select_all("rename")});
}

Task on(App& app, const RenameInputChanged& m) {
    if (app.overlays.rename)
        app.overlays.rename->new_name = m.text;
    return Task::none();
}

Task on(App& app, const RenameCharacter&) {
    // A blank new name is refused: nothing changes and the panel stays open on it.
    if (!app.overlays.rename || core::trim_white_space(app.overlays.rename->new_name).empty())
        return Task::none();
    return serial::rename_command(app);
}

} // namespace

Task handle(App& app, EditingMessage message) {
    // A type added to `EditingMessage` without an `on` overload of its own fails to compile here.
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::editing
