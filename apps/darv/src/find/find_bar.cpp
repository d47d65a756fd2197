/*
 * Builds the find and replace panel from a snapshot of the find state and turns its controls into
 * messages. On each pass find_bar_input copies what is needed out of the App, and find_bar lays it
 * out as rows: search, element filter, then the episode and replacement rows when they apply.
 * Nothing here changes the state: a control sends the value it wants, and the panel shows it once
 * a later snapshot carries it. The small helpers keep fields, chips and rows alike across the
 * panel.
 */
#include "find/find_bar.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "field/text_field.h"
#include "kit/buttons.h"
#include "kit/chips.h"
#include "kit/count_labels.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/segmented.h"
#include "kit/setting_switches.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"
#include "kit/ui_text.h"
#include "text_input/urdu_typing.h"

#include <darv/core/lang.h>

namespace darv::app::find {

namespace {

// Catalogue slots.
constexpr std::size_t slot_filter_all = 15; // to 19: All, Dialogue, Action, Headings, Names
constexpr std::size_t slot_match_case = 20;
constexpr std::size_t slot_whole_words = 21;
constexpr std::size_t slot_every_episode = 307;
constexpr std::size_t slot_find = 469;
constexpr std::size_t slot_no_matches = 472;
constexpr std::size_t slot_replace_with = 473;
constexpr std::size_t slot_replace = 474;
constexpr std::size_t slot_replace_all = 475;

const UiText& texts(bool urdu) { return ui_text(urdu ? UiLanguage::Urdu : UiLanguage::English); }

// The message carries the whole set of options, not one change, so a sender must start from a copy
// of the current options or it would reset the others.
Message options_message(editor::FindOptions options) {
    return Message(Message::FindOptionsChanged{options});
}

// A field of the panel; an Urdu placeholder stands behind three thin spaces so Nastaliq does
// not touch the field's edge, and the text aligns by its own direction.
ui::Element panel_field(const FindBarInput& in, std::string_view placeholder,
                        const std::string& value, const char* id, bool is_query) {
    const bool urdu = in.urdu;
    std::string shown(placeholder);
    if (core::text_direction(placeholder) == core::Direction::Rtl)
        shown = "\u2009\u2009\u2009" + shown;
    TextField field(std::move(shown), value);
    field.id(std::string(id))
        .size(14.0f)
        .line_height(ui::LineHeight::relative(2.2f))
        .padding(ui::Padding(1, 8))
        .style(style_text_input_plain)
        .alignment(field_alignment_for(value, urdu))
        .urdu_keys(in.urdu_keys);
    // The two fields differ in the message they send, each with the full new text: a new query has
    // to start a search, while a new replacement only has to be remembered.
    if (is_query)
        field.on_input([](std::string q) { return Message(Message::FindQueryChanged{std::move(q)}); });
    else
        field.on_input(
            [](std::string t) { return Message(Message::ReplaceTextChanged{std::move(t)}); });
    return field;
}

// The chip keeps no state of its own: `on` decides the label colour and the toggle style, and
// `message` must already hold the flipped option, since pressing sends it unchanged.
ui::Element option_chip(bool urdu, std::string_view label, std::string_view tooltip, bool on,
                        Message message, const char* id) {
    const Palette& p = palette();
    // Centred in the chip's height only: a chip as wide as the space left would squeeze the
    // find field in the same row down to nothing.
    ui::Element text = ui::container(bilingual_text_str(label, 12)
                                         .color(on ? p.accent_text : p.text_faint))
                           .height(ui::Length::fill())
                           .align_x(ui::Alignment::Center)
                           .align_y(ui::Alignment::Center);
    ui::Button chip = ui::button(std::move(text));
    chip.id(std::string(id))
        .height(25)
        .padding(ui::Padding(0, 6))
        .style(style_icon_toggle(on))
        .on_press(std::move(message));
    return with_tooltip(urdu, std::move(chip), tooltip, std::nullopt, TooltipPosition::Bottom);
}

ui::Element icon_action(const ui::SvgHandle& icon, Message message, const char* id) {
    ui::Button b = icon_only_button(icon, 2, std::move(message));
    b.id(std::string(id));
    return b;
}

ui::Row panel_row(bool urdu, float spacing, std::vector<ui::Element> kids) {
    ui::Row row = reading_row(urdu, std::move(kids));
    row.spacing(spacing).align_y(ui::Alignment::Center);
    return row;
}

} // namespace

// The snapshot owns copies of the texts and takes only the number of matches, so the panel can be
// built without reaching back into the App.
FindBarInput find_bar_input(const App& app) {
    FindBarInput in;
    in.urdu_keys = urdu_typing(app.prefs);
    in.urdu = app.prefs.ui_language == UiLanguage::Urdu;
    in.query = app.find.query;
    in.replacement = app.find.replacement;
    in.match_count = app.find.matches.size();
    in.current = app.find.current;
    in.options = app.find.options;
    in.replace_shown = app.find.replace_open;
    in.every_episode = app.find.every_episode;
    // This is the same test the search uses for its wider scope, so the switch appears only where
    // it would have an effect.
    if (const auto& serial = app.document.serial)
        in.in_serial = !serial->before.empty() || !serial->after.empty();
    // The counts are passed on only while the scope is on and something is typed; otherwise the
    // list stays empty and the episode row shows no total.
    if (in.every_episode && !in.query.empty())
        in.episode_counts = app.find.episode_counts;
    return in;
}

std::string find_count_text(const FindBarInput& in) {
    if (in.match_count > 0) {
        // The stored index starts at 0 and the label at 1, so index 0 of 7 matches reads as 1 of
        // 7. An unset or out-of-range index falls back to the plain count.
        if (in.current && *in.current < in.match_count)
            return x_of_y_label(in.urdu, *in.current + 1, in.match_count);
        return count_text(in.urdu, in.match_count);
    }
    if (in.query.empty())
        return {};
    return std::string(texts(in.urdu).get(slot_no_matches));
}


ui::Element find_bar(const FindBarInput& in) {
    const bool urdu = in.urdu;
    const UiText& t = texts(urdu);
    const Palette& p = palette();
    const editor::FindOptions o = in.options;

    std::vector<ui::Element> search;
    search.push_back(ui_icon(icon_search(), 15, p.text_faint));
    search.push_back(panel_field(in, t.get(slot_find), in.query, find_input_id, true));
    // The count's container is added even when its text is empty, so the element with this id is
    // there in every state.
    const std::string count = find_count_text(in);
    search.push_back(ui::container(bilingual_text_str(count, 12).color(p.text_faint))
                         .id("find-count"));
    // Each chip gets its own copy with one flag flipped, so pressing it leaves the other flag and
    // the element filter as they are.
    editor::FindOptions case_flipped = o;
    case_flipped.match_case = !o.match_case;
    search.push_back(option_chip(urdu, "Aa", t.get(slot_match_case), o.match_case,
                                 options_message(case_flipped), "find-match-case"));
    editor::FindOptions words_flipped = o;
    words_flipped.whole_words = !o.whole_words;
    search.push_back(option_chip(urdu, "ab|", t.get(slot_whole_words), o.whole_words,
                                 options_message(words_flipped), "find-whole-words"));
    // The sign gives the direction: -1 steps to the previous match and 1 to the next, crossing
    // into other episodes at the ends when they have matches.
    search.push_back(icon_action(icon_chevron_up(), Message(Message::FindNext{-1}), "find-previous"));
    search.push_back(icon_action(icon_chevron_down(), Message(Message::FindNext{1}), "find-next"));
    search.push_back(icon_action(icon_close(), Message(Message::CloseFind{}), "find-close"));

    std::vector<SegmentItem> items;
    // The segment value serves both as an offset into the catalogue and as the KindFilter value,
    // so the five texts must stand in the order of that enumeration. Value 2, for example, shows
    // slot 17 and sends the filter numbered 2.
    for (std::uint32_t v = 0; v < 5; ++v)
        items.push_back({v, t.get(slot_filter_all + v)});
    std::vector<ui::Element> filter;
    // The blank is as wide as the search icon and both rows use a spacing of 6, so the filter
    // starts level with the search field, 21 units in.
    filter.push_back(ui::space(15, 0));
    filter.push_back(segmented_control(urdu, SegmentShape::Compact, items,
                                       static_cast<std::uint32_t>(o.filter),
                                       [o](std::uint32_t v) -> std::any {
                                           // The options are captured by value because the
                                           // callback runs after this function has returned;
                                           // copying them keeps the two chip settings when the
                                           // filter changes.
                                           editor::FindOptions next = o;
                                           next.filter = static_cast<editor::KindFilter>(v);
                                           return options_message(next);
                                       }));

    std::vector<ui::Element> rows;
    rows.push_back(panel_row(urdu, 6, std::move(search)));
    rows.push_back(panel_row(urdu, 6, std::move(filter)));

    if (in.in_serial) {
        std::vector<ui::Element> episodes;
        episodes.push_back(ui::space(15, 0));
        episodes.push_back(
            ui::container(toggle_switch_every_episode(in.every_episode)).id("find-every-episode"));
        episodes.push_back(nudge_text(t.get(slot_every_episode),
                                      bilingual_text_str(t.get(slot_every_episode), 12)
                                          .color(p.text_muted)));
        episodes.push_back(ui::horizontal_space());
        std::uint64_t total = 0;
        std::vector<std::uint64_t> numbers;
        // Episode indices start at 0 but are shown from 1. Counts (0, 2) and (3, 5) give a total
        // of 7 and the numbers 1 and 4, and two or more numbers select the plural label. The
        // numbers ascend because the search collects the counts in serial order.
        for (auto [episode, matches] : in.episode_counts) {
            total += matches;
            numbers.push_back(episode + 1);
        }
        if (total > 0) {
            std::string label = more_in_episode_label(
                urdu, total, episode_ranges_text(urdu, numbers), numbers.size() >= 2);
            episodes.push_back(
                ui::container(bilingual_text(std::move(label), 12).color(p.text_faint))
                    .id("find-episodes"));
        } else {
            // An empty element takes the label's place, so the row has five children with or
            // without a total.
            episodes.push_back(ui::space(0, 0));
        }
        rows.push_back(panel_row(urdu, 8, std::move(episodes)));
    }

    if (in.replace_shown) {
        std::vector<ui::Element> replace;
        // The same blank as in the filter row lines the replacement field up under the search
        // field.
        replace.push_back(ui::space(15, 0));
        replace.push_back(panel_field(in, t.get(slot_replace_with), in.replacement,
                                      replace_input_id, false));
        ButtonSpec one;
        one.label = std::string(t.get(slot_replace));
        one.variant = ButtonVariant::Secondary;
        one.rtl = urdu;
        // Neither button's message carries any text; the replacement comes from the find state,
        // which the field's input messages have to keep up to date.
        one.on_press = Message(Message::Replace{});
        replace.push_back(ui::container(ui_button(std::move(one))).id("find-replace"));
        ButtonSpec all;
        all.label = std::string(t.get(slot_replace_all));
        all.variant = ButtonVariant::Primary;
        all.rtl = urdu;
        all.on_press = Message(Message::ReplaceAll{});
        replace.push_back(ui::container(ui_button(std::move(all))).id("find-replace-all"));
        rows.push_back(panel_row(urdu, 6, std::move(replace)));
    }

    ui::Element panel = ui::container(ui::column(std::move(rows)).spacing(6))
                            .id("find-bar")
                            .width(find_panel_width)
                            .padding(ui::Padding(8, 12))
                            .style(style_popover);
    // The outer layer fills the pane just to place the panel. Start is the left edge here, which
    // is the reading end in Urdu; English takes the right edge.
    return ui::container(std::move(panel))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(16)
        .align_x(urdu ? ui::Alignment::Start : ui::Alignment::End)
        .align_y(ui::Alignment::Start);
}

} // namespace darv::app::find
