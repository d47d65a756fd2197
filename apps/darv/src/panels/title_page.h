#pragma once

// The title-page editor: six fields stored into the script's title page at every keystroke,
// without undo steps; the credit filled in when the first author is typed; and the pages
// scrolled to the top whenever the title page appears or goes.

#include "app/task.h"
#include "panels/messages.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

inline constexpr std::array<std::string_view, 6> title_field_keys{
    "Title", "Credit", "Author", "Source", "Draft date", "Contact"};
inline constexpr std::size_t contact_field = 5;

Task open_title_page_editor(App& app);
Task set_title_field(App& app, std::uint64_t index, std::string_view text);
Task set_title_contact(App& app, const AreaAction& action);

// Whether the first page has gone out of view: the scroll offset is past its bottom less 120 px.
bool title_page_scrolled_away(const App& app);

} // namespace darv::app::panels
