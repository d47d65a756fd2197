#pragma once

// The notice: the one status line at the bottom of the window. At most one exists; a new one
// replaces the old with its action. Ordinary notices expire 4 seconds after they were set;
// notices that wait for a decision have no expiry and stay until replaced or dismissed.

#include "app/preferences.h"
#include "updates/messages.h"
#include "versions/messages.h"

#include <darv/ui/event.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace darv::app {

enum class NoticeKind : std::uint8_t { Warning = 0, Success = 1 };

// The follow-up a notice offers as a button beside its text.
struct NoticeAction {
    // clang-format off
    struct RevealFile { std::filesystem::path path; bool operator==(const RevealFile&) const = default; };
    struct RestoreRecovery { std::filesystem::path path; bool operator==(const RestoreRecovery&) const = default; };
    struct UpdateOffer { updates::UpdateOffer offer; bool operator==(const UpdateOffer&) const = default; };
    struct RestartToUpdate { bool operator==(const RestartToUpdate&) const = default; };
    struct DownloadPage { std::string url; bool operator==(const DownloadPage&) const = default; };
    struct RestoreCutEpisode { bool operator==(const RestoreCutEpisode&) const = default; };
    struct RenameVersion { versions::VersionId id = 0; bool operator==(const RenameVersion&) const = default; };
    struct UndoVersionDelete { bool operator==(const UndoVersionDelete&) const = default; };
    struct SaveAsDocument { bool operator==(const SaveAsDocument&) const = default; };
    struct CancelOpen { bool operator==(const CancelOpen&) const = default; };
    // The plain Save As: the work is kept nowhere on disk and needs a place of the writer's choice.
    struct SaveElsewhere { bool operator==(const SaveElsewhere&) const = default; };
    // clang-format on
    using Value = std::variant<RevealFile, RestoreRecovery, UpdateOffer, RestartToUpdate,
                               DownloadPage, RestoreCutEpisode, RenameVersion, UndoVersionDelete,
                               SaveAsDocument, CancelOpen, SaveElsewhere>;
    Value value;
    bool operator==(const NoticeAction&) const = default;
};

struct Notice {
    std::string text; // in the interface language it was shown in
    std::optional<NoticeAction> action;
    std::optional<ui::Instant> expires_at; // none: stays until replaced or dismissed
    NoticeKind kind = NoticeKind::Success;
    // The text in English and in Urdu, for a notice built in both: the bar shows the one of the
    // interface language on every frame, so a switch of language never leaves the other on screen.
    std::optional<std::pair<std::string, std::string>> both{};
    bool operator==(const Notice&) const = default;
};

// What the bar shows in the interface language.
std::string_view notice_text(const Notice& notice, UiLanguage language);

// A notice's text built for either interface language (true: Urdu), with its values.
using NoticeTextFn = std::function<std::string(bool urdu)>;

inline constexpr ui::Duration notice_lifetime = std::chrono::seconds(4);

// The button of an action in the interface language. The update offer's button depends on
// whether this copy can install itself.
std::string_view notice_action_label(const NoticeAction& action, UiLanguage language,
                                     bool can_install_update = false);

// Replaces the notice with a transient one expiring 4 seconds after `now`.
void show_notice(std::optional<Notice>& notice, std::string text, NoticeKind kind,
                 std::optional<NoticeAction> action, ui::Instant now);
// Replaces the notice with one of kind Success carrying the action; without expiry when sticky.
void show_notice_with_action(std::optional<Notice>& notice, std::string text, NoticeAction action,
                             bool sticky, ui::Instant now);
struct App;
// The same on the App, at the monotonic clock's present.
void show_notice(App& app, std::string text, NoticeKind kind,
                 std::optional<NoticeAction> action = std::nullopt);
void show_notice_with_action(App& app, std::string text, NoticeAction action, bool sticky);
// The same, built in both languages so that it follows a switch of the interface language.
void show_notice(App& app, const NoticeTextFn& text, NoticeKind kind,
                 std::optional<NoticeAction> action = std::nullopt);
void show_notice_with_action(App& app, const NoticeTextFn& text, NoticeAction action, bool sticky);

// The tick: a notice whose expiry has come goes. True when it went.
bool expire_notice(std::optional<Notice>& notice, ui::Instant now);

// The look the view gives the notice.
// Work under way (a file opening) is neither a confirmation nor a failure: it has a look of its own.
enum class NoticeLook : std::uint8_t { Update, Success, Warning, Working };
NoticeLook notice_look(const Notice& notice);

} // namespace darv::app
