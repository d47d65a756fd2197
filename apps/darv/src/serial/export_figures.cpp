/*
 * Works out the pages, length, words and speakers of a whole serial. Page figures need a layout of
 * each stored episode, so refresh_episode_page_figures does that work and keeps the results by
 * image hash, and serial_export_figures only adds them to the open episode's current pages.
 * Refresh first, since a stored episode without kept figures adds no pages to the sum. Speakers
 * come from the digests and need no layout.
 */
#include "serial/export_figures.h"

#include "serial/digests.h"
#include "serial/serial_state.h"

#include <darv/core/text.h>
#include <darv/layout/pagination.h>
#include <darv/store/script_image.h>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace darv::app::serial {

namespace {

// Uses the application's own typesetter, so it belongs on the thread that owns it. Only pages
// flagged as numbered are counted, while the length covers the whole layout.
EpisodePageFigures lay_out(App& app, const store::Episode& episode) {
    auto script = store::episode_script_from_image(*episode.image);
    const layout::PaginatedScript pages =
        layout::paginate(app.typesetter, script ? *script : core::Script{});
    const auto numbered = std::count_if(pages.pages.begin(), pages.pages.end(),
                                        [](const auto& page) { return page.numbered; });
    return {static_cast<std::uint64_t>(numbered), pages.length_in_pages()};
}

} // namespace

void refresh_episode_page_figures(App& app) {
    auto& kept = app.document.episode_page_figures;
    const auto& serial = app.document.serial;
    if (!serial) {
        kept.clear();
        return;
    }
    // An image's pages depend only on its bytes and the program's fonts, so an image laid out
    // before keeps its figures; the figures of images this serial no longer holds (an episode
    // stored anew, cut, or another document) are dropped here.
    std::map<std::uint64_t, EpisodePageFigures> figures;
    for (const auto* list : {&serial->before, &serial->after})
        for (const auto& episode : *list) {
            // Two episodes with the same image share one entry and are laid out once.
            if (figures.contains(episode.hash))
                continue;
            const auto it = kept.find(episode.hash);
            figures[episode.hash] = it != kept.end() ? it->second : lay_out(app, episode);
        }
    // Replacing the map, rather than adding to it, is what drops the stale entries.
    kept = std::move(figures);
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
    // The sum runs over episodes, not over hashes, so an image used twice counts twice: 12 open
    // pages and two stored episodes of 10 give 32.
    for (const auto* list : {&serial->before, &serial->after})
        for (const auto& episode : *list)
            if (const auto it = app.document.episode_page_figures.find(episode.hash);
                it != app.document.episode_page_figures.end()) {
                out.numbered_pages += it->second.numbered_pages;
                out.length_in_pages += it->second.length_in_pages;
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
            // The upper-cased name is the key, and the value is the speaker's place in the list.
            // "Ali" with 40 words and a later "ALI" with 25 become one "Ali" with 65.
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
