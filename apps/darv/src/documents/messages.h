#pragma once

// Messages of opening, saving, exporting, printing, autosave and recovery, with the values that
// travel through their dialogs: the file kind, the export panel's format, the template of a new
// script, the action waiting on the unsaved-changes prompt and the prompt's answer.

#include "app/task.h"

#include <darv/platform/files.h>
#include <darv/ui/task.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace darv::app::documents {

// A file's kind, from its extension alone.
enum class FileKind : std::uint8_t {
    Darv = 0,
    Fountain = 1,
    FinalDraft = 2,
    Word = 3,
    PlainText = 4,
    InPage = 5,
    Unknown = 6,
};

// The export panel's format, in the panel's order.
enum class ExportFormat : std::uint8_t {
    Pdf = 0,
    Word = 1,
    FinalDraft = 2,
    Fountain = 3,
    PlainText = 4
};

// The starting points of a new script, in the order the chooser shows them.
enum class ScriptTemplate : std::uint8_t {
    Screenplay = 0,
    ShortFilm = 1,
    TvSeries = 2,
    UrduScript = 3,
    UrduDramaSerial = 4,
    Bilingual = 5,
};

// An action that would replace or drop the open document, waiting on the unsaved-changes prompt.
// It travels inside the dialogs' tasks and comes back in their answers, so the state holds none.
struct PendingAction {
    // clang-format off
    struct NewBlank { bool operator==(const NewBlank&) const = default; };
    struct OpenDialog { bool operator==(const OpenDialog&) const = default; };
    struct OpenPath { std::filesystem::path path; bool operator==(const OpenPath&) const = default; };
    struct NewFromTemplate { ScriptTemplate script_template = ScriptTemplate::Screenplay; bool operator==(const NewFromTemplate&) const = default; };
    struct CloseWindow { ui::WindowId window = 0; bool operator==(const CloseWindow&) const = default; };
    struct SaveVersion { bool operator==(const SaveVersion&) const = default; };
    struct InstallUpdate { bool operator==(const InstallUpdate&) const = default; };
    struct RestoreRecovery { std::filesystem::path path; bool operator==(const RestoreRecovery&) const = default; };
    // clang-format on
    using Value = std::variant<NewBlank, OpenDialog, OpenPath, NewFromTemplate, CloseWindow,
                               SaveVersion, InstallUpdate, RestoreRecovery>;
    Value value;
    bool operator==(const PendingAction&) const = default;
};

enum class PromptAnswer : std::uint8_t { Save = 0, DontSave = 1, Cancel = 2 };

// What another program did to the document's own file since Darv last read or wrote it.
enum class OutsideChange : std::uint8_t { None, Changed, Missing };

// The answer to the question asked before a save writes over a file that would lose what Darv
// could not read from it, or that another program changed: the dialog's buttons in order.
enum class OverwriteAnswer : std::uint8_t { SaveAs = 0, Overwrite = 1, Cancel = 2 };

// An episode an export of every episode left out because its stored image cannot be read:
// its number in the serial and the store's reason.
struct UnreadableEpisode {
    std::uint64_t number = 0;
    std::string cause;
    bool operator==(const UnreadableEpisode&) const = default;
};
// Every readable episode was written, and these were left out.
struct SerialExportLeftOut {
    std::uint64_t written = 0;
    std::vector<UnreadableEpisode> left_out;
    bool operator==(const SerialExportLeftOut&) const = default;
};
// The episode file that could not be written, and the system's text for why.
struct SerialExportFailed {
    std::filesystem::path file;
    std::string error;
    bool operator==(const SerialExportFailed&) const = default;
};
// What an export of every episode wrote: the number of files, the files written with the
// episodes left out, the file that could not be written, or the error text that stopped it
// before any file (an episode that could not be made).
using SerialExportResult =
    std::variant<std::uint64_t, std::string, SerialExportLeftOut, SerialExportFailed>;

// clang-format off
struct OpenFile { bool operator==(const OpenFile&) const = default; };
// `dialog_error` is set when no dialog could be shown; the flow then says so instead of
// ending as if the writer had cancelled.
struct OpenPath { std::optional<std::filesystem::path> path; std::optional<std::string> dialog_error = std::nullopt; bool operator==(const OpenPath&) const = default; };
struct OpenRecent { std::filesystem::path path; bool operator==(const OpenRecent&) const = default; };
struct ShowExport { bool operator==(const ShowExport&) const = default; };
struct SetExportFormat { ExportFormat format = ExportFormat::Pdf; bool operator==(const SetExportFormat&) const = default; };
struct SetExportAllEpisodes { bool all = false; bool operator==(const SetExportAllEpisodes&) const = default; };
struct SerialExportFolderChosen { std::optional<std::string> folder; std::optional<std::string> dialog_error = std::nullopt; bool operator==(const SerialExportFolderChosen&) const = default; };
struct SerialExportDone {
    std::filesystem::path folder;
    SerialExportResult result;
    bool operator==(const SerialExportDone&) const = default;
};
// One episode's file as an export worker made it: its bytes, or the error that stopped the
// worker there. The bytes are shared read-only, so the message copies cheaply.
struct EpisodeFileMade {
    std::size_t item = 0;
    std::shared_ptr<const std::string> bytes;
    std::optional<std::string> error;
    bool operator==(const EpisodeFileMade&) const = default;
};
// What one worker of an export of every episode made of its share of the episodes.
struct SerialExportPart {
    std::uint64_t run = 0;
    std::vector<EpisodeFileMade> files;
    bool operator==(const SerialExportPart&) const = default;
};
struct Print { bool operator==(const Print&) const = default; };
// The printing copy at `path` was handed to the desktop's PDF program, or could not be.
struct PrintOpened {
    std::filesystem::path path;
    std::optional<std::string> error;
    bool operator==(const PrintOpened&) const = default;
};
struct NewScript { bool operator==(const NewScript&) const = default; };
struct NewFromTemplate { ScriptTemplate script_template = ScriptTemplate::Screenplay; bool operator==(const NewFromTemplate&) const = default; };
struct WatermarkChanged { std::string text; bool operator==(const WatermarkChanged&) const = default; };
struct SetExportHighlight { std::optional<std::string> character; bool operator==(const SetExportHighlight&) const = default; };
struct AutosaveTick { bool operator==(const AutosaveTick&) const = default; };
struct AutosaveFinished {
    std::uint64_t generation = 0;
    std::uint64_t change_count = 0;
    bool to_recovery_file = false;
    std::optional<std::string> error;
    // The document's own file failed (`error`) and the work went into the recovery file.
    bool kept_in_recovery = false;
    // The file the write was for, which `error` is about.
    std::filesystem::path target;
    // The document's own ".darv" file was changed, moved or deleted by another program, so it
    // was not written; the work went into the recovery file.
    OutsideChange outside_change = OutsideChange::None;
    // After a write into the document's own ".darv" file: its stamp and what it now holds.
    std::optional<platform::FileStamp> own_stamp = std::nullopt;
    std::optional<std::uint64_t> own_content_hash = std::nullopt;
    bool operator==(const AutosaveFinished&) const = default;
};
struct ExportAs { FileKind kind = FileKind::Fountain; bool operator==(const ExportAs&) const = default; };
struct ExportPathChosen {
    FileKind kind = FileKind::Fountain;
    std::optional<std::filesystem::path> path;
    std::optional<std::string> dialog_error = std::nullopt;
    bool operator==(const ExportPathChosen&) const = default;
};
struct RestoreRecovery { std::filesystem::path path; bool operator==(const RestoreRecovery&) const = default; };
struct ExportFromPanel { bool operator==(const ExportFromPanel&) const = default; };
struct PdfPathChosen { std::optional<std::filesystem::path> path; std::optional<std::string> dialog_error = std::nullopt; bool operator==(const PdfPathChosen&) const = default; };
struct RevealInExplorer { std::filesystem::path path; bool operator==(const RevealInExplorer&) const = default; };
struct NewBlankScript { bool operator==(const NewBlankScript&) const = default; };
struct Save { bool operator==(const Save&) const = default; };
struct SaveAs { bool operator==(const SaveAs&) const = default; };
struct SaveAsPathChosen {
    std::optional<std::filesystem::path> path;
    std::optional<PendingAction> pending;
    // Set when no dialog could be shown: the path is then a new name in the documents folder.
    std::optional<std::string> dialog_error = std::nullopt;
    bool operator==(const SaveAsPathChosen&) const = default;
};
struct UnsavedPromptAnswer {
    PendingAction pending;
    PromptAnswer answer = PromptAnswer::Cancel;
    std::optional<std::string> dialog_error = std::nullopt;
    bool operator==(const UnsavedPromptAnswer&) const = default;
};
struct OverwriteAnswered {
    std::filesystem::path path;
    std::optional<PendingAction> pending = std::nullopt;
    OverwriteAnswer answer = OverwriteAnswer::Cancel;
    std::optional<std::string> dialog_error = std::nullopt;
    bool operator==(const OverwriteAnswered&) const = default;
};
// The answer to the question asked before an export writes over the document's own file.
struct ExportOverwriteAnswered {
    FileKind kind = FileKind::Fountain;
    std::filesystem::path path;
    OverwriteAnswer answer = OverwriteAnswer::Cancel;
    std::optional<std::string> dialog_error = std::nullopt;
    bool operator==(const ExportOverwriteAnswered&) const = default;
};
struct WindowCloseRequested { ui::WindowId window = 0; bool operator==(const WindowCloseRequested&) const = default; };
// The system ends the program (the session ends, `kill`): no one is there to answer a question.
struct EndRequested { bool operator==(const EndRequested&) const = default; };
// clang-format on

// What a background open made of a file (documents/opening.h).
struct OpenOutcome;
// A background open of `path` ended. The outcome is handed over, not shared: the first handler
// takes the document out of it, so copies of the message made later (a test's record) are empty.
struct FileOpened {
    std::uint64_t open = 0;
    std::filesystem::path path;
    std::shared_ptr<OpenOutcome> outcome;
    bool operator==(const FileOpened&) const = default;
};
// clang-format off
struct OpenProgressTick { bool operator==(const OpenProgressTick&) const = default; };
struct CancelOpen { bool operator==(const CancelOpen&) const = default; };
// clang-format on

using DocumentsMessage =
    std::variant<OpenFile, OpenPath, OpenRecent, ShowExport, SetExportFormat, SetExportAllEpisodes,
                 SerialExportFolderChosen, SerialExportDone, SerialExportPart, Print, PrintOpened, NewScript, NewFromTemplate,
                 WatermarkChanged, SetExportHighlight, AutosaveTick, AutosaveFinished, ExportAs,
                 ExportPathChosen, RestoreRecovery, ExportFromPanel, PdfPathChosen,
                 RevealInExplorer, NewBlankScript, Save, SaveAs, SaveAsPathChosen,
                 UnsavedPromptAnswer, OverwriteAnswered, WindowCloseRequested, FileOpened,
                 OpenProgressTick, CancelOpen, ExportOverwriteAnswered, EndRequested>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, DocumentsMessage message);

} // namespace darv::app::documents
