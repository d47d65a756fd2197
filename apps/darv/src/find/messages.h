#pragma once

// Messages of the find and replace bar.

#include "app/task.h"

#include <darv/editor/find.h>

#include <cstdint>
#include <string>
#include <variant>

namespace darv::app::find {

// clang-format off
struct SetFindAllEpisodes { bool all = false; bool operator==(const SetFindAllEpisodes&) const = default; };
struct ShowFind { bool replace = false; bool operator==(const ShowFind&) const = default; };
struct FindQueryChanged { std::string query; bool operator==(const FindQueryChanged&) const = default; };
struct SetFindOptions { editor::FindOptions options; bool operator==(const SetFindOptions&) const = default; };
struct ReplaceTextChanged { std::string text; bool operator==(const ReplaceTextChanged&) const = default; };
// 1 or more goes to the next match, anything else to the previous one.
struct FindNext { std::int32_t direction = 1; bool operator==(const FindNext&) const = default; };
struct ReplaceCurrent { bool operator==(const ReplaceCurrent&) const = default; };
struct ReplaceAll { bool operator==(const ReplaceAll&) const = default; };
struct CloseFind { bool operator==(const CloseFind&) const = default; };
// clang-format on

using FindMessage = std::variant<SetFindAllEpisodes, ShowFind, FindQueryChanged, SetFindOptions,
                                 ReplaceTextChanged, FindNext, ReplaceCurrent, ReplaceAll,
                                 CloseFind>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, FindMessage message);

} // namespace darv::app::find
