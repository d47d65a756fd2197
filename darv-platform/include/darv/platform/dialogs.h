#pragma once

// Native file and message dialogs. Every call shows its dialog and waits for the answer, so it
// runs on a thread of its own, never on the thread that draws the window. On Linux the file
// dialogs go through the desktop's file-chooser portal over D-Bus; where no portal answers they
// fall back to zenity, started from an argument list. The message dialog is always zenity's: the
// portal has none.

#include "darv/core/result.h"
#include "darv/platform/forward.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace darv::platform {

// One entry of a dialog's file-type list: the files whose extension (without the dot) is listed.
struct FileFilter {
    std::string label;
    std::vector<std::string> extensions;
    bool operator==(const FileFilter&) const = default;
};

enum class FileDialogKind { OpenFile, SaveFile, ChooseFolder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenFile;
    std::vector<FileFilter> filters;
    // Save dialogs only: the name the dialog starts with.
    std::string suggested_name;
    // The folder the dialog shows first (the open document's); none for the platform's choice.
    std::optional<std::filesystem::path> start_folder = std::nullopt;
    bool operator==(const FileDialogRequest&) const = default;
};

enum class MessageLevel { Info, Warning, Error };

// A message with custom buttons. The answer is the index of the pressed button; closing the
// dialog (Escape, the window's close box) answers `dismiss_index`.
struct MessageDialogRequest {
    std::string title;
    std::string message;
    MessageLevel level = MessageLevel::Warning;
    std::vector<std::string> buttons;
    std::size_t dismiss_index = 0;
    bool operator==(const MessageDialogRequest&) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen file or folder, none when the user cancelled, an error when no dialog could be
    // shown.
    virtual Result<std::optional<std::filesystem::path>>
    choose_path(const FileDialogRequest& request) = 0;

    // The index of the button pressed; an error when no dialog could be shown.
    virtual Result<std::size_t> ask(const MessageDialogRequest& request) = 0;
};

// The desktop's file-chooser portal (org.freedesktop.portal.FileChooser) on the session bus.
class PortalDialogs final : public Dialogs {
public:
    // Whether a session bus exists and something owns, or can be started for, the portal's name.
    static bool is_available();

    Result<std::optional<std::filesystem::path>>
    choose_path(const FileDialogRequest& request) override;
    // The portal has no message dialog; always an error.
    Result<std::size_t> ask(const MessageDialogRequest& request) override;
};

// zenity, started through a process runner with an argument list (never a shell), so no label,
// name or message can change what runs.
class ZenityDialogs final : public Dialogs {
public:
    // `font_config`, when given, is a fontconfig file zenity is started with, so that it finds
    // fonts the system may lack (the program's own Urdu faces).
    explicit ZenityDialogs(ProcessRunner& runner,
                           std::optional<std::filesystem::path> font_config = std::nullopt)
        : m_runner(runner), m_font_config(std::move(font_config)) {}

    Result<std::optional<std::filesystem::path>>
    choose_path(const FileDialogRequest& request) override;
    Result<std::size_t> ask(const MessageDialogRequest& request) override;

    // The arguments each dialog starts zenity with (tested on their own).
    static std::vector<std::string> file_arguments(const FileDialogRequest& request);
    static std::vector<std::string> message_arguments(const MessageDialogRequest& request);

    // zenity reads its arguments in the locale's encoding: where the environment names no
    // installed UTF-8 locale, a title in Urdu (or a curly quote) would be refused as an unknown
    // option, so zenity is started in C.UTF-8 instead. `locale_name` is what LC_ALL, LC_CTYPE
    // or LANG name (the first one set), or null.
    static std::vector<std::string> in_utf8_locale(std::vector<std::string> args,
                                                   const char* locale_name);
    // The arguments with FONTCONFIG_FILE set to `font_config` for zenity alone (through `env`,
    // joined to an `env` already leading them).
    static std::vector<std::string> with_font_config(std::vector<std::string> args,
                                                     const std::filesystem::path& font_config);

private:
    std::vector<std::string> started(std::vector<std::string> args) const;

    ProcessRunner& m_runner;
    std::optional<std::filesystem::path> m_font_config;
};

// What the program uses: the portal where one answers, zenity otherwise.
class SystemDialogs final : public Dialogs {
public:
    // `fonts_folder`: where the program's fonts are; its "dialog-fonts.conf", when there, lets
    // zenity draw Urdu with them.
    explicit SystemDialogs(const std::optional<std::filesystem::path>& fonts_folder = std::nullopt);
    ~SystemDialogs() override;

    Result<std::optional<std::filesystem::path>>
    choose_path(const FileDialogRequest& request) override;
    Result<std::size_t> ask(const MessageDialogRequest& request) override;

private:
    std::unique_ptr<ProcessRunner> m_runner;
    ZenityDialogs m_zenity;
};

// Answers from a script, for tests; records every request.
class FakeDialogs final : public Dialogs {
public:
    Result<std::optional<std::filesystem::path>>
    choose_path(const FileDialogRequest& request) override;
    Result<std::size_t> ask(const MessageDialogRequest& request) override;

    std::vector<FileDialogRequest> file_requests;
    std::vector<MessageDialogRequest> message_requests;
    // Answers used in order; when a list runs out the dialog counts as cancelled (none, or the
    // request's dismiss index).
    std::vector<Result<std::optional<std::filesystem::path>>> path_answers;
    std::vector<Result<std::size_t>> button_answers;
};

} // namespace darv::platform
