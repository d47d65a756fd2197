// A writer saves scripts that other programs also touch: a Fountain file from another tool saved
// with and without an edit, and a Darv script that a file manager renames and a sync client
// replaces while it is open.

#include "journeys/support/journey.h"

#include <darv/formats/fountain.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>

#include <sstream>

namespace darv::app::journeys {
namespace {

namespace fs = std::filesystem;

std::size_t lines_differing(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::string l;
    std::string r;
    std::size_t differing = 0;
    while (true) {
        const bool has_l = static_cast<bool>(std::getline(left, l));
        const bool has_r = static_cast<bool>(std::getline(right, r));
        if (!has_l && !has_r)
            return differing;
        if (has_l != has_r || l != r)
            ++differing;
    }
}

std::string first_block_on_disk(const fs::path& path) {
    auto loaded = store::load_document(path);
    if (!loaded)
        return "unreadable: " + loaded.error().message();
    return loaded->script.blocks.empty() ? "" : loaded->script.blocks.front().text;
}

TEST(SavingJourney, BigFishSavedKeepsEveryByteTheWriterDidNotTouch) {
    Journey j;
    const auto path = j.documents() / "big-fish.fountain";
    const std::string original = read_file(corpus_file("fountain/big-fish.fountain"));
    write_file(path, original);
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where();

    // 1. Ctrl+S with no edit: the file is as it was, and the writer is told it is saved.
    j.press("Ctrl+S");
    EXPECT_EQ(read_file(path), original) << j.where();
    EXPECT_EQ(j.notice().value_or(""), "Saved big-fish.fountain") << j.where();

    // 2. Two words typed at the end of the first scene heading: one line of the file changes.
    j.press("End");
    j.type(" LATER ON");
    j.dialogs().button_answers.push_back(std::size_t{1}); // Overwrite, should anything be named
    j.press("Ctrl+S");
    const std::string saved = read_file(path);
    EXPECT_EQ(lines_differing(original, saved), 1u) << j.where();
    EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where();

    // 3. Another edit at the very end, saved again: that line changes too, and nothing else of
    //    the file the other program wrote.
    j.press("Ctrl+End");
    j.type(" THE END AT LAST");
    j.press("Ctrl+S");
    EXPECT_EQ(lines_differing(original, read_file(path)), 2u) << j.where();
    EXPECT_EQ(lines_differing(saved, read_file(path)), 1u) << j.where();
    EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where();
}

TEST(SavingJourney, ADarvScriptFollowsItsFileAndNeverWritesOverAnotherProgram) {
    Journey j;
    const fs::path film = j.documents() / "film.darv";
    j.type("INT. HOUSE - DAY");
    j.dialogs().path_answers.push_back(std::optional<fs::path>(film));
    j.press("Ctrl+S");
    ASSERT_EQ(j.app().document.document_path, film) << j.where();

    // 1. The file manager renames it: the typing goes on into the renamed file, with no new
    //    file at the old name.
    const fs::path renamed = j.documents() / "film draft 2.darv";
    fs::rename(film, renamed);
    j.type(" NOW");
    j.wait_seconds(3);
    EXPECT_EQ(j.app().document.document_path, renamed) << j.where();
    EXPECT_FALSE(fs::exists(film)) << j.where();
    EXPECT_EQ(first_block_on_disk(renamed), j.script().blocks.front().text) << j.where();
    EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where();

    // 2. A sync client puts another machine's copy in its place: the next autosave asks and
    //    leaves that copy whole.
    ASSERT_TRUE(store::save_document(renamed, formats::read_fountain("EXT. HILL - DAWN\n")));
    j.type(" AGAIN");
    j.wait_seconds(3);
    EXPECT_EQ(first_block_on_disk(renamed), "EXT. HILL - DAWN") << j.where();
    ASSERT_FALSE(j.dialogs().message_requests.empty()) << j.where();
    EXPECT_EQ(j.dialogs().message_requests.back().title,
              "“film draft 2.darv” was changed by another program")
        << j.where();
}

} // namespace
} // namespace darv::app::journeys
