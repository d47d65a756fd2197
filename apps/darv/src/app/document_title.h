#pragma once

// The open script's display name, as the toolbar, the window title, the report and the names of
// exported files show it; and a file's name as notices and questions show it.

#include <filesystem>
#include <string>

namespace darv::app {

struct App;

// The title page's "title" field, else the file stem, else "Untitled" in the interface language.
std::string document_title(const App& app);

// The last part of a path in UTF-8, as the writer reads it in a notice ("Rain.fountain").
std::string file_name_text(const std::filesystem::path& path);

} // namespace darv::app
