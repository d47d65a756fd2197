#pragma once

// A per-user folder tree of its own for one run, removed afterwards: a start in it reads no
// preferences and opens the welcome script.

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace darv::bench {

struct FreshHome {
    std::filesystem::path root;
    explicit FreshHome(std::string_view prefix) {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() /
               (std::string(prefix) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root);
    }
    ~FreshHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;
};

} // namespace darv::bench
