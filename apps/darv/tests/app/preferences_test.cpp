/*
 * Checks how preferences turn into text and back, and how that text reaches disk. prefs_text
 * writes one key=value line after another, and parse_prefs reads such text on top of the defaults
 * it is given, so a line it can't use leaves a default standing. save_prefs and load_prefs carry
 * the same text through a file, by way of a temporary file named after the process. The tests that
 * touch the disk work in a fresh TempFolder.
 */
#include "app/preferences.h"

#include "app_fixture.h"

#include <darv/platform/process.h>

#include <gtest/gtest.h>

namespace darv::app {
namespace {

using testing::TempFolder;

// Compared byte for byte, so order, spelling and the final line break all count. No recent= line
// appears, since default preferences hold no recent files.
constexpr std::string_view default_file =
    "ui=en\nzoom=1\nrail=1\nrail_tab=scenes\nappearance=system\ntypewriter=0\n"
    "daily_goal=0\nnight_page=0\nurdu_keys=0\nurdu_layout=crulp\ncheck_updates=1\n"
    "last_update_check=0\nskipped_update=\n";

TEST(Preferences, DefaultWriteIsThirteenLinesInOrder) {
    EXPECT_EQ(prefs_text(Preferences{}), default_file);
}

// A number outside the zoom range is clamped (10 gives 3, 0.1 gives 0.5), while text that is no
// finite number leaves the default. A goal that is negative or too large is dropped, not clamped:
// 5000000000 is more than 32 bits can hold.
TEST(Preferences, ReadingFallsBackLineByLine) {
    struct Case {
        // A lambda without captures converts to this plain function pointer, so a row can build
        // its expected value in place.
        std::string_view name, text;
        Preferences (*expected)();
    };
    const Case cases[] = {
        {"zoom above the range", "zoom=10", [] { Preferences p; p.zoom = 3.0f; return p; }},
        {"zoom below the range", "zoom=0.1", [] { Preferences p; p.zoom = 0.5f; return p; }},
        {"zoom that is no number", "zoom=abc", [] { return Preferences{}; }},
        {"infinite zoom", "zoom=inf", [] { return Preferences{}; }},
        {"rail other than 0 shows", "rail=no", [] { return Preferences{}; }},
        {"rail 0 hides", "rail=0", [] { Preferences p; p.rail = false; return p; }},
        {"typewriter other than 1 is off", "typewriter=true", [] { return Preferences{}; }},
        {"goal with a plus", "daily_goal=+500", [] { Preferences p; p.daily_goal = 500; return p; }},
        {"negative goal", "daily_goal=-5", [] { return Preferences{}; }},
        {"goal too large", "daily_goal=5000000000", [] { return Preferences{}; }},
        {"spaces around key and value", " ui = ur ", [] { Preferences p; p.ui = UiLanguage::Urdu; return p; }},
        {"key in capitals", "UI=ur", [] { return Preferences{}; }},
        {"carriage returns", "appearance=dark\r\nnight_page=1\r\n", [] {
             Preferences p; p.appearance = Appearance::Dark; p.night_page = true; return p; }},
        {"unknown values and keys", "rail_tab=nope\nurdu_layout=x\ncolour=red\nbroken line", [] {
             return Preferences{}; }},
        {"later line wins", "zoom=2\nzoom=1.5", [] { Preferences p; p.zoom = 1.5f; return p; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_prefs(c.text, Preferences{}), c.expected());
    }
}

// The empty entry takes none of the eight places, and the first eight paths stay while 8 and 9 are
// dropped. Repeated recent= lines add up, unlike zoom, where the later line wins.
TEST(Preferences, RecentFilesKeepEightAndSkipEmptyOnes) {
    std::string text = "recent=\n";
    for (int i = 0; i < 10; ++i)
        text += "recent=/scripts/" + std::to_string(i) + ".darv\n";
    Preferences p = parse_prefs(text, Preferences{});
    ASSERT_EQ(p.recent.size(), 8u);
    EXPECT_EQ(p.recent.front(), "/scripts/0.darv");
    EXPECT_EQ(p.recent.back(), "/scripts/7.darv");
}

TEST(Preferences, WritingNeverSplitsAValueOverTwoLines) {
    Preferences p;
    // The line break is taken out and the rest kept, giving 1.2.3. A recent path with a line break
    // is left out whole, because without that character it would name another file.
    p.skipped_update = "1.2\n.3";
    p.recent = {"/a/one.darv", "/a/two\nlines.darv", "/a/three.darv"};
    p.zoom = 1.1f;
    const std::string text = prefs_text(p);
    EXPECT_NE(text.find("skipped_update=1.2.3\n"), std::string::npos);
    EXPECT_NE(text.find("zoom=1.1\n"), std::string::npos);
    EXPECT_EQ(text.find("two"), std::string::npos);
    // What was written reads back the same, apart from what could not be written.
    Preferences back = parse_prefs(text, Preferences{});
    EXPECT_EQ(back.recent, (std::vector<std::filesystem::path>{"/a/one.darv", "/a/three.darv"}));
    EXPECT_EQ(back.zoom, 1.1f);
}

TEST(Preferences, ZoomIsWrittenWithoutExponentInItsShortestForm) {
    EXPECT_EQ(zoom_text(1.0f), "1");
    EXPECT_EQ(zoom_text(3.0f), "3");
    EXPECT_EQ(zoom_text(1.25f), "1.25");
    EXPECT_EQ(zoom_text(1.1f), "1.1");
    // The float product rounds to the same float as 1.21f, so the shortest digits that read back
    // to it are 1.21.
    EXPECT_EQ(zoom_text(1.1f * 1.1f), "1.21");
}

TEST(Preferences, SaveReplacesTheFileThroughATemporaryFileOfThisProcess) {
    TempFolder folder;
    // The config folder does not exist yet, so the first save has to make it.
    const auto path = folder.path() / "config" / "prefs.txt";
    Preferences p;
    p.daily_goal = 750;
    save_prefs(path, p);
    EXPECT_EQ(load_prefs(path, Preferences{}).daily_goal, 750u);
    EXPECT_EQ(prefs_temporary_path(path, 77).filename(), "prefs.77.tmp");
    EXPECT_FALSE(std::filesystem::exists(prefs_temporary_path(path, platform::current_process_id())));
    // Another copy's leftover temporary file is not this copy's concern and is left alone.
    testing::write_file(prefs_temporary_path(path, 1), "ui=ur\n");
    p.daily_goal = 800;
    save_prefs(path, p);
    EXPECT_EQ(load_prefs(path, Preferences{}).daily_goal, 800u);
    EXPECT_EQ(testing::read_file(prefs_temporary_path(path, 1)), "ui=ur\n");
}

TEST(Preferences, UnreadableFilesGiveTheDefaults) {
    TempFolder folder;
    Preferences defaults;
    // Differs from a plain Preferences{}, so the checks show that the caller's defaults come back
    // and not built-in ones.
    defaults.ui = UiLanguage::Urdu;
    EXPECT_EQ(load_prefs(folder.path() / "missing.txt", defaults), defaults);
    std::filesystem::create_directories(folder.path() / "dir.txt");
    EXPECT_EQ(load_prefs(folder.path() / "dir.txt", defaults), defaults);
    // The bytes 0xff and 0xfe can't occur in UTF-8. They void the whole file, including the good
    // zoom=2 line before them.
    testing::write_file(folder.path() / "bad.txt", "zoom=2\n\xff\xfe");
    EXPECT_EQ(load_prefs(folder.path() / "bad.txt", defaults), defaults);
}

TEST(Preferences, AFailedWriteLeavesTheOldFile) {
    TempFolder folder;
    const auto path = folder.path() / "prefs.txt";
    testing::write_file(path, "daily_goal=5\n");
    // The temporary file's place is taken by a folder, so the write cannot happen.
    std::filesystem::create_directories(prefs_temporary_path(path, platform::current_process_id()));
    save_prefs(path, Preferences{});
    // A write that had gone through would have left daily_goal=0 among thirteen lines.
    EXPECT_EQ(testing::read_file(path), "daily_goal=5\n");
}

} // namespace
} // namespace darv::app
