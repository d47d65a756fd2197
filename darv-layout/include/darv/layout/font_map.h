#pragma once

// The one way Darv turns a fontconfig configuration into Pango text: a Cairo font map at
// 72 dpi (so a size in points is a size in logical pixels) and contexts with the glyph settings
// every text uses, on the page and in the interface alike: outlines and metrics unhinted, grey
// antialiasing, and unrounded glyph positions (Courier Prime's 7.1953125 pt advance stays exact).

#include <memory>

typedef struct _FcConfig FcConfig;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace darv::layout {

struct GObjectUnref {
    void operator()(void* object) const;
};
template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// A font map over `config`; the map holds its own reference to the configuration.
GObjectRef<PangoFontMap> make_font_map(FcConfig* config);
GObjectRef<PangoContext> make_text_context(PangoFontMap* font_map);

} // namespace darv::layout
