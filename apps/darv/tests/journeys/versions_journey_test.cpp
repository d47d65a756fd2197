// A writer keeps a version of a saved script, writes on, compares the script with the version,
// restores it, and deletes it and takes the deletion back.

#include "journeys/support/journey.h"

#include "app/notices.h"

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

void open_versions(Journey& j) {
    if (!j.app().overlays.versions_panel)
        j.press("Ctrl+Shift+Alt+S");
    ASSERT_TRUE(j.app().overlays.versions_panel) << j.where();
}

std::int64_t only_version(Journey& j) {
    const auto& list = j.app().overlays.versions_panel->versions;
    EXPECT_EQ(list.size(), 1u) << j.where();
    return list.empty() ? 0 : list.front().id;
}

void press_version_button(Journey& j, std::string_view what, std::int64_t id) {
    j.hover("version-" + std::to_string(id));
    j.click("version-" + std::string(what) + "-" + std::to_string(id));
}

TEST(VersionsJourney, SaveEditCompareRestoreDeleteAndUndo) {
    Journey j;
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. STATION - DAWN\n");
    j.type("The first train pulls in.");
    const auto path = j.documents() / "station.darv";
    j.dialogs().path_answers.push_back(std::optional<std::filesystem::path>(path));
    j.press("Ctrl+S");
    ASSERT_TRUE(std::filesystem::exists(path)) << j.where() << ": " << j.notice().value_or("");

    // A version of the script as it stands.
    j.press("Ctrl+Alt+S");
    open_versions(j);
    const std::int64_t id = only_version(j);
    ASSERT_NE(id, 0);
    j.press("Escape");

    // Writing on.
    j.type("\nA porter runs for the doors.");
    ASSERT_TRUE(has_block(j.script(), "A porter runs for the doors."));

    // Compared with the version, the new paragraph shows.
    open_versions(j);
    press_version_button(j, "compare", id);
    ASSERT_TRUE(j.app().document.compare_view) << j.where();
    EXPECT_EQ(j.app().document.compare_view->added, 1u) << j.where();
    EXPECT_TRUE(j.shows("A porter runs for the doors.")) << j.where() << "\n" << j.screen_texts();
    j.snapshot("versions-compare");
    j.press("Escape");
    EXPECT_FALSE(j.app().document.compare_view) << j.where();

    // Restored, the script is the version again.
    open_versions(j);
    press_version_button(j, "restore", id);
    EXPECT_FALSE(has_block(j.script(), "A porter runs for the doors.")) << j.where() << "\n"
                                                                        << j.blocks();
    EXPECT_TRUE(has_block(j.script(), "The first train pulls in."));
    if (j.app().overlays.versions_panel)
        j.press("Escape");

    // Deleted, and the deletion taken back from its notice.
    open_versions(j);
    const auto versions_before = j.app().overlays.versions_panel->versions.size();
    press_version_button(j, "delete", id);
    ASSERT_TRUE(j.app().overlays.versions_panel) << j.where();
    EXPECT_EQ(j.app().overlays.versions_panel->versions.size(), versions_before - 1) << j.where();
    ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
    ASSERT_TRUE(std::holds_alternative<NoticeAction::UndoVersionDelete>(j.app().notice->action->value));
    j.click_text("Undo");
    open_versions(j);
    EXPECT_EQ(j.app().overlays.versions_panel->versions.size(), versions_before) << j.where();
}

} // namespace
} // namespace darv::app::journeys
