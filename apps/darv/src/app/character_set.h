#pragma once

// The C library's character set for the process. Xlib converts the window title through it for
// the window manager's WM_NAME and _NET_WM_NAME; under the "C" locale every program starts in,
// a title with a dash or an Urdu letter comes out garbled, or not at all.

#include <string_view>

namespace darv::app {

// Whether a codeset name (as nl_langinfo reports it) is UTF-8.
bool is_utf8_codeset(std::string_view codeset);

// Takes the character classes from the environment (LC_ALL, LC_CTYPE, LANG) and, when those
// give no UTF-8 locale that is installed, from "C.UTF-8". Only LC_CTYPE changes: numbers keep
// the "C" form every file writer relies on.
void use_utf8_character_set();

} // namespace darv::app
