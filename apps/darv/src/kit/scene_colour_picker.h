#pragma once

// The scene colour picker: five colour chips, a no-colour chip and the name of the colour under
// the pointer (or of the current colour), opened in place on a scene row or an index card.

#include <darv/ui/ui.h>

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace darv::app {

// What the picker sends: a colour set on a scene (0-4, 5 for none), and the colour under the
// pointer (0-5, or 6 when it left a chip).
struct SceneColourMessages {
    std::function<std::any(std::size_t scene, std::uint8_t colour)> set;
    std::function<std::any(std::uint8_t colour)> hover;
};

inline constexpr std::uint8_t no_hovered_colour = 6;

// For the board.
ui::Element scene_colour_picker(bool urdu, std::uint8_t current, std::uint8_t hovered,
                                std::size_t scene, const SceneColourMessages& messages);
// For the side panel; the same row.
ui::Element scene_colour_picker_panel(bool urdu, std::uint8_t current, std::uint8_t hovered,
                                      std::size_t scene, const SceneColourMessages& messages);

} // namespace darv::app
