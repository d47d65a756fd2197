// Every key the interface names is a key that works: the shortcuts sheet, the command bar's key
// chips and every catalogue text that names a key read as a Ctrl keyboard labels its keys, and
// pressing what they name runs the action they name.

#include "input/key_handler.h"

#include "app/message.h"
#include "input/support/app_fixture.h"
#include "kit/key_names.h"
#include "kit/ui_text.h"
#include "overlays/command_bar.h"
#include "overlays/shortcuts_list.h"

#include <gtest/gtest.h>

#include <map>

namespace darv::app::input {
namespace {

struct Pressed {
    std::string key; // the key's text as the handler sees it with Ctrl held
    bool shift = false;
    bool alt = false;
};

// "Ctrl Alt S" as the press it names; none for a name without Ctrl or for a non-character key.
std::optional<Pressed> press_of(std::string_view label) {
    // Modifiers are peeled off the front until none is left, in whatever order they stand: "Ctrl
    // Alt Shift S" ends as key "s" with alt and shift both set.
    Pressed p;
    bool ctrl = false;
    for (;;) {
        if (label.starts_with("Ctrl ")) {
            ctrl = true;
            label.remove_prefix(5);
        } else if (label.starts_with("Alt ")) {
            p.alt = true;
            label.remove_prefix(4);
        } else if (label.starts_with("Shift ")) {
            p.shift = true;
            label.remove_prefix(6);
        } else {
            break;
        }
    }
    // Names such as "Shift Tab" or "PgUp" end here, and callers take the empty result as a piece
    // to skip, not as a failure.
    if (!ctrl)
        return std::nullopt;
    std::string key(label);
    // The label shows a typographic minus, which takes three bytes in UTF-8 and would be dropped
    // by the one-byte check below; the handler is asked about the plain hyphen instead.
    if (key == "−")
        key = "-";
    // One label stands for a range of digits, so its first key represents them all; the sheet test
    // pairs it with setting a scene heading.
    if (key == "1–9")
        key = "1";
    if (key.size() != 1)
        return std::nullopt; // arrows, Enter and Tab go through the page keys, not Ctrl letters
    // Labels show capitals, while the handler is given lowercase text with Shift passed
    // separately. Keys such as "[" or "1" go through unchanged.
    if (key[0] >= 'A' && key[0] <= 'Z')
        key[0] = char(key[0] - 'A' + 'a');
    p.key = key;
    return p;
}

// Splits a label at double spaces, since single spaces belong inside a key's name: "Ctrl G  Ctrl
// Shift G" gives "Ctrl G" and "Ctrl Shift G". A label without a double space comes back as one
// piece.
std::vector<std::string> pieces_of(const std::string& label) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t gap = label.find("  ", start);
        // When no gap is left, the count computed from npos is larger than the remaining text, and
        // substr cuts it at the end, so the last piece needs no branch of its own.
        out.push_back(label.substr(start, gap - start));
        if (gap == std::string::npos)
            return out;
        start = gap + 2;
    }
}

bool has_mac_glyph(std::string_view s) {
    return s.find("⌘") != std::string_view::npos || s.find("⌥") != std::string_view::npos ||
           s.find("⇧") != std::string_view::npos;
}

TEST(ShortcutNames, LabelsReadAsACtrlKeyboardLabelsItsKeys) {
    struct Case {
        std::string_view written, shown;
    };
    // The shown order is Ctrl, Alt, Shift however the glyphs were written, so "⌥⇧⌘S" and "⌘⌥["
    // both begin with Ctrl. A lowercase letter is raised, and names without glyphs pass through as
    // they are.
    const Case cases[] = {
        {"⇧⌘U", "Ctrl Shift U"},         {"⌥⇧⌘S", "Ctrl Alt Shift S"},
        {"⌘⌥[", "Ctrl Alt ["},           {"⌘G  ⇧⌘G", "Ctrl G  Ctrl Shift G"},
        {"⇧⇥", "Shift Tab"},             {"⌘↩", "Ctrl Enter"},
        {"PgUp  PgDn", "PgUp  PgDn"},    {"⌥⌘←  ⌥⌘→", "Ctrl Alt ←  Ctrl Alt →"},
        {"⌘u", "Ctrl U"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_label(c.written), c.shown) << c.written;
    // Inside a sentence the name is isolated left to right, so Urdu around it keeps it whole.
    EXPECT_EQ(key_in_text("⌘Z"), "\u2066Ctrl Z\u2069");
}

TEST(ShortcutNames, TheSheetNamesKeysBoundToEachAction) {
    // Keyed by the entry's English name, with one message per piece of its label in the same
    // order: "Undo, redo" pairs its first key with Undo and its second with Redo. A reordered
    // label needs its list reordered too.
    const std::map<std::string_view, std::vector<Message>> actions = {
        {"Set element", {Message::SetElement{core::BlockKind::SceneHeading}}},
        {"Bold, italic, underline",
         {Message::ToggleEmphasis{true, false, false}, Message::ToggleEmphasis{false, true, false},
          Message::ToggleEmphasis{false, false, true}}},
        {"Dual dialogue", {Message::ToggleDualDialogue{}}},
        {"Urdu phonetic keyboard", {Message::ToggleUrduKeys{}}},
        {"Commands, scenes, pages", {Message::ToggleCommandBar{}}},
        {"Find", {Message::ShowFind{false}}},
        {"Find and replace", {Message::ShowFind{true}}},
        {"Next, previous match", {Message::FindNext{1}, Message::FindNext{-1}}},
        {"New script", {Message::NewScript{}}},
        {"Open", {Message::OpenFile{}}},
        {"Save, save as", {Message::Save{}, Message::SaveDocumentAs{}}},
        {"Export", {Message::ShowExport{}}},
        {"Print", {Message::Print{}}},
        {"Save a version", {Message::SaveVersion{}}},
        {"Versions", {Message::ShowVersions{}}},
        {"Scene note", {Message::EditSceneNote{}}},
        {"Comment on a line", {Message::AddComment{}}},
        {"Alternate for a line", {Message::KeepAlternate{}, Message::KeepAlternate{}}},
        {"Undo, redo", {Message::Undo{}, Message::Redo{}}},
        {"Show or hide scenes", {Message::ToggleRail{}}},
        {"Index cards", {Message::ShowBoard{}}},
        {"Report", {Message::ShowReport{}}},
        {"Focus mode", {Message::ToggleFocusMode{}}},
        {"Zoom", {Message::ZoomBy{1.1f}, Message::ZoomBy{1.0f / 1.1f}, Message::ZoomReset{}}},
        {"Preferences", {Message::ShowPreferences{}}},
        {"This sheet", {Message::ShowShortcuts{}}},
    };
    for (const overlays::ShortcutGroup& group : overlays::shortcut_groups()) {
        for (const overlays::ShortcutEntry& entry : group.entries) {
            const std::string shown = overlays::shortcut_label(entry.keys);
            SCOPED_TRACE(std::string(entry.english) + ": " + shown);
            EXPECT_FALSE(has_mac_glyph(shown));
            const auto wanted = actions.find(entry.english);
            const std::vector<std::string> pieces = pieces_of(shown);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const std::optional<Pressed> press = press_of(pieces[i]);
                // A skipped piece still uses up its index, so the pieces after it keep their place
                // in the list of messages.
                if (!press)
                    continue;
                ASSERT_NE(wanted, actions.end()) << "no action listed for a Ctrl shortcut";
                ASSERT_LT(i, wanted->second.size());
                // The handler returns an optional, and an empty one never equals a message, so an
                // unbound key fails here as well as a wrongly bound one.
                EXPECT_EQ(ctrl_shortcut(press->key, press->shift, press->alt), wanted->second[i])
                    << pieces[i];
            }
        }
    }
}

TEST(ShortcutNames, CommandBarChipsNameTheKeyOfTheirCommand) {
    App app = testing::app_with(testing::script_of(
        {{core::BlockKind::SceneHeading, "INT. HOUSE - DAY"}, {core::BlockKind::Action, "Rain."}}));
    std::size_t checked = 0;
    for (const overlays::CommandEntry& entry : overlays::command_list(app)) {
        if (!entry.shortcut)
            continue;
        // The entry stores its shortcut without the command glyph, so it is put back before the
        // label is made.
        const std::string shown = key_label("⌘" + std::string(*entry.shortcut));
        SCOPED_TRACE(entry.title + ": " + shown);
        EXPECT_FALSE(has_mac_glyph(shown));
        const std::optional<Pressed> press = press_of(shown);
        if (!press)
            continue;
        EXPECT_EQ(ctrl_shortcut(press->key, press->shift, press->alt),
                  overlays::command_message(app, entry.command));
        ++checked;
    }
    // Entries without a shortcut or a Ctrl press are passed over, so this count keeps the test
    // from succeeding after comparing next to nothing.
    EXPECT_GT(checked, 10u);
}

TEST(ShortcutNames, CatalogueTextsNameKeysThatWork) {
    // The slots whose texts tell the writer a key, with what the key does there.
    const std::map<std::size_t, std::vector<Message>> named = {
        {70, {Message::Undo{}}},          {110, {Message::AddComment{}}},
        {198, {Message::ToggleFocusMode{}}}, {310, {Message::Undo{}}},
        {338, {Message::KeepAlternate{}}}, {341, {Message::KeepAlternate{}}},
        {514, {Message::Undo{}}},         {1100, {Message::Undo{}}}, {549, {Message::Save{}}},         {516, {Message::Undo{}}},
    };
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        const UiText& t = ui_text(language);
        for (std::size_t slot = 0; slot < ui_text_slot_count; ++slot) {
            const std::string_view text = t.get(slot);
            SCOPED_TRACE(std::to_string(slot) + ": " + std::string(text));
            EXPECT_FALSE(has_mac_glyph(text));
            // One text may name several keys, so the search resumes one byte after each hit.
            for (std::size_t at = text.find("Ctrl "); at != std::string_view::npos;
                 at = text.find("Ctrl ", at + 1)) {
                // The name runs to the end of its isolate in Urdu, to the next space after the
                // key in English.
                std::string_view rest = text.substr(at);
                std::size_t end = rest.find("\u2069");
                std::string name(rest.substr(0, end));
                if (end == std::string_view::npos) {
                    // Starts just past "Ctrl " and steps over further modifiers so their spaces
                    // don't end the name. In "Ctrl Alt S to save" it moves from 5 to 9, and the
                    // next space, at 10, leaves "Ctrl Alt S".
                    std::size_t key_end = 5;
                    while (rest.substr(key_end).starts_with("Alt ") ||
                           rest.substr(key_end).starts_with("Shift "))
                        key_end = rest.find(' ', key_end) + 1;
                    name = std::string(rest.substr(0, rest.find_first_of(" .,;", key_end)));
                }
                if (language == UiLanguage::Urdu) {
                    // The isolate mark is three bytes in UTF-8, and the check on `at` comes first
                    // so the subtraction can't wrap below zero.
                    EXPECT_TRUE(at >= 3 && text.substr(at - 3, 3) == "\u2066")
                        << "a key in an Urdu text stands in a left-to-right isolate";
                }
                const std::optional<Pressed> press = press_of(name);
                if (!press)
                    continue; // arrows: the alternates' switch, bound on the page
                const auto wanted = named.find(slot);
                ASSERT_NE(wanted, named.end()) << "slot names " << name << " but lists no action";
                const std::optional<Message> bound =
                    ctrl_shortcut(press->key, press->shift, press->alt);
                // Testing `bound` first keeps an unbound key from being dereferenced; it fails
                // with the key's name instead.
                EXPECT_TRUE(bound && std::find(wanted->second.begin(), wanted->second.end(),
                                               *bound) != wanted->second.end())
                    << name;
            }
        }
    }
}

} // namespace
} // namespace darv::app::input
