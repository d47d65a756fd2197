#pragma once

// Boots an App the way the program does, with a fake environment, a temporary per-user folder
// tree and the repository's fonts, so tests never read or write outside their own folders.

#include "app/boot.h"
#include "app/startup.h"

#include <darv/platform/environment.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace darv::app::testing {

// A folder that is removed with everything in it when the value goes.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("darv-app-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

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
    std::pair<App, Task> boot() const { return boot_app(context); }
};

} // namespace darv::app::testing
