/*
 * Checks how a line keeps several wordings, driving the App by messages and reading back the
 * script, the selection, the notice and the open list. A block holds the wording in use as its
 * text, the others in alternates, and in alternate_at the place of the text among them all.
 * Messages name a line by block index, so the tests rely on the fixed order of the fixture's
 * blocks. The last test follows the wording in use out to Fountain and PDF.
 */
#include "panels/alternates.h"

#include "app/app_fixture.h"
#include "documents/exporting.h"
#include "panels/support/panel_fixture.h"

#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using namespace testing;

// Tests address these blocks by index: 1 is a line without alternates, 2 the dialogue that gets
// them, and 3 is blank although it holds three spaces.
core::Script scene() {
    return script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                      {BlockKind::Character, "ALI"},
                      {BlockKind::Dialogue, "I never liked tea."},
                      {BlockKind::Action, "   "}});
}

// Lists the wording in use along with the alternates, in version order, so one comparison checks
// both order and content.
std::vector<std::string> version_texts(const App& app, std::size_t block) {
    std::vector<std::string> out;
    for (const core::TextVersion& v : app.editor.script().blocks[block].versions())
        out.push_back(v.text);
    return out;
}

TEST(Alternates, KeepingALineSelectsItAndCountsTheVersions) {
    App app = app_with(scene());
    // The caret starts inside the line so that the selection from 0 to 18, the full length of the
    // text, can only come from keeping it.
    app.editor.set_caret(2, 4, editor::SelectMode::Move);
    app.update(Message::KeepAlternate{});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Kept as alternate 1 of 2. Write the new one over it; Ctrl Alt ← and "
                                "Ctrl Alt → switch between them.");
    EXPECT_EQ(app.notice->kind, NoticeKind::Success);
    EXPECT_EQ(app.editor.selection().anchor, (editor::TextPos{2, 0}));
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{2, 18}));
    // Typing replaces the whole line; the kept wording stays as version 0.
    app.editor.type_text("I love tea.");
    EXPECT_EQ(version_texts(app, 2), (std::vector<std::string>{"I never liked tea.", "I love tea."}));

    // Keeping again while version 0 is in use of three versions stores the copy at 0.
    app.editor.set_caret(2, 0, editor::SelectMode::Move);
    app.update(Message::KeepAlternate{});
    app.editor.type_text("Tea, then.");
    // Goes back to version 0 so that the next keep happens at the front of the list; the new copy
    // goes in before the wording in use, which moves from 0 to 1.
    app.update(Message::UseAlternate{2, 0});
    ASSERT_EQ(app.editor.script().blocks[2].alternate_at, 0u);
    app.prefs.ui_language = UiLanguage::Urdu;
    app.update(Message::KeepAlternate{});
    EXPECT_EQ(app.editor.script().blocks[2].alternate_at, 1u);
    EXPECT_EQ(app.notice->text, "روپ ۳ از ۴ کے طور پر محفوظ۔ اس کی جگہ نیا لکھیں؛ \u2066Ctrl Alt ←\u2069 اور \u2066Ctrl Alt →\u2069 "
                                "سے ان میں بدلیں۔");
}

TEST(Alternates, ABlankLineIsRefusedWithANotice) {
    App app = app_with(scene());
    app.editor.set_caret(3, 1, editor::SelectMode::Move);
    // The revision is compared because a refused keep must leave no edit behind, not even one that
    // restores the same text.
    const std::uint64_t revision = app.editor.revision();
    app.update(Message::KeepAlternate{});
    EXPECT_EQ(app.editor.revision(), revision);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Write the line first, then keep an alternate of it.");
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
}

// Gives block 2 the versions A, B, C: alternates holds the two not in use, and alternate_at 1 puts
// the text B between them.
core::Script with_versions() {
    core::Script script = scene();
    core::Block& line = script.blocks[2];
    line.text = "B";
    line.alternates = {{"A", {}}, {"C", {}}};
    line.alternate_at = 1;
    return script;
}

TEST(Alternates, CyclingWrapsBothWays) {
    App app = app_with(with_versions());
    app.editor.set_caret(2, 0, editor::SelectMode::Move);
    // Each step starts from the wording the one before left. From B, +1 gives C and +1 wraps to A;
    // then -1 wraps back to C, and two more give B and A.
    struct Step {
        std::int64_t step;
        std::string text;
    } steps[] = {{1, "C"}, {1, "A"}, {-1, "C"}, {-1, "B"}, {-1, "A"}};
    for (const Step& s : steps) {
        app.update(Message::CycleAlternates{s.step});
        EXPECT_EQ(app.editor.script().blocks[2].text, s.text);
    }
    // A line without alternates does not cycle.
    app.editor.set_caret(1, 0, editor::SelectMode::Move);
    const std::uint64_t revision = app.editor.revision();
    app.update(Message::CycleAlternates{1});
    EXPECT_EQ(app.editor.revision(), revision);
}

TEST(Alternates, DeletingKeepsTheLineInUseAndTheLastOneClosesTheList) {
    App app = app_with(with_versions());
    app.update(Message::ShowAlternates{2});
    ASSERT_EQ(app.overlays.alternates_target, 2u);
    EXPECT_EQ(app.editor.selection().caret.block, 2u);
    // Removing A, which stands before the wording in use, must also lower alternate_at from 1 to
    // 0, or it would point at C.
    app.update(Message::DeleteAlternate{2, 0});
    EXPECT_EQ(app.editor.script().blocks[2].text, "B");
    EXPECT_EQ(app.editor.script().blocks[2].alternate_at, 0u);
    app.update(Message::DeleteAlternate{2, 0}); // the version in use is never deleted
    EXPECT_EQ(version_texts(app, 2), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(app.overlays.alternates_target, 2u);
    app.update(Message::DeleteAlternate{2, 1});
    EXPECT_EQ(version_texts(app, 2), (std::vector<std::string>{"B"}));
    EXPECT_FALSE(app.overlays.alternates_target);
    // Undo brings back C alone, so each deletion is its own undo step.
    app.update(Message::Undo{});
    EXPECT_EQ(version_texts(app, 2), (std::vector<std::string>{"B", "C"}));
}

TEST(Alternates, ShowingALineWithoutAlternatesExplains) {
    App app = app_with(scene());
    app.update(Message::ShowAlternates{1});
    EXPECT_FALSE(app.overlays.alternates_target);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "This line has no alternates. Ctrl Alt L keeps one.");
}

// Returns the text pdftotext finds in the file, or an empty string when the pipe cannot be opened.
// The quotes let the path hold spaces, and pclose runs as the deleter on every way out once the
// pipe is open.
std::string pdf_text(const std::filesystem::path& pdf) {
    std::string command = "pdftotext '" + pdf.string() + "' - 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe)
        return out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    return out;
}

TEST(Alternates, OnlyTheVersionInUsePrintsAndExports) {
    core::Script script = with_versions();
    // Whole phrases replace A, B and C here, since single letters would turn up elsewhere in the
    // exported script.
    script.blocks[2].text = "Middle wording";
    script.blocks[2].alternates = {{"Early wording", {}}, {"Late wording", {}}};
    App app = app_with(script);
    const std::string fountain = formats::write_fountain(app.editor.script());
    EXPECT_NE(fountain.find("Middle wording"), std::string::npos);
    EXPECT_EQ(fountain.find("Early wording"), std::string::npos);
    EXPECT_EQ(fountain.find("Late wording"), std::string::npos);

    // A non-zero status means the shell did not find the tool. The Fountain checks above have
    // already run by then, so a skip loses the PDF half alone.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    app::testing::TempFolder folder;
    const std::filesystem::path pdf = folder.path() / "script.pdf";
    ASSERT_TRUE(documents::write_pdf_file(app, pdf).has_value());
    const std::string text = pdf_text(pdf);
    // This check also guards the two below it: empty text from a failed extraction would satisfy
    // them both.
    EXPECT_NE(text.find("Middle wording"), std::string::npos) << text;
    EXPECT_EQ(text.find("Early wording"), std::string::npos);
    EXPECT_EQ(text.find("Late wording"), std::string::npos);
}

} // namespace
} // namespace darv::app::panels
