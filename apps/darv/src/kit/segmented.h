#pragma once

// Segmented controls: a few mutually exclusive choices side by side in a shared track, the
// current one raised. Compact segments are as wide as their labels; tabs share the width
// equally. Every segment is pressable, the selected one too, and sends its own value; the next
// view shows the new choice.

#include "kit/palette.h"
#include "kit/ui_text.h"

#include <darv/ui/ui.h>

#include <any>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace darv::app {

struct SegmentItem {
    std::uint32_t value = 0;
    std::string_view label;
};

enum class SegmentShape : std::uint8_t { Compact, Tabs };

// The message a control sends for the value of the pressed segment.
using SegmentMessage = std::function<std::any(std::uint32_t value)>;

// Items in their logical order; with `rtl` the first item is drawn rightmost. A current value
// that matches no item leaves every segment flat.
ui::Element segmented_control(bool rtl, SegmentShape shape, const std::vector<SegmentItem>& items,
                              std::uint32_t current, const SegmentMessage& on_select);

// The instances. `rtl` is the Urdu interface, which also picks the labels' record.
// The preferences sheet's tabs: This script 0, Preferences 1, About 2.
ui::Element segmented_control_sheet_tabs(bool rtl, std::uint8_t tab, const SegmentMessage& on_select);
ui::Element segmented_control_appearance(bool rtl, Appearance appearance,
                                         const SegmentMessage& on_select);
// The interface language; the toolbar's labels are "EN" and "اردو".
enum class LanguageSwitchPlace : std::uint8_t { PreferencesSheet, Toolbar };
ui::Element segmented_control_interface(bool rtl, UiLanguage language, LanguageSwitchPlace place,
                                        const SegmentMessage& on_select);
// None, 250, 500, 1000 words, and 2000 where the report asks for it.
ui::Element segmented_control_daily_goal(bool rtl, std::uint32_t goal, bool with_2000,
                                         const SegmentMessage& on_select);
// CRULP 0, InPage 1.
ui::Element segmented_control_urdu_layout(bool rtl, std::uint8_t layout,
                                          const SegmentMessage& on_select);
// US Letter 0, A4 1.
ui::Element segmented_control_paper(bool rtl, std::uint8_t paper, const SegmentMessage& on_select);
// English 0, Urdu 1, Both 2.
ui::Element segmented_control_script_language(bool rtl, std::uint8_t language,
                                              const SegmentMessage& on_select);
// Western "123" 0, Urdu "۱۲۳" 1; the same labels in both interfaces.
ui::Element segmented_control_numerals(bool rtl, std::uint8_t numerals,
                                       const SegmentMessage& on_select);
// The export scope: this episode 0, every episode 1.
ui::Element segmented_control_main(bool rtl, std::uint8_t scope, const SegmentMessage& on_select);

} // namespace darv::app
