#pragma once

// Keeps the writes of one file in the order their contents were taken. Every write takes a ticket
// when it copies what it will write; the write then runs under a lock shared by all writers, and
// is skipped when a write with a newer ticket has already reached that file. So an explicit save
// waits for a background write in flight instead of racing it, and a background write that
// finishes late never puts older text over a newer save, nor brings back a file that was deleted.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace darv::app::documents {

std::uint64_t take_write_ticket();

// Runs `write` unless the file already holds a newer ticket's write; false when skipped. The
// ticket counts as having reached the file whether or not `write` succeeded.
bool write_in_order(const std::filesystem::path& file, std::uint64_t ticket,
                    const std::function<void()>& write);

} // namespace darv::app::documents
