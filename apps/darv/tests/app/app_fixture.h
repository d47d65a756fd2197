#pragma once

// Boots an App the way the program does, with a fake environment, a temporary per-user folder
// tree and the repository's fonts, so tests never read or write outside their own folders.

#include "program/boot.h"
#include "program/startup.h"
#include "app/temp_folder.h"

#include <darv/platform/environment.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace darv::app::testing {

inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct BootSetup {
    TempFolder home;
    platform::FakeEnvironment environment;
    BootContext context;

    explicit BootSetup(bool with_folders = true) {
        context.environment = &environment;
        context.arguments = {"darv"};
        if (with_folders)
            context.folders = platform::UserFolders{home.path() / "config", home.path() / "data"};
        context.fonts_folder = fonts_dir(std::nullopt);
        context.unix_now = 1'800'000'000;
        context.process_id = 4242;
        context.available_parallelism = 1;
    }
    std::filesystem::path prefs_path() const { return home.path() / "config" / "prefs.txt"; }
    // Boots and, as the window would in its first moments, lets the background jobs boot started
    // (the first document's open) finish: the App has its first document and the task holds
    // what else boot and the open asked for.
    std::pair<App, Task> boot() const {
        auto [app, task] = boot_app(context);
        std::vector<Task> rest;
        for (const auto* leaf : task.leaves()) {
            if (const auto* perform = std::get_if<Task::Perform>(leaf))
                rest.push_back(app.update(perform->job()));
            else
                rest.push_back(Task(*leaf));
        }
        return {std::move(app), Task::batch(std::move(rest))};
    }
    // Boots with the background jobs still to run.
    std::pair<App, Task> boot_pending() const { return boot_app(context); }
};

} // namespace darv::app::testing
