/*
 * Builds the character and place lists of the side rail. Each list function turns the statistics
 * it is given into small row records, hashes each record into a key and hands both to a lazy
 * element, which calls the row builder when the row has to be drawn anew. Character rows need two
 * passes, because shares and bars are measured against the total and the highest word count of the
 * whole list. Row presses and the small icon buttons only send messages that carry the character's
 * or place's name; nothing here changes the script.
 */
#include "panels/cast_lists.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/hover_actions.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "kit/view_key.h"
#include "panels/rail.h"

#include <darv/core/lang.h>
#include <darv/core/text.h>
#include <darv/ui/lazy.h>

#include <algorithm>
#include <cmath>

namespace darv::app::panels {

namespace {

// Goes through the note line by line and returns the first line with something left after
// trimming. For "\r\n  Tall\n" the first line is a lone carriage return, which is stripped to
// nothing, and the second gives "Tall". An empty or blank note gives no value, and the row then
// has no note box.
std::optional<std::string> profile_note_first_line(std::string_view note) {
    std::size_t start = 0;
    // The start may equal the size: an empty note, or one that ends in a line feed, has one last
    // empty line there. The search then finds no further line feed and the loop breaks.
    while (start <= note.size()) {
        const std::size_t end = note.find('\n', start);
        std::string_view line = note.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (auto trimmed = core::trim_white_space(line); !trimmed.empty())
            return std::string(trimmed);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

ui::Element rail_icon_button(const ui::SvgHandle& icon, std::any message, std::string id) {
    return ui::button(ui_icon(icon, 15, palette().text_muted))
        .padding(4)
        .style(style_button_ghost)
        .id(std::move(id))
        .on_press(std::move(message));
}

ui::Element scrolled(ui::Column rows, const char* id) {
    ui::Scrollbar bar;
    bar.width = 6;
    bar.margin = 3;
    bar.scroller_width = 6;
    return ui::scrollable(std::move(rows).spacing(2).padding(ui::Padding(0, 8)).width(ui::Length::fill()))
        .id(id)
        .vertical_scrollbar(bar)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style_scrollable);
}

} // namespace

std::uint64_t word_share(std::uint64_t words, std::uint64_t total) {
    if (total == 0)
        total = 1;
    // Adding half the total before the integer division rounds to the nearest percent: 1 of 3
    // gives (100 + 1) / 3 = 33, and 2 of 3 gives (200 + 1) / 3 = 67. Each share is rounded alone,
    // so a list need not add up to 100.
    return (words * 100 + total / 2) / total;
}

std::uint32_t speaker_bar(std::uint64_t words, std::uint64_t top) {
    if (top == 0)
        top = 1;
    const double q = std::round(static_cast<double>(words) / static_cast<double>(top) * 1000);
    // With a top of 300 words, 100 words give 333. A character with no words would give 0 and is
    // raised to 1, so the filled part of the bar keeps a width above zero.
    return static_cast<std::uint32_t>(std::clamp(q, 1.0, 1000.0));
}

std::string character_figures(bool urdu, std::uint64_t speeches, std::uint64_t share) {
    return speeches_label(urdu, speeches) + "  " + (urdu ? "|" : "·") + "  " +
           percent_label(urdu, share);
}

namespace {

// What one character row shows, copied out of the App; its key is this record mixed whole.
struct CharacterRow {
    std::size_t index = 0; // in the list, for the widgets' ids
    std::string name;
    std::uint64_t speeches = 0;
    std::uint64_t share = 0;               // percent of all spoken words
    std::uint32_t bar = 1;                 // thousandths, against the top speaker
    std::optional<std::string> note_line; // the profile's first line that is not blank
};

// Mixes in every field of the record. A field added to CharacterRow has to be mixed here too, or a
// change in it alone would leave the old row on screen. The key comes in by value, so each row
// starts from the same shared key.
std::uint64_t row_key(ViewKey key, const CharacterRow& in) {
    key.mix(std::uint64_t{in.index})
        .mix(in.name)
        .mix(in.speeches)
        .mix(in.share)
        .mix(std::uint64_t{in.bar})
        .mix(in.note_line);
    return key.value();
}

ui::Element character_row(bool rtl, const CharacterRow& in) {
    const Palette& p = palette();
    std::vector<ui::Element> head;
    head.push_back(align_start_end(rtl, bilingual_label(core::to_upper(in.name), 13, p.text, false)));
    head.push_back(bilingual_text(character_figures(rtl, in.speeches, in.share), 11).color(p.text_faint));
    ui::Column body;
    body.spacing(6).width(ui::Length::fill());
    body.push(reading_row(rtl, std::move(head)).spacing(8).align_y(ui::Alignment::Center));
    if (in.note_line) {
        // The note's own direction sets the height, not the interface language: an Urdu note gets
        // the taller box even in an English interface. What does not fit is clipped.
        const bool line_rtl = core::text_direction(*in.note_line) == core::Direction::Rtl;
        ui::Container box = ui::container(bilingual_label(*in.note_line, 11, p.text_faint, false))
                                .max_height(line_rtl ? 31.0f : 16.0f)
                                .width(ui::Length::fill())
                                .clip(true);
        // Only the box's place in the row follows the interface language.
        if (rtl)
            box.align_x(ui::Alignment::End);
        body.push(std::move(box));
    }
    std::vector<ui::Element> bar;
    bar.push_back(ui::container(ui::space())
                      .width(ui::Length::fill_portion(static_cast<std::uint16_t>(in.bar)))
                      .height(3.0f)
                      .style(style_faint_pill));
    // The rest is taken from 1001 rather than 1000, so the top speaker's bar of 1000 still leaves
    // a portion of 1 and neither side is ever 0. A bar of 333 is laid out as 333 to 668.
    bar.push_back(ui::space(ui::Length::fill_portion(static_cast<std::uint16_t>(1001 - in.bar)),
                            ui::Length(3.0f)));
    body.push(ui::container(reading_row(rtl, std::move(bar)).width(ui::Length::fill()))
                  .width(ui::Length::fill())
                  .style(style_bar_track));
    const std::string n = std::to_string(in.index);
    ui::Element button = ui::button(std::move(body))
                             .width(ui::Length::fill())
                             .padding(ui::Padding(8, 10))
                             .style(style_list_row(false))
                             .id("rail-character-" + n)
                             .on_press(Message(Message::StepThroughCharacter{in.name}));
    // These are buttons of their own, handed over beside the row's button, so each sends its own
    // message instead of stepping through the character's speeches.
    std::vector<ui::Element> actions;
    actions.push_back(rail_icon_button(icon_person(), Message(Message::EditCharacterProfile{in.name}),
                                       "rail-character-profile-" + n));
    actions.push_back(rail_icon_button(icon_pencil(), Message(Message::StartRename{in.name}),
                                       "rail-character-rename-" + n));
    return hover_actions(rtl, std::move(button), std::move(actions));
}

// What one place row shows; its key is this record mixed whole.
struct PlaceRow {
    std::size_t index = 0;
    std::string name;
    std::uint64_t scenes = 0;
};

// As with the character rows, everything place_row shows must be mixed in here.
std::uint64_t row_key(ViewKey key, const PlaceRow& in) {
    key.mix(std::uint64_t{in.index}).mix(in.name).mix(in.scenes);
    return key.value();
}

// The `rtl` flag stands for the Urdu interface as well: it sets the reading order and also picks
// the language of the scene count.
ui::Element place_row(bool rtl, const PlaceRow& in) {
    const Palette& p = palette();
    std::vector<ui::Element> parts;
    parts.push_back(align_start_end(rtl, bilingual_label(in.name, 13, p.text, false)));
    parts.push_back(bilingual_text(scenes_label(rtl, in.scenes), 11).color(p.text_faint));
    return ui::button(reading_row(rtl, std::move(parts))
                          .spacing(8)
                          .height(48.0f)
                          .align_y(ui::Alignment::Center)
                          .width(ui::Length::fill()))
        .width(ui::Length::fill())
        .padding(ui::Padding(0, 10))
        .style(style_list_row(false))
        .id("rail-place-" + std::to_string(in.index))
        .on_press(Message(Message::StepThroughPlace{in.name}));
}

} // namespace

// Each row is a lazy part keyed by what it shows: a key typed into the pages rebuilds only the
// rows whose figures it changed. A word typed into a speech can move every share and bar, and
// those rows are built again; a key typed into an action rebuilds none.
ui::Element character_rows(const App& app, const std::vector<core::CharacterStat>& characters) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const ViewKey shared = interface_view_key(app);
    // The total and the top must be known before the first row is made, since each share and bar
    // depends on them.
    std::uint64_t total = 0;
    std::uint64_t top = 0;
    for (const auto& c : characters) {
        total += c.words;
        top = std::max(top, c.words);
    }
    ui::Column rows;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const core::CharacterStat& c = characters[i];
        CharacterRow in;
        in.index = i;
        in.name = c.name;
        in.speeches = c.speeches;
        in.share = word_share(c.words, total);
        in.bar = speaker_bar(c.words, top);
        // A character without a profile keeps an empty note line, and its row is drawn without the
        // note box.
        if (auto profile = app.editor.script().profile_for(c.name))
            in.note_line = profile_note_first_line(profile->note);
        // Taken before the record is moved into the lambda below, which would leave the name
        // unusable for hashing.
        const std::uint64_t key = row_key(shared, in);
        // The lambda owns its record and holds no reference to the app or the list, so it can run
        // after this function has returned.
        rows.push(ui::lazy(key, [rtl, in = std::move(in)] { return character_row(rtl, in); }));
    }
    return scrolled(std::move(rows), "rail-characters");
}

ui::Element place_rows(const App& app, const std::vector<core::PlaceStat>& places) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const ViewKey shared = interface_view_key(app);
    ui::Column rows;
    for (std::size_t i = 0; i < places.size(); ++i) {
        // The index serves the widget's id and is part of the key, so a place that moves up or
        // down the list gets a new key even when its name and count stay the same.
        PlaceRow in{i, places[i].name, places[i].scenes.size()};
        const std::uint64_t key = row_key(shared, in);
        rows.push(ui::lazy(key, [rtl, in = std::move(in)] { return place_row(rtl, in); }));
    }
    return scrolled(std::move(rows), "rail-places");
}

} // namespace darv::app::panels
