// What the report, the episodes sheet and the export panel say about a whole serial, checked in
// the window against counts made here from the episodes' own scripts.

#include "app/counts.h"
#include "kit/ui_text.h"
#include "pages/support/shots.h"
#include "serial/digests.h"
#include "serial/export_figures.h"
#include "serial/support/serial_fixture.h"
#include "serial/support/serial_window.h"

#include <darv/core/scene_labels.h>
#include <darv/layout/pagination.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace darv::app::serial {
namespace {

using core::BlockKind;
using testing::chord;
using testing::modifiers;
using testing::serial_app;
using testing::serial_window;
using testing::WindowHarness;

// ALI speaks in every episode (3, 2 and 1 words), ZARA only in the last (3 words).
std::vector<core::Script> spoken_episodes() {
    return {testing::script_of({{BlockKind::SceneHeading, "INT. KITCHEN - DAY"},
                                {BlockKind::Action, "Tea boils over."},
                                {BlockKind::Character, "ALI"},
                                {BlockKind::Dialogue, "One two three."}}),
            testing::script_of({{BlockKind::SceneHeading, "EXT. ROOF - NIGHT"},
                                {BlockKind::Character, "Ali"},
                                {BlockKind::Dialogue, "Four five."}}),
            testing::script_of({{BlockKind::SceneHeading, "INT. CAR - DAY"},
                                {BlockKind::Character, "ALI"},
                                {BlockKind::Dialogue, "Six."},
                                {BlockKind::Character, "ZARA"},
                                {BlockKind::Dialogue, "Hello there friend."}})};
}

// Every text drawn under a node, in the order the dump lists them.
void collect_texts(const ui::DumpNode& node, std::vector<std::string>& out) {
    if (!node.text.empty())
        out.push_back(node.text);
    for (const auto& child : node.children)
        collect_texts(child, out);
}

std::vector<std::string> texts_of(WindowHarness& h, std::string_view id) {
    std::vector<std::string> out;
    const ui::DumpNode root = h.dump();
    if (const ui::DumpNode* node = root.find_id(id))
        collect_texts(*node, out);
    return out;
}

// The `count` cells that follow `first` in reading order. A mirrored row lists its cells from
// the left, so in the Urdu interface they stand before `first`, last cell first.
std::vector<std::string> after(const std::vector<std::string>& texts, std::string_view first,
                               std::size_t count, bool rtl = false) {
    // An Urdu text may open with a thin space of its own.
    auto at = std::find_if(texts.begin(), texts.end(), [&](const std::string& text) {
        return text == first || (text.starts_with("\u2009") && text.ends_with(first) &&
                                 text.size() == first.size() + 3);
    });
    if (at == texts.end())
        return {};
    if (rtl) {
        const auto from = at - std::min<std::ptrdiff_t>(std::ptrdiff_t(count), at - texts.begin());
        std::vector<std::string> cells(from, at);
        std::reverse(cells.begin(), cells.end());
        return cells;
    }
    ++at;
    return {at, at + std::min<std::ptrdiff_t>(std::ptrdiff_t(count), texts.end() - at)};
}

void click_text(WindowHarness& h, std::string_view text) {
    const ui::DumpNode root = h.dump();
    const ui::DumpNode* node = root.find_text(text);
    ASSERT_TRUE(node) << text;
    h.click(window::testing::centre_of(*node));
    h.render();
}

void click_id(WindowHarness& h, std::string_view id) {
    const ui::DumpNode root = h.dump();
    const ui::DumpNode* node = root.find_id(id);
    ASSERT_TRUE(node) << id;
    h.click(window::testing::centre_of(*node));
    h.render();
}

TEST(SerialReport, EpisodesAndCastCountEveryEpisode) {
    const auto episodes = spoken_episodes();
    struct Case {
        UiLanguage language;
        std::size_t open;
    };
    for (const Case c : {Case{UiLanguage::English, 0}, Case{UiLanguage::English, 1},
                         Case{UiLanguage::Urdu, 2}}) {
        const bool urdu = c.language == UiLanguage::Urdu;
        SCOPED_TRACE((urdu ? "Urdu, open " : "English, open ") + std::to_string(c.open));
        App app = serial_app(episodes, c.open);
        app.prefs.ui_language = c.language;
        auto h = serial_window(std::move(app), {1360, 2400});
        chord(*h, "r", modifiers(true, false, true));
        ASSERT_TRUE(h->state().main.report_open);

        const auto table = texts_of(*h, "report-episodes");
        ASSERT_FALSE(table.empty()) << "the report has an Episodes section";
        const std::string places[] = {"KITCHEN", "ROOF", "CAR"};
        for (std::uint64_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto row = after(table, episode_label(urdu, i + 1), 3, urdu);
            EXPECT_EQ(row, (std::vector<std::string>{
                               places[i], count_text(urdu, 1),
                               count_text(urdu, core::script_word_count(episodes[i]))}));
        }

        const auto cast = texts_of(*h, "report-serial-cast");
        // In Urdu the episodes are set as Urdu text, which opens with a thin space and a
        // right-to-left mark of its own, so that "۱–۳" reads as a range of episodes.
        const std::string episodes_start = urdu ? "\u2009\u200F" : "";
        EXPECT_EQ(after(cast, "ALI", 3, urdu),
                  (std::vector<std::string>{count_text(urdu, 3), count_text(urdu, 6),
                                            episodes_start + count_text(urdu, 1) + "–" +
                                                count_text(urdu, 3)}));
        EXPECT_EQ(after(cast, "ZARA", 3, urdu),
                  (std::vector<std::string>{count_text(urdu, 1), count_text(urdu, 3),
                                            episodes_start + count_text(urdu, 3)}));
        EXPECT_LT(std::find(cast.begin(), cast.end(), "ALI"),
                  std::find(cast.begin(), cast.end(), "ZARA"))
            << "most words first, the name at the row's end in Urdu";
        pages::testing::save_shot(*h, std::string("serial-report-") + (urdu ? "urdu" : "english") +
                                          "-" + std::to_string(c.open));
    }
}

TEST(SerialReport, ASerialOfOneHasNoSerialSections) {
    auto h = serial_window(serial_app({spoken_episodes()[0]}, 0));
    chord(*h, "r", modifiers(true, false, true));
    ASSERT_TRUE(h->state().main.report_open);
    EXPECT_FALSE(h->dump().find_id("report-episodes"));
    EXPECT_FALSE(h->dump().find_id("report-serial-cast"));
}

TEST(SerialReport, PressingAnEpisodeRowOpensThatEpisode) {
    auto h = serial_window(serial_app(spoken_episodes(), 0), {1360, 2400});
    chord(*h, "r", modifiers(true, false, true));
    click_id(*h, "episode-row-2");
    EXPECT_FALSE(h->state().main.report_open);
    EXPECT_EQ(h->state().editor.script().blocks.at(0).text, "INT. CAR - DAY");
}

TEST(EpisodesSheet, ARowLeavesOutTheSeparatorOfAMissingPlace) {
    // Episode 2's heading was left empty, episode 3 has none: neither shows a separator.
    const std::vector<core::Script> episodes = {
        spoken_episodes()[0],
        testing::script_of({{BlockKind::SceneHeading, ""},
                            {BlockKind::Action, "Words of action with no place named yet, "
                                                "written under an empty heading."}}),
        testing::script_of({{BlockKind::Centered, "ACT ONE"}})};
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::Urdu ? "Urdu" : "English");
        const bool urdu = language == UiLanguage::Urdu;
        App app = serial_app(episodes, 0);
        app.prefs.ui_language = language;
        auto h = serial_window(std::move(app));
        click_id(*h, "rail-episodes");
        ASSERT_TRUE(h->state().overlays.new_episode_sheet_open);
        const std::string mark = urdu ? "\u200F" : "\u200E";
        for (std::size_t i : {1u, 2u}) {
            const auto row = texts_of(*h, "episode-" + std::to_string(i));
            ASSERT_EQ(row.size(), 2u);
            // The Urdu label opens with a thin space of its own.
            EXPECT_TRUE(row[1].ends_with(mark + words_label(urdu, core::script_word_count(episodes[i]))))
                << row[1];
            EXPECT_EQ(row[1].find(urdu ? "، " : "  ·  "), std::string::npos) << row[1];
        }
        pages::testing::save_shot(*h, std::string("episodes-sheet-") + (urdu ? "urdu" : "english"));
        if (!urdu) {
            const auto first = texts_of(*h, "episode-0");
            ASSERT_EQ(first.size(), 2u);
            EXPECT_NE(first[1].find("KITCHEN\u200E  ·  "), std::string::npos) << first[1];
        }
    }
}

// The pages and length of a script as the program lays it out.
struct Laid {
    std::uint64_t numbered = 0;
    float length = 0;
};
Laid laid(App& app, const core::Script& script) {
    const auto pages = layout::paginate(app.typesetter, script);
    Laid out;
    out.numbered = std::uint64_t(std::count_if(pages.pages.begin(), pages.pages.end(),
                                               [](const auto& page) { return page.numbered; }));
    out.length = pages.length_in_pages();
    return out;
}

TEST(ExportPanel, EveryEpisodeShowsTheWholeSerial) {
    auto episodes = spoken_episodes();
    // A longer middle episode, so that its pages tell in the sum.
    for (int i = 0; i < 120; ++i)
        episodes[1].blocks.push_back(core::make_block(BlockKind::Action, "A long night on the roof."));
    App app = serial_app(episodes, 0);
    std::uint64_t pages = 0;
    float length = 0;
    for (const auto& script : episodes) {
        const Laid one = laid(app, script);
        pages += one.numbered;
        length += one.length;
    }
    auto h = serial_window(std::move(app));
    chord(*h, "e", modifiers(true));
    ASSERT_TRUE(h->state().overlays.export_panel_open);
    const std::string open_pages = pages_label(false, laid(h->state(), episodes[0]).numbered);
    EXPECT_EQ(texts_of(*h, "export-summary").at(0).rfind(open_pages, 0), 0u)
        << "this episode: its own pages";
    EXPECT_EQ(after(texts_of(*h, "export-highlights"), "No one", 1),
              (std::vector<std::string>{"ALI"}));

    click_text(*h, "Every episode");
    ASSERT_TRUE(h->state().overlays.export_all_episodes);
    const std::string expected =
        pages_label(false, pages) + std::string(ui_text(UiLanguage::English).get(13)) +
        minutes_estimate_label(false, std::max<std::uint64_t>(1, std::uint64_t(std::lround(length))));
    EXPECT_EQ(texts_of(*h, "export-summary"), (std::vector<std::string>{expected}));
    EXPECT_EQ(after(texts_of(*h, "export-highlights"), "No one", 2),
              (std::vector<std::string>{"ALI", "ZARA"}))
        << "every speaker of the serial, most words first";
    pages::testing::save_shot(*h, "export-panel-every-episode");
}

// The hashes of the stored episodes whose pages the document keeps.
std::set<std::uint64_t> kept_figures(const App& app) {
    std::set<std::uint64_t> out;
    for (const auto& [hash, figures] : app.document.episode_page_figures)
        out.insert(hash);
    return out;
}

std::set<std::uint64_t> stored_hashes(const App& app) {
    std::set<std::uint64_t> out;
    for (const auto* list : {&app.document.serial->before, &app.document.serial->after})
        for (const auto& episode : *list)
            out.insert(episode.hash);
    return out;
}

TEST(ExportPanel, EpisodeFiguresBelongToTheirDocument) {
    App first = serial_app(spoken_episodes(), 0);
    first.update(Message::ShowExport{});
    first.update(Message::SetExportAllEpisodes{true});
    EXPECT_EQ(kept_figures(first), stored_hashes(first));
    const auto whole = serial_export_figures(first);

    // Another App holding the same serial has laid nothing out until it is asked to.
    App second = serial_app(spoken_episodes(), 0);
    EXPECT_TRUE(second.document.episode_page_figures.empty());
    const auto open_only = serial_export_figures(second);
    EXPECT_LT(open_only.numbered_pages, whole.numbered_pages)
        << "the second App counts only what it laid out itself";

    // A cut episode's figures go once the panel asks again.
    first.update(Message::CloseOverlays{});
    first.update(Message::CutEpisode{});
    ASSERT_EQ(first.document.serial->after.size(), 1u);
    first.update(Message::ShowExport{});
    EXPECT_EQ(kept_figures(first), stored_hashes(first));
    EXPECT_EQ(kept_figures(first).size(), 1u);

    // And every figure goes with the document.
    // The cut left the document changed, so the writer is asked first and lets it go.
    first.update(Message::UnsavedPromptAnswer{{documents::PendingAction::NewBlank{}},
                                              documents::PromptAnswer::DontSave});
    EXPECT_FALSE(first.document.serial.has_value());
    EXPECT_TRUE(first.document.episode_page_figures.empty());
}

} // namespace
} // namespace darv::app::serial
