// A writer's serial through the window: episodes added, stepped through, cut and restored and
// moved from the command bar and the keys; one name replaced across every episode and taken back;
// the report's Episodes and cast sections and the export of every episode checked against what
// the episodes hold. And a serial one of whose stored episodes was damaged on disk.

#include "app/counts.h"
#include "journeys/support/journey.h"

#include <darv/store/document.h>
#include <darv/store/script_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace darv::app::journeys {
namespace {

using core::BlockKind;

core::Script one_scene(std::string heading, std::string cue, std::string line) {
    core::Script script;
    script.blocks = {core::make_block(BlockKind::SceneHeading, std::move(heading)),
                     core::make_block(BlockKind::Character, std::move(cue)),
                     core::make_block(BlockKind::Dialogue, std::move(line))};
    return script;
}

std::string first_heading(Journey& j) {
    for (const auto& block : j.script().blocks)
        if (block.kind == BlockKind::SceneHeading)
            return block.text;
    return {};
}

// The serial's episodes in order as the writer has them now: the stored ones decoded from their
// images, the open one from the editor.
std::vector<core::Script> episodes(Journey& j) {
    std::vector<core::Script> out;
    const auto& serial = j.app().document.serial;
    if (!serial)
        return {j.script()};
    auto stored = [&](const store::Episode& episode) {
        auto script = store::episode_script_from_image(*episode.image);
        EXPECT_TRUE(script.has_value()) << j.where();
        out.push_back(script ? *script : core::Script{});
    };
    for (const auto& episode : serial->before)
        stored(episode);
    out.push_back(j.script());
    for (const auto& episode : serial->after)
        stored(episode);
    return out;
}

// The first heading of every episode in serial order, the open one marked with a star.
std::vector<std::string> order(Journey& j) {
    std::vector<std::string> out;
    const auto all = episodes(j);
    const std::size_t open = j.app().document.serial ? j.app().document.serial->before.size() : 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string heading;
        for (const auto& block : all[i].blocks)
            if (block.kind == BlockKind::SceneHeading) {
                heading = block.text;
                break;
            }
        out.push_back(i == open ? "*" + heading : heading);
    }
    return out;
}

using Order = std::vector<std::string>;

// Ctrl+K, the command's words, Enter.
void run_command(Journey& j, std::string_view words) {
    j.press("Ctrl+K");
    ASSERT_TRUE(j.app().overlays.command_query) << j.where();
    j.type(words);
    j.press("Enter");
}

// Words as the writer counts them: runs of letters between spaces.
std::uint64_t words_in(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::uint64_t n = 0;
    for (std::string word; in >> word;)
        ++n;
    return n;
}

// Every text under the widget with this id, in the order the frame lists them.
std::vector<std::string> texts_under(Journey& j, std::string_view id) {
    std::vector<std::string> out;
    const ui::DumpNode tree = j.frame();
    const ui::DumpNode* root = tree.find_id(id);
    if (!root)
        return out;
    std::vector<const ui::DumpNode*> stack{root};
    while (!stack.empty()) {
        const ui::DumpNode* n = stack.back();
        stack.pop_back();
        if (!n->text.empty())
            out.push_back(n->text);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(&*it);
    }
    return out;
}

// The `count` texts that follow `first` under a widget.
std::vector<std::string> after(const std::vector<std::string>& texts, std::string_view first,
                               std::size_t count) {
    const auto at = std::find(texts.begin(), texts.end(), first);
    if (at == texts.end() || std::size_t(texts.end() - at) <= count)
        return {};
    return {at + 1, at + 1 + std::ptrdiff_t(count)};
}

// One episode as the writer types it: a heading, then each cue and its line.
struct Typed {
    std::string heading;
    std::vector<std::pair<std::string, std::string>> speeches;
};

void type_episode(Journey& j, const Typed& episode) {
    j.type(episode.heading + "\n");
    j.press("Tab"); // action -> character
    for (std::size_t i = 0; i < episode.speeches.size(); ++i) {
        j.type(episode.speeches[i].first);
        j.press("Escape"); // no completion: the cue is as typed
        j.press("Enter");
        j.type(episode.speeches[i].second);
        if (i + 1 < episode.speeches.size())
            j.press("Enter"); // dialogue -> the next cue
    }
}

TEST(SerialJourney, ThreeEpisodesBuiltSwitchedCutMovedReplacedReportedAndExported) {
    // ALI speaks in every episode, ZARA in the last only.
    const std::vector<Typed> typed = {
        {"INT. KITCHEN - DAY", {{"ALI", "The tea is boiling over."}}},
        {"EXT. ROOF - NIGHT", {{"ALI", "Look at the stars."}}},
        {"INT. CAR - DAY", {{"ALI", "Drive."}, {"ZARA", "Not before you say sorry."}}},
    };
    Journey j;
    j.press("Ctrl+N");
    j.press("Enter"); // a screenplay
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    type_episode(j, typed[0]);

    // 1. Two more episodes from the command bar, each typed into its empty heading.
    for (std::size_t i = 1; i < 3; ++i) {
        run_command(j, "new episode");
        ASSERT_TRUE(j.app().document.serial) << j.where();
        EXPECT_EQ(j.notice().value_or(""),
                  "Episode " + std::to_string(i + 1) +
                      " added, with this serial's page setup and title page.")
            << j.where();
        type_episode(j, typed[i]);
    }
    ASSERT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "EXT. ROOF - NIGHT", "*INT. CAR - DAY"}))
        << j.where() << "\n"
        << j.blocks();
    for (std::size_t i = 0; i < 3; ++i)
        for (const auto& [cue, line] : typed[i].speeches) {
            EXPECT_TRUE(has_block(episodes(j)[i], cue)) << i << " " << cue;
            EXPECT_TRUE(has_block(episodes(j)[i], line)) << i << " " << line;
        }

    // 2. Switching: the keys, then the command bar's rows.
    j.press("Ctrl+Alt+[");
    EXPECT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "*EXT. ROOF - NIGHT", "INT. CAR - DAY"}))
        << j.where();
    run_command(j, "episode 1");
    EXPECT_EQ(order(j), (Order{"*INT. KITCHEN - DAY", "EXT. ROOF - NIGHT", "INT. CAR - DAY"}))
        << j.where();
    run_command(j, "next episode");
    EXPECT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "*EXT. ROOF - NIGHT", "INT. CAR - DAY"}))
        << j.where();

    // 3. Cut the middle episode: the next one opens in its place; Restore brings it back.
    run_command(j, "cut this episode");
    EXPECT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "*INT. CAR - DAY"})) << j.where();
    EXPECT_EQ(j.notice().value_or(""), "Episode 2 cut from the serial.") << j.where();
    j.click_text("Restore");
    EXPECT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "*EXT. ROOF - NIGHT", "INT. CAR - DAY"}))
        << j.where();
    EXPECT_FALSE(j.notice()) << j.where();

    // 4. Move it later, then back earlier.
    run_command(j, "move episode later");
    EXPECT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "INT. CAR - DAY", "*EXT. ROOF - NIGHT"}))
        << j.where();
    EXPECT_EQ(j.notice().value_or(""), "Now episode 3.") << j.where();
    run_command(j, "move episode earlier");
    EXPECT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "*EXT. ROOF - NIGHT", "INT. CAR - DAY"}))
        << j.where();

    // 5. ALI becomes SALIM in every episode at once, and one undo takes it back everywhere.
    j.press("Ctrl+H"); // the bar opens with the replacement field focused
    ASSERT_TRUE(j.app().find.open) << j.where();
    j.click("find-input");
    j.type("ALI");
    j.click("find-every-episode");
    ASSERT_TRUE(j.app().find.every_episode) << j.where() << "\n" << j.screen_texts();
    j.click("replace-input");
    j.type("SALIM");
    j.click("find-replace-all");
    EXPECT_EQ(j.app().find.query + " -> " + j.app().find.replacement, "ALI -> SALIM") << j.where();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(has_block(episodes(j)[i], "SALIM")) << j.where();
        EXPECT_FALSE(has_block(episodes(j)[i], "ALI")) << j.where();
    }
    j.press("Escape");
    j.press("Ctrl+Z");
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(has_block(episodes(j)[i], "ALI")) << j.where();
        EXPECT_FALSE(has_block(episodes(j)[i], "SALIM")) << j.where();
    }
    EXPECT_EQ(order(j), (Order{"INT. KITCHEN - DAY", "*EXT. ROOF - NIGHT", "INT. CAR - DAY"}))
        << j.where();

    // 6. The report: a row for each episode and the cast of the whole serial, against counts
    // made here from what was typed.
    j.resize({1360, 2400}); // a window tall enough for the whole report
    j.press("Ctrl+Shift+R");
    ASSERT_TRUE(j.app().main.report_open) << j.where();
    const auto table = texts_under(j, "report-episodes");
    const std::string places[] = {"KITCHEN", "ROOF", "CAR"};
    std::uint64_t ali_words = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::uint64_t words = words_in(typed[i].heading);
        for (const auto& [cue, line] : typed[i].speeches) {
            words += words_in(cue) + words_in(line);
            if (cue == "ALI")
                ali_words += words_in(line);
        }
        EXPECT_EQ(after(table, "Episode " + std::to_string(i + 1), 3),
                  (std::vector<std::string>{places[i], "1", std::to_string(words)}))
            << j.where() << "\n"
            << j.screen_texts();
    }
    const auto cast = texts_under(j, "report-serial-cast");
    EXPECT_EQ(after(cast, "ALI", 3),
              (std::vector<std::string>{"3", std::to_string(ali_words), "1–3"}))
        << j.where() << "\n"
        << j.screen_texts();
    EXPECT_EQ(
        after(cast, "ZARA", 3),
        (std::vector<std::string>{"1", std::to_string(words_in(typed[2].speeches[1].second)), "3"}))
        << j.where();
    j.snapshot("serial-report");
    j.press("Escape");
    j.resize({1360, 880});

    // 7. Saved, then every episode exported as Fountain into a folder the writer picks.
    const auto path = j.documents() / "Chai.darv";
    j.dialogs().path_answers.push_back(std::optional(path));
    j.press("Ctrl+S");
    ASSERT_TRUE(std::filesystem::exists(path)) << j.where() << ": " << j.notice().value_or("");
    const auto folder = j.documents() / "episodes";
    std::filesystem::create_directories(folder);
    j.press("Ctrl+E");
    ASSERT_TRUE(j.app().overlays.export_panel_open) << j.where();
    j.click("export-format-3");
    j.click_text("Every episode");
    ASSERT_TRUE(j.app().overlays.export_all_episodes) << j.where();
    j.snapshot("serial-export-panel");
    j.dialogs().path_answers.push_back(std::optional(folder));
    j.click("export-run");
    EXPECT_EQ(j.notice().value_or(""), "3 episodes exported, one file each") << j.where();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string file =
            read_file(folder / ("Chai - Episode 0" + std::to_string(i + 1) + ".fountain"));
        EXPECT_NE(file.find(typed[i].heading), std::string::npos) << file;
        for (const auto& [cue, line] : typed[i].speeches) {
            EXPECT_NE(file.find(cue), std::string::npos) << file;
            EXPECT_NE(file.find(line), std::string::npos) << file;
        }
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3u);
}

// "Chai.darv" in the writer's documents: three episodes, the second stored as bytes that are no
// script at all, as a damaged disk or a broken copy leaves them.
std::filesystem::path damaged_serial(Journey& j) {
    const auto path = j.documents() / "Chai.darv";
    store::Serial serial;
    serial.episode_id = 0;
    serial.after.push_back(store::Episode::from_image(1, store::Bytes{9, 9, 9, 9}));
    auto third = store::episode_image_from_editor(one_scene("INT. CAR - DAY", "ALI", "Drive."));
    EXPECT_TRUE(third.has_value());
    serial.after.push_back(store::Episode::from_image(2, third ? *third : store::Bytes{}));
    serial.next_episode_id = 3;
    const auto saved =
        store::save_document(path, one_scene("INT. KITCHEN - DAY", "ALI", "Tea."), serial);
    EXPECT_TRUE(saved.has_value());
    return path;
}

TEST(SerialJourney, ADamagedEpisodeIsNamedWhenOpenedAndWhenLeftOutOfTheExport) {
    const auto damaged = store::episode_script_from_image(store::Bytes{9, 9, 9, 9});
    ASSERT_FALSE(damaged.has_value());
    const std::string cause = damaged.error().message();
    ASSERT_FALSE(cause.empty());
    struct Case {
        std::string language;
        std::string every_episode;
        std::string opening;
        std::string exported;
    };
    const Case cases[] = {
        {"en", "Every episode",
         "Couldn’t open “Chai.darv”: it is not a Darv script but another program’s file.",
         "Episode 2 was left out: it can’t be read (" + cause +
             "). Exported 2 other episode files."},
        {"ur", "\u2009تمام اقساط", // an Urdu text opens with a thin space of its own
         "فائل “Chai.darv\u200E” نہیں کھل سکی: یہ دارف اسکرپٹ نہیں بلکہ کسی اور پروگرام کی فائل ہے۔",
         "قسط ۲ چھوڑ دی گئی: یہ پڑھی نہیں جا سکی (" + cause +
             ")۔ باقی ۲ اقساط کی فائلیں برآمد ہو گئیں۔"},
    };
    for (const Case& c : cases) {
        Journey j({.language = c.language});
        const auto path = damaged_serial(j);
        j.dialogs().path_answers.push_back(std::optional(path));
        j.press("Ctrl+O");
        ASSERT_TRUE(j.app().document.serial) << j.where() << ": " << j.notice().value_or("");
        ASSERT_EQ(j.app().document.serial->after.size(), 2u) << j.where();

        // The next episode is the damaged one: the writer is told why it does not open, and
        // stays where they were.
        j.press("Ctrl+Alt+]");
        EXPECT_EQ(j.notice().value_or(""), c.opening) << j.where();
        EXPECT_EQ(first_heading(j), "INT. KITCHEN - DAY") << j.where();
        EXPECT_EQ(j.app().document.serial->before.size(), 0u) << j.where();

        // Every episode exported as plain text: the damaged one is left out, and the notice says
        // which and why instead of sending the writer to check a folder that took the others.
        const auto folder = j.documents() / ("out-" + c.language);
        std::filesystem::create_directories(folder);
        write_file(folder / "Chai - Episode 02.txt", "an earlier export");
        j.press("Ctrl+E");
        ASSERT_TRUE(j.app().overlays.export_panel_open) << j.where();
        j.click("export-format-4");
        j.click_text(c.every_episode);
        ASSERT_TRUE(j.app().overlays.export_all_episodes) << j.where() << "\n" << j.screen_texts();
        j.dialogs().path_answers.push_back(std::optional(folder));
        j.click("export-run");
        EXPECT_EQ(j.notice().value_or(""), c.exported) << j.where();
        EXPECT_TRUE(j.shows(c.exported)) << j.where() << "\n" << j.screen_texts();
        EXPECT_NE(read_file(folder / "Chai - Episode 01.txt").find("Tea."), std::string::npos);
        EXPECT_EQ(read_file(folder / "Chai - Episode 02.txt"), "an earlier export")
            << "never replaced by an empty script";
        EXPECT_NE(read_file(folder / "Chai - Episode 03.txt").find("Drive."), std::string::npos);
        j.snapshot("serial-damaged-export-" + c.language);
    }
}

} // namespace
} // namespace darv::app::journeys
