#pragma once

// The window title, built from the open script's display name.

#include "app/document_title.h"

#include <string>

namespace darv::app {

struct App;

// The document title, the episode for a serial, then " — Darv".
std::string window_title(const App& app);

} // namespace darv::app
