#pragma once

// The texts a document's meta table stores for the settings enumerations. Block kinds and tag
// colours use the model's own stored names.

#include <darv/core/script.h>

#include <string_view>

namespace darv::store {

std::string_view stored_name(core::Language language);
std::string_view stored_name(core::Numerals numerals);
std::string_view stored_name(core::Paper paper);

} // namespace darv::store
