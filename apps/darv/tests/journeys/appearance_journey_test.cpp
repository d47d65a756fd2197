// A writer changes the appearance, once from the command bar and once from the preferences
// sheet, going through dark, sepia and light in turn, in the English and the Urdu interface.
// After each choice the whole frame is in the new colours: the window's background beside the
// pages, the rail and the page itself. The window draws a frame after every step, as the real
// one does, so a frame painted only where it changed shows what a partial repaint would leave.

#include "journeys/support/journey.h"

#include "kit/palette.h"
#include "kit/ui_text.h"
#include "pages/page_images.h"

#include <darv/render/colours.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace darv::app::journeys {
namespace {

struct Rgb8 {
    int r = 0, g = 0, b = 0;
};

Rgb8 of(const ui::Color& c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

std::string text_of(Rgb8 c) {
    char out[16];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", c.r, c.g, c.b);
    return out;
}

Rgb8 pixel_at(const ui::Screenshot& shot, float x, float y) {
    const std::size_t i = (std::size_t(y) * shot.width + std::size_t(x)) * 4;
    return {shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
}

bool near(Rgb8 a, Rgb8 b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

PaletteIndex palette_for(Appearance appearance) {
    return palette_index_for(appearance, true);
}

void open_small_script(Journey& j) {
    const auto path = j.documents() / "three.fountain";
    write_file(path, "INT. ONE - DAY\n\nFirst.\n\nINT. TWO - DAY\n\nSecond.\n\n"
                     "INT. THREE - DAY\n\nThird.\n");
    j.restart({path.string()});
    j.pixels();
}

// The background beside the page, the rail below its rows and the page's left margin.
void expect_painted_in(Journey& j, Appearance appearance, std::string_view what) {
    const Palette& p = palette_of(palette_for(appearance));
    const auto colours = pages::wanted_page_colours(appearance, j.app().prefs.night_page, true);
    const render::Rgb paper = colours ? colours->background : render::white_page;
    const Rgb8 page_colour{paper.r, paper.g, paper.b};

    const std::optional<ui::Rectangle> column = j.bounds_of("pages");
    const std::optional<ui::Rectangle> rail = j.bounds_of("rail-scenes");
    ASSERT_TRUE(column && rail) << j.where() << "\n" << j.screen_texts();
    const ui::Screenshot& shot = j.pixels();
    const float page_width = pages::page_geometry(j.app().pages).page_pixel_width();
    const float page_left = column->x + (column->width - page_width) / 2;
    struct Probe {
        const char* name;
        float x, y;
        Rgb8 wanted;
    };
    const Probe probes[] = {
        {"the background beside the page", column->x + 8, column->y + column->height / 2,
         of(p.background)},
        {"the rail below its rows", rail->x + rail->width / 2, rail->y + rail->height - 24,
         of(p.input_background)},
        {"the page's margin", page_left + 24, column->y + 200, page_colour},
    };
    for (const Probe& probe : probes) {
        const Rgb8 seen = pixel_at(shot, probe.x, probe.y);
        EXPECT_TRUE(near(seen, probe.wanted))
            << j.where() << " (" << what << "): " << probe.name << " at (" << probe.x << ", "
            << probe.y << ") is " << text_of(seen) << ", not " << text_of(probe.wanted);
    }
}

void choose_from_command_bar(Journey& j, UiLanguage language, Appearance appearance) {
    const bool urdu = language == UiLanguage::Urdu;
    const char* title = "";
    switch (appearance) {
    case Appearance::Dark: title = urdu ? "انداز: گہرا" : "Appearance: Dark"; break;
    case Appearance::Sepia: title = urdu ? "انداز: کاغذی" : "Appearance: Sepia"; break;
    default: title = urdu ? "انداز: روشن" : "Appearance: Light"; break;
    }
    j.press("Ctrl+K");
    j.pixels();
    j.commit_text(title);
    j.pixels();
    j.press("Enter");
    j.pixels();
}

// A click on the label that reads `text`; Urdu labels open with a thin space.
void click_label(Journey& j, std::string_view text) {
    const ui::DumpNode frame = j.frame();
    const std::string thin = "\u2009" + std::string(text);
    const ui::DumpNode* found = frame.find_text(text);
    if (!found)
        found = frame.find_text(thin);
    ASSERT_TRUE(found) << j.where() << ": no label reads " << text << "\n" << j.screen_texts();
    j.click_at({found->bounds.x + found->bounds.width / 2,
                found->bounds.y + found->bounds.height / 2});
}

// The toolbar's button opens the sheet on the tab it last showed: the Preferences tab first.
void open_preferences_tab(Journey& j, UiLanguage language) {
    j.click("toolbar-preferences");
    j.pixels();
    click_label(j, ui_text(language).get(88));
    j.pixels();
}

void choose_from_preferences(Journey& j, UiLanguage language, Appearance appearance) {
    open_preferences_tab(j, language);
    click_label(j, ui_text(language).get(90 + std::uint8_t(appearance)));
    j.pixels();
    j.press("Escape");
    j.pixels();
}

TEST(AppearanceJourney, EveryChoiceRepaintsTheBackgroundTheRailAndThePages) {
    for (const char* language : {"en", "ur"}) {
        for (const bool from_preferences : {false, true}) {
            SCOPED_TRACE(std::string(language) +
                         (from_preferences ? ", from preferences" : ", from the command bar"));
            JourneyOptions options;
            options.language = language;
            Journey j(options);
            open_small_script(j);
            const UiLanguage ui = j.app().prefs.ui_language;
            open_preferences_tab(j, ui);
            click_label(j, ui_text(ui).get(90 + std::uint8_t(Appearance::Light)));
            j.press("Escape");
            expect_painted_in(j, Appearance::Light, "at the start");
            for (const Appearance appearance :
                 {Appearance::Dark, Appearance::Sepia, Appearance::Light}) {
                if (from_preferences)
                    choose_from_preferences(j, ui, appearance);
                else
                    choose_from_command_bar(j, ui, appearance);
                ASSERT_EQ(j.app().prefs.appearance, appearance) << j.where();
                expect_painted_in(j, appearance, "after the choice");
                j.snapshot(std::string("appearance-") + language + "-" +
                           (from_preferences ? "prefs-" : "bar-") +
                           std::to_string(int(appearance)));
            }
        }
    }
}

} // namespace
} // namespace darv::app::journeys
