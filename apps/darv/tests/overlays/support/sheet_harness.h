#pragma once

// Shows one sheet of the window over a plain window background, offscreen, so its widgets can
// be looked up by id, pressed, and saved as pictures in each palette and language.

#include "app/message.h"
#include "app/state.h"
#include "kit/palette.h"
#include "kit/styles.h"

#include <darv/ui/harness.h>
#include <darv/ui/ui.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace darv::app::testing {

using SheetView = std::function<ui::Element(const App&)>;
using SheetHarness = ui::Harness<App, Message>;

inline std::unique_ptr<SheetHarness> show_sheet(App app, SheetView sheet,
                                                ui::Size size = {1360, 880}) {
    auto prepared = std::make_shared<App>(std::move(app));
    ui::Program<App, Message> p;
    p.boot = [prepared] { return std::pair{std::move(*prepared), Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [sheet](const App& a) {
        ui::Element window = ui::container(ui::space())
                                 .width(ui::Length::fill())
                                 .height(ui::Length::fill())
                                 .style(style_window);
        return ui::Element(ui::stack(std::move(window), sheet(a))
                               .width(ui::Length::fill())
                               .height(ui::Length::fill()));
    };
    p.theme = [](const App&) { return app_theme(); };
    ui::HarnessOptions options;
    options.fonts_dir = DARV_FONTS_DIR;
    return std::make_unique<SheetHarness>(size, std::move(p), std::move(options));
}

inline ui::Point centre_of(const ui::Rectangle& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The node with this id, failing the test when it is missing.
inline ui::DumpNode node(SheetHarness& h, std::string_view id) {
    ui::DumpNode root = h.dump();
    const ui::DumpNode* n = root.find_id(std::string(id));
    EXPECT_TRUE(n) << "no widget " << id;
    return n ? *n : ui::DumpNode{};
}

inline bool has_id(SheetHarness& h, std::string_view id) {
    ui::DumpNode root = h.dump();
    return root.find_id(std::string(id)) != nullptr;
}

// Clicks the middle of the widget with this id and returns the messages that press sent.
inline std::vector<Message> click_id(SheetHarness& h, std::string_view id) {
    ui::DumpNode n = node(h, id);
    h.clear_log();
    h.click(centre_of(n.bounds));
    return h.messages();
}

// Writes one picture per palette into the folder DARV_SHOTS names, when it is set.
inline void save_palette_shots(SheetHarness& h, const std::string& name) {
    const char* folder = std::getenv("DARV_SHOTS");
    if (!folder || !*folder)
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::array<std::pair<PaletteIndex, const char*>, 3> palettes{
        {{PaletteIndex::Light, "light"}, {PaletteIndex::Dark, "dark"}, {PaletteIndex::Sepia, "sepia"}}};
    const PaletteIndex before = palette_index();
    for (const auto& [index, suffix] : palettes) {
        set_palette_index(index);
        h.send(Message(Message::ModifiersChanged{}));
        std::filesystem::path path = std::filesystem::path(folder) / (name + "-" + suffix + ".png");
        EXPECT_TRUE(h.save_png(path).has_value()) << path;
    }
    set_palette_index(before);
}

} // namespace darv::app::testing
