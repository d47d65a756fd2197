#include "documents/dialog_tasks.h"

#include "app/message.h"
#include "app/state.h"
#include "app/title.h"
#include "documents/file_kind.h"
#include "kit/ui_text.h"

#include <memory>
#include <utility>

namespace darv::app::documents {

// The first eleven losses stand with the question's own texts, the later ones in slots of their
// own.
std::size_t read_loss_slot(formats::ReadLoss loss) {
    const auto value = static_cast<std::size_t>(loss);
    if (value <= 10)
        return 529 + value;
    if (value <= 19)
        return 870 + value;
    if (value >= 20 && value <= 29)
        return 840 + value;
    return 529 + static_cast<std::size_t>(formats::ReadLoss::OtherSettings);
}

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

// The chosen path, none when cancelled, or why no dialog could be shown.
struct DialogAnswer {
    std::optional<std::filesystem::path> path;
    std::optional<std::string> error;
};

DialogAnswer chosen_path(const platform::FileDialogRequest& request) {
    auto answer = dialogs().choose_path(request);
    if (!answer)
        return {std::nullopt, answer.error().message};
    return {*answer, std::nullopt};
}

std::string text_of(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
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

std::optional<std::filesystem::path> dialog_start_folder(const App& app) {
    const auto& path = app.document.document_path;
    std::error_code ec;
    if (path && path->has_parent_path() && std::filesystem::is_directory(path->parent_path(), ec))
        return path->parent_path();
    return app.document.documents_folder;
}

std::string export_file_name(const App& app, std::string_view extension,
                             std::optional<std::string_view> addition) {
    return export_file_name(document_title(app), extension, addition);
}

std::filesystem::path unused_file_name(const std::filesystem::path& folder,
                                       const std::string& stem) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".darv" : stem + " " + std::to_string(n) + ".darv";
        std::filesystem::path candidate = folder / std::filesystem::path(std::u8string(
                                                       name.begin(), name.end()));
        if (!std::filesystem::exists(candidate, ec) && !ec)
            return candidate;
        if (n > 999)
            return candidate;
    }
}

platform::FileDialogRequest open_dialog_request(const App& app) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::OpenFile;
    request.start_folder = dialog_start_folder(app);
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
    request.start_folder = dialog_start_folder(app);
    return request;
}

platform::FileDialogRequest export_dialog_request(const App& app, FileKind kind) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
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

namespace {

std::string losses_text(const App& app, const UiText& t) {
    std::string lost;
    for (formats::ReadLoss loss : app.document.read_losses) {
        if (!lost.empty())
            lost += t.get(540);
        lost += t.get(read_loss_slot(loss));
    }
    return lost;
}

} // namespace

platform::MessageDialogRequest overwrite_request(const App& app, const std::filesystem::path& path,
                                                 OverwriteConcern concern) {
    const UiText& t = ui_text(app.prefs.ui_language);
    const std::string name = text_of(path.filename());
    platform::MessageDialogRequest request;
    request.level = platform::MessageLevel::Warning;
    request.dismiss_index = 2;
    if (concern == OverwriteConcern::Moved) {
        request.title = std::string(t.get(970)) + name + std::string(t.get(971));
        request.message = std::string(t.get(972));
        request.buttons = {std::string(t.get(544)), std::string(t.get(973)),
                           std::string(t.get(528))};
        return request;
    }
    if (concern == OverwriteConcern::Losses) {
        const std::string lost = losses_text(app, t);
        request.title = std::string(t.get(522)) + name + std::string(t.get(523));
        request.message = std::string(t.get(524)) + lost + std::string(t.get(525));
        request.buttons = {std::string(t.get(224)), std::string(t.get(527)),
                           std::string(t.get(528))};
    } else {
        request.title = std::string(t.get(541)) + name + std::string(t.get(542));
        request.message = std::string(t.get(543));
        request.buttons = {std::string(t.get(544)), std::string(t.get(527)),
                           std::string(t.get(528))};
    }
    request.dismiss_index = 2;
    return request;
}

platform::MessageDialogRequest export_overwrite_request(const App& app,
                                                        const std::filesystem::path& path,
                                                        OverwriteConcern concern) {
    const UiText& t = ui_text(app.prefs.ui_language);
    const std::string name = text_of(path.filename());
    platform::MessageDialogRequest request;
    request.level = platform::MessageLevel::Warning;
    request.dismiss_index = 2;
    if (concern == OverwriteConcern::Losses) {
        request.title = std::string(t.get(522)) + name + std::string(t.get(523));
        request.message = std::string(t.get(524)) + losses_text(app, t) + std::string(t.get(975));
    } else {
        request.title = std::string(t.get(541)) + name + std::string(t.get(542));
        request.message = std::string(t.get(977));
    }
    request.buttons = {std::string(t.get(976)), std::string(t.get(527)), std::string(t.get(528))};
    return request;
}

Task open_dialog_task(const App& app) {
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
            if (answer.error && fallback_folder)
                answer.path = unused_file_name(*fallback_folder, stem);
            return answer;
        },
        [pending = std::move(pending)](DialogAnswer answer) {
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
            OverwriteAnswered answered{path, pending};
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
            ExportOverwriteAnswered answered{kind, path};
            if (!answer)
                answered.dialog_error = answer.error().message;
            else if (*answer <= 2)
                answered.answer = static_cast<OverwriteAnswer>(*answer);
            return Message(std::move(answered));
        });
}

} // namespace darv::app::documents
