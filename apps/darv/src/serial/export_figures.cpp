#include "serial/export_figures.h"

#include "serial/digests.h"
#include "serial/serial_state.h"

#include <darv/core/text.h>
#include <darv/layout/pagination.h>
#include <darv/store/script_image.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace darv::app::serial {

namespace {

struct ImageFigures {
    std::uint64_t numbered_pages = 0;
    float length_in_pages = 0;
};

// The figures of stored images by content hash. An image's pages depend only on its bytes and
// on the program's fonts, which never change while it runs, so an entry stays true for as long
// as the process lives; it is a memo of a pure function, shared by every App, and never state
// the writer could see change.
class FiguresMemo {
public:
    std::optional<ImageFigures> find(std::uint64_t hash) const {
        const std::lock_guard lock(m_mutex);
        const auto it = m_figures.find(hash);
        return it == m_figures.end() ? std::nullopt : std::optional(it->second);
    }
    void keep(std::uint64_t hash, ImageFigures figures) {
        const std::lock_guard lock(m_mutex);
        // A long session meets many images; past a bound the oldest serial's are dropped with
        // the rest and laid out again when asked for.
        if (m_figures.size() >= 4096)
            m_figures.clear();
        m_figures[hash] = figures;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint64_t, ImageFigures> m_figures;
};

FiguresMemo& memo() {
    static FiguresMemo figures;
    return figures;
}

ImageFigures lay_out(App& app, const store::Episode& episode) {
    auto script = store::episode_script_from_image(*episode.image);
    const layout::PaginatedScript pages =
        layout::paginate(app.typesetter, script ? *script : core::Script{});
    const auto numbered = std::count_if(pages.pages.begin(), pages.pages.end(),
                                        [](const auto& page) { return page.numbered; });
    return {static_cast<std::uint64_t>(numbered), pages.length_in_pages()};
}

} // namespace

void refresh_episode_page_figures(App& app) {
    const auto& serial = app.document.serial;
    if (!serial)
        return;
    for (const auto* list : {&serial->before, &serial->after})
        for (const auto& episode : *list)
            if (!memo().find(episode.hash))
                memo().keep(episode.hash, lay_out(app, episode));
}

SerialExportFigures serial_export_figures(const App& app) {
    SerialExportFigures out;
    const auto& pages = app.pages.paginated.pages;
    out.numbered_pages = static_cast<std::uint64_t>(
        std::count_if(pages.begin(), pages.end(), [](const auto& page) { return page.numbered; }));
    out.length_in_pages = app.pages.paginated.length_in_pages();
    out.words = serial_word_total(app);
    const auto& serial = app.document.serial;
    if (!serial)
        return out;
    for (const auto* list : {&serial->before, &serial->after})
        for (const auto& episode : *list)
            if (const auto figures = memo().find(episode.hash)) {
                out.numbered_pages += figures->numbered_pages;
                out.length_in_pages += figures->length_in_pages;
            }
    return out;
}

std::vector<std::string> serial_speakers(const App& app) {
    struct Speaker {
        std::string name;
        std::uint64_t words = 0;
    };
    std::vector<Speaker> speakers;
    std::unordered_map<std::string, std::size_t> by_key;
    for (const auto& entry : episode_digests(app)) {
        if (!entry.digest)
            continue;
        for (const auto& row : entry.digest->cast) {
            const auto [it, added] = by_key.try_emplace(core::to_upper(row.name), speakers.size());
            if (added)
                speakers.push_back({row.name, row.words});
            else
                speakers[it->second].words += row.words;
        }
    }
    std::stable_sort(speakers.begin(), speakers.end(), [](const Speaker& a, const Speaker& b) {
        return a.words != b.words ? a.words > b.words : a.name < b.name;
    });
    std::vector<std::string> names;
    names.reserve(speakers.size());
    for (auto& speaker : speakers)
        names.push_back(std::move(speaker.name));
    return names;
}

} // namespace darv::app::serial
