#pragma once

// Renders building blocks offscreen: a tiny program whose view is whatever a test builds, run
// in the toolkit's harness with the bundled faces, so blocks can be looked up in the laid-out
// tree, pressed and saved as pictures.

#include "kit/palette.h"
#include "fonts.h"

#include <darv/ui/harness.h>
#include <darv/ui/ui.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace darv::app::testing {

// What the blocks under test send: a name and a value, so a test can tell presses apart.
struct Sent {
    std::string what;
    std::int64_t value = 0;
    bool operator==(const Sent&) const = default;
};

struct ViewState {
    std::function<ui::Element()> build;
};

using KitHarness = ui::Harness<ViewState, Sent>;

inline std::unique_ptr<KitHarness> render_blocks(std::function<ui::Element()> build,
                                                 ui::Size size = {480, 320}) {
    ui::Program<ViewState, Sent> program;
    program.boot = [build] { return std::pair{ViewState{build}, ui::Task<Sent>::none()}; };
    program.update = [](ViewState&, Sent) { return ui::Task<Sent>::none(); };
    program.view = [](const ViewState& s) { return s.build(); };
    program.theme = [](const ViewState&) { return app_theme(); };
    ui::HarnessOptions options;
    options.fonts_dir = ui::default_fonts_dir();
    options.fonts = interface_fonts(options.fonts_dir);
    return std::make_unique<KitHarness>(size, std::move(program), std::move(options));
}

// Writes the picture into the folder DARV_SHOTS names, when it is set.
inline void save_shot(KitHarness& h, const std::string& name) {
    const char* dir = std::getenv("DARV_SHOTS");
    if (!dir || !*dir)
        return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    (void)h.save_png(std::filesystem::path(dir) / (name + ".png"));
}

// The colour of one pixel of a rendered frame, as 0xRRGGBB.
inline std::uint32_t pixel(const ui::Screenshot& shot, int x, int y) {
    if (x < 0 || y < 0 || std::uint32_t(x) >= shot.width || std::uint32_t(y) >= shot.height)
        return 0;
    const std::uint8_t* p = &shot.rgba[(std::size_t(y) * shot.width + std::size_t(x)) * 4];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

inline std::uint32_t rgb_of(ui::Color c) {
    auto byte = [](float v) { return std::uint32_t(v * 255.0f + 0.5f); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

} // namespace darv::app::testing
