#pragma once

// Serials for the tests: an App whose open episode and stored episodes are given as scripts,
// stored the way the program stores them, with their digests.

#include "app/state.h"
#include "input/support/app_fixture.h"
#include "serial/serial_state.h"

#include <darv/store/script_image.h>

#include <gtest/gtest.h>

#include <vector>

namespace darv::app::testing {

inline store::Episode stored_episode(std::int64_t id, const core::Script& script) {
    auto image = store::episode_image_from_editor(script);
    EXPECT_TRUE(image.has_value());
    return store::Episode::from_image(id, image ? std::move(*image) : store::Bytes{});
}

// Episode i has id i; `open` is the position of the open episode.
inline App serial_app(const std::vector<core::Script>& episodes, std::size_t open) {
    App app = app_with(episodes.at(open));
    store::Serial serial;
    for (std::size_t i = 0; i < episodes.size(); ++i) {
        if (i == open)
            continue;
        (i < open ? serial.before : serial.after)
            .push_back(stored_episode(static_cast<std::int64_t>(i), episodes[i]));
    }
    serial.episode_id = static_cast<std::int64_t>(open);
    serial.next_episode_id = static_cast<std::int64_t>(episodes.size());
    serial::open_serial(app, std::move(serial));
    return app;
}

// A one-scene episode whose action line is `action`.
inline core::Script episode_script(const std::string& heading, const std::string& action) {
    return script_of({{core::BlockKind::SceneHeading, heading}, {core::BlockKind::Action, action}});
}

inline std::string notice_text(const App& app) { return app.notice ? app.notice->text : ""; }

// The ids of the serial in order, the open one included.
inline std::vector<std::int64_t> serial_ids(const App& app) {
    std::vector<std::int64_t> ids;
    for (const auto& e : app.document.serial->before)
        ids.push_back(e.id);
    ids.push_back(app.document.serial->episode_id);
    for (const auto& e : app.document.serial->after)
        ids.push_back(e.id);
    return ids;
}

} // namespace darv::app::testing
