/*
 * Condenses scripts into digests and lists them for a whole serial. Digests of stored episodes are
 * looked up by id in the document's map, so code that replaces an image must replace its digest as
 * well; the open episode's digest comes from the editor through a cache. episode_digests joins
 * both kinds in serial order, and other_episodes_cast is built on that list.
 */
#include "serial/digests.h"

#include "serial/serial_state.h"

#include <darv/core/report.h>
#include <darv/core/scene_labels.h>
#include <darv/editor/writing_log.h>
#include <darv/store/script_image.h>

#include <darv/core/text.h>

#include <algorithm>
#include <unordered_map>
#include <limits>

namespace darv::app::serial {

// The cast rows need the scene breakdown, so that is made first. Headings are kept as written,
// blank ones included; opening_place copes with those.
EpisodeDigest episode_digest(const core::Script& script) {
    EpisodeDigest digest;
    const auto rows = core::scene_breakdown_rows(script);
    for (const auto& row : core::cast_report_rows(script, rows))
        digest.cast.push_back({row.name, row.words, row.speeches});
    digest.words = core::script_word_count(script);
    for (const auto& block : script.blocks)
        if (block.kind == core::BlockKind::SceneHeading)
            digest.headings.push_back(block.text);
    digest.title_number = title_episode_number(script.title.fields);
    return digest;
}

// All callers share one constant instance, created on the first call.
SharedDigest empty_digest() {
    static const SharedDigest empty = std::make_shared<const EpisodeDigest>();
    return empty;
}

// Decodes the whole image, so it belongs where an image changes and not where a view is drawn. The
// episode's image must be set.
SharedDigest digest_of_image(const store::Episode& episode) {
    auto script = store::episode_script_from_image(*episode.image);
    if (!script)
        return empty_digest();
    return std::make_shared<const EpisodeDigest>(episode_digest(*script));
}

SharedDigest open_episode_digest(const App& app) {
    if (!app.document.serial)
        return std::make_shared<const EpisodeDigest>();
    auto& cache = app.document.open_digest;
    const std::uint64_t generation = app.document.document_generation;
    const std::uint64_t revision = app.editor.revision();
    // Both numbers must match, because typing moves only the revision while a change to stored
    // episodes raises the generation. A digest made at revision 12 is made anew at 13, then reused
    // until either number moves.
    if (cache && cache->digest && cache->generation == generation && cache->revision == revision)
        return cache->digest;
    cache = OpenDigestCache{std::make_shared<const EpisodeDigest>(
                                episode_digest(app.editor.script())),
                            generation, revision};
    return cache->digest;
}

std::vector<EpisodeEntry> episode_digests(const App& app) {
    std::vector<EpisodeEntry> out;
    const auto& serial = app.document.serial;
    if (!serial)
        return out;
    const auto& digests = app.document.episode_digests;
    auto stored = [&](const store::Episode& episode, std::uint64_t position) {
        auto it = digests.find(episode.id);
        // A missing or null digest becomes the empty one, so the episode still keeps its place in
        // the list.
        out.push_back({it != digests.end() && it->second ? it->second : empty_digest(), position,
                       episode.id, false});
    };
    // Positions count from 0 across the whole serial: with two episodes before it, the open one
    // gets 2 and the first after it 3.
    std::uint64_t position = 0;
    for (const auto& episode : serial->before)
        stored(episode, position++);
    out.push_back({open_episode_digest(app), position++, serial->episode_id, true});
    for (const auto& episode : serial->after)
        stored(episode, position++);
    return out;
}

std::vector<std::string> other_episodes_cast(const App& app) {
    struct Speaker {
        std::string name;
        std::uint64_t speeches = 0;
    };
    std::vector<Speaker> speakers;
    // Maps the upper-case name to an index in speakers; an index stays right when the vector
    // grows, a pointer might not. "Ali" with 3 speeches and "ALI" with 4 become one speaker with
    // 7, spelled as first met.
    std::unordered_map<std::string, std::size_t> index;
    for (const EpisodeEntry& entry : episode_digests(app)) {
        if (entry.open || !entry.digest)
            continue;
        for (const EpisodeCastEntry& cast : entry.digest->cast) {
            auto [it, added] = index.try_emplace(core::to_upper(cast.name), speakers.size());
            if (added)
                speakers.push_back({cast.name, 0});
            speakers[it->second].speeches += cast.speeches;
        }
    }
    // The sort must be stable, or speakers with equal counts would lose the order in which the
    // serial meets them.
    std::stable_sort(speakers.begin(), speakers.end(),
                     [](const Speaker& a, const Speaker& b) { return a.speeches > b.speeches; });
    std::vector<std::string> names;
    names.reserve(speakers.size());
    for (Speaker& speaker : speakers)
        names.push_back(std::move(speaker.name));
    return names;
}

void log_serial_word_change(App& app, std::uint64_t previous_total) {
    const std::uint64_t now = serial_word_total(app);
    if (now == previous_total)
        return;
    // Capping at the signed maximum keeps both values from turning negative, so their difference
    // cannot overflow.
    const auto wide = [](std::uint64_t v) {
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(v, std::numeric_limits<std::int64_t>::max()));
    };
    // The shift may be negative: a total that falls from 1200 to 1000 shifts today's count by
    // -200.
    app.editor.shift_writing_counts(today_text(), wide(now) - wide(previous_total));
}

} // namespace darv::app::serial
