/*
 * Turns the open serial into one file per episode, in stages that hand an EpisodeExport along.
 * Collecting reads the App once, writes the text formats into memory and leaves each PDF as a
 * copied script; workers then lay out the PDFs from that record alone. Their answers return as
 * messages and gather in app.episode_exports under a run number, and the last answer starts the
 * job that writes the files. Item indexes tie the stages together, so the order of the items must
 * not change once a run has started.
 */
#include "serial/export_episodes.h"
#include "documents/word_file.h"

#include "app/message.h"
#include "app/document_title.h"
#include "app/font_files.h"
#include "documents/dialog_tasks.h"
#include "documents/file_kind.h"
#include "serial/serial_state.h"

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/text.h>
#include <darv/layout/display.h>
#include <darv/layout/fonts.h>
#include <darv/layout/pagination.h>
#include <darv/pdf/pdf_input.h>
#include <darv/pdf/pdf_writer.h>
#include <darv/platform/files.h>
#include <darv/store/script_image.h>

#include <spdlog/spdlog.h>

#include <memory>

namespace darv::app::serial {

namespace {

// The text after the switch answers for a value outside the listed ones, so a file still gets an
// ending.
std::string_view extension(documents::ExportFormat format) {
    using F = documents::ExportFormat;
    switch (format) {
    case F::Pdf:
        return "pdf";
    case F::Word:
        return "docx";
    case F::FinalDraft:
        return "fdx";
    case F::Fountain:
        return "fountain";
    case F::PlainText:
        return "txt";
    }
    return "txt";
}

// PlainText falls to the default branch. Pdf would land there too, but export_episode gives PDF
// episodes a PdfJob and does not call this for them.
std::string text_bytes(documents::ExportFormat format, const core::Script& script) {
    using F = documents::ExportFormat;
    switch (format) {
    case F::Word: {
        auto bytes = documents::word_file_bytes(script);
        return std::string(bytes.begin(), bytes.end());
    }
    case F::FinalDraft:
        return formats::write_fdx(script);
    case F::Fountain:
        return formats::write_fountain(script);
    default:
        return formats::write_plain_text(script);
    }
}

// Pads on the left and never cuts: 7 at width 2 gives "07", while 123 at width 2 stays "123".
std::string padded(std::uint64_t n, std::uint64_t width) {
    std::string digits = std::to_string(n);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// The file name of the base, at most 45 characters, so every episode's number still fits.
std::string episode_base(std::string_view base) {
    const std::string name = documents::file_name_from_title(base);
    std::size_t end = 0;
    // Counts characters, not bytes. Each step takes one lead byte and then the UTF-8 continuation
    // bytes after it (those of the form 10xxxxxx), so a cut cannot split a letter; 45 two-byte
    // Urdu letters keep all their 90 bytes.
    for (std::size_t count = 0; end < name.size() && count < 45; ++count) {
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
    }
    // The shortened text goes through the file name rules again, because the cut may give it a new
    // ending.
    return documents::file_name_from_title(std::string_view(name).substr(0, end));
}

} // namespace

// The index counts from zero and the name from one, so index 0 at width 2 reads "Episode 01".
std::filesystem::path episode_file_path(const std::filesystem::path& folder, std::string_view base,
                                        std::uint64_t index, std::uint64_t width,
                                        documents::ExportFormat format) {
    const std::string stem =
        episode_base(base) + " - Episode " + padded(index + 1, width);
    const std::string name = stem + "." + std::string(extension(format));
    // Going through u8string makes the path read the bytes as UTF-8 whatever the platform's narrow
    // encoding is.
    return folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// The alternative held in content steers the later stages: a string is finished bytes, ready to
// write, while a PdfJob still needs a worker. The PdfJob takes a copy of the script, so later
// edits do not reach it.
EpisodeExportItem export_episode(const App& app, const std::filesystem::path& folder,
                                 std::string_view base, std::uint64_t index, std::uint64_t width,
                                 const core::Script& script) {
    const auto format = app.overlays.export_format;
    EpisodeExportItem item;
    item.path = episode_file_path(folder, base, index, width, format);
    if (format == documents::ExportFormat::Pdf)
        item.content = PdfJob{script, app.overlays.export_highlight};
    else
        item.content = text_bytes(format, script);
    return item;
}

// Gathers the scripts in serial order, with the open episode between the two stored lists. scripts
// and causes grow together, so one index serves both. The base name is the document file's own
// stem, or the title when the document has no file yet.
EpisodeExport collect_episode_export(App& app, const std::filesystem::path& folder) {
    std::string base;
    if (const auto& path = app.document.document_path; path && path->has_stem()) {
        const auto u8 = path->stem().u8string();
        base = std::string(u8.begin(), u8.end());
    } else {
        base = documents::file_name_from_title(document_title(app));
    }
    // An episode whose image cannot be read is left out rather than written as an empty
    // script over an earlier export of the same name; the result names it and the reason.
    std::vector<std::optional<core::Script>> scripts;
    std::vector<std::string> causes;
    auto stored = [&](const store::Episode& episode) {
        auto script = store::episode_script_from_image(*episode.image);
        if (!script)
            spdlog::warn("export: episode {} cannot be read: {}", episode.id,
                         script.error().message());
        causes.push_back(script ? std::string() : script.error().message());
        scripts.push_back(script ? std::optional(std::move(*script)) : std::nullopt);
    };
    if (const auto& serial = app.document.serial)
        for (const auto& episode : serial->before)
            stored(episode);
    // The open episode comes from the editor, so edits not yet saved are exported too. Its empty
    // cause keeps the two lists in step.
    scripts.emplace_back(app.editor.script());
    causes.emplace_back();
    if (const auto& serial = app.document.serial)
        for (const auto& episode : serial->after)
            stored(episode);

    EpisodeExport job;
    job.watermark = app.overlays.watermark;
    job.fonts_folder = fonts_dir();
    // The width comes from the count of all episodes, unreadable ones included, and is at least
    // two: 9 episodes give 2 digits and 120 give 3. The files then sort by name in serial order.
    const std::uint64_t width = std::max<std::uint64_t>(2, std::to_string(scripts.size()).size());
    for (std::uint64_t i = 0; i < scripts.size(); ++i) {
        // A skipped episode still uses up its number. With the third of four unreadable, the files
        // are 01, 02 and 04, and 3 is reported with its cause.
        if (!scripts[i]) {
            job.unreadable.push_back({i + 1, causes[i]});
            continue;
        }
        job.items.push_back(export_episode(app, folder, base, i, width, *scripts[i]));
    }
    return job;
}

// With five PDF items and two workers, worker 0 gets places 0, 2 and 4 and worker 1 gets 1 and 3.
// The shares are disjoint and together cover the PDF items. workers must not be zero, since it is
// the divisor. The result holds indexes into job.items, in rising order.
std::vector<std::size_t> worker_share(const EpisodeExport& job, std::size_t worker,
                                      std::size_t workers) {
    std::vector<std::size_t> share;
    std::size_t pdf_place = 0;
    for (std::size_t i = 0; i < job.items.size(); ++i) {
        if (!std::holds_alternative<PdfJob>(job.items[i].content))
            continue;
        if (pdf_place++ % workers == worker)
            share.push_back(i);
    }
    return share;
}

std::vector<documents::EpisodeFileMade> make_episode_files(const EpisodeExport& job,
                                                           const std::vector<std::size_t>& share) {
    // Pango's font maps and layouts belong to the thread that made them, so every worker loads
    // the fonts itself rather than borrowing the application's typesetter.
    std::unique_ptr<layout::Typesetter> typesetter;
    layout::TextLayoutPtr watermark;
    std::vector<documents::EpisodeFileMade> made;
    for (std::size_t index : share) {
        const auto* pdf = std::get_if<PdfJob>(&job.items.at(index).content);
        if (!pdf)
            continue;
        // Fonts load at the first PDF item, so a share without one costs nothing. The typesetter
        // and the laid-out watermark then serve the rest of the share.
        if (!typesetter) {
            typesetter = std::make_unique<layout::Typesetter>(
                layout::setup_fonts(job.fonts_folder), layout::default_font_settings());
            if (job.watermark.find_first_not_of(" \t\r\n") != std::string::npos)
                if (auto laid = layout::layout_plain_text(*typesetter, job.watermark))
                    watermark = std::move(*laid);
        }
        const auto pages = layout::paginate(*typesetter, pdf->script);
        // The view points into the job's own string, so the job has to outlive this call; the
        // tasks see to that by holding a shared pointer to it.
        std::optional<std::string_view> character;
        if (pdf->character)
            character = *pdf->character;
        const auto input = pdf::pdf_export_inputs(pdf->script, pages, character);
        auto written = pdf::write_pdf(pages, input, watermark);
        documents::EpisodeFileMade file;
        file.item = index;
        if (!written) {
            file.error = written.error().message();
            made.push_back(std::move(file));
            // The error is recorded before the loop stops. Later items of this share get no record
            // at all, which write_episode_files relies on when it reads the answers in order.
            break;
        }
        // The bytes are shared, so copying this record into the run later does not copy the PDF.
        file.bytes = std::make_shared<const std::string>(written->begin(), written->end());
        made.push_back(std::move(file));
    }
    return made;
}

// The result tells the outcomes apart: a bare text means an episode was not laid out,
// SerialExportFailed names the path that could not be written, SerialExportLeftOut means the
// readable episodes were written but some were unreadable, and a plain count means nothing was
// left out.
documents::SerialExportResult
write_episode_files(const EpisodeExport& job,
                    const std::vector<std::optional<documents::EpisodeFileMade>>& made) {
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < job.items.size(); ++i) {
        const auto& item = job.items[i];
        std::string_view bytes;
        if (const auto* text = std::get_if<std::string>(&item.content)) {
            bytes = *text;
        } else {
            // A worker stops at its first error, so an item it never reached lies after an
            // error this loop meets first; the check only guards against a lost answer.
            const auto& file = i < made.size() ? made[i] : std::nullopt;
            if (!file || (!file->error && !file->bytes))
                return std::string("an episode was not laid out");
            if (file->error)
                return *file->error;
            bytes = *file->bytes;
        }
        if (auto saved = platform::write_file_atomically(item.path, bytes); !saved)
            return documents::SerialExportFailed{item.path, saved.error().message};
        ++count;
    }
    if (!job.unreadable.empty())
        return documents::SerialExportLeftOut{count, job.unreadable};
    return count;
}

// Share 0 of 1 is the whole list of PDF items. Their answers are put back at their item index, as
// on_export_part does for several workers.
documents::SerialExportResult export_pdf_task(const EpisodeExport& job) {
    std::vector<std::optional<documents::EpisodeFileMade>> made(job.items.size());
    for (auto& file : make_episode_files(job, worker_share(job, 0, 1)))
        made[file.item] = std::move(file);
    return write_episode_files(job, made);
}

namespace {

// The closure takes over the job and the answers, so writing needs nothing from App; the folder
// travels separately into the message that reports the result.
Task write_task(std::shared_ptr<const EpisodeExport> job, std::filesystem::path folder,
                std::vector<std::optional<documents::EpisodeFileMade>> made) {
    return Task::perform(
        [job = std::move(job), made = std::move(made)] { return write_episode_files(*job, made); },
        [folder = std::move(folder)](documents::SerialExportResult result) {
            return Message(documents::SerialExportDone{folder, std::move(result)});
        });
}

} // namespace

Task start_export_task(App& app, const std::filesystem::path& folder) {
    auto job = std::make_shared<const EpisodeExport>(collect_episode_export(app, folder));
    const std::size_t pdfs = worker_share(*job, 0, 1).size();
    // An empty list of answers is enough here, because text items carry their own bytes and never
    // look into it.
    if (pdfs == 0)
        return write_task(job, folder, {});
    // Two PDFs start two workers and nine start four. The count is at least one here, as
    // worker_share needs.
    const std::size_t workers = std::min(export_workers, pdfs);
    const std::uint64_t run = app.episode_exports.next_run++;
    EpisodeExportRun pending;
    pending.folder = folder;
    pending.job = job;
    pending.workers_left = workers;
    pending.made.resize(job->items.size());
    // The run is registered before its tasks are handed out, so the first answer finds it. Each
    // run has its own number, so exports that overlap keep their answers apart.
    app.episode_exports.running.emplace(run, std::move(pending));
    std::vector<Task> tasks;
    for (std::size_t w = 0; w < workers; ++w)
        tasks.push_back(Task::perform(
            [job, share = worker_share(*job, w, workers)] { return make_episode_files(*job, share); },
            [run](std::vector<documents::EpisodeFileMade> files) {
                return Message(documents::SerialExportPart{run, std::move(files)});
            }));
    return Task::batch(std::move(tasks));
}

// Gathers one worker's files by item index and counts that worker off. A part whose run is no
// longer listed is dropped.
Task on_export_part(App& app, const documents::SerialExportPart& part) {
    auto found = app.episode_exports.running.find(part.run);
    if (found == app.episode_exports.running.end())
        return Task::none();
    EpisodeExportRun& pending = found->second;
    for (const auto& file : part.files)
        if (file.item < pending.made.size())
            pending.made[file.item] = file;
    if (pending.workers_left > 0)
        --pending.workers_left;
    if (pending.workers_left > 0)
        return Task::none();
    // The run is moved out before the erase, which destroys the record that pending refers to.
    EpisodeExportRun done = std::move(pending);
    app.episode_exports.running.erase(found);
    return write_task(std::move(done.job), std::move(done.folder), std::move(done.made));
}

bool exports_every_episode(const App& app) {
    return app.overlays.export_all_episodes && episode_count(app) >= 2;
}

Task export_folder_dialog_task(App& app) {
    // Format, highlight and watermark are read from app.overlays only once the folder has been
    // chosen, so closing the overlays has to leave those fields as they are.
    close_transient_overlays(app);
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::ChooseFolder;
    request.start_folder = documents::dialog_start_folder(app);
    // Where no dialog can be shown the answer says so, so that the writer is told instead of
    // seeing nothing happen.
    return Task::perform_blocking(
        [request]() -> documents::SerialExportFolderChosen {
            auto answer = documents::dialogs().choose_path(request);
            // There are three answers: a message without a folder when the dialog failed, neither
            // when it was cancelled, and the folder as UTF-8 text when one was chosen.
            if (!answer)
                return {std::nullopt, answer.error().message};
            if (!*answer)
                return {};
            const auto u8 = (*answer)->u8string();
            return {std::string(u8.begin(), u8.end())};
        },
        [](documents::SerialExportFolderChosen chosen) { return Message(std::move(chosen)); });
}

Task on_export_folder_chosen(App& app, const std::optional<std::string>& folder) {
    if (!folder)
        return Task::none();
    return start_export_task(app,
                             std::filesystem::path(std::u8string(folder->begin(), folder->end())));
}

} // namespace darv::app::serial
