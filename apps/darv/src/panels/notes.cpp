/*
 * Opens scene notes and character profiles in their text areas and writes edits back to the
 * script. Opening closes the overlays, loads the stored text, records the target and asks for
 * focus. Later gestures go to the matching action function, which ignores them while no target is
 * set and otherwise stores the area's text under that target.
 */
#include "panels/notes.h"

#include "app/message.h"
#include "app/state.h"
#include "pages/app_pages.h"
#include "panels/notes_area.h"

#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <algorithm>

namespace darv::app::panels {

namespace {

// Focus is requested by these ids, so the text areas must carry the same strings.
constexpr std::string_view scene_note_id = "scene-note";
constexpr std::string_view profile_id = "character-profile";

} // namespace

// Finds the nearest scene heading at or above the caret; there is none when the caret stands
// before the first one.
std::optional<std::uint64_t> current_scene_index(const App& app) {
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (blocks.empty())
        return std::nullopt;
    // The caret's block is held to the last existing one. The empty script has already returned,
    // so the subtraction cannot wrap.
    std::size_t at = std::min(app.editor.selection().caret.block, blocks.size() - 1);
    // Tests before it decrements, so an unsigned index can count down through 0: from block 2 the
    // body sees 2, 1 and 0, then stops.
    for (std::size_t i = at + 1; i-- > 0;)
        if (blocks[i].kind == core::BlockKind::SceneHeading)
            return i;
    return std::nullopt;
}

std::optional<std::uint64_t> scene_index_or_current(const App& app,
                                                    std::optional<std::uint64_t> block) {
    return block ? block : current_scene_index(app);
}

// The overlays close even when the block is no scene heading, so their task is returned on that
// path as well.
Task open_scene_note(App& app, std::uint64_t block) {
    Task closing = close_overlays(app);
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    if (block >= blocks.size() || blocks[block].kind != core::BlockKind::SceneHeading)
        return closing;
    load_area(app, PendingArea::SceneNote, blocks[block].note);
    app.side.scene_note_target = block;
    return Task::batch({std::move(closing), Task::focus(std::string(scene_note_id))});
}

Task open_scene_note_at(App& app, std::uint64_t block) {
    app.main.report_open = false;
    pages::render_visible_pages(app);
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    Task going = Task::none();
    if (block < blocks.size() && blocks[block].kind == core::BlockKind::SceneHeading) {
        // The message wants the scene's place among the headings, not its block: with headings at
        // 0, 4 and 9, block 9 becomes ordinal 2.
        auto ordinal = std::uint64_t(
            std::count_if(blocks.begin(), blocks.begin() + std::ptrdiff_t(block),
                          [](const core::Block& b) { return b.kind == core::BlockKind::SceneHeading; }));
        going = app.update(Message::GoToSceneOrdinal{ordinal});
    }
    Task opening = open_scene_note(app, block);
    return Task::batch({std::move(going), std::move(opening)});
}

// Writes to the script only when apply_area_action returns true, so other gestures cause no edit.
Task scene_note_action(App& app, const AreaAction& action) {
    if (!app.side.scene_note_target)
        return Task::none();
    if (apply_area_action(app.side.scene_note_area, action))
        app.editor.set_block_note(*app.side.scene_note_target,
                                  stored_area_text(app.side.scene_note_area.text));
    return Task::none();
}

// An empty note stands for both a missing profile and a name that reduces to nothing. The latter
// returns before the search, so it cannot match a profile with an empty name.
std::string profile_note(const App& app, std::string_view name) {
    std::string_view key = core::trim_white_space(core::character_key(name));
    if (key.empty())
        return {};
    for (const core::Profile& p : app.editor.script().profiles)
        if (core::upper_eq(p.name, key))
            return p.note;
    return {};
}

// A character without a profile opens with an empty area. The name is kept as given, and
// profile_note_action later passes it to set_character_note.
Task open_character_profile(App& app, const std::string& name) {
    Task closing = close_overlays(app);
    load_area(app, PendingArea::Profile, profile_note(app, name));
    app.side.profile_target = name;
    return Task::batch({std::move(closing), Task::focus(std::string(profile_id))});
}

Task profile_note_action(App& app, const AreaAction& action) {
    if (!app.side.profile_target)
        return Task::none();
    if (apply_area_action(app.side.profile_area, action))
        app.editor.set_character_note(*app.side.profile_target,
                                      stored_area_text(app.side.profile_area.text));
    return Task::none();
}

} // namespace darv::app::panels
