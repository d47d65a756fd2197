#include "documents/dialog_tasks.h"

#include "app/message.h"
#include "app/state.h"
#include "app/title.h"
#include "documents/file_kind.h"

#include <memory>
#include <utility>

namespace darv::app::documents {

namespace {

platform::Dialogs*& dialogs_override() {
    static platform::Dialogs* dialogs = nullptr;
    return dialogs;
}

bool urdu(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

std::string suggested_stem(const App& app) {
    return file_name_from_title(document_title(app));
}

platform::FileFilter filter_of(FileKind kind) {
    return {std::string(label(kind)), {std::string(extension(kind))}};
}

// A dialog that could not be shown counts as cancelled: the flow ends without a change.
std::optional<std::filesystem::path> chosen_path(const platform::FileDialogRequest& request) {
    auto answer = dialogs().choose_path(request);
    if (!answer)
        return std::nullopt;
    return *answer;
}

} // namespace

platform::Dialogs& dialogs() {
    if (dialogs_override())
        return *dialogs_override();
    static platform::SystemDialogs system;
    return system;
}

void set_dialogs(platform::Dialogs* dialogs) {
    dialogs_override() = dialogs;
}

platform::FileDialogRequest open_dialog_request() {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::OpenFile;
    request.filters = {{"Darv / Final Draft / Fountain / InPage",
                        {"darv", "fdx", "fountain", "spmd", "txt", "inp"}}};
    return request;
}

platform::FileDialogRequest save_as_dialog_request(const App& app) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.filters = {filter_of(FileKind::Darv), filter_of(FileKind::FinalDraft),
                       filter_of(FileKind::Fountain)};
    request.suggested_name = suggested_stem(app) + ".darv";
    return request;
}

platform::FileDialogRequest export_dialog_request(const App& app, FileKind kind) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.filters = {filter_of(kind)};
    request.suggested_name = suggested_stem(app) + "." + std::string(extension(kind));
    return request;
}

platform::MessageDialogRequest unsaved_prompt_request(const App& app) {
    platform::MessageDialogRequest request;
    const std::string title = document_title(app);
    request.level = platform::MessageLevel::Warning;
    if (urdu(app)) {
        request.title = "«" + title + "» میں تبدیلیاں محفوظ کریں؟";
        request.message = "محفوظ نہ کرنے پر آپ کی تبدیلیاں ضائع ہو جائیں گی۔";
        request.buttons = {"محفوظ کریں", "محفوظ نہ کریں", "منسوخ"};
    } else {
        request.title = "Save changes to “" + title + "”?";
        request.message = "Your changes will be lost if you don’t save them.";
        request.buttons = {"Save", "Don’t Save", "Cancel"};
    }
    request.dismiss_index = 2;
    return request;
}

PromptAnswer prompt_answer_from_button(std::size_t index) {
    switch (index) {
    case 0:
        return PromptAnswer::Save;
    case 1:
        return PromptAnswer::DontSave;
    default:
        return PromptAnswer::Cancel;
    }
}

Task open_dialog_task() {
    return Task::perform_blocking([request = open_dialog_request()] { return chosen_path(request); },
                                  [](std::optional<std::filesystem::path> path) {
                                      return Message(OpenPath{std::move(path)});
                                  });
}

Task save_as_dialog_task(const App& app, std::optional<PendingAction> pending) {
    return Task::perform_blocking(
        [request = save_as_dialog_request(app)] { return chosen_path(request); },
        [pending = std::move(pending)](std::optional<std::filesystem::path> path) {
            return Message(SaveAsPathChosen{std::move(path), pending});
        });
}

Task export_dialog_task(const App& app, FileKind kind) {
    return Task::perform_blocking(
        [request = export_dialog_request(app, kind)] { return chosen_path(request); },
        [kind](std::optional<std::filesystem::path> path) {
            return Message(ExportPathChosen{kind, std::move(path)});
        });
}

Task folder_dialog_task() {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::ChooseFolder;
    return Task::perform_blocking([request] { return chosen_path(request); },
                                  [](std::optional<std::filesystem::path> path) {
                                      std::optional<std::string> folder;
                                      if (path) {
                                          const auto u8 = path->u8string();
                                          folder = std::string(u8.begin(), u8.end());
                                      }
                                      return Message(SerialExportFolderChosen{std::move(folder)});
                                  });
}

Task unsaved_prompt_dialog(platform::MessageDialogRequest request, PendingAction pending) {
    return Task::perform_blocking(
        [request = std::move(request)] {
            auto answer = dialogs().ask(request);
            return answer ? prompt_answer_from_button(*answer) : PromptAnswer::Cancel;
        },
        [pending = std::move(pending)](PromptAnswer answer) {
            return Message(UnsavedPromptAnswer{pending, answer});
        });
}

} // namespace darv::app::documents
