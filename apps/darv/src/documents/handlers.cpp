/*
 * Carries out the document messages: `handle` picks the `on` overload for the message held in the
 * variant, and that overload changes `App`, starts a flow, or both, and returns the `Task` to run
 * next. Actions that would replace or drop the open document are not done here; they are wrapped
 * in a `PendingAction` and given to `unsaved_changes_prompt`. Dialog answers come back as later
 * messages, in which a dialog failure and a missing path are separate cases. The single-file
 * export answers share `export_target`, which can move a chosen name from the PDF route to another
 * format or back.
 */
#include "app/document_title.h"
#include "app/message.h"
#include "app/state.h"
#include "documents/autosave.h"
#include "documents/dialog_tasks.h"
#include "documents/document_actions.h"
#include "documents/exporting.h"
#include "documents/file_failure.h"
#include "documents/opening.h"
#include "app/notices.h"
#include "documents/messages.h"
#include "kit/ui_message.h"
#include "kit/ui_text.h"

#include "app/counts.h"
#include "kit/ui_text.h"
#include "serial/export_episodes.h"
#include "serial/export_figures.h"
#include "overlays/messages.h"

#include <spdlog/spdlog.h>

#include <variant>

namespace darv::app::documents {

namespace {

// Declared ahead because the `ExportPathChosen` handler calls this overload before its definition
// further down.
Task on(App& app, const PdfPathChosen& m);

Task on(App& app, const OpenFile&) {
    overlays::close_overlays(app);
    return unsaved_changes_prompt(app, {PendingAction::OpenDialog{}});
}
// Raises no unsaved-changes prompt itself: `OpenFile` goes through the prompt first, with
// `OpenDialog` as the waiting action. An empty path without an error is a cancelled dialog and
// ends quietly.
Task on(App& app, const OpenPath& m) {
    if (m.dialog_error)
        show_dialog_failure(app, *m.dialog_error);
    if (!m.path)
        return Task::none();
    return open_document_at_path(app, *m.path);
}
Task on(App& app, const FileOpened& m) { return on_file_opened(app, m); }
Task on(App& app, const OpenProgressTick&) { return on_open_progress_tick(app); }
Task on(App& app, const CancelOpen&) { return cancel_open(app); }
// The path is already known, so the waiting action is `OpenPath` and not `OpenDialog`.
Task on(App& app, const OpenRecent& m) {
    overlays::close_overlays(app);
    return unsaved_changes_prompt(app, {PendingAction::OpenPath{m.path}});
}
// Needs no prompt yet, because showing the chooser leaves the document alone; `NewFromTemplate`
// and `NewBlankScript` ask when a choice is made. The flag is set after `close_overlays`, so that
// call cannot undo it.
Task on(App& app, const NewScript&) {
    overlays::close_overlays(app);
    app.overlays.new_script_open = true;
    app.overlays.template_selection = 0;
    return Task::none();
}
Task on(App& app, const NewFromTemplate& m) {
    overlays::close_overlays(app);
    return unsaved_changes_prompt(app, {PendingAction::NewFromTemplate{m.script_template}});
}
Task on(App& app, const NewBlankScript&) {
    overlays::close_overlays(app);
    return unsaved_changes_prompt(app, {PendingAction::NewBlank{}});
}
Task on(App& app, const WindowCloseRequested& m) {
    return unsaved_changes_prompt(app, {PendingAction::CloseWindow{m.window}});
}
Task on(App& app, const EndRequested&) {
    return end_requested(app);
}

Task on(App& app, const Save&) {
    return save_command(app);
}
Task on(App& app, const SaveAs&) {
    return save_as_dialog_task(app, std::nullopt);
}
// The path and the error can both be set: the work is then saved under the fallback name, and the
// failed dialog is reported afterwards. With no path, the error is all there is to report.
Task on(App& app, const SaveAsPathChosen& m) {
    if (!m.path) {
        if (m.dialog_error)
            show_dialog_failure(app, *m.dialog_error);
        return Task::none();
    }
    // The completed path is used for the save, the comparison and the notice alike; comparing the
    // raw `m.path` could miss a match when an extension was added.
    const std::filesystem::path path = with_default_extension(app, *m.path);
    // Must run before the test below, which reads the document path and the unsaved flag as the
    // save leaves them.
    Task follow = save_checked(app, path, m.pending);
    // The name came from no dialog, so the notice says where the work went.
    const auto& saved_to = app.document.document_path;
    // All three conditions are needed before saying where the work went: if the save did not go
    // through, the document's path differs or changes are still unsaved, and the notice would be
    // untrue.
    if (m.dialog_error && saved_to && same_path(*saved_to, path) &&
        !app.editor.has_unsaved_changes()) {
        spdlog::warn("no file dialog could be shown: {}", *m.dialog_error);
        const std::size_t cause = dialog_failure_cause(*m.dialog_error);
        // `u8string` yields `char8_t` elements, so the bytes are copied into a plain `std::string`
        // for the notice.
        const auto u8 = path.u8string();
        show_notice(
            app,
            [cause, shown = std::string(u8.begin(), u8.end())](bool urdu) {
                const UiText& t = ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English);
                return ui_message(t, 545, {t.get(cause), shown});
            },
            NoticeKind::Warning);
    }
    return follow;
}
Task on(App& app, const UnsavedPromptAnswer& m) {
    // With no dialog shown, `m.answer` is no real answer, so it is ignored and the pending action
    // is dropped with the message.
    if (m.dialog_error) {
        show_dialog_failure(app, *m.dialog_error);
        return Task::none();
    }
    return unsaved_prompt_answer(app, m.pending, m.answer);
}
Task on(App& app, const OverwriteAnswered& m) {
    return overwrite_answered(app, m);
}

Task on(App& app, const ShowExport&) {
    overlays::close_overlays(app);
    app.overlays.export_panel_open = true;
    // The choice may already be on when the panel opens, and `SetExportAllEpisodes` would then not
    // arrive to refresh the figures.
    if (app.overlays.export_all_episodes)
        serial::refresh_episode_page_figures(app);
    refresh_export_highlights(app);
    return Task::focus("watermark");
}
Task on(App& app, const SetExportFormat& m) {
    app.overlays.export_format = m.format;
    // Comes after the new format is stored, since the refresh is given nothing but `app`.
    refresh_export_highlights(app);
    return m.format == ExportFormat::Pdf ? Task::focus("watermark") : Task::none();
}
Task on(App& app, const SetExportAllEpisodes& m) {
    app.overlays.export_all_episodes = m.all;
    if (m.all)
        serial::refresh_episode_page_figures(app);
    return Task::none();
}
Task on(App& app, const WatermarkChanged& m) {
    app.overlays.watermark = m.text;
    return Task::none();
}
Task on(App& app, const SetExportHighlight& m) {
    app.overlays.export_highlight = m.character;
    refresh_export_highlights(app);
    return Task::none();
}
Task on(App& app, const SerialExportFolderChosen& m) {
    if (m.dialog_error)
        show_dialog_failure(app, *m.dialog_error);
    // Called even without a folder, unlike the path handlers, which stop there; the serial flow
    // gets the empty value and decides.
    return serial::on_export_folder_chosen(app, m.folder);
}
Task on(App& app, const SerialExportPart& m) { return serial::on_export_part(app, m); }

// Names each episode left out and why, then how many files were written: the folder did take
// them, so the notice does not send the writer to check it.
std::string episodes_left_out_notice(const UiText& t, const SerialExportLeftOut& result) {
    const bool urdu = t.is_urdu();
    std::string text;
    for (const auto& episode : result.left_out)
        text += episode_label(urdu, episode.number) + std::string(t.get(620)) + episode.cause +
                std::string(t.get(621));
    // The count picks the ending: 1 file written takes text 624, while 0 or 5 take 623.
    text += std::string(t.get(622)) + count_text(urdu, result.written) +
            std::string(t.get(result.written == 1 ? 624 : 623));
    return text;
}

Task on(App& app, const SerialExportDone& m) {
    if (const auto* count = std::get_if<std::uint64_t>(&m.result)) {
        show_notice(app,
                    [&](bool u) { return std::string(u ? count_text(true, *count) + " اقساط برآمد ہو گئیں، ہر ایک کی الگ فائل"
                         : count_text(false, *count) + " episodes exported, one file each"); },
                    NoticeKind::Success, NoticeAction{NoticeAction::RevealFile{m.folder}});
    } else if (const auto* partly = std::get_if<SerialExportLeftOut>(&m.result)) {
        show_notice(app, episodes_left_out_notice(ui_text(app.prefs.ui_language), *partly),
                    NoticeKind::Warning, NoticeAction{NoticeAction::RevealFile{m.folder}});
    } else if (const auto* failed = std::get_if<SerialExportFailed>(&m.result)) {
        show_notice(app, file_failure_notice(FileAction::Export, failed->file, failed->error),
                    NoticeKind::Warning);
    } else {
        // Only the string alternative is left here. A fifth alternative added to
        // `SerialExportResult` without its own branch would make this `std::get` throw
        // `std::bad_variant_access`.
        const auto& error = std::get<std::string>(m.result);
        show_notice(app,
                    [&](bool u) { return std::string(u ? "اقساط برآمد نہیں ہو سکیں: " + error +
                               "۔ فولڈر کی اجازت دیکھ کر دوبارہ کوشش کریں۔"
                         : "Couldn’t export: " + error +
                               ". Check that the folder is writable and try again."); },
                    NoticeKind::Warning);
    }
    return Task::none();
}
Task on(App& app, const Print&) {
    overlays::close_overlays(app);
    return print_via_pdf(app);
}
Task on(App& app, const PrintOpened& m) {
    print_opened(app, m);
    return Task::none();
}
Task on(App& app, const AutosaveTick&) {
    return autosave_tick(app);
}
Task on(App& app, const AutosaveFinished& m) {
    return autosave_result(app, m);
}
Task on(App& app, const ExportAs& m) {
    overlays::close_overlays(app);
    return export_dialog_task(app, m.kind);
}
Task on(App& app, const ExportPathChosen& m) {
    if (m.dialog_error)
        show_dialog_failure(app, *m.dialog_error);
    if (!m.path)
        return Task::none();
    const ExportTarget target = export_target(m.kind, *m.path);
    // `FileKind` has no value for PDF, so `Unknown` stands for it in export targets. A dialog
    // opened for Word whose target comes back as `Unknown` therefore continues as a PDF export.
    if (target.kind == FileKind::Unknown)
        return on(app, PdfPathChosen{target.path});
    return export_checked(app, target.kind, target.path);
}
Task on(App& app, const ExportOverwriteAnswered& m) {
    return export_overwrite_answered(app, m);
}
// Restoring replaces the open document, so unsaved work there is offered for saving first.
Task on(App& app, const RestoreRecovery& m) {
    return unsaved_changes_prompt(app, {PendingAction::RestoreRecovery{m.path}});
}
Task on(App& app, const ExportFromPanel&) {
    // Returns ahead of `close_overlays`, so this handler leaves the panel open while the folder is
    // chosen.
    if (serial::exports_every_episode(app))
        return serial::export_folder_dialog_task(app);
    // The code below still reads `export_all_episodes` and `export_format`, so closing the
    // overlays must not reset them.
    overlays::close_overlays(app);
    if (app.overlays.export_all_episodes && serial_has_other_episodes(app))
        return folder_dialog_task(app);
    switch (app.overlays.export_format) {
    case ExportFormat::Pdf:
        return pdf_dialog_task(app);
    case ExportFormat::Word:
        return export_dialog_task(app, FileKind::Word);
    case ExportFormat::FinalDraft:
        return export_dialog_task(app, FileKind::FinalDraft);
    case ExportFormat::Fountain:
        return export_dialog_task(app, FileKind::Fountain);
    case ExportFormat::PlainText:
        return export_dialog_task(app, FileKind::PlainText);
    }
    // Reached only by a value outside the five formats; the switch has no default, so compilers
    // can warn when a new format is not handled.
    return Task::none();
}
Task on(App& app, const PdfPathChosen& m) {
    if (m.dialog_error)
        show_dialog_failure(app, *m.dialog_error);
    if (!m.path)
        return Task::none();
    // A name typed with another format's extension gets that format.
    if (const ExportTarget target = export_target(FileKind::Unknown, *m.path);
        target.kind != FileKind::Unknown)
        return export_checked(app, target.kind, target.path);
    // Here the target's kind is known to be `Unknown`, meaning PDF; only its path is needed, as
    // `target` above ended with its `if`.
    const std::filesystem::path path = export_target(FileKind::Unknown, *m.path).path;
    if (auto written = write_pdf_file(app, path); !written) {
        show_notice(app, file_failure_notice(FileAction::Export, path, written.error()),
                    NoticeKind::Warning);
        return Task::none();
    }
    // Placed after the failure return, so a PDF that could not be written adds no snapshot.
    add_export_snapshot(app, "PDF");
    const std::string name = file_name_text(path);
    show_notice(app,
                [&](bool u) { return std::string(u ? name + " محفوظ ہو گئی"
                                                          : "Exported " + name); },
                NoticeKind::Success, NoticeAction{NoticeAction::RevealFile{path}});
    return Task::none();
}
Task on(App& app, const RevealInExplorer& m) {
    reveal_in_explorer(m.path);
    // The export notices offer this action, so using it also takes down the notice on show.
    app.notice.reset();
    return Task::none();
}

} // namespace

// The overload is chosen at compile time, so a message added to `DocumentsMessage` without an `on`
// that accepts it does not build. Handlers receive a reference to this call's own copy, so a task
// that runs later must copy what it needs.
Task handle(App& app, DocumentsMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::documents
