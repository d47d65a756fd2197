/*
 * Builds the inputs and reads the outputs of the rendering tests. Scripts are put together from
 * blocks, then laid out by one process-wide typesetter, and the two pixel helpers read the
 * rendered image as tightly packed four-byte pixels.
 */
#include "support/fixtures.h"

#include <darv/layout/fonts.h>

#include <memory>

namespace darv::render::testing {

layout::Typesetter& typesetter() {
    // Built on the first call and kept until the program exits, so references handed out earlier
    // stay valid and layouts from separate calls share the same fonts.
    static auto instance = std::make_unique<layout::Typesetter>(
        layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
        layout::default_font_settings());
    return *instance;
}

core::Block block(core::BlockKind kind, std::string text, std::vector<core::Mark> marks) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    b.marks = std::move(marks);
    return b;
}

core::Script script_of(std::vector<core::Block> blocks, core::Paper paper) {
    core::Script script;
    script.blocks = std::move(blocks);
    script.settings.paper = paper;
    return script;
}

core::Script sample_script() {
    using core::BlockKind;
    // The mark ends at 16, short of the end of the 20-character heading, so one line holds both
    // marked and plain text.
    core::Mark bold_underline{{0, 16}, {true, false, true}};
    return script_of({
        block(BlockKind::SceneHeading, "int. kitchen - night", {bold_underline}),
        block(BlockKind::Action, "Rain against the window. ALI waits by the kettle, counting "
                                 "the seconds under his breath."),
        block(BlockKind::Character, "ALI"),
        block(BlockKind::Parenthetical, "(quietly)"),
        block(BlockKind::Dialogue, "It never boils while you watch it."),
        block(BlockKind::Character, "ZARA"),
        block(BlockKind::Dialogue, "یہ ایک مثال ہے and then some English."),
    });
}

layout::PaginatedScript paginate(const core::Script& script) {
    return layout::paginate(typesetter(), script);
}

std::array<std::uint8_t, 4> pixel(const BandImage& image, std::uint32_t x, std::uint32_t y) {
    // Widened before multiplying so large images don't overflow 32 bits. At width 1632, pixel (2,
    // 1) starts at byte (1632 + 2) * 4 = 6536. x and y must lie inside the image.
    std::size_t at = (std::size_t(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

std::size_t inked_pixels(const BandImage& image, std::array<std::uint8_t, 4> background) {
    std::size_t count = 0;
    // An empty image counts as zero.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (image.rgba[i] != background[0] || image.rgba[i + 1] != background[1] ||
            image.rgba[i + 2] != background[2] || image.rgba[i + 3] != background[3])
            ++count;
    return count;
}

} // namespace darv::render::testing
