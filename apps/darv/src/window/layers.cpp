/*
 * Decides which overlays are drawn over the window and in what order, all from one table.
 * open_layers walks the rows from bottom to top, asks each whether it is present, builds it, and
 * puts a click-to-close backdrop beneath it where the row asks for one. open_layer_names applies
 * the same two tests but keeps only the names. The position of a row is its stacking order, so
 * moving a row changes what covers what.
 */
#include "window/layers.h"

#include "app/message.h"
#include "app/state.h"
#include "documents/export_panel.h"
#include "kit/empty_states.h"
#include "overlays/command_bar_view.h"
#include "overlays/new_script_sheet.h"
#include "overlays/preferences_sheet.h"
#include "overlays/shortcuts_sheet.h"
#include "panels/alternates_panel.h"
#include "panels/comments_panel.h"
#include "panels/profile_panel.h"
#include "panels/rename_panel.h"
#include "panels/scene_note_panel.h"
#include "panels/title_page_panel.h"
#include "serial/episodes_panel.h"
#include "versions/versions_panel.h"
#include "window/notice_bar.h"

#include <array>

namespace darv::app::window {

namespace {

using Built = std::optional<ui::Element>;

// The named wrappers give the table one signature, turning whatever the view returns into a Built.
Built preferences_layer(const App& app) {
    return overlays::preferences_sheet(app);
}

Built new_script_layer(const App& app) {
    return overlays::new_script_sheet(app);
}

Built shortcuts_layer(const App& app) {
    return overlays::shortcuts_sheet(app);
}

// Taking the view as a template argument makes each use a plain function that fits the table. The
// result always holds an element, so for these rows the present test alone decides whether the
// layer shows.
template <ui::Element (*View)(const App&)>
Built panel(const App& app) {
    return View(app);
}

Built notice_layer(const App& app) {
    return notice_bar(app);
}

Built command_bar_layer(const App& app) {
    return overlays::command_bar_view(app);
}

// clang-format off
// One row per layer, in drawing order: name, present when, built by, backdrop beneath.
const std::array<LayerSlot, 14> layer_table{{
    {"preferences", [](const App& a) { return a.overlays.preferences_open; },              preferences_layer, LayerBackdrop::Click},
    {"versions",    [](const App& a) { return a.overlays.versions_panel.has_value(); },    panel<versions::versions_panel>,  LayerBackdrop::None}, // draws its own backdrop; versions panel
    {"title-page",  [](const App& a) { return a.overlays.title_page_open; },               panel<panels::title_page_panel>,  LayerBackdrop::Click}, // title-page panel
    {"scene-note",  [](const App& a) { return a.side.scene_note_target.has_value(); },     panel<panels::scene_note_panel>,  LayerBackdrop::Click}, // scene-note panel
    {"comments",    [](const App& a) { return a.side.comment_composer.block.has_value(); }, panel<panels::comments_panel>,  LayerBackdrop::Click}, // comments panel
    {"alternates",  [](const App& a) { return a.overlays.alternates_target.has_value(); }, panel<panels::alternates_panel>,  LayerBackdrop::Click}, // alternates panel
    {"episodes",    [](const App& a) { return a.overlays.new_episode_sheet_open; },        panel<serial::episodes_panel>,  LayerBackdrop::None}, // draws its own backdrop; episodes panel
    {"profile",     [](const App& a) { return a.side.profile_target.has_value(); },        panel<panels::profile_panel>,  LayerBackdrop::Click}, // character profile panel
    {"export",      [](const App& a) { return a.overlays.export_panel_open; },             panel<documents::export_panel>,  LayerBackdrop::None}, // draws its own backdrop; export panel
    {"rename",      [](const App& a) { return a.overlays.rename.has_value(); },            panel<panels::rename_panel>,  LayerBackdrop::Click}, // character rename panel
    {"new-script",  [](const App& a) { return a.overlays.new_script_open; },               new_script_layer,  LayerBackdrop::Click},
    {"notice",      [](const App& a) { return a.notice.has_value(); },                     notice_layer,      LayerBackdrop::None},
    {"shortcuts",   [](const App& a) { return a.overlays.shortcuts_open; },                shortcuts_layer,   LayerBackdrop::None},
    {"command-bar", [](const App& a) { return a.overlays.command_query.has_value(); },     command_bar_layer, LayerBackdrop::None},
}};
// clang-format on

} // namespace

// The span refers to the constant table, which lasts as long as the program, so callers may keep
// it.
std::span<const LayerSlot> overlay_layers() {
    return layer_table;
}

// The result runs from bottom to top, ready to be pushed onto a stack in that order. It may hold
// two entries for one row.
std::vector<Layer> open_layers(const App& app) {
    std::vector<Layer> out;
    for (const LayerSlot& slot : layer_table) {
        // Tested before building, so a closed overlay costs no view work and its builder is not
        // run without the state that the row checks for.
        if (!slot.present(app))
            continue;
        Built built = slot.build(app);
        // A builder can still return nothing. Leaving here, before the backdrop is added, avoids
        // an unseen sheet that catches clicks with no panel above it.
        if (!built)
            continue;
        // Pushed before its panel so that it lies under it but over all earlier layers. An open
        // rename panel gives "rename-backdrop" and then "rename"; "versions" gives a single entry.
        if (slot.backdrop == LayerBackdrop::Click)
            out.push_back({std::string(slot.name) + "-backdrop",
                           click_backdrop(Message(Message::CloseOverlays{}))});
        out.push_back({std::string(slot.name), std::move(*built)});
    }
    return out;
}

// Backdrops are not listed: with preferences and a notice both showing, this gives two names where
// open_layers gives three entries. Each present layer is built just to see whether it yields
// anything and is then dropped, so a call costs about as much as open_layers.
std::vector<std::string_view> open_layer_names(const App& app) {
    std::vector<std::string_view> out;
    for (const LayerSlot& slot : layer_table)
        if (slot.present(app) && slot.build(app))
            out.push_back(slot.name);
    return out;
}

} // namespace darv::app::window
