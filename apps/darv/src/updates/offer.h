#pragma once

// The values the updater's steps hand on: the release a manifest offers and the installer a
// verified download prepared. Plain values, copied into and out of the worker threads.

#include <filesystem>
#include <optional>
#include <string>

namespace darv::app::updates {

// A newer release: `version` is the manifest's text without leading "v"s; `url` lies on the
// manifest's site; `sha256`, when present, is 64 lower-case hex digits.
struct UpdateOffer {
    std::string version;
    std::string url;
    std::optional<std::string> sha256;
    bool operator==(const UpdateOffer&) const = default;
};

// A downloaded installer whose digest matched, waiting for the restart. The digest stays with
// it so that the file can be checked again right before it runs.
struct PreparedInstaller {
    std::string version;
    std::filesystem::path path;
    bool all_users = false;
    std::string sha256;
    bool operator==(const PreparedInstaller&) const = default;
};

} // namespace darv::app::updates
