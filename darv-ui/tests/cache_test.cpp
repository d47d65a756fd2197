#include "support/test_app.h"

#include <darv/ui/renderer.h>

#include <gtest/gtest.h>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

std::string square(const char* fill) {
    return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                       "<rect width='16' height='16' fill='") +
           fill + "'/></svg>";
}

} // namespace

TEST(RenderCache, ShadowsOfPanelsNoLongerDrawnAreDropped) {
    Harness<AppState, Message> h(
        {300, 200}, program_with([](const AppState&) {
            ContainerStyle panel{
                std::nullopt, Color::white, {}, Shadow{Color::black.with_alpha(0.4f), {0, 2}, 12}};
            return Element(container(space()).style(panel).width(Length::fill()).height(100));
        }),
        options());
    // Resizing gives the panel a new width, so a new shadow mask, at every frame.
    for (int i = 0; i < 40; ++i) {
        h.resize({300 + float(i) * 7, 200});
        h.render();
    }
    EXPECT_GE(h.render_cache().shadow_count(), 1u);
    EXPECT_LE(h.render_cache().shadow_count(), RenderCache::kept_frames + 1);
    // The one in use stays: drawing again at the same size makes no new mask.
    std::size_t before = h.render_cache().shadow_count();
    h.render();
    EXPECT_LE(h.render_cache().shadow_count(), before);
}

TEST(RenderCache, SvgPicturesFollowTheDocumentNotTheHandle) {
    // Each view build makes a fresh handle; the picture must always be the current icon's,
    // whatever address the new handle's document lands at.
    Harness<AppState, Message> h(
        {40, 40}, program_with([](const AppState& s) {
            const char* fills[] = {"#ff0000", "#00ff00", "#0000ff"};
            const char* fill = fills[s.presses % 3];
            return Element(svg(SvgHandle::from_memory(square(fill))).width(16).height(16));
        }),
        options());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        Screenshot s = h.render();
        const std::uint8_t* p = &s.rgba[(8 * std::size_t(s.width) + 8) * 4];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(p[channel], channel == i % 3 ? 255 : 0) << "channel " << channel;
        h.send(Pressed{"next"});
    }
    // Rasters of icons no longer drawn go too.
    EXPECT_LE(h.render_cache().svg_count(), RenderCache::kept_frames + 1);
}

TEST(RenderCache, HandlesOfOneDocumentShareOneRaster) {
    // Keyed by the document, two handles parsed from the same text are one picture; a key by
    // handle would keep two, and could hand a freed handle's picture to a new one.
    Harness<AppState, Message> h({80, 40}, program_with([](const AppState&) {
                                     return Element(
                                         row(svg(SvgHandle::from_memory(square("#ff0000"))),
                                             svg(SvgHandle::from_memory(square("#ff0000"))),
                                             svg(SvgHandle::from_memory(square("#00ff00")))));
                                 }),
                                 options());
    h.render();
    EXPECT_EQ(h.render_cache().svg_count(), 2u);
}
