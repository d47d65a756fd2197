#include "sprint/sprint.h"

#include "app/counts.h"
#include "app/notices.h"
#include "app/state.h"

#include <algorithm>
#include <chrono>

namespace darv::app::sprint {

std::int64_t total_words(const App& app) {
    std::int64_t total = static_cast<std::int64_t>(app.editor.word_count());
    if (app.document.serial)
        for (const auto& [id, digest] : app.document.episode_digests)
            if (id != app.document.serial->episode_id && digest)
                total += static_cast<std::int64_t>(digest->words);
    return total;
}

void start_sprint(App& app, std::uint32_t minutes, ui::Instant now) {
    const std::uint32_t seconds = minutes * 60;
    app.sprint = Sprint{now + std::chrono::seconds(seconds), total_words(app), seconds};
}

void sprint_tick(App& app, ui::Instant now) {
    // The end is compared as an instant: a tick half a second before it must not end the
    // sprint, whatever the running label rounds to.
    if (!app.sprint || now < app.sprint->ends_at)
        return;
    const std::int64_t written = std::max<std::int64_t>(total_words(app) - app.sprint->start_words, 0);
    const std::uint64_t minutes = app.sprint->seconds / 60;
    app.sprint.reset();
    const auto done = [&](bool urdu) {
        return sprint_done_notice(urdu, static_cast<std::uint64_t>(written), minutes);
    };
    show_notice(app.notice, done(app.prefs.ui_language == UiLanguage::Urdu), NoticeKind::Success,
                std::nullopt, now);
    app.notice->both = std::pair{done(false), done(true)};
}

std::uint64_t seconds_left(const Sprint& sprint, ui::Instant now) {
    if (sprint.ends_at <= now)
        return 0;
    // Rounded up, as a countdown reads: "0:01" stays until the very end, and "0:00" is never
    // shown while the sprint still runs.
    return static_cast<std::uint64_t>(
        std::chrono::ceil<std::chrono::seconds>(sprint.ends_at - now).count());
}

std::string time_left_text(bool urdu, std::uint64_t seconds) {
    const std::uint64_t rest = seconds % 60;
    std::string text = std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") +
                       std::to_string(rest);
    return localize_digits(urdu, text);
}

std::string sprint_line(const App& app, ui::Instant now) {
    if (!app.sprint)
        return {};
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    return sprint_left_label(urdu, time_left_text(false, seconds_left(*app.sprint, now)),
                             total_words(app) - app.sprint->start_words);
}

} // namespace darv::app::sprint
