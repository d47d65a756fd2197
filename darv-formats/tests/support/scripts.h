#pragma once

// Small builders and printers for scripts in tests.

#include <darv/core/script.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace darv::core {
// Readable marks in test failures: "[4, 8) b".
void PrintTo(const Mark& mark, std::ostream* out);
} // namespace darv::core

namespace darv::formats::testing {

core::Block block(core::BlockKind kind, std::string text);
core::Mark bold(std::uint64_t start, std::uint64_t end);
core::Mark italic(std::uint64_t start, std::uint64_t end);
core::Mark underline(std::uint64_t start, std::uint64_t end);

// One line per block: a kind letter (H A C P D T S Z L), "^" when dual, "=" when it starts a
// page, then ": " and the text with line feeds shown as "|"; a locked label as " {12}" and a
// note as " [[...]]". Title fields come first as "key=value".
std::string dump(const core::Script& script);

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// A file of the repository's sample corpus; records a test failure when it is missing or empty.
std::string corpus_file(std::string_view relative);

} // namespace darv::formats::testing
