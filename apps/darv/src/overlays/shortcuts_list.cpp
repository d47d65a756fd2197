/*
 * Keeps the shortcuts as tables fixed at compile time and draws one group of them at a time. The
 * sheet takes the groups from shortcut_groups and hands them back one by one to
 * shortcut_group_view, which finds the group's number again from its English caption to form the
 * row ids. The tables only describe the keys: no key is bound here, so a changed binding needs its
 * entry changed as well.
 */
#include "overlays/shortcuts_list.h"

#include "kit/headers.h"
#include "kit/palette.h"
#include "kit/text.h"
#include "overlays/command_bar.h"

#include <array>
#include <string>
#include <vector>

namespace darv::app::overlays {

namespace {

// The count in the type has to follow the entries, in this table and the ones below. One entry too
// many does not compile, but one too few leaves an empty entry at the end, which would be drawn as
// a blank row.
constexpr std::array<ShortcutEntry, 8> writing{{
    {"↩", "Next element", "اگلا عنصر"},
    {"⇥", "Change element", "عنصر بدلیں"},
    {"⇧⇥", "Previous element", "پچھلا عنصر"},
    {"⌘1–9", "Set element", "عنصر چنیں"},
    {"⇧↩", "Line break", "نئی سطر"},
    {"⌘B  ⌘I  ⌘U", "Bold, italic, underline", "جلی، ترچھا، خط کشیدہ"},
    {"⌘D", "Dual dialogue", "دوہرا مکالمہ"},
    {"⇧⌘U", "Urdu phonetic keyboard", "اردو صوتی کی بورڈ"},
}};

constexpr std::array<ShortcutEntry, 6> moving{{
    {"⌘K", "Commands, scenes, pages", "کمانڈ، مناظر، صفحات"},
    {"⌘F", "Find", "تلاش"},
    {"⌥⌘F", "Find and replace", "تلاش اور تبدیل"},
    {"⌘G  ⇧⌘G", "Next, previous match", "اگلا، پچھلا"},
    {"PgUp  PgDn", "A screen up or down", "ایک اسکرین اوپر یا نیچے"},
    {"⌥⌘↑  ⌥⌘↓  ⌥↑  ⌥↓", "Move scene", "منظر منتقل کریں"},
}};

constexpr std::array<ShortcutEntry, 12> script{{
    {"⌘N", "New script", "نیا اسکرپٹ"},
    {"⌘O", "Open", "کھولیں"},
    {"⌘S  ⇧⌘S", "Save, save as", "محفوظ کریں، نئے نام سے محفوظ کریں"},
    {"⌘E", "Export", "برآمد کریں"},
    {"⌘P", "Print", "پرنٹ"},
    {"⌥⌘S", "Save a version", "نسخہ محفوظ کریں"},
    {"⌥⇧⌘S", "Versions", "نسخے"},
    {"⌥⌘N", "Scene note", "منظر کا نوٹ"},
    {"⌥⌘M", "Comment on a line", "سطر پر تبصرہ"},
    {"⌥⌘L  ⇧⌘L", "Alternate for a line", "سطر کا متبادل"},
    {"⌥⌘←  ⌥⌘→  ⌥←  ⌥→", "Switch between alternates", "متبادل بدلیں"},
    {"⌘Z  ⇧⌘Z", "Undo, redo", "واپس، دوبارہ"},
}};

constexpr std::array<ShortcutEntry, 7> view{{
    {"⌘\\", "Show or hide scenes", "مناظر دکھائیں یا چھپائیں"},
    {"⇧⌘B", "Index cards", "انڈیکس کارڈ"},
    {"⇧⌘R", "Report", "رپورٹ"},
    {"⇧⌘F", "Focus mode", "توجہ موڈ"},
    {"⌘+  ⌘−  ⌘0", "Zoom", "زوم"},
    {"⌘,", "Preferences", "ترجیحات"},
    {"⌘/", "This sheet", "یہ فہرست"},
}};

// The groups hold spans over the tables above and copy nothing. Tables and groups have static
// storage, so the spans stay valid as long as the program runs. The order counts: the shortcuts
// sheet picks groups by position, and the position is part of each row's id.
constexpr std::array<ShortcutGroup, 4> groups{{
    {"Writing", "لکھنا", writing},
    {"Moving around", "آنا جانا", moving},
    {"Script", "اسکرپٹ", script},
    {"View", "منظر نامہ", view},
}};

} // namespace

std::span<const ShortcutGroup> shortcut_groups() {
    return groups;
}

ui::Element shortcut_group_view(bool rtl, const ShortcutGroup& group) {
    const Palette& p = palette();
    // The group comes without its number, so it is looked up by its English caption, in the Urdu
    // interface too. The captions must differ from one another: with two alike, the last one would
    // give its number to both. A caption not in the list keeps 0.
    std::size_t group_index = 0;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].english == group.english)
            group_index = i;
    ui::Element header =
        ui::column(caption_group(rtl, rtl ? group.urdu : group.english, std::nullopt), ui_divider_h())
            .spacing(8)
            .width(ui::Length::fill());
    std::vector<ui::Element> rows;
    for (std::size_t i = 0; i < group.entries.size(); ++i) {
        const ShortcutEntry& entry = group.entries[i];
        std::vector<ui::Element> parts;
        parts.push_back(bilingual_text_str(rtl ? entry.urdu : entry.english, 13).color(p.text_muted));
        parts.push_back(ui::horizontal_space());
        parts.push_back(split_row_rtl(shortcut_label(entry.keys), rtl));
        // Both numbers count from 0, so Find, the second entry of the second group, gets
        // "shortcut-1-1". Moving an entry changes the ids of the entries after it.
        rows.push_back(ui::container(reading_row(rtl, std::move(parts))
                                         .spacing(12)
                                         .align_y(ui::Alignment::Center)
                                         .width(ui::Length::fill()))
                           .id("shortcut-" + std::to_string(group_index) + "-" + std::to_string(i))
                           .width(ui::Length::fill())
                           .height(rtl ? shortcut_row_height_urdu : shortcut_row_height)
                           .align_y(ui::Alignment::Center));
    }
    return ui::column(std::move(header), ui::column_of(std::move(rows)).spacing(2).width(ui::Length::fill()))
        .spacing(8)
        .width(ui::Length::fill());
}

} // namespace darv::app::overlays
