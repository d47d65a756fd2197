#pragma once

// An App over a given script for the handler tests: its own typesetter over the shipped fonts,
// paginated and rendered at the top, with no preferences file.

#include "app/state.h"

#include <darv/core/script.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace darv::app::testing {

App app_with(core::Script script);

// A script from (kind, text) pairs.
core::Script script_of(std::initializer_list<std::pair<core::BlockKind, std::string>> blocks);

// Runs every message through App::update and returns the last task.
Task send(App& app, Message message);

} // namespace darv::app::testing
