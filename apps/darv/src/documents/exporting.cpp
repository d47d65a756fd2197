/*
 * Exports the open script to a file the writer names, and prints it by handing a PDF copy to the
 * desktop. The script formats pass through export_checked, which may stop or ask before
 * export_script_as writes; PDF has its own dialog and write_pdf_file, which printing shares.
 * Dialogs and the start of the PDF program run as Tasks that touch no App state, and their answers
 * come back as Messages for functions that take the App. Files are written atomically, so a failed
 * export leaves what stood at the path. Outside programs are started through process_runner, which
 * can be replaced.
 */
#include "documents/exporting.h"

#include "app/document_title.h"
#include "documents/word_file.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "app/time_labels.h"
#include "documents/dialog_tasks.h"
#include "documents/document_actions.h"
#include "documents/file_failure.h"
#include "documents/file_kind.h"
#include "kit/ui_message.h"
#include "kit/ui_text.h"
#include "pages/app_pages.h"
#include "versions/version_actions.h"

#include <darv/core/stats.h>
#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/text.h>
#include <darv/layout/display.h>
#include <darv/layout/locate.h>
#include <darv/pdf/pdf_input.h>
#include <darv/pdf/pdf_writer.h>
#include <darv/platform/files.h>
#include <darv/store/snapshots.h>

#include <spdlog/spdlog.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace darv::app::documents {

namespace {

// A static inside a function, returned by reference, gives the getter and the setter below one
// shared pointer. Null means that the system's own runner is used.
platform::ProcessRunner*& runner_override() {
    static platform::ProcessRunner* runner = nullptr;
    return runner;
}

bool interface_in_urdu(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

// These names go into the label of an export's version and stay in English even within an Urdu
// label.
std::string_view format_name(FileKind kind) {
    switch (kind) {
    case FileKind::FinalDraft:
        return "Final Draft";
    case FileKind::Word:
        return "Word";
    case FileKind::PlainText:
        return "Text";
    default:
        return "Fountain";
    }
}

// Writes the script afresh, without carrying over bytes of the file it was read from as
// save_as_kind does. Kinds without a case of their own come out as Fountain, the same fallback as
// in format_name, so the label of the version agrees with the content.
std::string export_bytes(FileKind kind, const core::Script& script) {
    switch (kind) {
    case FileKind::FinalDraft:
        return formats::write_fdx(script);
    case FileKind::Word: {
        // Copied by its range and not as a C string, since a Word file is a ZIP archive and holds
        // zero bytes.
        auto bytes = word_file_bytes(script);
        return std::string(bytes.begin(), bytes.end());
    }
    case FileKind::PlainText:
        return formats::write_plain_text(script);
    default:
        return formats::write_fountain(script);
    }
}

void export_failed(App& app, const std::filesystem::path& path, const std::string& error) {
    show_notice(app, file_failure_notice(FileAction::Export, path, error), NoticeKind::Warning);
}

// The notice is given as a function of the language, so one call covers both wordings.
void export_written(App& app, const std::filesystem::path& path) {
    const std::string name = file_name_text(path);
    show_notice(app, [&](bool u) { return std::string(u ? name + " محفوظ ہو گئی" : "Exported " + name); }, NoticeKind::Success,
                NoticeAction{NoticeAction::RevealFile{path}});
}

// "Exported NAME" + ", without what Darv could not keep from the file this script came from: "
// + the losses + ".".
constexpr std::size_t ui_slot_exported_without_start = 978;
constexpr std::size_t ui_slot_exported_without_end = 979;
constexpr std::size_t ui_slot_exported_losses_between = 540;

// An export into Fountain or Final Draft, the formats the script's own file may have come in,
// names what that file held and this one does not: the writer may be handing it back to the
// program that made it.
void export_written_without(App& app, const std::filesystem::path& path,
                            const std::vector<formats::ReadLoss>& lost) {
    // The list must not be empty, or the sentence would name nothing between its two pieces;
    // export_script_as checks this before calling.
    const std::string name = file_name_text(path);
    show_notice(
        app,
        [&](bool u) {
            const UiText& t = ui_text(u ? UiLanguage::Urdu : UiLanguage::English);
            std::string list;
            for (formats::ReadLoss loss : lost) {
                if (!list.empty())
                    list += t.get(ui_slot_exported_losses_between);
                list += t.get(read_loss_slot(loss));
            }
            return (u ? name + " محفوظ ہو گئی" : "Exported " + name) +
                   std::string(t.get(ui_slot_exported_without_start)) + list +
                   std::string(t.get(ui_slot_exported_without_end));
        },
        NoticeKind::Warning, NoticeAction{NoticeAction::RevealFile{path}});
}

// Today as a day number in local time. A clock set before 1970 is held at zero, so the day is
// never worked out from negative seconds.
std::int64_t today_local() {
    const auto now = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count());
    return local_day(now, local_utc_offset());
}

} // namespace

// A runner that has been set wins; otherwise one system runner is made at the first call and kept
// until the program ends.
platform::ProcessRunner& process_runner() {
    if (runner_override())
        return *runner_override();
    static platform::SystemProcessRunner system;
    return system;
}

// The runner is borrowed, not owned: it must outlive every call made through it, including those
// of Tasks still running. Null brings the system's runner back.
void set_process_runner(platform::ProcessRunner* runner) {
    runner_override() = runner;
}

// Both days are counted from 1 January 1970, which is day 0. The year is added only when it
// differs from today's.
std::string version_date_label(bool urdu_text, std::int64_t day, std::int64_t today) {
    using namespace std::chrono;
    const year_month_day date{sys_days{days{day}}};
    const year_month_day now{sys_days{days{today}}};
    static constexpr const char* english[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr const char* urdu_months[] = {"جنوری", "فروری", "مارچ",  "اپریل",
                                                  "مئی",   "جون",   "جولائی", "اگست",
                                                  "ستمبر", "اکتوبر", "نومبر", "دسمبر"};
    // The calendar counts months from 1 and the tables from 0.
    const unsigned month = static_cast<unsigned>(date.month()) - 1;
    std::string label = count_text(urdu_text, static_cast<unsigned>(date.day())) + " " +
                        (urdu_text ? urdu_months[month] : english[month]);
    // The years are compared, not the distance in days: day 19722 seen on day 19723 reads "31 Dec
    // 2023", because the next day is already in 2024.
    if (date.year() != now.year())
        label += " " + localize_digits(urdu_text, std::to_string(static_cast<int>(date.year())));
    return label;
}

// The word order differs between the languages, so each sentence is put together whole; only the
// date is shared.
std::string export_version_label(bool urdu_text, std::string_view name, std::int64_t day,
                                 std::int64_t today) {
    const std::string date = version_date_label(urdu_text, day, today);
    if (urdu_text)
        return std::string(name) + " برآمد، " + date; // a middle dot would read as a zero
    return "Exported " + std::string(name) + " · " + date;
}

// Brings the marks on the page view in line with the panel. It works from the current state alone,
// so it has to be called after the panel, the format, the chosen character or the pages change.
void refresh_export_highlights(App& app) {
    const auto& o = app.overlays;
    if (o.export_panel_open && o.export_format == ExportFormat::Pdf && o.export_highlight) {
        const auto indices =
            core::character_block_indices(app.editor.script(), *o.export_highlight);
        const std::vector<std::uint64_t> blocks(indices.begin(), indices.end());
        auto rects = layout::highlight_rects(app.pages.paginated, blocks);
        // A character with no place on the pages gives no rectangles. That case falls through to
        // the clearing below, so the marks of the character chosen before do not stay.
        if (!rects.empty()) {
            app.overlays.export_highlights_shown = true;
            app.pages.page_renderer.set_highlights(std::move(rects));
            // The rasters were drawn with the former marks and have to be made again for the new
            // ones to show.
            pages::invalidate_page_rasters(app);
            return;
        }
    }
    // The flag remembers that marks are on the pages. Without it every call with nothing to
    // highlight would throw the rasters away for no gain.
    if (app.overlays.export_highlights_shown) {
        app.overlays.export_highlights_shown = false;
        app.pages.page_renderer.set_highlights({});
        pages::invalidate_page_rasters(app);
    }
}

// Keeps the script as it was exported among the document's versions. These live in a ".darv" file,
// so a document without one gets no version and the export stands alone.
void add_export_snapshot(App& app, std::string_view name) {
    const auto path = versions::current_darv_path(app);
    if (!path)
        return;
    const std::int64_t today = today_local();
    // Episode 0 is what a document outside a serial is stored under.
    const std::int64_t episode = app.document.serial ? app.document.serial->episode_id : 0;
    auto added = store::add_snapshot(
        *path, app.editor.script(),
        export_version_label(interface_in_urdu(app), name, today, today), episode,
        store::SnapshotKind::Export);
    // The export is already on disk by now, so a version that could not be added is only logged
    // and does not turn the export into a failure.
    if (!added)
        spdlog::warn("could not add the export version: {}", added.error().message());
    versions::reload_versions_list(app, *path);
}

// Writes without asking: the checks belong to export_checked, or to the answer the writer has
// already given. The version is added only after the file is written, so a failed export leaves
// none.
void export_script_as(App& app, FileKind kind, const std::filesystem::path& path) {
    const auto written =
        platform::write_file_atomically(path, export_bytes(kind, app.editor.script()));
    if (!written) {
        export_failed(app, path, written.error().message);
        return;
    }
    // Over the document's own file the export is what the file now holds: nothing of the old
    // file is left to lose, and the change is Darv's own.
    auto& doc = app.document;
    // Collected before the branch below empties read_losses; taken later, an export over the
    // document's own file would have nothing left to name in the notice.
    const std::vector<formats::ReadLoss> lost = export_losses(doc);
    if (doc.document_path && same_path(*doc.document_path, path)) {
        doc.file_stamp = platform::file_stamp(path);
        // This goes before the clearing, while the document still holds the losses to be
        // remembered.
        remember_origin_losses(doc);
        doc.read_losses.clear();
        // The layout said where each block stood in the text just replaced, so its positions no
        // longer fit the file.
        doc.fountain_layout.reset();
    }
    add_export_snapshot(app, format_name(kind));
    if ((kind == FileKind::Fountain || kind == FileKind::FinalDraft) && !lost.empty())
        export_written_without(app, path, lost);
    else
        export_written(app, path);
}

// A file held elsewhere is refused outright, before any question about overwriting: a yes could
// not be acted on.
Task export_checked(App& app, FileKind kind, const std::filesystem::path& path) {
    if (is_held_elsewhere(app, path)) {
        show_held_elsewhere(app);
        return Task::none();
    }
    // The dialog takes the kind and the path with it, and its answer returns both to
    // export_overwrite_answered, so nothing about the pending export is kept in the App.
    if (const auto concern = overwrite_concern(app, path))
        return export_overwrite_dialog(export_overwrite_request(app, path, *concern), kind, path);
    export_script_as(app, kind, path);
    return Task::none();
}

Task export_overwrite_answered(App& app, const ExportOverwriteAnswered& m) {
    // Without a way to ask, the file is kept as it is.
    if (m.dialog_error) {
        show_dialog_failure(app, *m.dialog_error);
        return Task::none();
    }
    // Overwrite goes straight to the writing, since export_checked would ask the same question
    // again. SaveAs opens the dialog for the same format, and Cancel leaves the file untouched.
    switch (m.answer) {
    case OverwriteAnswer::Overwrite:
        export_script_as(app, m.kind, m.path);
        break;
    case OverwriteAnswer::SaveAs:
        return export_dialog_task(app, m.kind);
    case OverwriteAnswer::Cancel:
        break;
    }
    return Task::none();
}

// Draws the pages from the pagination the App already holds and lays nothing out again, so the
// page breaks are those of that pagination.
Result<void, std::string> write_pdf_file(App& app, const std::filesystem::path& path) {
    layout::TextLayoutPtr watermark;
    const auto& text = app.overlays.watermark;
    // A watermark of white space alone counts as none. One that cannot be laid out leaves the
    // pointer null too, and the PDF is written without it.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos)
        if (auto laid = layout::layout_plain_text(app.typesetter, text))
            watermark = std::move(*laid);
    // The view borrows the name stored in the overlays, which has to stay unchanged until the
    // bytes are made.
    std::optional<std::string_view> character;
    if (app.overlays.export_highlight)
        character = *app.overlays.export_highlight;
    const auto input = pdf::pdf_export_inputs(app.editor.script(), app.pages.paginated, character);
    auto bytes = pdf::write_pdf(app.pages.paginated, input, watermark);
    if (!bytes)
        return unexpected(bytes.error().message());
    const auto written = platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!written)
        return unexpected(written.error().message);
    return {};
}

// The request is filled in completely before the Task starts, because its name and folder come
// from the App and the blocking part must not reach into that.
Task pdf_dialog_task(const App& app) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.filters = {{"PDF", {"pdf"}}};
    request.suggested_name = export_file_name(app, "pdf", app.overlays.export_highlight);
    request.start_folder = dialog_start_folder(app);
    // A dialog that failed sends no path but an error text; one closed without a choice sends no
    // path and no error, so the receiver can tell them apart.
    return Task::perform_blocking(
        [request = std::move(request)] { return dialogs().choose_path(request); },
        [](Result<std::optional<std::filesystem::path>> answer) {
            if (!answer)
                return Message(PdfPathChosen{std::nullopt, answer.error().message});
            return Message(PdfPathChosen{std::move(*answer)});
        });
}

// Gives the folder for print copies, named after the user's number: user 1000 gets "Darv-1000" in
// the system's temporary folder. It is made at the first print and used again afterwards.
Result<std::filesystem::path, std::string> private_print_folder() {
    std::error_code ec;
    const auto folder =
        std::filesystem::temp_directory_path(ec) / ("Darv-" + std::to_string(::getuid()));
    if (ec)
        return unexpected(ec.message());
    // A name that is already taken is no error yet, since it is normally the folder of an earlier
    // print; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return unexpected(std::string(std::strerror(errno)));
    // lstat describes the name itself and does not follow a link, so a link to a folder fails the
    // test for a directory. The mask 077 covers the rights of group and others: mode 0700 leaves 0
    // and passes, 0755 leaves 055 and is refused.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return unexpected(std::string(std::strerror(errno)));
    // Another user's folder, or a link planted under the expected name, is never written into.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return unexpected(std::string("the print folder ") + folder.string() + " is not private");
    return folder;
}

// The PDF is written here and not in the Task because it is made from the App's script and pages.
// The copy stays in the folder afterwards, as the PDF program reads it after this has returned;
// printing under the same name replaces it.
Task print_via_pdf(App& app) {
    const std::string name = export_file_name(app, "pdf");
    auto folder = private_print_folder();
    if (!folder) {
        export_failed(app, name, folder.error());
        return Task::none();
    }
    const auto file = *folder / name;
    auto written = write_pdf_file(app, file);
    if (!written) {
        export_failed(app, file, written.error());
        return Task::none();
    }
    // Off the main thread: asking the desktop for its PDF program runs a program of its own.
    return Task::perform([file] { return open_for_printing(file); },
                         [file](std::optional<std::string> error) {
                             return Message(PrintOpened{file, std::move(error)});
                         });
}

namespace {

// The one failure of opening the copy that is not the opener's own: the desktop names no program.
constexpr std::string_view no_pdf_program = "no program is set to open PDF files";

} // namespace

// Returns nothing when the program was started and otherwise the reason. It runs off the main
// thread and so takes only the path, never the App.
std::optional<std::string> open_for_printing(const std::filesystem::path& file) {
    // xdg-open itself succeeds in starting even where no program opens PDF files, and then
    // fails out of sight; so the desktop is asked first. Where it cannot be asked, the start
    // alone decides.
    using namespace std::chrono_literals;
    // The wait is limited to five seconds, so a desktop that does not answer cannot hold up the
    // print for long.
    auto handler =
        process_runner().run({"xdg-mime", "query", "default", "application/pdf"}, 5s);
    if (handler && handler->exit_code == 0 &&
        handler->standard_output.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::string(no_pdf_program);
    // An argument list, never a shell: the title in the name cannot change what runs.
    if (auto started = process_runner().spawn_detached({"xdg-open", file.string()}); !started) {
        spdlog::warn("could not open {}: {}", file.string(), started.error().message);
        return started.error().message;
    }
    return std::nullopt;
}

// Takes the outcome back on the App's side. The copy exists in either case, so the warning still
// offers to reveal it for opening by hand.
void print_opened(App& app, const PrintOpened& opened) {
    if (!opened.error) {
        show_notice(app,
                    interface_in_urdu(app)
                        ? "پرنٹ کے لیے پی ڈی ایف کھل رہی ہے: جیسی برآمد ہوتی ہے ویسی ہی چھپے گی۔"
                        : "Opening the PDF to print: it prints as it exports.",
                    NoticeKind::Success);
        return;
    }
    spdlog::warn("could not open {} to print: {}", opened.path.string(), *opened.error);
    // The cause in the interface's words (the library's text is in the log); the copy's path is
    // isolated, so that an Urdu sentence keeps its slashes where they stand.
    const std::size_t cause = *opened.error == no_pdf_program ? 553 : 554;
    // u8string gives UTF-8 whatever the path's native encoding; the bytes are copied over one by
    // one because its character type can differ from char.
    const auto u8 = opened.path.u8string();
    const std::string path(u8.begin(), u8.end());
    show_notice(
        app,
        [cause, path](bool urdu) {
            const UiText& t = ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English);
            return in_interface_direction(t.language(),
                                          std::string(t.get(550)) + std::string(t.get(cause)) +
                                              std::string(t.get(551)) + isolate_value(path) +
                                              std::string(t.get(552)));
        },
        NoticeKind::Warning, NoticeAction{NoticeAction::RevealFile{opened.path}});
}

// Settles the format and the final path after the dialog. An extension the writer typed outranks
// the format picked: "act.fdx" becomes Final Draft even when Word was chosen. FileKind::Unknown
// stands for PDF here, both as the choice coming in and in the result.
ExportTarget export_target(FileKind chosen, std::filesystem::path path) {
    // The leading dot is cut off for the comparisons. A name that is only ".pdf" counts as a stem
    // without an extension, so it matches none of them and gets one added at the end.
    std::string ext = path.has_stem() && path.has_extension()
                          ? path.extension().string().substr(1)
                          : std::string();
    // Only A to Z are lowered, whatever the locale, so "Draft.PDF" is known as a PDF. The path
    // itself keeps its capitals.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (ext == "pdf")
        return {FileKind::Unknown, std::move(path)};
    if (ext == "fdx")
        return {FileKind::FinalDraft, std::move(path)};
    if (ext == "docx")
        return {FileKind::Word, std::move(path)};
    if (ext == "fountain" || ext == "spmd")
        return {FileKind::Fountain, std::move(path)};
    // A ".txt" name suits both text exports; the dialog's own format decides between them.
    if (ext == "txt")
        return {chosen == FileKind::Fountain ? FileKind::Fountain : FileKind::PlainText,
                std::move(path)};
    // The extension is appended and does not replace what follows the last dot: "Scene 2.5"
    // exported as PDF becomes "Scene 2.5.pdf", where a replacement would have dropped the ".5".
    path += chosen == FileKind::Unknown ? std::string(".pdf") : "." + std::string(extension(chosen));
    return {chosen, std::move(path)};
}

void reveal_in_explorer(const std::filesystem::path& path) {
    std::error_code ec;
    const auto folder = std::filesystem::is_directory(path, ec) ? path.parent_path()
                                                                : path.parent_path();
    // The containing folder is opened, without the file being picked out in it. A start that fails
    // is only logged.
    if (auto started = process_runner().spawn_detached({"xdg-open", folder.string()}); !started)
        spdlog::warn("could not reveal {}: {}", path.string(), started.error().message);
}

} // namespace darv::app::documents
