#include "flow_fixture.h"

#include "documents/document_claim.h"
#include "kit/ui_text.h"

#include <darv/formats/fountain.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;

std::string_view english(std::size_t slot) {
    return ui_text(UiLanguage::English).get(slot);
}

// Another running copy has the file open (its lock stands for it here): this copy reads it, never
// writes it, and takes it over once the other copy has let go.
TEST_F(DocumentFlow, AFileOpenInAnotherCopyIsNeverWrittenFromThisOne) {
    const fs::path folder = app.document.recovery_file->parent_path();
    const fs::path film = file("film.darv");
    ASSERT_TRUE(store::save_document(film, formats::read_fountain("INT. ROOM - DAY\n\nRain.\n")));
    const std::string on_disk = read_file(film);
    auto other_copy = documents::lock_document(folder, film);
    ASSERT_TRUE(other_copy);

    drive(Message::OpenPath{file("./film.darv")});
    EXPECT_EQ(app.editor.script().blocks.front().text, "INT. ROOM - DAY");
    EXPECT_FALSE(app.document.document_path) << "an untitled copy";
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, english(572));

    type("Thunder. ");
    auto jobs = run_jobs(app.update(Message::AutosaveTick{}));
    ASSERT_EQ(jobs.size(), 1u);
    app.update(std::move(jobs.front()));
    EXPECT_TRUE(fs::exists(*app.document.recovery_file)) << "the copy's work is kept";

    answer_path(film);
    drive(Message::SaveAs{});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, english(573));
    EXPECT_EQ(read_file(film), on_disk);
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // The other copy ends: the file opens as itself, and this copy now keeps others out.
    other_copy.reset();
    answer_button(1); // Don't Save
    drive(Message::OpenRecent{film});
    EXPECT_EQ(app.document.document_path, film);
    EXPECT_FALSE(documents::lock_document(folder, film));

    // A new script lets go of it.
    drive(Message::NewBlankScript{});
    EXPECT_TRUE(documents::lock_document(folder, film));
}

} // namespace
} // namespace darv::app::testing
