// The interface switched to Urdu and back on every screen, each with a notice on it: what the
// frame shows is in one language at a time, the writer's own words aside, and the notice on
// screen follows the switch instead of keeping the language it was shown in.

#include "journeys/support/journey.h"

#include "app/notices.h"
#include "kit/ui_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace darv::app::journeys {
namespace {

bool is_latin_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The Latin words of a text, each at least two letters long.
std::vector<std::string> latin_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (is_latin_letter(c)) {
            word += c;
            continue;
        }
        if (word.size() >= 2)
            words.push_back(word);
        word.clear();
    }
    if (word.size() >= 2)
        words.push_back(word);
    return words;
}

bool has_urdu_letter(std::string_view text) {
    // Urdu letters are two-byte UTF-8 sequences led by 0xD8-0xDB; digits (U+06F0-06F9, led by
    // 0xDB 0xB0-0xB9) and the Urdu comma and full stop are not words of a language.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead < 0xD8 || lead > 0xDB)
            continue;
        const char32_t c = ((lead & 0x1F) << 6) | (next & 0x3F);
        const bool digit = (c >= 0x06F0 && c <= 0x06F9) || (c >= 0x0660 && c <= 0x0669);
        const bool punctuation = c == 0x060C || c == 0x061B || c == 0x061F || c == 0x06D4;
        if (!digit && !punctuation)
            return true;
        ++i;
    }
    return false;
}

// Texts of the English catalogue that hold Urdu on purpose (a language's own name).
bool english_catalogue_holds(std::string_view text) {
    for (std::size_t slot = 0; slot < ui_text_slot_count; ++slot) {
        const std::string_view entry = UiText::english().get(slot);
        if (!entry.empty() && has_urdu_letter(entry) && entry.find(text) != std::string_view::npos)
            return true;
    }
    return false;
}

// Latin words an Urdu frame may show: the writer's own words (the script, its file), the names
// of keys as the keyboard labels them, the program's and the formats' names, and the language
// named in its own script.
std::set<std::string> allowed_latin_words(Journey& j) {
    std::set<std::string> words = {
        "Ctrl", "Alt", "Shift", "Super", "Enter", "Esc", "Escape", "Tab", "Space", "Backspace",
        "Delete", "Home", "End", "PgUp", "PgDn", "Up", "Down", "Left", "Right", "Darv", "darv",
        "PDF", "pdf", "Fountain", "fountain", "Final", "Draft", "fdx", "FDX", "Word", "docx",
        "InPage", "inp", "English", "Courier", "Prime", "Gulzar", "Inter", "Nastaliq", "Noto",
        "CRULP", "CSV", "csv", "txt", "html", "HTML", "Markdown",
        // The language button names English by its code; the find bar's whole-word and
        // match-case switches are drawn as letters.
        "EN", "ab", "Aa", "esc",
    };
    for (const core::Block& b : j.script().blocks)
        for (const std::string& w : latin_words(b.text))
            words.insert(w);
    for (const auto& field : j.script().title.fields)
        for (const std::string& w : latin_words(field.value))
            words.insert(w);
    return words;
}

// What in the frame is in the other language than the interface's: Latin words the writer did
// not write in an Urdu frame, Urdu words in an English one.
std::string foreign_texts(Journey& j) {
    const bool urdu = j.app().prefs.ui_language == UiLanguage::Urdu;
    const std::set<std::string> allowed = allowed_latin_words(j);
    std::string out;
    std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& node) {
        // Scroll areas and pages report their state in the dump's text; only what is read counts.
        const bool read = node.kind == "text" || node.kind == "rich_text" ||
                          node.kind.find("field") != std::string::npos ||
                          node.kind.find("area") != std::string::npos;
        if (read && !node.text.empty()) {
            if (urdu) {
                std::string foreign;
                for (const std::string& w : latin_words(node.text))
                    if (!allowed.contains(w))
                        foreign += " " + w;
                if (!foreign.empty())
                    out += "  " + node.kind + " [" + node.id + "] " + node.text + " (" + foreign + " )\n";
            } else if (has_urdu_letter(node.text) && !english_catalogue_holds(node.text) &&
                       node.text != "\u2009اردو") {
                // (The language button names Urdu in its own script.)
                out += "  " + node.kind + " [" + node.id + "] " + node.text + "\n";
            }
        }
        for (const ui::DumpNode& child : node.children)
            walk(child);
    };
    walk(j.frame());
    return out;
}

void switch_interface(Journey& j, UiLanguage to) {
    if (!j.app().overlays.command_query)
        j.press("Ctrl+K");
    j.type(to == UiLanguage::Urdu ? "Interface in Urdu" : "English");
    j.press("Enter");
}

// The notice a version asked for in a script with no .darv file puts up, as the bar reads in each
// interface language.
constexpr std::string_view keep_versions_english =
    "Versions are kept inside a .darv file. Save as .darv to start keeping them; your current "
    "file stays as it is.";
constexpr std::string_view keep_versions_urdu =
    "نسخے .darv فائل میں رکھے جاتے ہیں۔ .darv میں محفوظ کریں؛ موجودہ فائل ویسی ہی رہے گی۔";

void start_script(Journey& j) {
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. HOUSE - DAY\n");
    j.type("Rain on the window.\n");
    j.press("Tab");
    j.type("ANNA\n");
    j.type("Who left the door open?");
}

struct Screen {
    std::string_view name;
    std::function<void(Journey&)> open;
    // Whether the screen is still up (it may close when the command bar opens over it).
    std::function<bool(Journey&)> open_now;
};

TEST(LanguageSwitchJourney, EveryScreenAndItsNoticeFollowTheSwitchAndBack) {
    Journey j;
    start_script(j);
    const std::vector<Screen> screens = {
        {"page and rail", [](Journey&) {}, [](Journey&) { return true; }},
        {"board", [](Journey& j) { j.press("Ctrl+Shift+B"); },
         [](Journey& j) { return j.app().main.main_mode != BoardMode::Pages; }},
        {"report", [](Journey& j) { j.press("Ctrl+Shift+R"); },
         [](Journey& j) { return j.app().main.report_open; }},
        {"find and replace", [](Journey& j) { j.press("Ctrl+H"); j.type("door"); },
         [](Journey& j) { return j.app().find.open; }},
        {"export panel", [](Journey& j) { j.press("Ctrl+E"); },
         [](Journey& j) { return j.app().overlays.export_panel_open; }},
        {"versions", [](Journey& j) { j.press("Ctrl+Alt+Shift+S"); },
         [](Journey& j) { return j.app().overlays.versions_panel.has_value(); }},
        {"preferences", [](Journey& j) { j.press("Ctrl+,"); },
         [](Journey& j) { return j.app().overlays.preferences_open; }},
        {"command bar", [](Journey& j) { j.press("Ctrl+K"); },
         [](Journey& j) { return j.app().overlays.command_query.has_value(); }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::string(screen.name));
        // A notice on the screen: a version kept names itself in a notice with a rename action.
        j.press("Ctrl+Alt+S");
        screen.open(j);
        ASSERT_TRUE(j.app().notice) << j.where();
        ASSERT_TRUE(screen.open_now(j)) << j.where() << "\n" << j.screen_texts();
        const Notice before = *j.app().notice;
        EXPECT_TRUE(j.shows(keep_versions_english)) << j.where() << "\n" << j.screen_texts();
        EXPECT_EQ(foreign_texts(j), "") << j.where();
        for (const UiLanguage to : {UiLanguage::Urdu, UiLanguage::English}) {
            SCOPED_TRACE(to == UiLanguage::Urdu ? "to Urdu" : "back to English");
            switch_interface(j, to);
            ASSERT_EQ(j.app().prefs.ui_language, to) << j.where();
            if (!screen.open_now(j))
                screen.open(j);
            j.snapshot(std::string(screen.name) + (to == UiLanguage::Urdu ? "-urdu" : "-english"));
            EXPECT_EQ(foreign_texts(j), "") << j.where();
            // The same notice, in the language switched to.
            ASSERT_TRUE(j.app().notice) << j.where();
            EXPECT_EQ(j.app().notice->action, before.action);
            const bool urdu = to == UiLanguage::Urdu;
            EXPECT_TRUE(j.shows(urdu ? keep_versions_urdu : keep_versions_english))
                << j.where() << "\n" << j.screen_texts();
            EXPECT_FALSE(j.shows(urdu ? keep_versions_english : keep_versions_urdu))
                << j.where() << "\n" << j.screen_texts();
        }
        j.press("Escape");
        if (screen.open_now(j) && screen.name != "page and rail")
            j.press("Escape");
        if (j.app().main.main_mode != BoardMode::Pages)
            j.press("Ctrl+Shift+B");
    }
}

} // namespace
} // namespace darv::app::journeys
