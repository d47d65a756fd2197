#include <darv/layout/font_map.h>

#include <darv/layout/kept_for_process.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <memory>
#include <mutex>

namespace darv::layout {

void GObjectUnref::operator()(void* object) const {
    if (object)
        g_object_unref(object);
}

namespace {

// Pango's first font map has fontconfig load the system's own configuration (FcInit: every
// configuration file, every font folder's cache) on a thread of its own, unless a configuration
// is current by then. Nothing here reads that one: every font map is given a configuration of
// ours. So the first configuration a map is made over becomes the current one, and the system's
// is never loaded; kept, like the configurations themselves, for the life of the process.
// Without a configuration of ours the system's is loaded here, kept too.
void make_current_once(FcConfig* config) {
    static std::once_flag once;
    std::call_once(once, [config] {
        KeptForProcess kept;
        if (config == nullptr || !FcConfigSetCurrent(config)) {
            FcInit();
        }
    });
}

} // namespace

GObjectRef<PangoFontMap> make_font_map(FcConfig* config) {
    make_current_once(config);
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
