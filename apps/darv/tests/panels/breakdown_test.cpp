/*
 * Checks the scene breakdown in stages: the CSV bytes for given rows, the suggested file name, the
 * file write, the rows drawn from a script, and the export that joins them. BreakdownData holds
 * rows, lengths and page labels as lists matched by index, one entry per scene. Early tests fill
 * those lists by hand to get exact bytes; later ones let breakdown_rows fill them from a script
 * and its pages. The export then reports its outcome through the App's notice.
 */
#include "panels/breakdown.h"

#include "documents/file_kind.h"

#include "app/app_fixture.h"
#include "input/support/app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::panels {
namespace {

using core::BlockKind;

core::SceneRow row(std::string label, std::string prefix, std::string place, std::string time,
                   std::vector<std::string> characters) {
    core::SceneRow r;
    r.label = std::move(label);
    r.prefix = std::move(prefix);
    r.place = std::move(place);
    r.time = std::move(time);
    r.characters = std::move(characters);
    return r;
}

// The UTF-8 byte order mark, by which spreadsheet programs can tell that the file is UTF-8;
// without it Urdu text may be read in another encoding.
const std::string bom = "\xEF\xBB\xBF";
const std::string english_header = "#,Set,Scene,Time,Page,Length,Cast\r\n";

TEST(BreakdownCsv, OneSceneGivesTheExactBytes) {
    BreakdownData data;
    data.rows = {row("12A", "INT.", "HOUSE", "DAY", {"ALI", "SARA"})};
    // 1.5 pages is 12 eighths, written as 1 4/8; the fraction is not reduced to 1/2.
    data.lengths = {1.5f};
    data.page_labels = {"3"};
    EXPECT_EQ(breakdown_csv(breakdown_csv_header(UiLanguage::English), data),
              bom + english_header + "12A,INT.,HOUSE,DAY,3,1 4/8,\"ALI, SARA\"\r\n");
}

TEST(BreakdownCsv, NoScenesGivesMarkAndHeaderOnly) {
    EXPECT_EQ(breakdown_csv(breakdown_csv_header(UiLanguage::English), {}), bom + english_header);
}

TEST(BreakdownCsv, UrduHeaderKeepsAsciiLengthsAndCommaJoin) {
    BreakdownData data;
    // Names are joined with an ASCII comma even in Urdu, so the cast field needs quotes here too.
    data.rows = {row("1", "INT.", "گھر", "DAY", {"علی", "سارہ"})};
    data.lengths = {1.5f};
    data.page_labels = {"3"};
    EXPECT_EQ(breakdown_csv(breakdown_csv_header(UiLanguage::Urdu), data),
              bom + "نمبر,جگہ,منظر,وقت,صفحہ,طوالت,کردار\r\n" +
                  "1,INT.,گھر,DAY,3,1 4/8,\"علی, سارہ\"\r\n");
}

TEST(BreakdownCsv, LengthsRoundToEighthsAtLeastOne) {
    // Pages are multiplied by 8 and rounded: 2.49 gives 19.92, so 20 eighths or 2 4/8. 0.05 gives
    // 0.4, which would round to nothing and is raised to 1/8, as is 0. A whole number such as 2
    // has no fraction part.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.05f, "1/8"}, {2.0f, "2"}, {2.49f, "2 4/8"}, {0.0f, "1/8"}, {0.375f, "3/8"}};
    for (const auto& [pages, expected] : cases) {
        BreakdownData data;
        data.rows = {row("1", "", "X", "", {"ALI"})};
        data.lengths = {pages};
        data.page_labels = {"1"};
        // The header is written as given: a single name here does not shorten the rows, which keep
        // their seven fields.
        EXPECT_EQ(breakdown_csv({"a"}, data), bom + "a\r\n1,,X,,1," + expected + ",ALI\r\n")
            << pages;
    }
}

TEST(BreakdownCsv, ShortListsGiveOneEighthAndPageOne) {
    BreakdownData data;
    // Lengths and page labels are left empty, so this row has no entry in either. The empty cast
    // still leaves its field, which is why the line ends in a comma.
    data.rows = {row("1", "EXT.", "ROOF", "NIGHT", {})};
    EXPECT_EQ(breakdown_csv({"#"}, data), bom + "#\r\n1,EXT.,ROOF,NIGHT,1,1/8,\r\n");
}

TEST(BreakdownCsv, FieldsAreQuotedOnlyWhenNeeded) {
    // A comma, a quote, a line feed or a carriage return brings quotes, and quotes inside are
    // doubled. Semicolons, tabs and outer spaces do not, and they stay in the field.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"HOUSE", "HOUSE"},
        {"ALI'S \"BIG\" HOUSE", "\"ALI'S \"\"BIG\"\" HOUSE\""},
        {"LAHORE, PAKISTAN", "\"LAHORE, PAKISTAN\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"a;b\tc ", "a;b\tc "},
        {" =SUM(A1)", " =SUM(A1)"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(csv_field(text), expected) << text;
    EXPECT_EQ(csv_collect_quoted_fields({"a", "b,c"}), (std::vector<std::string>{"a", "\"b,c\""}));
}

// The breakdown is named by the rule of every export, with its own name after the title.
TEST(BreakdownCsv, SuggestedFileName) {
    EXPECT_EQ(breakdown_csv_file_name("Chai", UiLanguage::English), "Chai - breakdown.csv");
    // Characters that cannot stand in a file name become hyphens, while the extension and the
    // added name stay whole.
    EXPECT_EQ(breakdown_csv_file_name("a/b:c", UiLanguage::English), "a-b-c - breakdown.csv");
    EXPECT_EQ(breakdown_csv_file_name("چائے", UiLanguage::Urdu), "چائے - تفصیل.csv");
    EXPECT_EQ(breakdown_csv_file_name("Chai", UiLanguage::English),
              documents::export_file_name("Chai", "csv", "breakdown"));
    // 117 letters then " - breakdown": the cut at 120 characters ends on " -", which is trimmed.
    EXPECT_EQ(breakdown_csv_file_name(std::string(117, 'B'), UiLanguage::English),
              std::string(117, 'B') + ".csv");
    // Urdu letters are counted as characters, not bytes.
    std::string urdu_title;
    // Each of these letters takes two bytes in UTF-8, so a limit counted in bytes would stop after
    // 60 letters instead of 120. The title alone fills the limit, so the added name is cut away
    // completely.
    for (int i = 0; i < 130; ++i)
        urdu_title += "ب";
    std::string urdu_stem;
    for (int i = 0; i < 120; ++i)
        urdu_stem += "ب";
    EXPECT_EQ(breakdown_csv_file_name(urdu_title, UiLanguage::Urdu), urdu_stem + ".csv");
}

TEST(BreakdownFile, ReplacesTheTargetAndLeavesNoTemporaryBehind) {
    testing::TempFolder folder;
    const auto target = folder.path() / "out.csv";
    testing::write_file(target, "earlier");
    // An empty string means success; any other result is the error text.
    EXPECT_EQ(write_file_replacing(target, "new bytes"), "");
    EXPECT_EQ(testing::read_file(target), "new bytes");
    // Counting the folder's entries shows that no helper file was left beside the target.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(BreakdownFile, FailureReportsTheErrorAndKeepsTheEarlierFile) {
    testing::TempFolder folder;
    // The target is a folder holding a file: nothing can replace it.
    const auto target = folder.path() / "taken.csv";
    testing::write_file(target / "inside", "keep");
    EXPECT_NE(write_file_replacing(target, "bytes"), "");
    EXPECT_EQ(testing::read_file(target / "inside"), "keep");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    // The listing does not go into subfolders, so the one entry is the folder taken.csv itself.
    EXPECT_EQ(files, 1u);
    // A missing parent folder is an error too; it is not created on the way.
    EXPECT_NE(write_file_replacing(folder.path() / "missing" / "x.csv", "bytes"), "");
}

core::Script two_scenes() {
    auto script = testing::script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                                      {BlockKind::Character, "ALI"},
                                      {BlockKind::Dialogue, "Tea?"},
                                      {BlockKind::Character, "SARA"},
                                      {BlockKind::Dialogue, "Please."},
                                      {BlockKind::SceneHeading, "EXT. ROOF, TOP - NIGHT"},
                                      {BlockKind::Action, "Wind."}});
    // A number that counting could not produce, so the label seen later must come from the block.
    // The comma in the second heading's place is there to need quotes in the CSV.
    script.blocks[0].scene_number = "12A";
    return script;
}

TEST(BreakdownRows, DrawnFromTheScriptAndItsPages) {
    App app = testing::app_with(two_scenes());
    const auto data = breakdown_rows(app);
    ASSERT_EQ(data.rows.size(), 2u);
    ASSERT_EQ(data.lengths.size(), 2u);
    ASSERT_EQ(data.page_labels.size(), 2u);
    EXPECT_EQ(data.rows[0].label, "12A");
    EXPECT_EQ(data.rows[0].place, "HOUSE");
    EXPECT_EQ(data.rows[1].place, "ROOF, TOP");
    // Seven short blocks fit on one page, so both scenes begin on page 1.
    EXPECT_EQ(data.page_labels, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(data.cast.size(), 2u);
    // The exact lengths depend on the page layout, so the test asks just that each is above zero.
    for (float length : data.lengths)
        EXPECT_GT(length, 0.0f);
}

TEST(BreakdownRows, ScriptWithoutScenesGivesEmptyLists) {
    App app = testing::app_with(testing::script_of({{BlockKind::Action, "Wind."}}));
    const auto data = breakdown_rows(app);
    EXPECT_TRUE(data.rows.empty());
    EXPECT_TRUE(data.lengths.empty());
    EXPECT_TRUE(data.page_labels.empty());
    EXPECT_TRUE(data.cast.empty());
}

TEST(BreakdownExport, SuccessWritesTheFileAndOffersShow) {
    testing::TempFolder folder;
    App app = testing::app_with(two_scenes());
    const auto target = folder.path() / "Chai - breakdown.csv";
    write_breakdown_csv(app, target);
    const std::string bytes = testing::read_file(target);
    // rfind with position 0 matches at the start alone, so this means "begins with". The expected
    // text stops before the length, which comes from the layout.
    EXPECT_EQ(bytes.rfind(bom + english_header + "12A,INT.,HOUSE,DAY,1,", 0), 0u) << bytes;
    EXPECT_NE(bytes.find(",\"ALI, SARA\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("EXT.,\"ROOF, TOP\",NIGHT,1,"), std::string::npos);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "\u200EExported \u2068Chai - breakdown.csv\u2069");
    EXPECT_EQ(app.notice->kind, NoticeKind::Success);
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::RevealFile{target}});

    app.prefs.ui_language = UiLanguage::Urdu;
    // Exports over the same file, so the Urdu header checked below also shows that the earlier
    // contents were replaced.
    write_breakdown_csv(app, target);
    EXPECT_EQ(app.notice->text, "\u200F\u2068Chai - breakdown.csv\u2069 برآمد ہو گئی");
    EXPECT_EQ(testing::read_file(target).rfind(bom + "نمبر,", 0), 0u);
}

TEST(BreakdownExport, FailureShowsAWarningWithoutAction) {
    testing::TempFolder folder;
    App app = testing::app_with(two_scenes());
    write_breakdown_csv(app, folder.path() / "missing" / "x.csv");
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
    // No file was written, so there is nothing for the notice to offer to show.
    EXPECT_FALSE(app.notice->action);
    EXPECT_EQ(app.notice->text, "Couldn’t export “x.csv”: the folder it goes in is no longer "
                                "there. Choose another folder.");
}

} // namespace
} // namespace darv::app::panels
