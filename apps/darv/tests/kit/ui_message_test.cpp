#include "kit/ui_message.h"

#include "serial/compare_view.h"
#include "support/fonts.h"

#include <darv/ui/font.h>
#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace darv::app {
namespace {

ui::FontSystem& fonts() {
    static std::unique_ptr<ui::FontSystem> system = [] {
        auto made = ui::FontSystem::create(testing::interface_fonts(ui::default_fonts_dir()));
        EXPECT_TRUE(made.has_value());
        return std::move(*made);
    }();
    return *system;
}

// Where the drawn pieces of a one-line text sit: the horizontal extents of the ink of its bytes
// before the first value, of the value, and after it.
struct Placement {
    bool line_is_rtl = false;
    float before_min = 1e9f, before_max = -1e9f;
    float value_min = 1e9f, value_max = -1e9f;
    float after_min = 1e9f, after_max = -1e9f;
    bool value_is_one_piece = true;
};

Placement placement_of(const std::string& text) {
    const std::size_t open = text.find(first_strong_isolate);
    const std::size_t close = text.find(pop_directional_isolate);
    EXPECT_NE(open, std::string::npos) << "the value is not isolated in: " << text;
    ui::TextSpec spec;
    spec.text = text;
    spec.font = ui::Font{"Inter", ui::Weight::Normal, ui::FontStyle::Normal};
    spec.size = 13;
    spec.wrapping = ui::Wrapping::None;
    auto paragraph = fonts().paragraph(spec);
    const std::vector<ui::VisualLine> lines = paragraph->visual_lines();
    EXPECT_EQ(lines.size(), 1u);
    Placement p;
    if (lines.empty() || open == std::string::npos)
        return p;
    p.line_is_rtl = lines[0].is_rtl;
    // The value's clusters must follow one another on the line, nothing of its neighbours
    // drawn between them.
    int state = 0; // 0 before the value's clusters, 1 inside, 2 after
    for (const ui::GlyphCluster& c : lines[0].clusters) {
        if (c.advance <= 0.01f)
            continue;
        const bool in_value = c.start > open && c.start < close;
        if (in_value) {
            if (state == 2)
                p.value_is_one_piece = false;
            state = 1;
            p.value_min = std::min(p.value_min, c.x);
            p.value_max = std::max(p.value_max, c.x + c.advance);
        } else {
            if (state == 1)
                state = 2;
            // Spaces next to the value may fall on either side of it; letters may not.
            const char ch = text[c.start];
            if (ch == ' ')
                continue;
            float& lo = c.start < open ? p.before_min : p.after_min;
            float& hi = c.start < open ? p.before_max : p.after_max;
            lo = std::min(lo, c.x);
            hi = std::max(hi, c.x + c.advance);
        }
    }
    return p;
}

TEST(UiMessage, ValuesStayWholeAndTheInterfaceSetsTheDirection) {
    using Build = std::function<std::string(UiLanguage, std::string_view)>;
    struct Message {
        std::string_view name;
        Build build;
    };
    const Message messages[] = {
        {"compare summary",
         [](UiLanguage l, std::string_view v) {
             return serial::compare_since_text(l, v, l == UiLanguage::Urdu ? "۱۹ منٹ پہلے" : "19 min ago");
         }},
        {"comment heading",
         [](UiLanguage l, std::string_view v) { return ui_message(ui_text(l), 100, {v}); }},
        {"rename title",
         [](UiLanguage l, std::string_view v) { return ui_message(ui_text(l), 64, {v}); }},
        {"saved notice",
         [](UiLanguage l, std::string_view v) { return ui_message(ui_text(l), 484, {v}); }},
    };
    const std::string_view values[] = {"Draft 2", "qissa.darv", "nd new lin",
                                       "۱۶ دسمبر کا آغاز", "مسودہ ۳"};
    for (const Message& m : messages) {
        for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
            for (std::string_view value : values) {
                const bool urdu = language == UiLanguage::Urdu;
                const std::string text = m.build(language, value);
                SCOPED_TRACE(std::string(m.name) + (urdu ? " (Urdu) " : " (English) ") + text);
                const Placement p = placement_of(text);
                EXPECT_EQ(p.line_is_rtl, urdu);
                EXPECT_TRUE(p.value_is_one_piece);
                // What comes before the value in reading order sits on the reading-start side
                // of it, what comes after on the other side.
                if (p.before_max > p.before_min) {
                    if (urdu)
                        EXPECT_GE(p.before_min + 0.5f, p.value_max);
                    else
                        EXPECT_LE(p.before_max, p.value_min + 0.5f);
                }
                if (p.after_max > p.after_min) {
                    if (urdu)
                        EXPECT_LE(p.after_max, p.value_min + 0.5f);
                    else
                        EXPECT_GE(p.after_min + 0.5f, p.value_max);
                }
            }
        }
    }
}

TEST(UiMessage, FragmentsAndValuesInSlotOrder) {
    const UiText& en = ui_text(UiLanguage::English);
    EXPECT_EQ(ui_message(en, 404, {"Draft"}),
              std::string(left_to_right_mark) + std::string(en.get(404)) + "\u2068Draft\u2069" +
                  std::string(en.get(405)));
    // An empty value leaves no isolate pair behind, and a text already in the interface's
    // direction gets no second mark.
    EXPECT_EQ(isolate_value(""), "");
    const std::string once = in_interface_direction(UiLanguage::Urdu, "x");
    EXPECT_EQ(in_interface_direction(UiLanguage::Urdu, once), once);
}

} // namespace
} // namespace darv::app
