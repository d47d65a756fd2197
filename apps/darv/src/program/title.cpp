#include "program/title.h"

#include "app/counts.h"
#include "app/state.h"

namespace darv::app {

std::string window_title(const App& app) {
    std::string title = document_title(app);
    if (const auto& serial = app.document.serial) {
        const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
        // A middle dot beside Urdu digits reads as the Urdu zero.
        title += (urdu ? "، " : " · ") + episode_label(urdu, serial->before.size() + 1);
    }
    return title + " — Darv";
}

} // namespace darv::app
