/*
 * Drives the rename form through App::update alone: StartRename opens it for a name,
 * RenameTextChanged fills in the new one and RenameCharacter submits it, with the outcome read
 * from the overlay, the script and the notice.
 */
#include "panels/support/panel_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using namespace testing;

TEST(Rename, ABlankNewNameIsRefusedAndTheFormStaysOpen) {
    App app = app_with(script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                  {BlockKind::Character, "ALI"},
                                  {BlockKind::Dialogue, "Hello, Ali."}}));
    app.update(Message::StartRename{"ALI"});
    for (std::string blank : {"", "   "}) {
        SCOPED_TRACE("\"" + blank + "\"");
        app.update(Message::RenameTextChanged{blank});
        // Taken after the text change and just before the submit, so an equal revision afterwards
        // shows that the submit itself edited nothing.
        const std::uint64_t revision = app.editor.revision();
        app.update(Message::RenameCharacter{});
        EXPECT_EQ(app.editor.revision(), revision);
        EXPECT_FALSE(app.notice);
        ASSERT_TRUE(app.overlays.rename);
        EXPECT_EQ(app.overlays.rename->old_name, "ALI");
    }
    app.update(Message::RenameTextChanged{"ZARA"});
    app.update(Message::RenameCharacter{});
    EXPECT_FALSE(app.overlays.rename);
    EXPECT_EQ(app.editor.script().blocks[1].text, "ZARA");
    // The mention inside the speech is renamed too, in its own casing: Ali becomes Zara, while the
    // cue becomes ZARA. That cue and this mention are the 2 places of the notice.
    EXPECT_EQ(app.editor.script().blocks[2].text, "Hello, Zara.");
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Renamed ALI to ZARA in 2 places");
}

} // namespace
} // namespace darv::app::panels
