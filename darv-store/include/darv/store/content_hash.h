#pragma once

// The content hash of a version: FNV-1a 64 over a text that spells out the title page, blocks,
// settings and profiles of a script field by field. The text is fixed forever, because the hashes
// of older versions are stored in documents; the writing log takes no part in it.

#include <darv/core/script.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace darv::store {

// The text the hash is taken over.
std::string version_content_text(const core::Script& script);

// FNV-1a 64 of the bytes, with 0 mapped to 1 so that 0 stays free for "unknown".
std::uint64_t content_fnv1a(std::string_view bytes);

// Never 0.
std::uint64_t version_content_hash(const core::Script& script);

} // namespace darv::store
