#pragma once

// Which phonetic layout typing goes through: one rule for the page and for every text field and
// area, so that a writer without an Urdu keyboard of the operating system can type Urdu wherever
// text is typed (the page, find and replace, the command bar, rename, the side editors).

#include "app/state.h"

#include <darv/core/urdu_keyboard.h>

#include <optional>

namespace darv::app {

// The layout while the Urdu keyboard preference is on; none while typed keys go in as they are.
inline std::optional<core::UrduLayout> urdu_typing(const PreferenceState& prefs) {
    if (!prefs.urdu_keys)
        return std::nullopt;
    return core::UrduLayout(prefs.urdu_layout);
}

} // namespace darv::app
