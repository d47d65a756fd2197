#pragma once

// The window's layer table: every panel, sheet and bar that can float above the pages, in the
// one order they are drawn. Each row says when its layer is present, what builds it and
// whether a transparent backdrop that closes every overlay goes beneath it. A row whose builder
// gives nothing adds nothing: its panel is not part of the window yet.

#include <darv/ui/ui.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::window {

enum class LayerBackdrop : std::uint8_t { Click, None };

struct LayerSlot {
    std::string_view name;
    bool (*present)(const App&);
    std::optional<ui::Element> (*build)(const App&);
    LayerBackdrop backdrop;
};

// The rows in drawing order, the base excluded.
std::span<const LayerSlot> overlay_layers();

struct Layer {
    std::string key;
    ui::Element element;
};
// The layers the App's state asks for, each backdrop before its panel.
std::vector<Layer> open_layers(const App& app);
// The names of the layers that would be drawn, for tests.
std::vector<std::string_view> open_layer_names(const App& app);

} // namespace darv::app::window
