#pragma once

// The open script's display name, as the toolbar, the window title, the report and the names of
// exported files show it.

#include <string>

namespace darv::app {

struct App;

// The title page's "title" field, else the file stem, else "Untitled" in the interface language.
std::string document_title(const App& app);

} // namespace darv::app
