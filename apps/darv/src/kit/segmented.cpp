/*
 * Turns lists of value and label pairs into rows of buttons inside a shared track. The specific
 * controls only choose the labels, the values and the shape, then hand over to segmented_control,
 * which raises the segment whose value equals the current one. Nothing is remembered here: a press
 * sends the segment's value, and the raised segment moves only when the caller builds the control
 * again with a new current value.
 */
#include "kit/segmented.h"

#include "kit/count_labels.h"
#include "kit/styles.h"
#include "kit/text.h"

namespace darv::app {
namespace {

const UiText& record(bool rtl) { return UiText::of(rtl ? UiLanguage::Urdu : UiLanguage::English); }

} // namespace

ui::Element segmented_control(bool rtl, SegmentShape shape, const std::vector<SegmentItem>& items,
                              std::uint32_t current, const SegmentMessage& on_select) {
    const Palette& p = palette();
    const bool tabs = shape == SegmentShape::Tabs;
    std::vector<ui::Element> segments;
    for (const SegmentItem& item : items) {
        // Selection compares values, not positions, so items may carry any numbers; two items with
        // the same value would both be raised.
        bool selected = item.value == current;
        ui::Text text = selected ? bilingual_strong_text_str(item.label, 12, p.text)
                                 : bilingual_text_str(item.label, 12).color(p.text_muted);
        // The label text is passed along with the built text because nudge_text takes both.
        ui::Container label = ui::container(nudge_text(item.label, std::move(text)));
        if (tabs)
            label.width(ui::Length::fill())
                .height(ui::Length::fill())
                .align_x(ui::Alignment::Center)
                .align_y(ui::Alignment::Center);
        else
            label.height(ui::Length::fill()).align_y(ui::Alignment::Center);
        // With the track's padding of 2 above and below, tabs come to 32 pixels high and compact
        // segments to 30.
        ui::Button button = ui::button(std::move(label))
                                .height(tabs ? 28 : 26)
                                .style(style_segment(selected))
                                .on_press(on_select(item.value));
        // Equal portions divide the row's width whatever the labels' lengths. This relies on the
        // row and the track filling their width too, which is set below for tabs only; compact
        // segments get side padding instead.
        if (tabs)
            button.width(ui::Length::fill_portion(1));
        else
            button.padding(ui::Padding(0, 10));
        segments.push_back(std::move(button));
    }
    ui::Row row = reading_row(rtl, std::move(segments)).spacing(2);
    if (tabs)
        row.width(ui::Length::fill());
    ui::Container track = ui::container(std::move(row)).padding(2).style(style_segmented_track);
    if (tabs)
        track.width(ui::Length::fill());
    return track;
}

ui::Element segmented_control_sheet_tabs(bool rtl, std::uint8_t tab,
                                         const SegmentMessage& on_select) {
    const UiText& t = record(rtl);
    return segmented_control(rtl, SegmentShape::Tabs,
                             {{0, t.get(87)}, {1, t.get(88)}, {2, t.get(114)}}, tab, on_select);
}

ui::Element segmented_control_appearance(bool rtl, Appearance appearance,
                                         const SegmentMessage& on_select) {
    const UiText& t = record(rtl);
    // The values 0 to 3 are compared with the number of the Appearance enumerator, so the labels
    // must stay in step with that enum's numbering.
    return segmented_control(rtl, SegmentShape::Compact,
                             {{0, t.get(90)}, {1, t.get(91)}, {2, t.get(92)}, {3, t.get(93)}},
                             static_cast<std::uint32_t>(appearance), on_select);
}

ui::Element segmented_control_interface(bool rtl, UiLanguage language, LanguageSwitchPlace place,
                                        const SegmentMessage& on_select) {
    // Only the English label depends on the place; both labels ignore the interface language, so
    // each language is named in its own script.
    std::string_view english = place == LanguageSwitchPlace::Toolbar ? "EN" : "English";
    return segmented_control(rtl, SegmentShape::Compact, {{0, english}, {1, "اردو"}},
                             static_cast<std::uint32_t>(language), on_select);
}

ui::Element segmented_control_daily_goal(bool rtl, std::uint32_t goal, bool with_2000,
                                         const SegmentMessage& on_select) {
    // The labels must outlive the items that borrow them.
    std::vector<std::uint32_t> goals{250, 500, 1000};
    if (with_2000)
        goals.push_back(2000);
    // All labels are made before any item takes a view of one. Adding a label afterwards could
    // reallocate the vector and leave earlier views dangling.
    std::vector<std::string> labels;
    for (std::uint32_t g : goals)
        labels.push_back(count_digits(rtl, g));
    // No goal is the value 0, so it needs no separate flag. A goal of 750, or of 2000 when that
    // choice is left out, matches no item and raises nothing.
    std::vector<SegmentItem> items{{0, record(rtl).get(280)}};
    // The item's value stays the plain number while its label has the digits chosen by `rtl`, so
    // the message is the same in both interfaces.
    for (std::size_t i = 0; i < goals.size(); ++i)
        items.push_back({goals[i], labels[i]});
    return segmented_control(rtl, SegmentShape::Compact, items, goal, on_select);
}

ui::Element segmented_control_urdu_layout(bool rtl, std::uint8_t layout,
                                          const SegmentMessage& on_select) {
    return segmented_control(rtl, SegmentShape::Compact, {{0, "CRULP"}, {1, "InPage"}}, layout,
                             on_select);
}

ui::Element segmented_control_paper(bool rtl, std::uint8_t paper, const SegmentMessage& on_select) {
    const UiText& t = record(rtl);
    return segmented_control(rtl, SegmentShape::Compact, {{0, t.get(144)}, {1, t.get(145)}}, paper,
                             on_select);
}

ui::Element segmented_control_script_language(bool rtl, std::uint8_t language,
                                              const SegmentMessage& on_select) {
    const UiText& t = record(rtl);
    return segmented_control(rtl, SegmentShape::Compact,
                             {{0, t.get(149)}, {1, t.get(150)}, {2, t.get(151)}}, language,
                             on_select);
}

ui::Element segmented_control_numerals(bool rtl, std::uint8_t numerals,
                                       const SegmentMessage& on_select) {
    return segmented_control(rtl, SegmentShape::Compact, {{0, "123"}, {1, "۱۲۳"}}, numerals,
                             on_select);
}

// Uses the tab shape, so its two segments each take half of the available width.
ui::Element segmented_control_main(bool rtl, std::uint8_t scope, const SegmentMessage& on_select) {
    const UiText& t = record(rtl);
    return segmented_control(rtl, SegmentShape::Tabs, {{0, t.get(306)}, {1, t.get(307)}}, scope,
                             on_select);
}

} // namespace darv::app
