// What floats over the pages keeps out of the writer's way: a name typed near the bottom of the
// window offers its completion above the line rather than over the element bar.

#include "journeys/support/journey.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::journeys {
namespace {

TEST(PaneLayersJourney, ACompletionNearTheBottomOpensAboveTheElementBar) {
    for (ui::Size window : {ui::Size{1360, 880}, ui::Size{900, 700}}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + " wide");
        std::string text = "INT. TEA STALL - DAY\n\nZARA\nOne more cup.\n\n";
        for (int i = 0; i < 40; ++i)
            text += "Steam rises from the pot and the street goes on outside, line " +
                    std::to_string(i) + ".\n\n";
        JourneyOptions options;
        options.window = window;
        Journey j(options);
        const auto path = j.documents() / "stall.fountain";
        write_file(path, text);
        j.restart({path.string()});

        j.press("Ctrl+End");
        j.press("Enter");
        j.press("Ctrl+3");
        j.type("Z");
        ASSERT_TRUE(j.app().completion.completions) << j.where();
        const auto list = j.bounds_of("completion-list");
        ASSERT_TRUE(list) << j.where();
        for (const char* bar : {"format-toolbar", "bottom-bar"}) {
            SCOPED_TRACE(bar);
            const auto under = j.bounds_of(bar);
            ASSERT_TRUE(under) << j.where();
            EXPECT_LE(list->y + list->height, under->y) << j.where();
        }
        j.snapshot("completion-above-the-element-bar-" + std::to_string(int(window.width)));
        // The list still works: Enter takes the name.
        j.press("Enter");
        EXPECT_EQ(j.script().blocks.back().text, "ZARA") << j.where();
    }
}

} // namespace
} // namespace darv::app::journeys
