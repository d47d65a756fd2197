#pragma once

// Renders one floating panel of an App offscreen at the window's size, in the toolkit's harness
// with the bundled faces, and records the messages its widgets send; pictures go to DARV_SHOTS.

#include "../../kit/support/fonts.h"
#include "app/message.h"
#include "kit/palette.h"

#include <darv/ui/harness.h>
#include <darv/ui/ui.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace darv::app::testing {

struct PanelHost {
    std::function<ui::Element()> build;
};

using PanelHarness = ui::Harness<PanelHost, Message>;

inline std::unique_ptr<PanelHarness> render_panel(std::function<ui::Element()> build,
                                                  ui::Size size = {1360, 880}) {
    ui::Program<PanelHost, Message> program;
    program.boot = [build] { return std::pair{PanelHost{build}, ui::Task<Message>::none()}; };
    program.update = [](PanelHost&, Message) { return ui::Task<Message>::none(); };
    program.view = [](const PanelHost& host) { return host.build(); };
    program.theme = [](const PanelHost&) { return app_theme(); };
    ui::HarnessOptions options;
    options.fonts_dir = ui::default_fonts_dir();
    options.fonts = interface_fonts(options.fonts_dir);
    return std::make_unique<PanelHarness>(size, std::move(program), std::move(options));
}

// Renders the panel in each palette and interface language the test asks for, as
// "<name>-<light|dark>-<en|ur>.png", when DARV_SHOTS names a folder.
inline void save_panel_shots(const std::string& name, UiLanguage& language,
                             const std::function<ui::Element()>& build) {
    const char* dir = std::getenv("DARV_SHOTS");
    if (!dir || !*dir)
        return;
    std::filesystem::create_directories(dir);
    const UiLanguage kept = language;
    const PaletteIndex kept_palette = palette_index();
    for (UiLanguage l : {UiLanguage::English, UiLanguage::Urdu})
        for (PaletteIndex p : {PaletteIndex::Light, PaletteIndex::Dark}) {
            language = l;
            set_palette_index(p);
            auto h = render_panel(build);
            (void)h->save_png(std::filesystem::path(dir) /
                              (name + (p == PaletteIndex::Light ? "-light" : "-dark") +
                               (l == UiLanguage::Urdu ? "-ur" : "-en") + ".png"));
        }
    language = kept;
    set_palette_index(kept_palette);
}

// The nodes of a kind under a node, depth first.
inline void collect_kind(const ui::DumpNode& node, std::string_view kind,
                         std::vector<const ui::DumpNode*>& out) {
    if (node.kind == kind)
        out.push_back(&node);
    for (const auto& child : node.children)
        collect_kind(child, kind, out);
}

inline std::size_t count_text(const ui::DumpNode& node, std::string_view text) {
    std::size_t n = node.text == text ? 1 : 0;
    for (const auto& child : node.children)
        n += count_text(child, text);
    return n;
}

} // namespace darv::app::testing
