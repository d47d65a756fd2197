/*
 * Checks how comments are quoted, written, resolved, edited and deleted, first through the plain
 * quoting function and then by sending messages to an App and reading back its state. A comment
 * lives in its block in the editor's script, while the composer in `app.side` holds only a block
 * index, a quote, a mode and a separate text area. Opening the composer sets the target, typing
 * fills the area, and saving writes the area's text to the script. Many tests compare the undo
 * depth or the revision, since a message that changes nothing must leave both as they were.
 */
#include "panels/comments.h"

#include "kit/count_labels.h"
#include "panels/support/panel_fixture.h"

#include <darv/core/date.h>

#include <gtest/gtest.h>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using namespace testing;

// The tests address these blocks by index: 0 is the heading, 1 the action, 2 the cue and 3 the
// dialogue.
core::Script comment_scene() {
    return script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                      {BlockKind::Action, "Ali waits by the door."},
                      {BlockKind::Character, "ALI"},
                      {BlockKind::Dialogue, "Are you coming?"}});
}

// The quote and author keep their defaults. The day is fixed, so a comment made here doesn't
// depend on when the test runs.
core::Comment comment(std::string text, bool resolved = false) {
    core::Comment c;
    c.text = std::move(text);
    c.day = "2026-01-02";
    c.resolved = resolved;
    return c;
}

// Text goes in at the area's caret and adds to what is there, so after "Second" is loaded, writing
// "!" gives "Second!".
void write(App& app, std::string_view text) {
    type_into<Message::CommentEdited>(app, text);
}

TEST(CommentQuote, KeepsEightyCharactersCutAtASpace) {
    const std::string eighty(80, 'a');
    // The first eighty characters are the 76 w's and " tai", so the cut falls inside a word and
    // goes back to the space after the w's.
    const std::string words = std::string(76, 'w') + " tail-of-a-long-word-that-runs-past-eighty";
    struct Case {
        std::string_view name;
        std::string text, quote;
    } cases[] = {
        {"short text is whole", "A few words", "A few words"},
        {"exactly eighty is whole", eighty, eighty},
        {"eighty-one without a space is cut at eighty", eighty + "b", eighty + "…"},
        {"a cut inside a word goes back to the last space", words, std::string(76, 'w') + "…"},
        {"characters, not bytes, are counted", std::string(70, 'x') + " ببببب end",
         std::string(70, 'x') + " ببببب end"},
        {"trailing white space before the cut goes", "one two   " + std::string(75, 'q'),
         "one two…"},
    };
    // The Arabic-script case has 70 + 1 + 5 + 1 + 3 = 80 characters but 85 bytes in UTF-8, so a
    // limit counted in bytes would shorten it. In the last case the cut goes back past the q's to
    // the three spaces, which must all go before the ellipsis is added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(comment_quote(c.text), c.quote);
    }
}

TEST(Comments, ASelectionInOneParagraphIsQuotedAndSpanningOnesAreNot) {
    core::Script script = comment_scene();
    script.blocks[1].text = std::string(70, 'a') + " word" + std::string(30, 'b'); // 106 chars
    App app = app_with(script);
    // A hundred characters are selected, too many for a quote. The first eighty end inside the
    // long word, so the quote goes back to the space at 70 and holds just the a's.
    app.editor.set_selection(1, 0, 1, 100);
    Task t = app.update(Message::AddComment{});
    EXPECT_EQ(operation_ids(t).back(), "comment");
    EXPECT_EQ(app.side.comment_composer.quote, std::string(70, 'a') + "…");
    EXPECT_EQ(app.side.comment_composer.block, 1u);

    // The selection starts in block 1 and ends in block 3, where the caret is. No quote can stand
    // for several paragraphs, so the one left from the first AddComment has to be cleared too.
    app.editor.set_selection(1, 2, 3, 3);
    app.update(Message::AddComment{});
    EXPECT_EQ(app.side.comment_composer.quote, "");
    EXPECT_EQ(app.side.comment_composer.block, 3u) << "the caret's paragraph";
}

TEST(Comments, SavingAddsOneAndKeepsTheComposerOpenForTheNext) {
    App app = app_with(comment_scene());
    app.editor.set_selection(1, 0, 1, 3);
    app.update(Message::AddComment{});
    // The spaces at both ends are there to be trimmed: the stored text is "Too slow".
    write(app, "  Too slow  ");
    app.update(Message::SaveComment{});
    const auto& comments = app.editor.script().blocks[1].comments;
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].quote, "Ali");
    EXPECT_EQ(comments[0].text, "Too slow");
    EXPECT_EQ(comments[0].author, "");
    EXPECT_EQ(comments[0].day, core::civil_date(current_local_day()));
    EXPECT_FALSE(comments[0].resolved);
    // After a save the composer stays on the same block but drops its quote and text. The second
    // comment therefore lands on block 1 too, with an empty quote.
    EXPECT_EQ(app.side.comment_composer.mode(), ComposerMode::New);
    EXPECT_EQ(app.side.comment_composer.quote, "");
    EXPECT_EQ(app.side.comment_area.text, "");

    write(app, "Second");
    app.update(Message::SaveComment{});
    ASSERT_EQ(app.editor.script().blocks[1].comments.size(), 2u);
    EXPECT_EQ(app.editor.script().blocks[1].comments[1].quote, "");

    // A blank composer saves nothing.
    const std::uint64_t revision = app.editor.revision();
    write(app, "   ");
    app.update(Message::SaveComment{});
    // An unchanged revision shows that the script wasn't touched, and the area keeps its three
    // spaces because nothing was saved.
    EXPECT_EQ(app.editor.revision(), revision);
    EXPECT_EQ(app.side.comment_area.text, "   ");
}

TEST(Comments, ResolveReopenAndUnchangedEditsCostOneUndoStepOrNone) {
    core::Script script = comment_scene();
    script.blocks[1].comments = {comment("First"), comment("Second")};
    App app = app_with(script);
    // The selection is in block 3, away from the comments in block 1, so a resolve that moved the
    // caret to its comment would show.
    app.editor.set_selection(3, 1, 3, 4);
    auto depth = [&] { return app.editor.history().undo.size(); };
    const std::size_t start = depth();

    app.update(Message::SetCommentResolved{1, 0, true});
    EXPECT_TRUE(app.editor.script().blocks[1].comments[0].resolved);
    EXPECT_EQ(depth(), start + 1);
    app.update(Message::SetCommentResolved{1, 0, true});
    EXPECT_EQ(depth(), start + 1) << "resolving a resolved comment adds nothing";
    app.update(Message::SetCommentResolved{1, 0, false});
    EXPECT_EQ(depth(), start + 2);
    EXPECT_EQ(app.editor.selection().start(), (editor::TextPos{3, 1})) << "selection kept";
    EXPECT_EQ(app.editor.selection().end(), (editor::TextPos{3, 4}));
    // The script has four blocks and block 1 has two comments, so the first message names a
    // missing block and the second a missing comment. Neither may add an undo step.
    app.update(Message::SetCommentResolved{9, 0, true});
    app.update(Message::SetCommentResolved{1, 7, true});
    EXPECT_EQ(depth(), start + 2);

    // Editing with the body unchanged adds no step but leaves the composer on a new comment.
    app.update(Message::ShowComments{1});
    app.update(Message::EditComment{1, 1});
    // EditComment leaves the stored body waiting as pending text, and it has to be typed into the
    // area before the area can be read or added to.
    type_pending(app);
    ASSERT_EQ(app.side.comment_area.text, "Second");
    EXPECT_EQ(app.side.comment_composer.mode(), ComposerMode::Edit);
    app.update(Message::SaveComment{});
    EXPECT_EQ(depth(), start + 2);
    EXPECT_EQ(app.side.comment_composer.mode(), ComposerMode::New);

    app.update(Message::EditComment{1, 1});
    type_pending(app);
    write(app, "!");
    app.update(Message::SaveComment{});
    EXPECT_EQ(app.editor.script().blocks[1].comments[1].text, "Second!");
    EXPECT_EQ(depth(), start + 3);
    app.update(Message::Undo{});
    EXPECT_EQ(app.editor.script().blocks[1].comments[1].text, "Second");
}

TEST(Comments, DeletingOneBeforeTheEditedCommentReturnsToNewAndUndoBringsItBack) {
    core::Script script = comment_scene();
    script.blocks[1].comments = {comment("First"), comment("Second")};
    App app = app_with(script);
    app.update(Message::ShowComments{1});
    app.update(Message::EditComment{1, 1});
    // Removing "First" moves "Second" from index 1 to index 0. A composer still editing index 1
    // would point past the end, so it goes back to a new comment.
    app.update(Message::DeleteComment{1, 0});
    EXPECT_EQ(app.side.comment_composer.mode(), ComposerMode::New);
    ASSERT_EQ(app.editor.script().blocks[1].comments.size(), 1u);
    app.update(Message::Undo{});
    ASSERT_EQ(app.editor.script().blocks[1].comments.size(), 2u);
    EXPECT_EQ(app.editor.script().blocks[1].comments[0].text, "First");
    // Edits of missing comments do nothing.
    const std::uint64_t revision = app.editor.revision();
    app.update(Message::DeleteComment{1, 5});
    app.update(Message::EditComment{8, 0});
    EXPECT_EQ(app.editor.revision(), revision);
}

TEST(Comments, GoingToACommentRetargetsANewComment) {
    App app = app_with(comment_scene());
    app.editor.set_selection(1, 0, 1, 3);
    app.update(Message::AddComment{});
    // The composer was opened on block 1 with "Ali" quoted. That quote doesn't belong to block 3,
    // so it is dropped as the target moves, and the caret goes to the start of the block.
    app.update(Message::GoToComment{3});
    EXPECT_EQ(app.side.comment_composer.block, 3u);
    EXPECT_EQ(app.side.comment_composer.quote, "");
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{3, 0}));
}

TEST(Comments, ShowResolvedIsKeptWhileOpenAndResetWhenReopened) {
    App app = app_with(comment_scene());
    app.update(Message::ShowResolvedComments{true});
    EXPECT_FALSE(app.side.comment_composer.show_resolved) << "no composer, no change";
    app.update(Message::ShowComments{std::nullopt});
    app.update(Message::ShowResolvedComments{true});
    // Showing comments again while the composer is open keeps the choice; only closing it and
    // opening it afresh resets it.
    app.update(Message::ShowComments{2});
    EXPECT_TRUE(app.side.comment_composer.show_resolved);
    app.update(Message::EditSceneNote{0}); // another side editor closes the composer
    EXPECT_EQ(app.side.comment_composer.mode(), ComposerMode::Closed);
    app.update(Message::ShowComments{2});
    EXPECT_FALSE(app.side.comment_composer.show_resolved);
}

// The composer holds block indices; blocks added or removed before them while it is open must
// not send the comment to another paragraph or edit another comment.
TEST(Comments, TheComposerFollowsItsParagraphWhenBlocksComeAndGo) {
    core::Script script = comment_scene();
    script.blocks[3].comments = {comment("First"), comment("Second")};
    App app = app_with(script);
    app.update(Message::ShowComments{3});
    app.update(Message::EditComment{3, 1});
    type_pending(app);
    core::Block extra;
    extra.text = "A new line at the top.";
    // Two blocks go in at the top directly through the editor, not by a message, so the composer's
    // index 3 is out of date until a later update moves it to 5.
    app.editor.replace_blocks(0, 0, {extra, extra}, 0, 0, editor::EditKind::Structure);
    write(app, " edited");
    app.update(Message::SaveComment{});
    const auto& blocks = app.editor.script().blocks;
    ASSERT_EQ(blocks[5].comments.size(), 2u);
    EXPECT_EQ(blocks[5].comments[1].text, "Second edited");
    EXPECT_EQ(blocks[5].comments[0].text, "First");
    EXPECT_EQ(app.side.comment_composer.block, 5u);

    // The target paragraph removed: the composer closes and its text is kept.
    write(app, "Kept text");
    // The script now has six blocks and the end of the range is exclusive, so blocks 4 and 5 go,
    // the second being the composer's target.
    app.editor.replace_blocks(4, 6, {}, 0, 0, editor::EditKind::Structure);
    app.update(Message::SaveComment{});
    EXPECT_EQ(app.side.comment_composer.mode(), ComposerMode::Closed);
    EXPECT_EQ(app.side.comment_area.text, "Kept text");
    // Closing isn't enough: the text must not have been saved to some other block that the old
    // index might reach.
    for (const core::Block& b : app.editor.script().blocks)
        for (const core::Comment& c : b.comments)
            EXPECT_NE(c.text, "Kept text");
}

} // namespace
} // namespace darv::app::panels
