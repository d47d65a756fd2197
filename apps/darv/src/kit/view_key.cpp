/*
 * Mixes the interface language, then the palette index, into a fresh key.
 */
#include "kit/view_key.h"

#include "app/state.h"
#include "kit/palette.h"

namespace darv::app {

ViewKey interface_view_key(const App& app) {
    ViewKey key;
    key.mix(app.prefs.ui_language).mix(palette_index());
    return key;
}

} // namespace darv::app
