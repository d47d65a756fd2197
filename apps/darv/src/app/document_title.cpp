#include "app/document_title.h"

#include "app/counts.h"
#include "app/state.h"
#include "kit/ui_text.h"

#include <darv/core/text.h>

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

std::string file_name_text(const std::filesystem::path& path) {
    const auto u8 = path.filename().u8string();
    return std::string(u8.begin(), u8.end());
}

} // namespace darv::app
