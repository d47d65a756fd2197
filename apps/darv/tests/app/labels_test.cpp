/*
 * Pins the exact wording and the edge values of the texts a writer reads: counts, ages, notices
 * and titles, in English and Urdu. The label tests are tables of inputs and expected strings, with
 * a trace on each row to tell which one failed. The notice tests pass in their own instants and
 * never wait on a clock. The title test boots an App and then changes it step by step, so its
 * later checks depend on what the earlier ones left behind.
 */
#include "app/counts.h"
#include "app/notices.h"
#include "app/state.h"
#include "app/time_labels.h"
#include "program/title.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

TEST(Counts, NumbersAndLabelsInBothLanguages) {
    struct Case {
        std::string_view name;
        std::string got, want;
    };
    // Every label is computed while the table is built, before the loop compares anything. Page
    // lengths are rounded to the nearest eighth: 0.3 is 2.4 eighths and gives 2/8, while 2.0625 is
    // 16.5 and rounds up to 17, or 2 1/8. Zero and NaN both come out as 1/8, the least a length
    // can show. Urdu numbers use their own digits and no thousands separator, and hour 24 reads as
    // midnight at the end of a range.
    const Case cases[] = {
        {"zero", count_text(false, 0), "0"},
        {"zero in Urdu", count_text(true, 0), "۰"},
        {"999 ungrouped", count_text(false, 999), "999"},
        {"thousand", count_text(false, 1000), "1,000"},
        {"million", count_text(false, 1234567), "1,234,567"},
        {"Urdu thousand", count_text(true, 1000), "۱۰۰۰"},
        {"percent", percent_label(false, 45), "45%"},
        {"Urdu percent", percent_label(true, 45), "۴۵٪"},
        {"eighths of nothing", page_eighths_label(false, 0.0f), "1/8"},
        {"eighths round", page_eighths_label(false, 0.3f), "2/8"},
        {"whole pages", page_eighths_label(false, 2.0f), "2"},
        {"page and a half", page_eighths_label(false, 1.5f), "1 4/8"},
        {"half way rounds up", page_eighths_label(false, 2.0625f), "2 1/8"},
        {"not a number", page_eighths_label(false, std::nanf("")), "1/8"},
        {"Urdu eighths", page_eighths_label(true, 1.5f), "۱\u2002۴/۸"},
        {"noon", hour_label(false, 12), "noon"},
        {"midnight", hour_label(false, 0), "midnight"},
        {"11 pm", hour_label(false, 23), "11 pm"},
        {"Urdu noon", hour_label(true, 12), "دوپہر ۱۲ بجے"},
        {"Urdu evening", hour_label(true, 18), "شام ۶ بجے"},
        {"Urdu midnight", hour_label(true, 0), "رات ۱۲ بجے"},
        {"hours to midnight", writing_hours_label(false, 22, 24), "Most between 10 pm and midnight"},
        {"Urdu hours drop the repeated part", writing_hours_label(true, 9, 11), "زیادہ تر صبح ۹ بجے سے ۱۱ بجے تک"},
        {"plural zero", pages_label(false, 0), "0 pages"},
        {"singular", pages_label(false, 1), "1 page"},
        {"Urdu plural", scenes_label(true, 3), "۳ مناظر"},
        {"summary leaves out zeros", change_summary_label(false, 1, 0, 2), "1 rewritten  ·  2 cut"},
        {"Urdu summary", change_summary_label(true, 1, 1, 0), "۱ بدلا، ۱ نیا"},
        {"words since, fewer", words_since_label(false, -12), "\u221212 words since"},
        {"same length", words_since_label(false, 0), "Same length as now"},
        {"Urdu goal puts the goal first", goal_today_label(true, 200, 500), "آج ۵۰۰ میں سے ۲۰۰"},
        {"episode", episode_label(false, 3), "Episode 3"},
        {"Urdu episode", episode_label(true, 3), "قسط ۳"},
        {"version isolated", update_out_label(false, "1.2.0"), "Darv \u20661.2.0\u2069 is out"},
        {"page ref digits", page_ref_label(true, "12A"), "ص ۱۲A"},
        {"nothing changed, one", nothing_changed_label(false, 1, "Draft 2"),
         "1 paragraph changed since “Draft 2”. It is marked in the margin."},
        {"sprint left", sprint_left_label(false, "12:30", 40), "12:30 left  ·  +40 words"},
        {"one word", words_label(false, 1), "1 word"},
        {"Urdu one word", words_label(true, 1), "۱ لفظ"},
        {"no words", words_label(false, 0), "0 words"},
        {"sprint's one word", sprint_left_label(false, "0:59", 1), "0:59 left  ·  +1 word"},
        {"one of one word", words_of_label(false, 1, 1), "1 of 1 word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

// Case and region don't matter, but a single "u" is too short to count, and an empty name is
// accepted as input and gives false.
TEST(Counts, SystemLanguageNeedsTwoLettersBeginningWithUr) {
    EXPECT_TRUE(prefers_urdu("ur-PK"));
    EXPECT_TRUE(prefers_urdu("UR"));
    EXPECT_FALSE(prefers_urdu("u"));
    EXPECT_FALSE(prefers_urdu("en-US"));
    EXPECT_FALSE(prefers_urdu(""));
}

TEST(TimeLabels, AgesByUnit) {
    struct Case {
        std::int64_t age;
        bool urdu;
        std::string_view want;
    };
    // Most rows sit on either side of a change of unit. A month is 30 days (2592000 seconds) and a
    // year 365 (31536000), and fractions are dropped, so one second short of a year still reads as
    // 12 months. A negative age, where the moment lies in the future, reads as "just now".
    const Case cases[] = {
        {59, false, "just now"},       {-500, false, "just now"},
        {60, false, "1 min ago"},      {3599, false, "59 min ago"},
        {3600, false, "1 hour ago"},   {86399, false, "23 hours ago"},
        {2591999, false, "29 days ago"}, {2592000, false, "1 month ago"},
        {31535999, false, "12 months ago"}, {31536000, false, "1 year ago"},
        {3 * 3600, true, "۳ گھنٹے پہلے"}, {30, true, "ابھی ابھی"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_EQ(relative_age_label(c.urdu, 1'000'000'000, 1'000'000'000 + c.age), c.want);
    }
}

TEST(TimeLabels, OffsetIsAQuarterHourAcrossADateLine) {
    // The first time is UTC and the second is local: 20:00 to 01:00 the next day is five hours, or
    // 18000 seconds. The stray second in the next case is rounded away to the quarter hour, so
    // 19801 becomes 19800. The last of the three crosses a year end backwards and gives a negative
    // offset.
    EXPECT_EQ(utc_offset_between({2026, 3, 1, 20, 0, 0}, {2026, 3, 2, 1, 0, 0}), 18000);
    EXPECT_EQ(utc_offset_between({2026, 3, 1, 20, 0, 0}, {2026, 3, 2, 1, 30, 1}), 19800);
    EXPECT_EQ(utc_offset_between({2026, 1, 1, 2, 0, 0}, {2025, 12, 31, 22, 30, 0}), -12600);
    // The machine's own offset can't be known here, so the check is only that it is a whole number
    // of quarter hours.
    EXPECT_EQ(local_utc_offset() % 900, 0);
    // One second before the epoch belongs to day -1. Plain integer division would round it towards
    // zero and give day 0.
    EXPECT_EQ(local_day(-1, 0), -1);
    EXPECT_EQ(local_day(86399, 0), 0);
}

TEST(Notices, ExpireAfterFourSecondsAtTheNextTick) {
    const ui::Instant t0{};
    std::optional<Notice> notice;
    show_notice(notice, "Saved", NoticeKind::Success, std::nullopt, t0);
    // The limit is inclusive: 3999 ms keeps the notice and exactly 4 s removes it. expire_notice
    // reports the removal and also empties the optional.
    EXPECT_FALSE(expire_notice(notice, t0 + std::chrono::milliseconds(3999)));
    EXPECT_TRUE(expire_notice(notice, t0 + std::chrono::seconds(4)));
    EXPECT_FALSE(notice);

    // A second notice gets its own full four seconds.
    show_notice(notice, "One", NoticeKind::Success, std::nullopt, t0);
    show_notice(notice, "Two", NoticeKind::Warning, std::nullopt, t0 + std::chrono::seconds(3));
    // At 5 s the first notice would already be gone, but the second was shown at 3 s and is only 2
    // s old.
    EXPECT_FALSE(expire_notice(notice, t0 + std::chrono::seconds(5)));
    EXPECT_EQ(notice->text, "Two");

    // A sticky notice survives any tick; a transient one replacing it drops its action.
    show_notice_with_action(notice, "Found", NoticeAction{NoticeAction::RestoreRecovery{"/r.darv"}},
                            true, t0);
    EXPECT_FALSE(expire_notice(notice, t0 + std::chrono::hours(10)));
    EXPECT_EQ(notice_look(*notice), NoticeLook::Success);
    show_notice(notice, "Exported", NoticeKind::Warning, std::nullopt, t0);
    EXPECT_FALSE(notice->action);
    EXPECT_EQ(notice_look(*notice), NoticeLook::Warning);
    std::optional<Notice> none;
    // A tick with no notice at all is accepted and reports that nothing expired.
    EXPECT_FALSE(expire_notice(none, t0));
}

TEST(Notices, ActionButtonsInBothLanguages) {
    const NoticeAction offer{NoticeAction::UpdateOffer{{"1.2", "https://x.invalid", std::nullopt}}};
    // The last argument decides between "Update" and "Download" for the same offer.
    EXPECT_EQ(notice_action_label(offer, UiLanguage::English, true), "Update");
    EXPECT_EQ(notice_action_label(offer, UiLanguage::English, false), "Download");
    EXPECT_EQ(notice_action_label(NoticeAction{NoticeAction::RestartToUpdate{}}, UiLanguage::Urdu),
              "دوبارہ کھولیں");
    // The action outranks the kind here: both notices are of kind Success, yet one looks like an
    // update and the other like work in progress.
    EXPECT_EQ(notice_look(Notice{"x", offer, std::nullopt, NoticeKind::Success, std::nullopt}), NoticeLook::Update);
    // A file still opening is not yet a success: no check mark beside its progress.
    EXPECT_EQ(notice_look(Notice{"Opening", NoticeAction{NoticeAction::CancelOpen{}}, std::nullopt,
                                 NoticeKind::Success, std::nullopt}),
              NoticeLook::Working);
}

TEST(Title, DocumentAndWindowTitles) {
    testing::BootSetup setup(false);
    auto [app, task] = setup.boot();
    // An empty script replaces whatever boot opened, so the first titles come from the defaults
    // and not from the start-up document.
    app.editor = editor::Editor(core::Script{});
    EXPECT_EQ(window_title(app), "Untitled — Darv");
    app.prefs.ui_language = UiLanguage::Urdu;
    EXPECT_EQ(window_title(app), "بے عنوان — Darv");
    app.prefs.ui_language = UiLanguage::English;
    app.document.document_path = "/scripts/my.film.fountain";
    // Only the last extension is removed, so the earlier dot in the name stays.
    EXPECT_EQ(document_title(app), "my.film");

    core::Script titled;
    titled.title.fields.push_back({"TITLE", "My Film", {}});
    app.editor = editor::Editor(titled);
    app.document.serial = store::Serial{};
    // Two episodes before this one make it number 3. The file path set earlier is still there,
    // which shows that the title field wins over the file name.
    app.document.serial->before.resize(2);
    EXPECT_EQ(window_title(app), "My Film · Episode 3 — Darv");
    app.prefs.ui_language = UiLanguage::Urdu;
    EXPECT_EQ(window_title(app), "My Film، قسط ۳ — Darv");

    core::Script two_lines;
    two_lines.title.fields.push_back({"TITLE", "The Last Cup \n\n  آخری پیالی\r\n", {}});
    app.editor = editor::Editor(two_lines);
    // Each line of the field is trimmed, blank ones are dropped, and the rest are joined with a
    // middle dot.
    EXPECT_EQ(document_title(app), "The Last Cup · آخری پیالی");

    core::Script empty_title;
    empty_title.title.fields.push_back({"title", "", {}});
    app.editor = editor::Editor(empty_title);
    app.document.serial.reset();
    // A title field that is present but empty is used as it is, with neither "Untitled" nor the
    // file name in its place. The key is lower case here and still matches. The serial is cleared
    // first so that no episode number is added.
    EXPECT_EQ(window_title(app), " — Darv");
}

} // namespace
} // namespace darv::app
