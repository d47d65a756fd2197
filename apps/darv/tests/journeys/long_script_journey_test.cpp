// A writer works in the middle of a feature-length script: types, splits a paragraph, pastes a
// long one that pushes every later page on, takes it back, and types on the first page. After
// every keystroke the pages are exactly what a whole pagination of the script gives, though only
// the pages around the edit were placed anew. The autosave writes the long script on threads of
// its own, as in the window, while the writer goes on typing.

#include "journeys/support/journey.h"

#include "app/notices.h"

#include <darv/layout/pagination.h>

#include <gtest/gtest.h>

#include <string>

namespace darv::app::journeys {
namespace {

std::vector<std::pair<core::BlockKind, std::string>> blocks_as_typed(const core::Script& script) {
    std::vector<std::pair<core::BlockKind, std::string>> out;
    for (const core::Block& b : script.blocks)
        out.emplace_back(b.kind, b.text);
    return out;
}

// The window's pages against a whole pagination of the script it holds.
void expect_whole_pagination(Journey& j) {
    App& app = j.app();
    const layout::PaginatedScript whole = layout::paginate(app.typesetter, app.editor.script());
    const layout::PaginatedScript& shown = app.pages.paginated;
    ASSERT_EQ(shown.pages.size(), whole.pages.size()) << j.where();
    for (std::size_t p = 0; p < whole.pages.size(); ++p)
        ASSERT_EQ(shown.pages[p], whole.pages[p]) << j.where() << ", page " << p;
    EXPECT_EQ(shown.first_page, whole.first_page) << j.where();
    EXPECT_EQ(shown.layouts.size(), whole.layouts.size()) << j.where();
}

TEST(LongScriptJourney, EditsInTheMiddleKeepThePagesOfAWholePagination) {
    Journey j(with_jobs_on_threads());
    const auto path = j.documents() / "big-fish.fountain";
    write_file(path, read_file(corpus_file("fountain/big-fish.fountain")));
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where();
    const std::size_t pages = j.app().pages.paginated.pages.size();
    ASSERT_GT(pages, 60u);

    // Halfway down the script, a page at a time.
    j.press("Ctrl+End");
    for (std::size_t i = 0; i < pages / 2; ++i)
        j.press("PageUp");
    const std::size_t block = j.app().editor.selection().caret.block;
    ASSERT_GT(j.app().pages.paginated.first_page[block], 20u) << j.where();

    // A letter: only the pages around it are placed anew.
    layout::PaginatedScript before = j.app().pages.paginated;
    j.type("x");
    expect_whole_pagination(j);
    const layout::RedonePages redone = layout::pages_redone(before, j.app().pages.paginated);
    EXPECT_GT(redone.first, 0u) << j.where();
    EXPECT_LE(redone.end - redone.first, 3u) << j.where();

    j.press("Enter");
    expect_whole_pagination(j);
    j.type("Then the river.");
    expect_whole_pagination(j);
    j.press("Backspace");
    expect_whole_pagination(j);

    // A long paragraph pushes every later page on by one or more; undone, they come back.
    j.press("Enter");
    std::string paragraph;
    for (int i = 0; i < 60; ++i)
        paragraph += "The water rises over the road and nobody speaks of it. ";
    j.paste(paragraph);
    expect_whole_pagination(j);
    EXPECT_GT(j.app().pages.paginated.pages.size(), pages) << j.where();
    j.press("Ctrl+Z");
    expect_whole_pagination(j);

    // The first page.
    j.press("Ctrl+Home");
    j.type("y");
    expect_whole_pagination(j);

    // A pause long enough for the autosave to start writing the whole script, and the last key
    // typed while it writes; the program dies after the next tick, and the restored script is
    // the one on screen, with the key typed during the write.
    j.type("Fog");
    bool overlapped = false;
    for (int tries = 0; tries < 5 && !overlapped; ++tries) {
        overlapped = j.type_while_autosave_writes(".");
        if (!overlapped)
            j.type("z");
    }
    ASSERT_TRUE(overlapped) << j.where() << ": no autosave was ever seen writing";
    expect_whole_pagination(j);
    const auto on_screen = blocks_as_typed(j.script());
    j.wait_seconds(3);
    j.settle();
    j.restart();
    ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
    ASSERT_TRUE(std::holds_alternative<NoticeAction::RestoreRecovery>(j.app().notice->action->value))
        << j.where() << ": " << j.notice().value_or("");
    j.click_text("Restore");
    EXPECT_EQ(blocks_as_typed(j.script()), on_screen) << j.where();
    EXPECT_NE(on_screen[0].second.find("Fog"), std::string::npos) << on_screen[0].second;
}

// Pasting several paragraphs at once, taking them back, joining two blocks and typing at the
// very end: the editor tells the pagination which blocks each edit replaced, and the pages stay
// those of a whole pagination. A letter compares no block of the script with the last
// pagination's (the typesetter starts no new generation for it).
TEST(LongScriptJourney, PastedParagraphsAndTheirUndoKeepThePagesOfAWholePagination) {
    Journey j(with_jobs_on_threads());
    const auto path = j.documents() / "big-fish.fountain";
    write_file(path, read_file(corpus_file("fountain/big-fish.fountain")));
    j.restart({path.string()});
    const std::size_t pages = j.app().pages.paginated.pages.size();
    ASSERT_GT(pages, 60u);
    j.press("Ctrl+End");
    for (std::size_t i = 0; i < pages / 3; ++i)
        j.press("PageUp");

    // (The check's own whole pagination starts a generation: it comes after.)
    const std::uint64_t generation = j.app().typesetter.generation();
    j.type("x");
    EXPECT_EQ(j.app().typesetter.generation(), generation)
        << j.where() << ": a letter compared every block";
    expect_whole_pagination(j);

    j.paste("The first of three.\nThe second, longer than the first by a few words.\nThe third.");
    expect_whole_pagination(j);
    j.press("Ctrl+Z");
    expect_whole_pagination(j);
    j.press("Home");
    j.press("Backspace");
    expect_whole_pagination(j);
    j.press("Ctrl+Z");
    expect_whole_pagination(j);

    j.press("Ctrl+End");
    j.type("z");
    expect_whole_pagination(j);
    j.press("Enter");
    j.type("THE END");
    expect_whole_pagination(j);
}

} // namespace
} // namespace darv::app::journeys
