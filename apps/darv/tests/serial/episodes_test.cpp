/*
 * Checks the life of a serial's episodes: adding, switching, moving, cutting and restoring them,
 * and the word counts and labels shown for them. One episode at a time is open in the editor, and
 * the others are stored before and after it in order. Switching stores the open script and loads
 * another one. The caret and the unsaved state survive this, but the undo history starts anew.
 * Episodes keep their ids when their positions change, so the tests compare the list of ids with
 * the open position.
 */
#include "serial/serial_state.h"

#include "app/message.h"
#include "serial/digests.h"
#include "serial/episode_views.h"
#include "kit/count_labels.h"
#include "serial/support/serial_fixture.h"

#include <darv/core/scene_labels.h>

#include <gtest/gtest.h>

namespace darv::app::serial {
namespace {

using core::BlockKind;
using testing::episode_script;
using testing::notice_text;
using testing::script_of;
using testing::serial_app;
using testing::serial_ids;
using testing::stored_episode;

// The text in block 1 differs for each episode, so reading that block tells which one is open.
std::vector<core::Script> three_episodes() {
    return {episode_script("INT. HOUSE - DAY", "One two three."),
            episode_script("EXT. ROOF - NIGHT", "Four five."),
            episode_script("INT. TEA STALL - DAY", "Six.")};
}

TEST(Episodes, NewEpisodeTurnsAPlainScriptIntoASerialOfTwo) {
    App app = testing::app_with(episode_script("INT. HOUSE - DAY", "Zara waits."));
    // Marked as saved first, so that the unsaved state checked below can only come from adding the
    // episode.
    app.editor.set_saved_revision(app.editor.revision());
    app.update(Message::AddEpisode{});
    ASSERT_TRUE(app.document.serial);
    // The plain script becomes the episode with id 0 and the new one takes id 1, which leaves 2 as
    // the next free id.
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(app.document.serial->next_episode_id, 2);
    EXPECT_EQ(notice_text(app), "Episode 2 added, with this serial's page setup and title page.");
    // The new script is one empty scene heading with the caret in it, and it counts as unsaved.
    ASSERT_EQ(app.editor.script().blocks.size(), 1u);
    EXPECT_EQ(app.editor.script().blocks[0].kind, BlockKind::SceneHeading);
    EXPECT_TRUE(app.editor.script().blocks[0].text.empty());
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    // The script that was left is now stored, and its word count has to be available without
    // opening it.
    EXPECT_EQ(app.document.episode_digests.at(0)->words,
              core::script_word_count(episode_script("INT. HOUSE - DAY", "Zara waits.")));
}

TEST(Episodes, NewEpisodeGoesRightAfterTheOpenOne) {
    std::vector<core::Script> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(episode_script("INT. ROOM " + std::to_string(i) + " - DAY", "Words."));
    App app = serial_app(five, 1);
    app.update(Message::AddEpisode{});
    // The ids 0 to 4 are in use, so the new episode gets 5 and goes in after id 1. Its position is
    // 2 counted from zero, which the notice shows as episode 3.
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 1, 5, 2, 3, 4}));
    EXPECT_EQ(open_position(app), 2u);
    EXPECT_EQ(notice_text(app), "Episode 3 added, with this serial's page setup and title page.");
}

TEST(Episodes, NewEpisodeCarriesCentredLinesAndPageSetup) {
    core::Script script = script_of({{BlockKind::Centered, "TEASER"},
                                     {BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                     {BlockKind::Centered, "ACT ONE"},
                                     {BlockKind::Action, "Zara waits."}});
    // The page break belongs to the layout and is carried over with the centred line; the note on
    // the same block is not.
    script.blocks[2].page_break_before = true;
    script.blocks[2].note = "never copied";
    script.settings.paper = core::Paper::A4;
    // The paper size is passed on, but a new episode starts at revision 0 with marking off,
    // whatever the open one has.
    script.settings.revision = 3;
    script.settings.mark_revisions = true;
    App app = testing::app_with(script);
    app.update(Message::AddEpisode{});
    const auto& blocks = app.editor.script().blocks;
    // Four blocks become three: both centred lines stay, the heading between them is emptied and
    // the action is dropped.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].text, "TEASER");
    EXPECT_EQ(blocks[1].kind, BlockKind::SceneHeading);
    EXPECT_TRUE(blocks[1].text.empty());
    EXPECT_EQ(blocks[2].text, "ACT ONE");
    EXPECT_TRUE(blocks[2].page_break_before);
    EXPECT_TRUE(blocks[2].note.empty());
    // The caret goes to the empty heading at block 1, not to the centred line at the top.
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{1, 0}));
    EXPECT_EQ(app.editor.script().settings.paper, core::Paper::A4);
    EXPECT_EQ(app.editor.script().settings.revision, 0);
    EXPECT_FALSE(app.editor.script().settings.mark_revisions);
}

// The number changes only when the whole value is a known word, a space and a number in one kind
// of digits; otherwise the value stays as it was. The word keeps its spelling and the number its
// digits, while spaces around the value go.
TEST(Episodes, NewEpisodeRenumbersTheTitlePage) {
    struct Case {
        std::string_view name, before, after;
    };
    const Case cases[] = {
        {"English word", "Episode 9", "Episode 10"},
        {"Urdu digits stay Urdu", "قسط ۹", "قسط ۱۰"},
        {"abbreviation with a period, any case", "EP. 12", "EP. 10"},
        {"two Urdu words", "  قسط نمبر ۳ ", "قسط نمبر ۱۰"},
        {"no period", "Ep 9", "Ep 9"},
        {"more after the number", "Episode 3 draft", "Episode 3 draft"},
        {"no space", "Episode3", "Episode3"},
        {"mixed digits", "Episode ۳3", "Episode ۳3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = episode_script("INT. HOUSE - DAY", "Words.");
        script.title.fields = {{"Title", "Chai", {}}, {"Episode", std::string(c.before), {}}};
        editor::Editor editor(script);
        // The 10 is the number of the new episode and not a step: "EP. 12" becomes "EP. 10" just
        // as "Episode 9" becomes "Episode 10".
        const auto fields = new_episode_title_page(editor, 10);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fields[0].value, "Chai");
        EXPECT_EQ(fields[1].value, c.after);
    }
}

TEST(Episodes, SwitchingKeepsEachCaretAndTheChangedState) {
    App app = serial_app(three_episodes(), 0);
    app.editor.set_saved_revision(app.editor.revision());
    // This caret is stored with episode 0 on leaving it, and is expected back at the same place
    // further down.
    app.editor.set_caret(1, 4, editor::SelectMode::Move);
    app.update(Message::StepEpisode{+1});
    EXPECT_EQ(open_position(app), 1u);
    EXPECT_EQ(app.editor.script().blocks[1].text, "Four five.");
    // Without a stored caret the caret starts on the first scene heading.
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{0, 0}));
    EXPECT_FALSE(app.editor.has_unsaved_changes()) << "an unchanged document stays unchanged";
    EXPECT_TRUE(notice_text(app).empty());

    // Typing after "Fo" turns "Four five." into "Foxur five." and leaves the caret at 3. Both must
    // survive the way to episode 0 and back, which shows that leaving stores the text as edited.
    app.editor.set_caret(1, 2, editor::SelectMode::Move);
    app.editor.type_text("x");
    app.update(Message::GoToEpisode{0});
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{1, 4}));
    EXPECT_TRUE(app.editor.history().undo.empty()) << "the episode opens with a new history";
    EXPECT_TRUE(app.editor.has_unsaved_changes()) << "a changed document stays changed";
    app.update(Message::GoToEpisode{1});
    EXPECT_EQ(app.editor.script().blocks[1].text, "Foxur five.");
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{1, 3}));
}

// Episode 0 of three is open, so these messages lead before the first episode, past the last or to
// the one already open. A move by two is ignored as well, although position 2 exists.
TEST(Episodes, OutOfRangeStepsAndMovesDoNothing) {
    App app = serial_app(three_episodes(), 0);
    app.update(Message::StepEpisode{-1});
    app.update(Message::GoToEpisode{3});
    app.update(Message::GoToEpisode{0});
    app.update(Message::MoveEpisode{-1});
    app.update(Message::MoveEpisode{2});
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_FALSE(app.notice);

    // The open episode changes places with its neighbour and stays open: its text is the same,
    // only the order of ids differs.
    app.update(Message::MoveEpisode{+1});
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{1, 0, 2}));
    EXPECT_EQ(notice_text(app), "Now episode 2.");
    EXPECT_EQ(app.editor.script().blocks[1].text, "One two three.");
    EXPECT_TRUE(app.editor.has_unsaved_changes());
}

TEST(Episodes, CutTheLastEpisodeAndRestoreIt) {
    // With the last episode open there is none after it, so the cut opens the one before.
    App app = serial_app(three_episodes(), 2);
    app.editor.set_caret(1, 3, editor::SelectMode::Move);
    app.update(Message::CutEpisode{});
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(app.editor.script().blocks[1].text, "Four five.");
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Episode 3 cut from the serial.");
    EXPECT_FALSE(app.notice->expires_at) << "the cut notice stays";
    // The notice carries the way back, so it has to stay until the writer has made use of it or
    // moved on.
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::RestoreCutEpisode{}});

    // Restoring puts the episode back in its old place, opens it with its old caret and clears
    // both the notice and the kept copy.
    app.update(Message::RestoreEpisode{});
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(open_position(app), 2u);
    EXPECT_EQ(app.editor.script().blocks[1].text, "Six.");
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{1, 3}));
    EXPECT_FALSE(app.notice);
    EXPECT_FALSE(app.document.cut_episode);
}

TEST(Episodes, OnlyTheLatestCutComesBack) {
    std::vector<core::Script> four = three_episodes();
    four.push_back(episode_script("INT. CAR - DAY", "Seven."));
    App app = serial_app(four, 1);
    app.update(Message::CutEpisode{}); // episode id 1; id 2 opens as episode 2
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 2, 3}));
    // Just one cut episode is kept, so this cut replaces id 1 with id 2. The first restore brings
    // back id 2 and the second finds nothing to restore.
    app.update(Message::CutEpisode{}); // id 2; id 3 opens
    app.update(Message::RestoreEpisode{});
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 2, 3}));
    EXPECT_EQ(app.document.serial->episode_id, 2);
    app.update(Message::RestoreEpisode{});
    EXPECT_EQ(serial_ids(app), (std::vector<std::int64_t>{0, 2, 3}));
}

TEST(Episodes, CuttingTheOnlyEpisodeIsRefused) {
    App app = testing::app_with(episode_script("INT. HOUSE - DAY", "Words."));
    app.update(Message::CutEpisode{});
    EXPECT_FALSE(app.notice) << "a plain script is no serial";
    // The same script becomes a serial with nothing before or after the open episode, which is the
    // case that gets a warning.
    serial::open_serial(app, store::Serial{{}, {}, 0, 1});
    app.update(Message::CutEpisode{});
    EXPECT_EQ(notice_text(app), "A serial keeps at least one episode.");
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
}

TEST(Episodes, ADamagedEpisodeReadsEmptyAndDoesNotOpen) {
    App app = serial_app(three_episodes(), 0);
    store::Bytes junk = {1, 2, 3, 4};
    app.document.serial->after[0] = store::Episode::from_image(1, junk);
    // The image was replaced directly in the state, so the serial is opened again before its
    // digests are read.
    serial::open_serial(app, app.document.serial);
    const auto entries = episode_digests(app);
    ASSERT_EQ(entries.size(), 3u);
    // The damaged episode keeps its entry with nothing counted, so the positions of the others do
    // not shift.
    EXPECT_EQ(entries[1].digest->words, 0u);
    EXPECT_TRUE(entries[1].digest->headings.empty());
    app.update(Message::GoToEpisode{1});
    // The failed switch has to leave the open episode and its script as they were.
    EXPECT_EQ(open_position(app), 0u);
    EXPECT_EQ(notice_text(app).rfind("Couldn’t open “", 0), 0u) << notice_text(app);
    EXPECT_EQ(app.editor.script().blocks[1].text, "One two three.");
}

TEST(EpisodeDigests, FollowTheOpenEpisodeAndKeepTheStoredOnes) {
    App app = serial_app(three_episodes(), 1);
    auto entries = episode_digests(app);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ((std::vector<bool>{entries[0].open, entries[1].open, entries[2].open}),
              (std::vector<bool>{false, true, false}));
    EXPECT_EQ(entries[2].position, 2u);
    EXPECT_EQ(entries[1].digest->words, core::script_word_count(app.editor.script()));
    EXPECT_EQ(entries[1].digest->headings, (std::vector<std::string>{"EXT. ROOF - NIGHT"}));
    // This compares the digest pointers, not their contents: without an edit in between, the same
    // object has to come back.
    EXPECT_EQ(entries[1].digest, episode_digests(app)[1].digest) << "cached per revision";

    const std::uint64_t words = entries[1].digest->words;
    // Offset 10 is the end of "Four five.", so the typed text adds exactly two words.
    app.editor.set_caret(1, 10, editor::SelectMode::Move);
    app.editor.type_text(" Six seven");
    const auto after = episode_digests(app);
    EXPECT_EQ(after[1].digest->words, words + 2);
    EXPECT_EQ(after[0].digest, entries[0].digest) << "stored digests are the same objects";
    // The total joins the stored counts with the live count of the open episode, so the two typed
    // words show at once.
    EXPECT_EQ(serial_word_total(app),
              entries[0].digest->words + words + 2 + entries[2].digest->words);

    // A script outside a serial has no entries, and its open digest reads zero words even though
    // the script has some.
    App plain = testing::app_with(episode_script("INT. HOUSE - DAY", "Words."));
    EXPECT_TRUE(episode_digests(plain).empty());
    EXPECT_EQ(open_episode_digest(plain)->words, 0u);
}

// The day's log holds the word total at its start and at its finish, for the whole serial.
// Switching only moves words between the editor and the store, so both numbers must arrive
// unchanged in the script that opens.
TEST(EpisodeDigests, WordsThatMoveBetweenEpisodesDoNotCountAsWrittenToday) {
    App app = serial_app(three_episodes(), 0);
    const std::uint32_t total = static_cast<std::uint32_t>(serial_word_total(app));
    core::Script script = app.editor.script();
    script.writing = {core::WritingDay{today_text(), {}, total - 250, total}};
    app.editor = editor::Editor(script);
    app.update(Message::GoToEpisode{2});
    ASSERT_EQ(app.editor.script().writing.size(), 1u);
    EXPECT_EQ(app.editor.script().writing[0].start, total - 250);
    EXPECT_EQ(app.editor.script().writing[0].finish, total);

    // A new episode copies the words of its centred lines: both totals grow by as many.
    App centred = testing::app_with(script_of({{BlockKind::Centered, "END OF ACT ONE"},
                                               {BlockKind::Action, "Zara leaves."},
                                               {BlockKind::Centered, "ACT TWO"}}));
    core::Script with_log = centred.editor.script();
    const auto open_words = static_cast<std::uint32_t>(core::script_word_count(with_log));
    // The script has 4 + 2 + 2 = 8 words, so the log runs from 2 to 8. The new episode copies the
    // six centred words, and the log must then run from 8 to 14: still six words written today.
    with_log.writing = {core::WritingDay{today_text(), {}, open_words - 6, open_words}};
    centred.editor = editor::Editor(with_log);
    centred.update(Message::AddEpisode{});
    const auto copied = static_cast<std::uint32_t>(centred.editor.word_count());
    EXPECT_EQ(copied, 6u);
    ASSERT_EQ(centred.editor.script().writing.size(), 1u);
    EXPECT_EQ(centred.editor.script().writing[0].start, open_words - 6 + copied);
    EXPECT_EQ(centred.editor.script().writing[0].finish, open_words + copied);
}

TEST(EpisodeViews, PlacesSubtitlesSharesAndRanges) {
    // The subtitle takes the place from the first heading alone, without its prefix and time of
    // day. A blank first heading is not made up for by the next one, and without any words the
    // subtitle says so instead of showing a zero.
    struct Place {
        std::vector<std::string> headings;
        std::uint64_t words;
        std::string subtitle;
    };
    const Place places[] = {
        {{"INT. HOUSE – DAY", "EXT. ROOF"}, 1200, "HOUSE  ·  1,200 words"},
        {{"the garden"}, 3, "THE GARDEN  ·  3 words"},
        {{}, 12, "12 words"},
        {{"  ", "INT. HOUSE – DAY"}, 16, "16 words"},
        {{""}, 0, "Not written yet"},
        {{}, 0, "Not written yet"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.subtitle);
        EXPECT_EQ(episode_subtitle(false, EpisodeDigest{p.headings, {}, p.words}), p.subtitle);
    }
    EXPECT_EQ(episode_subtitle(true, EpisodeDigest{{}, {}, 12}), "۱۲ الفاظ");
    EXPECT_EQ(length_share(1000, 1000), 1000u);
    EXPECT_EQ(length_share(400, 1000), 400u);
    // A count of zero still gives a share of 1, so the result does not vanish for an empty
    // episode.
    EXPECT_EQ(length_share(0, 1), 1u);
    // Neighbouring numbers are joined into ranges, even when there are just two of them, as 7 and
    // 8 here. The input is taken in the order given: 2, 1 is not sorted, and a repeated 1 is
    // neither dropped nor made a range.
    EXPECT_EQ(episode_ranges_text(false, {1, 2, 3, 5, 7, 8}), "1–3, 5, 7–8");
    EXPECT_EQ(episode_ranges_text(true, {1, 2, 3, 5}), "۱–۳، ۵");
    EXPECT_EQ(episode_ranges_text(false, {2, 1}), "2, 1");
    EXPECT_EQ(episode_ranges_text(false, {1, 1}), "1, 1");
    EXPECT_EQ(episode_ranges_text(false, {}), "");
}

TEST(EpisodeHandlers, TheSheetTogglesAndClosesOtherOverlays) {
    App app = serial_app(three_episodes(), 0);
    // Opened first to show that the sheet closes it.
    app.overlays.export_panel_open = true;
    app.update(Message::ToggleEpisodes{});
    EXPECT_TRUE(app.overlays.new_episode_sheet_open);
    EXPECT_FALSE(app.overlays.export_panel_open);
    app.update(Message::ToggleEpisodes{});
    EXPECT_FALSE(app.overlays.new_episode_sheet_open);
    // The second toggle closed the sheet, so it is opened once more to give the switch something
    // to close.
    app.update(Message::ToggleEpisodes{});
    app.update(Message::GoToEpisode{1});
    EXPECT_FALSE(app.overlays.new_episode_sheet_open) << "opening an episode closes the sheet";
}

} // namespace
} // namespace darv::app::serial
