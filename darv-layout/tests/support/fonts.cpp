/*
 * Sets up the fonts once, on the first call, and hands each typesetter a copy.
 */
#include "support/fonts.h"

namespace darv::layout::testing {

FontContext shipped_fonts() {
    static const FontContext fonts = setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return fonts;
}

Typesetter make_typesetter() {
    return Typesetter(shipped_fonts(), default_font_settings());
}

} // namespace darv::layout::testing
