#include "app/title.h"

#include "app/counts.h"
#include "app/state.h"

namespace darv::app {

std::string document_title(const App& app) {
    if (auto title = app.editor.script().title_text())
        return *title;
    if (const auto& path = app.document.document_path; path && path->has_stem())
        return valid_utf8_or_replacement(path->stem().string());
    return app.prefs.ui_language == UiLanguage::Urdu ? "بے عنوان" : "Untitled";
}

std::string window_title(const App& app) {
    std::string title = document_title(app);
    if (const auto& serial = app.document.serial) {
        const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
        title += " · " + episode_label(urdu, serial->before.size() + 1);
    }
    return title + " — Darv";
}

} // namespace darv::app
