/*
 * Saves a harness's screen as a PNG in the folder named by the environment and does nothing when
 * the variable is unset or empty.
 */
#include "pages/support/shots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace darv::app::pages::testing {

void save_shot(ui::HarnessCore& harness, std::string_view name) {
    const char* folder = std::getenv("DARV_SHOTS");
    if (!folder || !*folder)
        return;
    // An error here is not reported by itself; if the folder cannot be used, the expectation on
    // save_png fails.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path path = std::filesystem::path(folder) / (std::string(name) + ".png");
    EXPECT_TRUE(harness.save_png(path).has_value()) << path;
}

} // namespace darv::app::pages::testing
