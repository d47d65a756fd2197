#pragma once

// Messages of the self-updater, with the values its jobs answer: the offered release, the
// answer of a check and the installer a download prepared.

#include "app/task.h"
#include "updates/offer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace darv::app::updates {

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
    // While installing: the number of the running download, which its answer must carry.
    std::uint64_t download = 0;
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
struct UpdateDownloaded {
    InstallResult result;
    std::uint64_t download = 0; // the number the download was started with
    bool operator==(const UpdateDownloaded&) const = default;
};
struct RestartToUpdate { bool operator==(const RestartToUpdate&) const = default; };
// clang-format on

using UpdatesMessage =
    std::variant<CheckForUpdates, UpdateChecked, UpdateCheckTick, SetCheckUpdates,
                 OpenDownloadPage, InstallUpdate, UpdateDownloaded, RestartToUpdate>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, UpdatesMessage message);

} // namespace darv::app::updates
