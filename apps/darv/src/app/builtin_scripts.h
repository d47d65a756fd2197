#pragma once

// The two scripts the program carries: the bilingual sample every run starts from (and the
// screenshot tour plays on), and the welcome script, a tour of the program written as a
// screenplay, opened when there is nothing else to open. Both are Fountain text.

#include <string>
#include <string_view>

namespace darv::app {

std::string_view sample_script_fountain();
// As stored, with its shortcuts written in the "Cmd+" form.
std::string_view welcome_script_fountain_stored();
// The stored text with every shortcut label in the form this system's keyboard shows.
std::string welcome_script_fountain();

// Rewrites "Option+Shift+Cmd+", "Option+Cmd+", "Shift+Cmd+" and "Cmd+" (in that order, each
// longer label before the shorter one it contains) to their "Ctrl+" forms.
std::string rewrite_shortcut_labels(std::string_view text);

} // namespace darv::app
