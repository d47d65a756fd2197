/*
 * Tickets come from one atomic counter, and a map guarded by the mutex holds the newest ticket for
 * each normalised path.
 */
#include "documents/write_order.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace darv::app::documents {

namespace {

std::atomic<std::uint64_t> next_ticket{1};
std::mutex order_mutex;

std::map<std::string, std::uint64_t>& last_written() {
    static std::map<std::string, std::uint64_t> written;
    return written;
}

} // namespace

std::uint64_t take_write_ticket() {
    return next_ticket.fetch_add(1);
}

bool write_in_order(const std::filesystem::path& file, std::uint64_t ticket,
                    const std::function<void()>& write) {
    const std::string key = file.lexically_normal().string();
    std::lock_guard lock(order_mutex);
    auto& newest = last_written()[key];
    // After ticket 5, ticket 4 is skipped. A new path starts at 0, below the first ticket, so its
    // first write runs.
    if (newest > ticket)
        return false;
    newest = ticket;
    write();
    return true;
}

} // namespace darv::app::documents
