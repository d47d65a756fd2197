#include "darv/platform/dialogs.h"

#include "darv/platform/process.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace darv::platform {

namespace {

// A dialog waits for a person; the limit only keeps a wedged helper program from holding its
// thread for ever.
constexpr std::chrono::hours dialog_time_limit{12};

// zenity's exit statuses: 0 for OK (or a chosen file), 1 for Cancel, the close box, Escape and
// extra buttons, 5 for its own time-out, anything else for a failure.
constexpr int zenity_ok = 0;
constexpr int zenity_cancel = 1;

// Wide enough for three buttons in either interface language, narrow enough for any screen.
constexpr int message_dialog_width = 460;
// What a line of a question holds at most: about the dialog's width in the desktop's font.
constexpr std::size_t message_line_characters = 64;

std::size_t characters_in(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The text in lines of at most message_line_characters, broken at spaces; a word longer than a
// line is cut between characters. zenity's width is only the least its dialog takes: a label
// wraps at whatever width its text asks for, as wide as the screen and past it where no window
// manager holds the dialog in, so the lines are made short before it sees them.
std::string broken_into_lines(std::string_view text) {
    std::string out;
    std::size_t on_line = 0;
    const auto new_line = [&] {
        out += '\n';
        on_line = 0;
    };
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", from), text.size());
        std::string_view word = text.substr(from, end - from);
        std::size_t length = characters_in(word);
        if (on_line > 0 && on_line + 1 + length > message_line_characters) {
            new_line();
        } else if (on_line > 0) {
            out += ' ';
            ++on_line;
        }
        while (length > message_line_characters) {
            std::size_t cut = 0;
            for (std::size_t n = 0; n < message_line_characters; ++n) {
                ++cut;
                while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                    ++cut;
            }
            out += word.substr(0, cut);
            new_line();
            word.remove_prefix(cut);
            length -= message_line_characters;
        }
        out += word;
        on_line += length;
        if (end >= text.size())
            break;
        if (text[end] == '\n')
            new_line();
        from = end + 1;
    }
    return out;
}

std::string zenity_pattern(const FileFilter& filter) {
    // zenity reads "LABEL | PATTERN PATTERN"; our labels and extensions hold no "|".
    std::string text = filter.label + " |";
    for (const auto& extension : filter.extensions)
        text += " *." + extension;
    return text;
}

// The locale the environment asks for: the first of LC_ALL, LC_CTYPE and LANG that is set.
const char* environment_locale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return nullptr;
}

bool is_installed_utf8_locale(const char* name) {
    if (!name)
        return false;
    locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t(nullptr));
    if (!locale)
        return false;
    const bool utf8 = std::string_view(nl_langinfo_l(CODESET, locale)) == "UTF-8";
    freelocale(locale);
    return utf8;
}

} // namespace

std::vector<std::string> ZenityDialogs::in_utf8_locale(std::vector<std::string> args,
                                                       const char* locale_name) {
    if (is_installed_utf8_locale(locale_name))
        return args;
    args.insert(args.begin(), {"env", "LC_ALL=C.UTF-8"});
    return args;
}

std::vector<std::string> ZenityDialogs::with_font_config(std::vector<std::string> args,
                                                         const std::filesystem::path& font_config) {
    std::string variable = "FONTCONFIG_FILE=" + font_config.string();
    if (!args.empty() && args.front() == "env")
        args.insert(args.begin() + 1, std::move(variable));
    else
        args.insert(args.begin(), {"env", std::move(variable)});
    return args;
}

std::vector<std::string> ZenityDialogs::started(std::vector<std::string> args) const {
    args = in_utf8_locale(std::move(args), environment_locale());
    if (m_font_config)
        args = with_font_config(std::move(args), *m_font_config);
    return args;
}

std::vector<std::string> ZenityDialogs::file_arguments(const FileDialogRequest& request) {
    // Every value is joined to its option with "=", so a name beginning with "-" stays a value.
    std::vector<std::string> args{"zenity", "--file-selection"};
    // zenity starts in the folder of --filename; a name ending in "/" is the folder alone.
    std::string start;
    if (request.start_folder && !request.start_folder->empty()) {
        start = request.start_folder->string();
        if (start.back() != '/')
            start.push_back('/');
    }
    switch (request.kind) {
    case FileDialogKind::OpenFile:
    case FileDialogKind::ChooseFolder:
        if (request.kind == FileDialogKind::ChooseFolder)
            args.emplace_back("--directory");
        if (!start.empty())
            args.push_back("--filename=" + start);
        break;
    case FileDialogKind::SaveFile:
        args.emplace_back("--save");
        args.emplace_back("--confirm-overwrite");
        if (!start.empty() || !request.suggested_name.empty())
            args.push_back("--filename=" + start + request.suggested_name);
        break;
    }
    for (const auto& filter : request.filters)
        args.push_back("--file-filter=" + zenity_pattern(filter));
    return args;
}

std::vector<std::string> ZenityDialogs::message_arguments(const MessageDialogRequest& request) {
    // The text wraps inside a fixed width: a long question (the list of what a save would
    // lose) would otherwise widen the dialog past the screen and push its buttons off it.
    std::vector<std::string> args{"zenity", "--question", "--no-markup",
                                  "--width=" + std::to_string(message_dialog_width)};
    switch (request.level) {
    case MessageLevel::Info:
        args.emplace_back("--icon-name=dialog-information");
        break;
    case MessageLevel::Warning:
        args.emplace_back("--icon-name=dialog-warning");
        break;
    case MessageLevel::Error:
        args.emplace_back("--icon-name=dialog-error");
        break;
    }
    args.push_back("--title=" + request.title);
    args.push_back("--text=" + broken_into_lines(request.message));
    // zenity's question has an OK button, a Cancel button (which closing the dialog also
    // answers) and any number of extra buttons that print their label. The first button is OK,
    // the dismissing one is Cancel, the rest are extra buttons in order.
    if (!request.buttons.empty())
        args.push_back("--ok-label=" + request.buttons.front());
    if (request.dismiss_index < request.buttons.size() && request.dismiss_index != 0)
        args.push_back("--cancel-label=" + request.buttons[request.dismiss_index]);
    for (std::size_t i = 1; i < request.buttons.size(); ++i) {
        if (i != request.dismiss_index)
            args.push_back("--extra-button=" + request.buttons[i]);
    }
    // The answer that closing the dialog gives is the one that changes nothing, so it is also
    // the one Enter presses: a writer who answers without reading loses nothing.
    if (request.dismiss_index != 0 && request.dismiss_index < request.buttons.size())
        args.emplace_back("--default-cancel");
    return args;
}

Result<std::optional<std::filesystem::path>>
ZenityDialogs::choose_path(const FileDialogRequest& request) {
    auto output = DARV_TRY(m_runner.run(started(file_arguments(request)), dialog_time_limit));
    if (output.exit_code == zenity_cancel)
        return std::optional<std::filesystem::path>{};
    if (output.exit_code != zenity_ok)
        return unexpected(Error{"the file dialog failed (zenity status " +
                                std::to_string(output.exit_code) + ")"});
    std::string path = std::move(output.standard_output);
    // One path ends with one line feed; a file name may itself hold line feeds, so drop only one.
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    if (path.empty())
        return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>{std::filesystem::path(path)};
}

Result<std::size_t> ZenityDialogs::ask(const MessageDialogRequest& request) {
    if (request.buttons.empty())
        return unexpected(Error{"a message dialog needs at least one button"});
    auto output = DARV_TRY(m_runner.run(started(message_arguments(request)), dialog_time_limit));
    if (output.exit_code == zenity_ok)
        return std::size_t{0};
    if (output.exit_code != zenity_cancel)
        return unexpected(Error{"the message dialog failed (zenity status " +
                                std::to_string(output.exit_code) + ")"});
    std::string label = std::move(output.standard_output);
    if (!label.empty() && label.back() == '\n')
        label.pop_back();
    for (std::size_t i = 1; i < request.buttons.size(); ++i) {
        if (i != request.dismiss_index && !label.empty() && request.buttons[i] == label)
            return i;
    }
    return request.dismiss_index < request.buttons.size() ? request.dismiss_index : 0;
}

namespace {

std::optional<std::filesystem::path>
dialog_font_config(const std::optional<std::filesystem::path>& fonts_folder) {
    if (!fonts_folder)
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path config = *fonts_folder / "dialog-fonts.conf";
    if (!std::filesystem::is_regular_file(config, ec))
        return std::nullopt;
    return std::filesystem::absolute(config, ec);
}

} // namespace

SystemDialogs::SystemDialogs(const std::optional<std::filesystem::path>& fonts_folder)
    : m_runner(std::make_unique<SystemProcessRunner>()),
      m_zenity(*m_runner, dialog_font_config(fonts_folder)) {}

SystemDialogs::~SystemDialogs() = default;

Result<std::optional<std::filesystem::path>>
SystemDialogs::choose_path(const FileDialogRequest& request) {
    if (PortalDialogs::is_available()) {
        PortalDialogs portal;
        return portal.choose_path(request);
    }
    return m_zenity.choose_path(request);
}

Result<std::size_t> SystemDialogs::ask(const MessageDialogRequest& request) {
    return m_zenity.ask(request);
}

Result<std::optional<std::filesystem::path>>
FakeDialogs::choose_path(const FileDialogRequest& request) {
    file_requests.push_back(request);
    if (path_answers.empty())
        return std::optional<std::filesystem::path>{};
    auto answer = std::move(path_answers.front());
    path_answers.erase(path_answers.begin());
    return answer;
}

Result<std::size_t> FakeDialogs::ask(const MessageDialogRequest& request) {
    message_requests.push_back(request);
    if (button_answers.empty())
        return request.dismiss_index;
    auto answer = std::move(button_answers.front());
    button_answers.erase(button_answers.begin());
    return answer;
}

} // namespace darv::platform
