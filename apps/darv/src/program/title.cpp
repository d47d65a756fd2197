#include "program/title.h"

#include <darv/core/text.h>

#include "app/counts.h"
#include "app/state.h"
#include "kit/ui_text.h"

namespace darv::app {

namespace {
constexpr std::size_t ui_slot_untitled = 162;

// A title page's title may run over several lines (an English line and an Urdu one, say); the
// toolbar, the window and file names take it as one line.
std::string one_line(const std::string& title) {
    if (title.find('\n') == std::string::npos)
        return title;
    std::string out;
    std::size_t start = 0;
    while (start <= title.size()) {
        std::size_t end = title.find('\n', start);
        if (end == std::string::npos)
            end = title.size();
        const std::string_view line =
            core::trim_white_space(std::string_view(title.data() + start, end - start));
        if (!line.empty()) {
            if (!out.empty())
                out += " · ";
            out += line;
        }
        start = end + 1;
    }
    return out;
}
} // namespace

std::string document_title(const App& app) {
    if (auto title = app.editor.script().title_text())
        return one_line(*title);
    if (const auto& path = app.document.document_path; path && path->has_stem())
        return valid_utf8_or_replacement(path->stem().string());
    return std::string(ui_text(app.prefs.ui_language).get(ui_slot_untitled));
}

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
