#pragma once

// The open script's display name and the window title built from it.

#include <string>

namespace darv::app {

struct App;

// The title page's "title" field, else the file stem, else "Untitled" in the interface language.
std::string document_title(const App& app);
// The document title, the episode for a serial, then " — Darv".
std::string window_title(const App& app);

} // namespace darv::app
