#pragma once

// Messages of the writing sprint.

#include "app/task.h"

#include <cstdint>
#include <variant>

namespace darv::app::sprint {

// clang-format off
struct StartSprint { std::uint32_t minutes = 25; bool operator==(const StartSprint&) const = default; };
struct StopSprint { bool operator==(const StopSprint&) const = default; };
struct SprintTick { bool operator==(const SprintTick&) const = default; };
// clang-format on

using SprintMessage = std::variant<StartSprint, StopSprint, SprintTick>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, SprintMessage message);

} // namespace darv::app::sprint
