#pragma once

// The command bar's rows, their matching and ranking, the page-number query, and the conversion
// of a chosen command into a message. Rows are rebuilt from the App each time they are needed,
// so their titles read in the interface language and name what running them would do now.

#include "app/message.h"
#include "overlays/messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::overlays {

struct CommandEntry {
    std::string title;
    Command command;
    std::string_view keywords;
    std::optional<std::string_view> shortcut;
    // The title in the other interface language: a command is found by either name.
    std::string other_title;
    bool operator==(const CommandEntry&) const = default;
};

struct CommandResults {
    std::vector<CommandEntry> entries;
    std::vector<std::uint64_t> order; // indices into entries, in the order shown
};

// The most rows the bar shows; the selection and Enter stay within them.
inline constexpr std::uint64_t command_rows_shown = 60;

struct FuzzyScore {
    bool matched = false;
    std::int32_t score = 0;
    bool operator==(const FuzzyScore&) const = default;
};

FuzzyScore fuzzy_score(std::string_view candidate, std::string_view query);
// `keys_typed`: the same query as the keys that typed it, when the Urdu keyboard made it Urdu.
std::vector<std::uint64_t> palette_filter_rank(
    const std::vector<CommandEntry>& entries, std::string_view query,
    std::optional<std::string_view> keys_typed = std::nullopt);
std::optional<std::uint32_t> page_query_number(std::string_view query);

std::vector<CommandEntry> command_list(const App& app);
CommandResults filter_commands(const App& app, std::string_view query);
std::optional<Message> command_message(const App& app, const Command& command);
// How many of the results are shown and reachable by the selection.
std::uint64_t shown_count(const CommandResults& results);

// The bar's field and its list of results.
inline constexpr std::string_view command_input_id = "command-input";
inline constexpr std::string_view command_results_id = "command-results";
// The height of one result row and of the visible part of the list.
inline constexpr float command_row_height = 40;
inline constexpr float command_list_height = 400;

// Scrolls the list so that a row whose bottom lies `row_bottom` below the list's top is in view:
// the list stays at its top while the row fits there, else the row sits at the list's bottom.
Task command_scroll_task(float row_bottom);

// "⌘", "⌥" and "⇧" spelled out as "Ctrl ", "Alt " and "Shift ".
std::string shortcut_label(std::string_view text);

} // namespace darv::app::overlays
