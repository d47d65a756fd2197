/*
 * Checks how the day's word counts are written into the script and when a save first keeps a dated
 * copy of the file. The fixture saves a three-word script to a real path; most tests then pass in
 * a fixed clock, made of UTC seconds and a local offset, so the expected day and hour do not
 * depend on the machine. The last test goes through the Save message instead, which carries no
 * time.
 */
#include "documents/writing_progress.h"
#include "flow_fixture.h"

#include <darv/core/date.h>

#include <gtest/gtest.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using documents::LocalClock;

// 2026-12-14 18:30 UTC; at +05:00 it is 23:30 on the 14th, at +06:00 already 00:30 on the 15th.
constexpr std::int64_t evening = 1'797'273'000;
constexpr std::int64_t pakistan = 5 * 3600;

struct WritingProgress : DocumentFlow {
    fs::path darv = file("play.darv");
    // The save gives the document a path and a file on disk. Clearing the key afterwards lets a
    // test begin with no day already asked about.
    WritingProgress() {
        app.editor = editor::Editor(core::Script{});
        type("One two three");
        answer_path(darv);
        drive(Message::SaveAs{});
        app.document.daily_version_key.reset();
    }
    const core::WritingDay* day(std::string_view text) const {
        for (const auto& d : app.editor.script().writing)
            if (d.day == text)
                return &d;
        return nullptr;
    }
};

TEST_F(WritingProgress, TheLocalDayAndHourAreRecorded) {
    documents::record_writing_progress(app, {evening, pakistan});
    type(" four five");
    documents::record_writing_progress(app, {evening, pakistan});
    const core::WritingDay* d = day("2026-12-14");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->finish, 5u);
    // The first record sets the starting point, so the hour gets only the two words typed after
    // it: 2, not 5.
    EXPECT_EQ(d->hours[23], 2u) << "the words added since the last record, at 23:30 local";
}

TEST_F(WritingProgress, ASerialCountsTheWordsOfItsOtherEpisodes) {
    app.document.serial = store::Serial{};
    app.document.episode_digests[7] = std::make_shared<EpisodeDigest>(EpisodeDigest{{}, {}, 40});
    app.document.episode_digests[8] = std::make_shared<EpisodeDigest>(EpisodeDigest{{}, {}, 2});
    documents::record_writing_progress(app, {evening, pakistan});
    // Three words in the open script plus 40 and 2 from the digests make 45.
    EXPECT_EQ(day("2026-12-14")->finish, 45u);
}

TEST_F(WritingProgress, EachFileEpisodeAndLocalDayIsAskedAboutOnce) {
    const auto first = documents::daily_version_request(app, darv, {evening, pakistan});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->label, "Start of 14 Dec");
    EXPECT_EQ(first->episode, 0);
    EXPECT_EQ(first->since, evening - 23 * 3600 - 30 * 60) << "local midnight";
    // At 23:31 it is still the same local day, which the first call has used up.
    EXPECT_FALSE(documents::daily_version_request(app, darv, {evening + 60, pakistan}));

    // One hour later it is the next local day.
    EXPECT_TRUE(documents::daily_version_request(app, darv, {evening + 3600, pakistan}));

    // Another episode of the same serial, on the same day.
    app.document.serial = store::Serial{};
    app.document.serial->episode_id = 3;
    const auto other = documents::daily_version_request(app, darv, {evening + 3600, pakistan});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->episode, 3);

    app.prefs.ui_language = UiLanguage::Urdu;
    app.document.daily_version_key.reset();
    EXPECT_EQ(documents::daily_version_request(app, darv, {evening, pakistan})->label,
              "۱۴ دسمبر کا آغاز");
}

TEST_F(WritingProgress, NoRequestForAnotherPathOrAFileNotYetWritten) {
    const auto key = app.document.daily_version_key;
    EXPECT_FALSE(documents::daily_version_request(app, file("other.darv"), {evening, pakistan}));
    // A file that exists is not enough: the document was saved to another path.
    write_file(file("other.darv"), "");
    EXPECT_FALSE(documents::daily_version_request(app, file("other.darv"), {evening, pakistan}));
    fs::remove(darv);
    EXPECT_FALSE(documents::daily_version_request(app, darv, {evening, pakistan}));
    // A refused request must leave the key alone, or it could use up a day for which no version
    // was kept.
    EXPECT_EQ(app.document.daily_version_key, key);
}

TEST_F(WritingProgress, TheFirstSaveOfTheDayKeepsTheFileAsItWasAsADailyVersion) {
    type(" four");
    app.update(Message::Save{});
    const auto rows = *store::list_snapshots(darv, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, store::SnapshotKind::Daily);
    EXPECT_EQ(rows[0].label.rfind("Start of ", 0), 0u);
    // The snapshot holds the text without " four", so it must be taken before the save overwrites
    // the file.
    EXPECT_EQ(store::snapshot_script(darv, rows[0].id)->blocks.front().text, "One two three");

    type(" five");
    app.update(Message::Save{});
    EXPECT_EQ(store::list_snapshots(darv, 0)->size(), 1u) << "once a day";
}

} // namespace
} // namespace darv::app::testing
