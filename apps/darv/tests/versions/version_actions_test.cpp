/*
 * Sends version messages to the app and compares the result in three places: the rows in the .darv
 * file, the notice and the open panel's list. The fixture first turns a Fountain script into a
 * .darv file, since versions are stored only there. Most tests then save a version, change the
 * last paragraph and act on a version by its id. Rows come newest first, so the front row is the
 * one just added.
 */
#include "../documents/flow_fixture.h"
#include "kit/count_labels.h"
#include "versions/version_actions.h"

#include <darv/core/date.h>
#include <darv/store/snapshots.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using store::SnapshotKind;

// Uses the app's own label function, so the expected text follows the current date. The `false`
// asks for English; the Urdu test passes `true`.
std::string today_label() {
    return date_label(false, core::civil_date(current_local_day()));
}

// The number is the place among named versions, so `draft(2)` starts with "Draft 2 · ".
std::string draft(int n) {
    return "Draft " + std::to_string(n) + " · " + today_label();
}

// Starts every test with play.darv saved and no versions in it, so the first saved version is
// Draft 1.
struct Versions : DocumentFlow {
    fs::path darv = file("play.darv");

    Versions() {
        write_file(file("play.fountain"), "INT. ROOM - DAY\n\nShe waits.\n");
        drive(Message::OpenPath{file("play.fountain")});
        // The file dialog's answer is set before the message that asks for it, since `drive` runs
        // the task that opens the dialog.
        answer_path(darv);
        drive(Message::SaveAs{});
    }

    // Types at the end of the last paragraph.
    void append(std::string_view text) {
        // Needs a script with at least one block: with none, `size() - 1` would wrap around and
        // `back()` would be invalid.
        const auto& blocks = app.editor.script().blocks;
        app.editor.set_caret(blocks.size() - 1, blocks.back().text.size(),
                             editor::SelectMode::Move);
        app.editor.type_text(text);
    }

    // The result is read without a check, so the file must exist and be readable.
    std::vector<store::SnapshotInfo> stored() const { return *store::list_snapshots(darv, 0); }
    std::vector<std::string> stored_labels() const {
        std::vector<std::string> labels;
        for (const auto& row : stored())
            labels.push_back(row.label);
        return labels;
    }
    // Call only after a version was stored, as `front()` needs a row.
    versions::VersionId newest_id() const { return versions::VersionId(stored().front().id); }
    // Returns the last paragraph, the one `append` types into.
    std::string first_text() const { return app.editor.script().blocks.back().text; }
};

TEST_F(DocumentFlow, SaveVersionWithoutADarvFileOffersSaveAsAndSavesTheVersionThere) {
    write_file(file("play.fountain"), "INT. ROOM - DAY\n\nShe waits.\n");
    drive(Message::OpenPath{file("play.fountain")});
    drive(Message::SaveVersion{});
    ASSERT_TRUE(app.notice);
    // `rfind` with position 0 matches only at the start, so this tests the opening words and
    // leaves the rest of the text free.
    EXPECT_EQ(app.notice->text.rfind("Versions are kept inside a .darv file.", 0), 0u);
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::SaveAsDocument{}});
    EXPECT_FALSE(app.notice->expires_at);

    answer_path(file("kept.darv"));
    // One message both saves the file and stores the version the user first asked for, so exactly
    // one row must follow.
    drive(Message::SaveAsForVersion{});
    EXPECT_EQ(app.document.document_path, file("kept.darv"));
    const auto rows = *store::list_snapshots(file("kept.darv"), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, draft(1));
    EXPECT_EQ(rows[0].kind, SnapshotKind::Named);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Saved version “" + draft(1) + "”");
    EXPECT_EQ(app.notice->action,
              NoticeAction{NoticeAction::RenameVersion{versions::VersionId(rows[0].id)}});
}

TEST_F(Versions, NamedVersionsCountOnAndARenamedAutomaticOneCountsAsNamed) {
    drive(Message::SaveVersion{});
    append(" Again.");
    drive(Message::SaveVersion{});
    append(" Exported.");
    // Added straight to the store as an automatic version. It takes no draft number as long as its
    // kind is Export.
    ASSERT_TRUE(*store::add_snapshot(darv, app.editor.script(), "Exported PDF · x", 0,
                                     SnapshotKind::Export));
    EXPECT_EQ(stored_labels(), (std::vector<std::string>{"Exported PDF · x", draft(2), draft(1)}));

    // Only white space: nothing changes, and the rename ends.
    const versions::VersionId exported = newest_id();
    // The task is kept because opening the field also has to move the focus there.
    Task focus = drive(Message::StartVersionRename{exported});
    ASSERT_TRUE(app.overlays.versions_panel) << "renaming from a notice opens the panel";
    EXPECT_EQ(app.overlays.versions_panel->rename_text, "Exported PDF · x");
    EXPECT_EQ(focus.leaves().size(), 2u) << "focus and select the field";
    drive(Message::VersionNameChanged{" \t "});
    drive(Message::RenameVersion{});
    EXPECT_FALSE(app.overlays.versions_panel->renaming);
    // Still Export, so an empty name does not turn an automatic version into a named one.
    EXPECT_EQ(stored().front().kind, SnapshotKind::Export);

    drive(Message::StartVersionRename{exported});
    drive(Message::VersionNameChanged{"  Keep me "});
    drive(Message::RenameVersion{});
    EXPECT_EQ(stored().front().label, "Keep me");
    // Renaming changes the kind as well as the label, and the spaces around the name are cut.
    EXPECT_EQ(stored().front().kind, SnapshotKind::Named);
    EXPECT_EQ(app.overlays.versions_panel->versions.front().label, "Keep me") << "list re-read";

    drive(Message::SaveVersion{});
    // Draft 1, Draft 2 and "Keep me" make three named versions, so the next is number 4. Had the
    // renamed export not counted, it would be 3.
    EXPECT_EQ(stored().front().label, draft(4));
}

TEST_F(Versions, UrduLabelsUseUrduDigitsAndMonths) {
    app.prefs.ui_language = UiLanguage::Urdu;
    drive(Message::SaveVersion{});
    const std::string label = stored().front().label;
    // The draft number and the date both change script, and the separator is the Urdu comma in
    // place of the middle dot.
    EXPECT_EQ(label, "مسودہ ۱، " + date_label(true, core::civil_date(current_local_day())));
    EXPECT_EQ(app.notice->text, "نسخہ “" + label + "” محفوظ ہو گیا");
}

TEST_F(Versions, TheRenameFieldNeedsARenameUnderWay) {
    drive(Message::ShowVersions{});
    ASSERT_TRUE(app.overlays.versions_panel);
    // No row is being renamed, so the typed text must not be kept for a later rename.
    drive(Message::VersionNameChanged{"typed"});
    EXPECT_EQ(app.overlays.versions_panel->rename_text, "");
    EXPECT_TRUE(drive(Message::StartVersionRename{999}).is_none()) << "no such row";
    drive(Message::ShowVersions{});
    EXPECT_FALSE(app.overlays.versions_panel) << "a second press closes the panel";
}

TEST_F(Versions, DeleteThenUndoBringsBackOnlyTheLatestDeletionWithItsIdAndTime) {
    drive(Message::SaveVersion{});
    append(" Two.");
    drive(Message::SaveVersion{});
    // Newest first: `before[0]` is Draft 2 and `before[1]` is Draft 1.
    const auto before = stored();
    drive(Message::ShowVersions{});

    drive(Message::DeleteVersion{versions::VersionId(before[1].id)});
    // The second deletion takes over the single undo place, so Draft 1 can no longer be brought
    // back.
    drive(Message::DeleteVersion{versions::VersionId(before[0].id)});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Deleted “" + draft(2) + "”");
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::UndoVersionDelete{}});
    EXPECT_FALSE(app.notice->expires_at);
    EXPECT_TRUE(app.overlays.versions_panel->versions.empty());

    drive(Message::UndoVersionDelete{});
    EXPECT_FALSE(app.notice);
    // Compares whole rows, so the version must return with its old id and time and not as a new
    // copy.
    EXPECT_EQ(stored(), std::vector<store::SnapshotInfo>{before[0]});
    EXPECT_EQ(app.overlays.versions_panel->versions, stored());
    drive(Message::UndoVersionDelete{});
    EXPECT_EQ(stored().size(), 1u) << "nothing left to undo";
}

TEST_F(Versions, DeletingTheComparedVersionClosesTheComparison) {
    drive(Message::SaveVersion{});
    // The comparison is set up by hand, with just the id and label. The id must match the deleted
    // version for it to close.
    app.document.compare_view = CompareState{};
    app.document.compare_view->version_id = newest_id();
    app.document.compare_view->version_label = draft(1);
    app.pages.scroll_y = 120;
    drive(Message::DeleteVersion{newest_id()});
    EXPECT_FALSE(app.document.compare_view);
}

TEST_F(Versions, RestoreKeepsTheCurrentTextAsAVersionFirstAndCountsAsUnsaved) {
    drive(Message::SaveVersion{});
    const versions::VersionId first = newest_id();
    const std::string old_text = first_text();
    append(" Rain begins.");
    // Saving first means that any unsaved state seen after the restore comes from the restore
    // itself.
    drive(Message::Save{});
    const std::string new_text = first_text();
    drive(Message::ShowVersions{});

    Task scroll = drive(Message::RestoreVersion{first});
    EXPECT_EQ(first_text(), old_text);
    EXPECT_EQ(app.document.document_path, darv);
    // No change count reaches this value, so the document stays unsaved until it is written again,
    // and undo cannot make it look saved.
    EXPECT_EQ(app.editor.saved_revision(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(app.editor.has_unsaved_changes()) << "the autosave writes it next";
    EXPECT_EQ(stored().front().label, "Before restoring “" + draft(1) + "”");
    EXPECT_EQ(stored().front().kind, SnapshotKind::Restore);
    // The safety version holds the text with " Rain begins.", so the user can go back to what the
    // restore replaced.
    EXPECT_EQ(store::snapshot_script(darv, stored().front().id)->blocks.back().text, new_text);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text,
              "Restored “" + draft(1) + "”. Your previous text was saved as a version.");
    EXPECT_FALSE(scroll.is_none()) << "the pages go back to the top";
}

TEST_F(Versions, ARestoreThatCannotReadTheVersionChangesNothing) {
    // Typed but not saved, so the test would also notice a loss of unsaved text.
    append(" Kept.");
    const std::string text = first_text();
    drive(Message::RestoreVersion{12345});
    EXPECT_EQ(first_text(), text);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text.rfind("Couldn’t open “", 0), 0u) << app.notice->text;
    // The chosen version has to be read before the safety version is stored. In the other order,
    // each failed restore would leave an extra row.
    EXPECT_TRUE(stored().empty()) << "no safety version without a restore";
}

TEST_F(Versions, MarkingChangesCountsTheParagraphsChangedSinceAVersion) {
    drive(Message::SaveVersion{});
    const versions::VersionId id = newest_id();
    drive(Message::ShowVersions{});
    // Nothing was typed since the version, so the count is zero and the notice says so.
    drive(Message::MarkVersionChanges{id});
    EXPECT_EQ(app.notice->text, "Nothing has changed since “" + draft(1) + "”.");
    EXPECT_FALSE(app.overlays.versions_panel) << "the panel closes";

    // Changes a single paragraph, which gives the singular "1 paragraph" in the notice.
    append(" Rain.");
    drive(Message::ShowVersions{}); // the label comes from the panel's row
    drive(Message::MarkVersionChanges{id});
    EXPECT_EQ(app.notice->text,
              "1 paragraph changed since “" + draft(1) + "”. It is marked in the margin.");
    EXPECT_TRUE(app.editor.script().blocks.back().revision);
}

TEST_F(DocumentFlow, TheVersionsPanelOfAFountainDocumentHoldsNoList) {
    write_file(file("play.fountain"), "INT. ROOM - DAY\n");
    drive(Message::OpenPath{file("play.fountain")});
    drive(Message::ShowVersions{});
    ASSERT_TRUE(app.overlays.versions_panel);
    EXPECT_TRUE(app.overlays.versions_panel->versions.empty());
    EXPECT_FALSE(versions::current_darv_path(app));
    // There is no path to delete from, so the action ends before it touches a store or shows an
    // error.
    drive(Message::DeleteVersion{1});
    EXPECT_FALSE(app.notice) << "a version action without a .darv file does nothing";
}

} // namespace
} // namespace darv::app::testing
