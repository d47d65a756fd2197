#include <darv/layout/font_map.h>

#include <darv/layout/kept_for_process.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <memory>

namespace darv::layout {

void GObjectUnref::operator()(void* object) const {
    if (object)
        g_object_unref(object);
}

GObjectRef<PangoFontMap> make_font_map(FcConfig* config) {
#if defined(__SANITIZE_ADDRESS__)
    // Pango's first font map loads fontconfig's own configuration on a thread of its own; it
    // is kept for the life of the process, so under the leak checker it is loaded here first.
    static const bool loaded = [] {
        KeptForProcess kept;
        return FcInit() == FcTrue;
    }();
    static_cast<void>(loaded);
#endif
    GObjectRef<PangoFontMap> map(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map.get()), 72.0);
    return map;
}

GObjectRef<PangoContext> make_text_context(PangoFontMap* font_map) {
    GObjectRef<PangoContext> context(pango_font_map_create_context(font_map));
    std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
        cairo_font_options_create(), &cairo_font_options_destroy);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context.get(), options.get());
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

} // namespace darv::layout
