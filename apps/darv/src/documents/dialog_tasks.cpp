/*
 * Builds the questions Darv puts to the writer about files and turns the answers into messages.
 * The request functions read the App while the task is being made and return plain data, which the
 * tasks capture, so the blocking half of a task never touches the App. That half goes through
 * dialogs(), which picks the object put in place or the system's, and the second half wraps the
 * result in a message. Message dialogs answer with a button index alone, so the order of the
 * buttons, dismiss_index and the mapping of the index must change together. A dialog that fails is
 * told apart from a cancelled one by its error text.
 */
#include "documents/dialog_tasks.h"
#include "app/font_files.h"

#include "app/message.h"
#include "app/state.h"
#include "app/document_title.h"
#include "documents/file_kind.h"
#include "kit/ui_text.h"

#include <memory>
#include <string_view>
#include <utility>

namespace darv::app::documents {

// The first eleven losses stand with the question's own texts, the later ones in slots of their
// own.
std::size_t read_loss_slot(formats::ReadLoss loss) {
    // The enum's numeric value picks the slot, so reordering ReadLoss changes which text each loss
    // shows.
    const auto value = static_cast<std::size_t>(loss);
    // Values 0 to 10 take slots 529 to 539. The range cannot grow, since 11 would land on 540, the
    // separator between losses.
    if (value <= 10)
        return 529 + value;
    // Values 11 to 19 take slots 881 to 889.
    if (value <= 19)
        return 870 + value;
    // Values 20 to 29 take slots 860 to 869, below those of the range before, so the two offsets
    // are not interchangeable.
    if (value >= 20 && value <= 29)
        return 840 + value;
    // A value past 29 has no slot of its own and is named by the general text for other settings
    // instead of reading an unrelated slot.
    return 529 + static_cast<std::size_t>(formats::ReadLoss::OtherSettings);
}

namespace {

// Returns a reference so that set_dialogs can write the same pointer dialogs() reads; null means
// the system's dialogs.
platform::Dialogs*& dialogs_override() {
    static platform::Dialogs* dialogs = nullptr;
    return dialogs;
}

bool urdu(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

// Carries no extension, so a caller can put ".darv" or a number after it.
std::string suggested_stem(const App& app) {
    return file_name_from_title(document_title(app));
}

platform::FileFilter filter_of(FileKind kind) {
    return {std::string(label(kind)), {std::string(extension(kind))}};
}

// The chosen path, none when cancelled, or why no dialog could be shown.
struct DialogAnswer {
    // chosen_path fills at most one of the two, and neither on a cancel. save_as_dialog_task may
    // set both: the error, and the path it fell back to.
    std::optional<std::filesystem::path> path;
    std::optional<std::string> error;
};

DialogAnswer chosen_path(const platform::FileDialogRequest& request) {
    auto answer = dialogs().choose_path(request);
    // Only a dialog that could not be shown is an error here; a cancel is a successful answer that
    // holds no path.
    if (!answer)
        return {std::nullopt, answer.error().message};
    return {*answer, std::nullopt};
}

// Gives the path as UTF-8 bytes on every platform, which path::string() does not promise, so Urdu
// file names come through whole in titles and messages.
std::string text_of(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

} // namespace

platform::Dialogs& dialogs() {
    // Looked up on each call, so a replacement takes effect for tasks already made whose dialog
    // has not been asked for yet.
    if (dialogs_override())
        return *dialogs_override();
    // zenity is given the program's own fonts, so Urdu questions draw on a machine without any.
    static platform::SystemDialogs system(fonts_dir());
    return system;
}

void set_dialogs(platform::Dialogs* dialogs) {
    dialogs_override() = dialogs;
}

std::optional<std::filesystem::path> dialog_start_folder(const App& app) {
    const auto& path = app.document.document_path;
    std::error_code ec;
    // The error_code overload makes a failed check count as "not a folder" instead of throwing. A
    // bare file name has no parent path and also falls through to the documents folder.
    if (path && path->has_parent_path() && std::filesystem::is_directory(path->parent_path(), ec))
        return path->parent_path();
    return app.document.documents_folder;
}

std::string export_file_name(const App& app, std::string_view extension,
                             std::optional<std::string_view> addition) {
    // Calls the overload that takes a title, not this function again: the first argument is text
    // rather than an App.
    return export_file_name(document_title(app), extension, addition);
}

std::filesystem::path unused_file_name(const std::filesystem::path& folder,
                                       const std::string& stem) {
    std::error_code ec;
    // For the stem "Draft" the names tried are "Draft.darv", "Draft 2.darv", "Draft 3.darv" and so
    // on.
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".darv" : stem + " " + std::to_string(n) + ".darv";
        // Built through u8string so the bytes are read as UTF-8 and not in the platform's narrow
        // encoding, which could garble an Urdu stem.
        std::filesystem::path candidate = folder / std::filesystem::path(std::u8string(
                                                       name.begin(), name.end()));
        // A check that fails does not count as a free name, so the loop moves on to the next
        // number.
        if (!std::filesystem::exists(candidate, ec) && !ec)
            return candidate;
        // Ends the loop in a folder where each check fails. The name numbered 1000 is then
        // returned without being known to be free.
        if (n > 999)
            return candidate;
    }
}

platform::FileDialogRequest open_dialog_request(const App& app) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::OpenFile;
    request.start_folder = dialog_start_folder(app);
    // A single filter holds all six extensions, so files of these kinds are listed together
    // without switching between filters.
    request.filters = {{"Darv / Final Draft / Fountain / InPage",
                        {"darv", "fdx", "fountain", "spmd", "txt", "inp"}}};
    return request;
}

platform::FileDialogRequest save_as_dialog_request(const App& app) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.filters = {filter_of(FileKind::Darv), filter_of(FileKind::FinalDraft),
                       filter_of(FileKind::Fountain)};
    // The suggestion is a ".darv" name even when the open document is a Fountain or Final Draft
    // file. The extension of the path finally chosen decides the format save_to_path writes.
    request.suggested_name = suggested_stem(app) + ".darv";
    request.start_folder = dialog_start_folder(app);
    return request;
}

platform::FileDialogRequest export_dialog_request(const App& app, FileKind kind) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    // Only the chosen kind is offered, matching the extension of the suggested name.
    request.filters = {filter_of(kind)};
    request.suggested_name = export_file_name(app, extension(kind));
    request.start_folder = dialog_start_folder(app);
    return request;
}

platform::MessageDialogRequest unsaved_prompt_request(const App& app) {
    platform::MessageDialogRequest request;
    const std::string title = document_title(app);
    request.level = platform::MessageLevel::Warning;
    if (urdu(app)) {
        request.title = "«" + title + "» میں تبدیلیاں محفوظ کریں؟";
        request.message = "محفوظ نہ کرنے پر آپ کی تبدیلیاں ضائع ہو جائیں گی۔";
        // Both languages keep the same order, because prompt_answer_from_button sees only the
        // index.
        request.buttons = {"محفوظ کریں", "محفوظ نہ کریں", "منسوخ"};
    } else {
        request.title = "Save changes to “" + title + "”?";
        request.message = "Your changes will be lost if you don’t save them.";
        request.buttons = {"Save", "Don’t Save", "Cancel"};
    }
    // Closing the dialog without a button counts as Cancel, so it never discards the changes.
    request.dismiss_index = 2;
    return request;
}

PromptAnswer prompt_answer_from_button(std::size_t index) {
    switch (index) {
    case 0:
        return PromptAnswer::Save;
    case 1:
        return PromptAnswer::DontSave;
    // Takes Cancel's index 2 and any index beyond the buttons, so an unexpected answer neither
    // saves nor drops work.
    default:
        return PromptAnswer::Cancel;
    }
}

namespace {

// The overwrite questions' texts. "Saving over “NAME” would lose part of it" / "“NAME” was
// changed by another program" / "“NAME” is no longer where it was".
constexpr std::size_t ui_slot_losses_title_start = 522;
constexpr std::size_t ui_slot_losses_title_end = 523;
constexpr std::size_t ui_slot_changed_title_start = 541;
constexpr std::size_t ui_slot_changed_title_end = 542;
constexpr std::size_t ui_slot_moved_title_start = 970;
constexpr std::size_t ui_slot_moved_title_end = 971;
// "Darv can’t write these back into this file: " before the losses, ", " between them.
constexpr std::size_t ui_slot_losses_message_start = 524;
constexpr std::size_t ui_slot_losses_between = 540;
// What follows the losses, or the whole message about another program's change: for a save
// and for an export.
constexpr std::size_t ui_slot_save_losses_tail = 525;
constexpr std::size_t ui_slot_save_changed_message = 543;
constexpr std::size_t ui_slot_export_losses_tail = 975;
constexpr std::size_t ui_slot_export_changed_message = 977;
constexpr std::size_t ui_slot_moved_message = 972;
// The buttons: the answer that keeps the file first, then Overwrite and Cancel.
constexpr std::size_t ui_slot_save_as_darv_button = 224;
// The first answer when the file was changed or moved; the question about losses uses the button
// above.
constexpr std::size_t ui_slot_save_as_button = 544;
constexpr std::size_t ui_slot_another_name_button = 976;
constexpr std::size_t ui_slot_save_here_again_button = 973;
constexpr std::size_t ui_slot_overwrite_button = 527;
constexpr std::size_t ui_slot_cancel_button = 528;

std::string losses_text(const App& app, const UiText& t) {
    std::string lost;
    for (formats::ReadLoss loss : app.document.read_losses) {
        // Adds the separator only between losses, so the text has none at its start or end.
        if (!lost.empty())
            lost += t.get(ui_slot_losses_between);
        lost += t.get(read_loss_slot(loss));
    }
    return lost;
}

// The question before writing over the document's own file when reading it dropped something
// or another program changed it, for a save and an export alike. `tail` follows the losses, or
// is the whole message about a change; `keep_button` is the first answer, the one that keeps
// the file. Cancel dismisses.
platform::MessageDialogRequest overwrite_question(const App& app, const std::filesystem::path& path,
                                                  OverwriteConcern concern, std::string_view tail,
                                                  std::string_view keep_button) {
    const UiText& t = ui_text(app.prefs.ui_language);
    const std::string name = text_of(path.filename());
    platform::MessageDialogRequest request;
    request.level = platform::MessageLevel::Warning;
    request.dismiss_index = 2;
    if (concern == OverwriteConcern::Losses) {
        request.title = std::string(t.get(ui_slot_losses_title_start)) + name +
                        std::string(t.get(ui_slot_losses_title_end));
        request.message = std::string(t.get(ui_slot_losses_message_start)) + losses_text(app, t) +
                          std::string(tail);
    } else {
        // Every concern but Losses gets this title; overwrite_request deals with Moved before it
        // calls here.
        request.title = std::string(t.get(ui_slot_changed_title_start)) + name +
                        std::string(t.get(ui_slot_changed_title_end));
        request.message = std::string(tail);
    }
    // The index of the button pressed is cast straight to OverwriteAnswer, so this order and that
    // enum's must stay in step.
    request.buttons = {std::string(keep_button), std::string(t.get(ui_slot_overwrite_button)),
                       std::string(t.get(ui_slot_cancel_button))};
    return request;
}

} // namespace

platform::MessageDialogRequest overwrite_request(const App& app, const std::filesystem::path& path,
                                                 OverwriteConcern concern) {
    const UiText& t = ui_text(app.prefs.ui_language);
    // Built apart because both its title and its second button differ. "Save here again" takes
    // Overwrite's place at index 1, so the answer needs no case of its own.
    if (concern == OverwriteConcern::Moved) {
        platform::MessageDialogRequest request;
        request.level = platform::MessageLevel::Warning;
        request.dismiss_index = 2;
        request.title = std::string(t.get(ui_slot_moved_title_start)) + text_of(path.filename()) +
                        std::string(t.get(ui_slot_moved_title_end));
        request.message = std::string(t.get(ui_slot_moved_message));
        request.buttons = {std::string(t.get(ui_slot_save_as_button)),
                           std::string(t.get(ui_slot_save_here_again_button)),
                           std::string(t.get(ui_slot_cancel_button))};
        return request;
    }
    // Picks the tail and the first button together: losses offer saving as a Darv file, a change
    // offers another name.
    const bool losses = concern == OverwriteConcern::Losses;
    return overwrite_question(
        app, path, concern, t.get(losses ? ui_slot_save_losses_tail : ui_slot_save_changed_message),
        t.get(losses ? ui_slot_save_as_darv_button : ui_slot_save_as_button));
}

platform::MessageDialogRequest export_overwrite_request(const App& app,
                                                        const std::filesystem::path& path,
                                                        OverwriteConcern concern) {
    const UiText& t = ui_text(app.prefs.ui_language);
    const bool losses = concern == OverwriteConcern::Losses;
    return overwrite_question(
        app, path, concern,
        t.get(losses ? ui_slot_export_losses_tail : ui_slot_export_changed_message),
        t.get(ui_slot_another_name_button));
}

Task open_dialog_task(const App& app) {
    // The request is built in the capture, while the task is being made; the App itself is not
    // captured, so later edits cannot change what the dialog shows.
    return Task::perform_blocking(
        [request = open_dialog_request(app)] { return chosen_path(request); },
        [](DialogAnswer answer) {
            return Message(OpenPath{std::move(answer.path), std::move(answer.error)});
        });
}

Task save_as_dialog_task(const App& app, std::optional<PendingAction> pending) {
    // Where no dialog can be shown the work still gets a name: a new file in the documents
    // folder, which the handler saves to and names in its notice.
    std::optional<std::filesystem::path> fallback_folder = app.document.documents_folder;
    return Task::perform_blocking(
        [request = save_as_dialog_request(app), fallback_folder, stem = suggested_stem(app)] {
            DialogAnswer answer = chosen_path(request);
            // Only a failed dialog falls back; a cancel has no error and keeps its empty path, so
            // nothing is saved against the writer's wish. The search for a free name reads the
            // disk, which is why it runs in the blocking half.
            if (answer.error && fallback_folder)
                answer.path = unused_file_name(*fallback_folder, stem);
            return answer;
        },
        [pending = std::move(pending)](DialogAnswer answer) {
            // The error is sent even when a fallback path was found, so the handler can tell that
            // path from one the writer picked. `pending` is copied, since a lambda that is not
            // mutable holds its captures as const.
            return Message(
                SaveAsPathChosen{std::move(answer.path), pending, std::move(answer.error)});
        });
}

Task export_dialog_task(const App& app, FileKind kind) {
    return Task::perform_blocking(
        [request = export_dialog_request(app, kind)] { return chosen_path(request); },
        [kind](DialogAnswer answer) {
            return Message(ExportPathChosen{kind, std::move(answer.path), std::move(answer.error)});
        });
}

Task folder_dialog_task(const App& app) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::ChooseFolder;
    request.start_folder = dialog_start_folder(app);
    return Task::perform_blocking([request] { return chosen_path(request); },
                                  [](DialogAnswer answer) {
                                      // The message carries the folder as UTF-8 text rather than a
                                      // path; it stays empty on a cancel or a failure.
                                      std::optional<std::string> folder;
                                      if (answer.path)
                                          folder = text_of(*answer.path);
                                      return Message(SerialExportFolderChosen{
                                          std::move(folder), std::move(answer.error)});
                                  });
}

Task unsaved_prompt_dialog(platform::MessageDialogRequest request, PendingAction pending) {
    return Task::perform_blocking(
        [request = std::move(request)] { return dialogs().ask(request); },
        [pending = std::move(pending)](Result<std::size_t> answer) {
            // A question that could not be shown counts as Cancel, so the waiting action does not
            // run over unsaved work; the error goes along to explain why.
            if (!answer)
                return Message(UnsavedPromptAnswer{pending, PromptAnswer::Cancel,
                                                   answer.error().message});
            return Message(UnsavedPromptAnswer{pending, prompt_answer_from_button(*answer)});
        });
}

Task overwrite_dialog(platform::MessageDialogRequest request, std::filesystem::path path,
                      std::optional<PendingAction> pending) {
    return Task::perform_blocking(
        [request = std::move(request)] { return dialogs().ask(request); },
        [path = std::move(path), pending = std::move(pending)](Result<std::size_t> answer) {
            // Path and waiting action travel with the answer, so overwrite_answered can go on with
            // the save without looking either up again.
            OverwriteAnswered answered{path, pending};
            // With an error the answer keeps its default, which overwrite_answered ignores: it
            // asks for a new name instead. The bound of 2 keeps the cast to the three buttons.
            if (!answer)
                answered.dialog_error = answer.error().message;
            else if (*answer <= 2)
                answered.answer = static_cast<OverwriteAnswer>(*answer);
            return Message(std::move(answered));
        });
}

Task export_overwrite_dialog(platform::MessageDialogRequest request, FileKind kind,
                             std::filesystem::path path) {
    return Task::perform_blocking(
        [request = std::move(request)] { return dialogs().ask(request); },
        [kind, path = std::move(path)](Result<std::size_t> answer) {
            // Carries the kind where a save carries a waiting action, so the export can go on in
            // the same format after the answer.
            ExportOverwriteAnswered answered{kind, path};
            if (!answer)
                answered.dialog_error = answer.error().message;
            else if (*answer <= 2)
                answered.answer = static_cast<OverwriteAnswer>(*answer);
            return Message(std::move(answered));
        });
}

} // namespace darv::app::documents
