/*
 * Draws segmented controls and checks their labels, fonts, widths and the values they send. Each
 * test renders a control in the harness, takes a dump of the laid out tree, and collects the
 * buttons in it from left to right. Clicks then go to the middle of those buttons, and the harness
 * gathers the messages in click order. Since the lists follow the screen and not the order of the
 * items, an Urdu control reads back to front.
 */
#include "kit/segmented.h"

#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {

// Makes the callback a control needs: the segment's value ends up in the message beside the given
// name, so "goal" and 1000 become Sent{"goal", 1000}. The name is copied into the callback, which
// outlives this call.
SegmentMessage sent(std::string what) {
    return [what](std::uint32_t v) { return Sent{what, v}; };
}

struct Laid {
    std::vector<ui::DumpNode> segments; // left to right
};

// Walks the tree depth first and does not look inside a button once it has found one. The nodes
// are copied into the result, so callers may pass a temporary dump and keep the segments after it
// is gone.
std::vector<ui::DumpNode> segments_of(const ui::DumpNode& n) {
    std::vector<ui::DumpNode> out;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
        if (d.kind == "button") {
            out.push_back(d);
            return;
        }
        for (const auto& c : d.children)
            walk(c);
    };
    walk(n);
    return out;
}

// A segment without text gives an empty string, which then fails the comparison of labels instead
// of ending the test on a null pointer.
std::string label_of(const ui::DumpNode& segment) {
    const ui::DumpNode* t = segment.find_kind("text");
    return t ? t->text : "";
}

std::string face_of(const ui::DumpNode& segment) {
    const ui::DumpNode* t = segment.find_kind("text");
    return t ? t->font : "";
}

} // namespace

TEST(Segmented, UrduRunsRightToLeftAndEverySegmentSendsItsOwnValue) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto h = render_blocks([rtl] {
            return segmented_control_appearance(rtl, Appearance::Dark, sent("appearance"));
        });
        auto segments = segments_of(h->dump());
        ASSERT_EQ(segments.size(), 4u);
        std::vector<std::string> labels;
        for (const auto& s : segments)
            labels.push_back(label_of(s));
        if (rtl) {
            EXPECT_EQ(labels, (std::vector<std::string>{"\u2009کاغذی", "\u2009گہرا", "\u2009روشن",
                                                        "\u2009خودکار"}));
            // Urdu labels stay in Gulzar at 15 px; the selected one is not bolder.
            for (const auto& s : segments)
                EXPECT_EQ(face_of(s), "Gulzar 15");
        } else {
            EXPECT_EQ(labels, (std::vector<std::string>{"Auto", "Light", "Dark", "Sepia"}));
            EXPECT_EQ(face_of(segments[2]), "Inter Semi-Bold 12");
            EXPECT_EQ(face_of(segments[1]), "Inter 12");
        }
        // Clicking from left to right makes the message order show the layout as well: 0, 1, 2, 3
        // normally and 3, 2, 1, 0 in Urdu, where the first item is at the right.
        for (const auto& s : segments) {
            EXPECT_EQ(s.bounds.height, 26);
            h->click(s.bounds.center());
        }
        std::vector<Sent> expected;
        for (std::uint32_t v : rtl ? std::vector<std::uint32_t>{3, 2, 1, 0}
                                   : std::vector<std::uint32_t>{0, 1, 2, 3})
            expected.push_back({"appearance", v});
        EXPECT_EQ(h->messages(), expected); // the selected Dark (2) sends itself again too
    }
}

// The goal of 750 lies between the items 500 and 1,000. It is not rounded to either of them, so no
// label gets the semi-bold face of a selected segment.
TEST(Segmented, AValueMatchingNoItemLeavesEverySegmentFlat) {
    // The third argument decides whether 2,000 is offered: with true there are five segments, and
    // with false, as in the last case of the final test, there are four.
    auto h = render_blocks(
        [] { return segmented_control_daily_goal(false, 750, true, sent("goal")); });
    auto segments = segments_of(h->dump());
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(label_of(segments[0]), "None");
    EXPECT_EQ(label_of(segments[3]), "1,000");
    EXPECT_EQ(label_of(segments[4]), "2,000");
    for (const auto& s : segments)
        EXPECT_EQ(face_of(s), "Inter 12");
    // A goal segment sends its number of words, 1000, and not its position, 3.
    h->click(segments[3].bounds.center());
    EXPECT_EQ(h->messages(), (std::vector<Sent>{{"goal", 1000}}));
}

TEST(Segmented, TabsShareTheWidthAndCompactSegmentsFitTheirLabels) {
    auto h = render_blocks([] {
        return ui::Element(
            ui::column(ui::container(segmented_control_sheet_tabs(false, 1, sent("tab"))).id("tabs"),
                       ui::container(segmented_control_main(true, 0, sent("scope"))).id("scope"),
                       ui::container(segmented_control_paper(false, 0, sent("paper"))).id("paper")));
    });
    ui::DumpNode root = h->dump();
    auto tabs = segments_of(*root.find_id("tabs"));
    ASSERT_EQ(tabs.size(), 3u);
    for (const auto& t : tabs) {
        // Both width formulas take 4 px off the full 480 and then 2 px for each gap between
        // neighbours. Three tabs have two gaps and get 472 / 3 each, two scope segments have one
        // gap and get 474 / 2 each.
        EXPECT_NEAR(t.bounds.width, (480 - 4 - 4) / 3.0, 0.01);
        EXPECT_EQ(t.bounds.height, 28);
    }
    auto scope = segments_of(*root.find_id("scope"));
    ASSERT_EQ(scope.size(), 2u);
    EXPECT_NEAR(scope[0].bounds.width, (480 - 4 - 2) / 2.0, 0.01);
    EXPECT_EQ(label_of(scope[1]), "\u2009یہ قسط"); // the first item sits at the right
    auto paper = segments_of(*root.find_id("paper"));
    ASSERT_EQ(paper.size(), 2u);
    EXPECT_LT(root.find_id("paper")->bounds.width, 200);
    // A compact segment is as wide as its own label plus 20 px, so the control stays far narrower
    // than the view.
    EXPECT_NEAR(paper[1].bounds.width, paper[1].find_kind("text")->bounds.width + 20, 0.01);
}

TEST(Segmented, EveryInstanceHasItsItems) {
    struct Case {
        std::string_view name;
        std::function<ui::Element()> build;
        std::vector<std::string> labels;
    };
    // The English label of the interface switch depends on where it stands: the full word in the
    // preferences sheet, "EN" in the toolbar. Urdu labels begin with a thin space (U+2009) even
    // when the layout is English, so the expected strings must contain it.
    const Case cases[] = {
        {"interface, sheet",
         [] { return segmented_control_interface(false, UiLanguage::Urdu,
                                                 LanguageSwitchPlace::PreferencesSheet, sent("ui")); },
         {"English", "\u2009اردو"}},
        {"interface, toolbar",
         [] { return segmented_control_interface(false, UiLanguage::English,
                                                 LanguageSwitchPlace::Toolbar, sent("ui")); },
         {"EN", "\u2009اردو"}},
        {"Urdu layout", [] { return segmented_control_urdu_layout(false, 1, sent("layout")); },
         {"CRULP", "InPage"}},
        {"script language",
         [] { return segmented_control_script_language(false, 2, sent("language")); },
         {"English", "Urdu", "Both"}},
        {"numerals", [] { return segmented_control_numerals(true, 0, sent("numerals")); },
         {"۱۲۳", "123"}},
        {"goal in Urdu", [] { return segmented_control_daily_goal(false, 0, false, sent("goal")); },
         {"None", "250", "500", "1,000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = render_blocks(c.build);
        std::vector<std::string> labels;
        for (const auto& s : segments_of(h->dump()))
            labels.push_back(label_of(s));
        EXPECT_EQ(labels, c.labels);
    }
}
