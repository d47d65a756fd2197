// Darv's entry: the log, the interface fonts, the window icon and settings, then the toolkit's
// loop over the application's boot, update, view, subscription, title and theme.

#include "program/boot.h"
#include "app/character_set.h"
#include "app/preferences.h"
#include "program/startup.h"
#include "app/state.h"
#include "program/subscription.h"
#include "program/title.h"
#include "program/update.h"
#include "program/view.h"
#include "kit/icons.h"

#include <darv/platform/appearance.h>
#include <darv/ui/runtime.h>

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <future>

int main(int argc, char** argv) {
    using namespace darv;
    spdlog::set_default_logger(spdlog::stdout_logger_mt("darv"));
    spdlog::cfg::load_env_levels();
    spdlog::debug("start: main");
    app::set_command_line(argc, argv);
    // Before SDL starts: Xlib reads the character set when it converts the window title.
    app::use_utf8_character_set();
    app::ignore_file_size_signal();

    const auto fonts = app::fonts_dir();
    spdlog::debug("start: fonts in {}", fonts.string());
    ui::Settings settings = app::starting_settings(fonts);
    settings.system_appearance = [] {
        static const platform::SystemEnvironment env;
        return platform::system_appearance(env) == platform::Appearance::Light
                   ? ui::Appearance::Light
                   : ui::Appearance::Dark;
    };
    ui::WindowSettings window = app::window_settings(fonts);

    ui::Program<app::App, app::Message> program;
    program.boot = [] {
        // Parsed beside the boot and the window's making rather than in the first frame's view:
        // the first icon also starts the SVG library, which took as long as a short script's
        // layout. On a thread of its own, since the boot takes longer than the window.
        auto icons = std::async(std::launch::async, [] {
            app::icon(app::IconId{});
            spdlog::debug("boot: icons parsed");
        });
        auto booted = app::App::boot();
        icons.get();
        return booted;
    };
    program.update = [](app::App& state, app::Message message) {
        return app::program_update(state, std::move(message));
    };
    program.view = [](const app::App& state) { return app::app_view(state); };
    program.subscription = [](const app::App& state) { return app::app_subscription(state); };
    program.title = [](const app::App& state) { return app::window_title(state); };
    program.theme = [](const app::App& state) { return app::app_theme(state); };
    program.view_kept = [](const app::App& state) { return state.view_kept; };

    auto result = ui::run(std::move(settings), std::move(window), std::move(program));
    // The window's job threads are gone and left their queued jobs: a preference changed just
    // before the end is written here.
    app::write_queued_prefs();
    if (!result) {
        std::fprintf(stderr, "darv: %s\n", result.error().message.c_str());
        return 1;
    }
    return 0;
}
