#pragma once

// Messages that move through the script and change what is shown: going to a scene, a page or a
// paragraph, scrolling, zoom, the side rail and the index-card board with their drags, focus and
// typewriter modes.

#include "app/preferences.h"
#include "app/task.h"

#include <darv/ui/geometry.h>
#include <darv/ui/scrollable.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace darv::app::navigation {

// The index-card board as last drawn, for turning a pointer position into a card or a slot.
struct BoardLayout {
    std::uint64_t columns = 0;
    float card_width = 0;
    bool right_to_left = false;
    bool operator==(const BoardLayout&) const = default;
};

// clang-format off
struct GoToParagraph { std::uint64_t block = 0; bool operator==(const GoToParagraph&) const = default; };
struct JumpToParagraph { std::uint64_t block = 0; bool operator==(const JumpToParagraph&) const = default; };
struct GoToPage { std::uint32_t page = 0; bool operator==(const GoToPage&) const = default; };
struct FitWidth { bool operator==(const FitWidth&) const = default; };
struct NextSceneAtPlace { std::string place; bool operator==(const NextSceneAtPlace&) const = default; };
struct SetRailTab { RailTab tab = RailTab::Scenes; bool operator==(const SetRailTab&) const = default; };
struct HoverScene { std::optional<std::uint64_t> scene; bool operator==(const HoverScene&) const = default; };
struct RailScrolled { ui::Viewport viewport; bool operator==(const RailScrolled&) const = default; };
struct RailRowPressed { std::uint64_t scene = 0; bool operator==(const RailRowPressed&) const = default; };
struct RailPointerMoved { ui::Point point; bool operator==(const RailPointerMoved&) const = default; };
struct PointerLeftList { bool operator==(const PointerLeftList&) const = default; };
struct DragEnded { bool operator==(const DragEnded&) const = default; };
struct ShowBoard { bool operator==(const ShowBoard&) const = default; };
struct BoardCardPressed { std::uint64_t scene = 0; bool operator==(const BoardCardPressed&) const = default; };
struct OpenSceneFromBoard { std::uint64_t scene = 0; bool operator==(const OpenSceneFromBoard&) const = default; };
struct BoardPointerMoved {
    ui::Point point;
    BoardLayout layout;
    bool operator==(const BoardPointerMoved&) const = default;
};
struct BoardScrolled { ui::Viewport viewport; bool operator==(const BoardScrolled&) const = default; };
struct ToggleFocusMode { bool operator==(const ToggleFocusMode&) const = default; };
struct ToggleTypewriter { bool operator==(const ToggleTypewriter&) const = default; };
struct NextCueOfCharacter { std::string name; bool operator==(const NextCueOfCharacter&) const = default; };
struct CentreOnCaret { bool operator==(const CentreOnCaret&) const = default; };
struct GoToScene { std::uint64_t scene = 0; bool operator==(const GoToScene&) const = default; };
struct PagesScrolled { ui::Viewport viewport; bool operator==(const PagesScrolled&) const = default; };
struct ZoomBy { float factor = 1; bool operator==(const ZoomBy&) const = default; };
struct ZoomReset { bool operator==(const ZoomReset&) const = default; };
struct ToggleRail { bool operator==(const ToggleRail&) const = default; };
// After a frame while pages below the view are held back from a start.
struct DrawPagesAhead { bool operator==(const DrawPagesAhead&) const = default; };
// clang-format on

using NavigationMessage =
    std::variant<GoToParagraph, JumpToParagraph, GoToPage, FitWidth, NextSceneAtPlace, SetRailTab,
                 HoverScene, RailScrolled, RailRowPressed, RailPointerMoved, PointerLeftList,
                 DragEnded, ShowBoard, BoardCardPressed, OpenSceneFromBoard, BoardPointerMoved,
                 BoardScrolled, ToggleFocusMode, ToggleTypewriter, NextCueOfCharacter,
                 CentreOnCaret, GoToScene, PagesScrolled, ZoomBy, ZoomReset, ToggleRail,
                 DrawPagesAhead>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, NavigationMessage message);

} // namespace darv::app::navigation
