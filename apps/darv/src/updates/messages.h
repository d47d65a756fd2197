#pragma once

// Messages of the self-updater, with the values its jobs answer: the offered release, the
// answer of a check and the installer a download prepared.

#include "app/task.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace darv::app::updates {

// A newer release: its version, the installer's address and, when published, its SHA-256.
struct UpdateOffer {
    std::string version;
    std::string url;
    std::optional<std::string> sha256;
    bool operator==(const UpdateOffer&) const = default;
};

// A downloaded and verified installer waiting for the restart.
struct PreparedInstaller {
    std::string version;
    std::filesystem::path path;
    bool all_users = false;
    bool operator==(const PreparedInstaller&) const = default;
};

// clang-format off
struct CheckFailed { std::string error; bool operator==(const CheckFailed&) const = default; };
struct UpToDate { bool operator==(const UpToDate&) const = default; };
struct InstallFailed { std::string error; bool operator==(const InstallFailed&) const = default; };
// clang-format on
using UpdateCheckResult = std::variant<CheckFailed, UpToDate, UpdateOffer>;
using InstallResult = std::variant<InstallFailed, PreparedInstaller>;

enum class UpdateStatusKind : std::uint8_t {
    Idle = 0, Checking = 1, UpToDate = 2, Available = 3, Installing = 4, CheckFailed = 5,
};

// The updater's state; `offer` is set while a release is available.
struct UpdateStatus {
    UpdateStatusKind kind = UpdateStatusKind::Idle;
    std::optional<UpdateOffer> offer;
    bool operator==(const UpdateStatus&) const = default;
};

// clang-format off
struct CheckForUpdates { bool manual = false; bool operator==(const CheckForUpdates&) const = default; };
struct UpdateChecked {
    bool manual = false;
    UpdateCheckResult result;
    bool operator==(const UpdateChecked&) const = default;
};
struct UpdateCheckTick { bool operator==(const UpdateCheckTick&) const = default; };
struct SetCheckUpdates { bool on = true; bool operator==(const SetCheckUpdates&) const = default; };
struct OpenDownloadPage { std::string url; bool operator==(const OpenDownloadPage&) const = default; };
struct InstallUpdate { UpdateOffer offer; bool operator==(const InstallUpdate&) const = default; };
struct UpdateDownloaded { InstallResult result; bool operator==(const UpdateDownloaded&) const = default; };
struct RestartToUpdate { bool operator==(const RestartToUpdate&) const = default; };
// clang-format on

using UpdatesMessage =
    std::variant<CheckForUpdates, UpdateChecked, UpdateCheckTick, SetCheckUpdates,
                 OpenDownloadPage, InstallUpdate, UpdateDownloaded, RestartToUpdate>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, UpdatesMessage message);

} // namespace darv::app::updates
