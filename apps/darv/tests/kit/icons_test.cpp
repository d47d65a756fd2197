#include "kit/icons.h"

#include "kit/palette.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

#include <regex>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {

ui::ContainerStyle white(const ui::Theme&) {
    ui::ContainerStyle s;
    s.background = ui::Color::white;
    return s;
}

} // namespace

TEST(Icons, EveryDocumentIsTheCommonOpeningOneToSixShapesAndTheClosing) {
    const std::string_view opening =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\" fill=\"none\" "
        "stroke=\"black\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
    const std::regex element("<([a-z]+)[ >/]");
    for (std::size_t i = 0; i < icon_count; ++i) {
        SCOPED_TRACE(i);
        std::string_view doc = icon_document(IconId(i));
        ASSERT_TRUE(doc.starts_with(opening));
        ASSERT_TRUE(doc.ends_with("</svg>"));
        std::string body(doc.substr(opening.size(), doc.size() - opening.size() - 6));
        int shapes = 0;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), element);
             it != std::sregex_iterator(); ++it) {
            std::string tag = (*it)[1];
            EXPECT_TRUE(tag == "path" || tag == "circle" || tag == "rect") << tag;
            ++shapes;
        }
        EXPECT_GE(shapes, 1);
        EXPECT_LE(shapes, 6);
        EXPECT_TRUE(icon(IconId(i)).is_valid());
    }
    // Dots are very short round-capped strokes, and the align icon keeps two faint lines.
    for (IconId dotted : {IconId::Info, IconId::Alert, IconId::Keyboard})
        EXPECT_NE(icon_document(dotted).find("0.01"), std::string_view::npos);
    EXPECT_NE(icon_document(IconId::AlignLines).find("opacity=\".45\""), std::string_view::npos);
    EXPECT_EQ(&icon_close(), &icon(IconId::Close));
    EXPECT_EQ(&icon_underline(), &icon(IconId::Underline));
}

TEST(Icons, AnIconIsOneDrawingScaledAndTintedWithItsFaintLinesAtTheirOpacity) {
    // Ink covered by the icon at two sizes: the strokes scale with the drawing, so the share of
    // the square they cover stays about the same.
    auto coverage = [](IconId id, float size) {
        auto h = render_blocks(
            [id, size] {
                return ui::Element(ui::container(ui_icon(icon(id), size, ui::Color::black))
                                       .style(white));
            },
            {size, size});
        ui::Screenshot shot = h->render();
        double ink = 0;
        for (std::size_t p = 0; p < shot.rgba.size(); p += 4)
            ink += (255 - shot.rgba[p]) / 255.0;
        return ink / (size * size);
    };
    for (IconId id : {IconId::Search, IconId::Cards, IconId::Close}) {
        SCOPED_TRACE(int(id));
        double small = coverage(id, 15);
        double large = coverage(id, 20);
        EXPECT_GT(small, 0.05);
        EXPECT_NEAR(small, large, 0.25 * large);
    }

    // The tint colours the strokes; icon 4's faint lines are drawn at 45 % of it.
    auto h = render_blocks(
        [] {
            return ui::Element(ui::container(ui_icon(icon_align_lines(), 20, ui::Color::black))
                                   .style(white));
        },
        {20, 20});
    ui::Screenshot shot = h->render();
    std::uint32_t full = pixel(shot, 10, 10); // the middle line, 9.25 to 10.75: 3/4 of the row
    std::uint32_t faint = pixel(shot, 10, 5); // a faint line, 4.75 to 6.25: the whole row
    auto grey = [](std::uint32_t rgb) { return int(rgb & 0xff); };
    EXPECT_NEAR(grey(full), 255 * 0.25, 12);
    EXPECT_NEAR(grey(faint), 255 * 0.55, 12);
}
