/*
 * Names the open work by the script's own title, else by the stem of its file, else by a text in
 * the interface language, and builds the window's title on that name.
 */
#include "app/title.h"

#include "app/counts.h"
#include "app/state.h"
#include "kit/ui_text.h"

namespace darv::app {

namespace {
constexpr std::size_t ui_slot_untitled = 162;
} // namespace

std::string document_title(const App& app) {
    if (auto title = app.editor.script().title_text())
        return *title;
    if (const auto& path = app.document.document_path; path && path->has_stem())
        return valid_utf8_or_replacement(path->stem().string());
    return std::string(ui_text(app.prefs.ui_language).get(ui_slot_untitled));
}

std::string window_title(const App& app) {
    std::string title = document_title(app);
    if (const auto& serial = app.document.serial) {
        const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
        // The place counts from 1: two entries in `before` make this episode 3.
        title += " · " + episode_label(urdu, serial->before.size() + 1);
    }
    return title + " — Darv";
}

} // namespace darv::app
