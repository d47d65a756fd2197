#pragma once

// The open in flight, as the App keeps it, and the few atomics its background job shares with
// the window (documents/opening.h).

#include <darv/layout/pagination.h>
#include <darv/ui/event.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace darv::app::documents {

enum class OpenPhase : std::uint8_t { Reading = 0, LayingOut = 1 };

// What the job and the window share of one open: the phase the job has reached, how far its
// work has come, and whether the writer cancelled. Only atomics, so neither side ever waits for
// the other.
class OpenProgress {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool is_cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void set_phase(OpenPhase phase) {
        m_phase.store(static_cast<std::uint8_t>(phase), std::memory_order_relaxed);
    }
    OpenPhase phase() const { return static_cast<OpenPhase>(m_phase.load(std::memory_order_relaxed)); }

    // The file's bytes read so far, of its size.
    void set_read(std::uint64_t read, std::uint64_t size) {
        m_read_permille.store(size == 0 ? 1000 : std::uint32_t(std::min(read, size) * 1000 / size),
                              std::memory_order_relaxed);
    }
    std::uint32_t read_permille() const { return m_read_permille.load(std::memory_order_relaxed); }
    // The script read is being laid out: its blocks are what the pagination counts.
    void set_blocks(std::uint64_t count) { m_blocks.store(count, std::memory_order_relaxed); }
    layout::PaginationProgress& pagination() { return m_pagination; }

    // How far the whole open has come, in thousandths. Reading the file's bytes makes the first
    // tenth; turning them into a script, the next fifth (it reports nothing while it runs); laying
    // the blocks out and placing them on pages, the rest.
    std::uint32_t permille() const {
        if (phase() == OpenPhase::Reading)
            return m_read_permille.load(std::memory_order_relaxed) / 10;
        const std::uint64_t steps = 2 * std::max<std::uint64_t>(1, m_blocks.load(std::memory_order_relaxed));
        const std::uint64_t done =
            std::min(steps, m_pagination.done.load(std::memory_order_relaxed));
        return std::uint32_t(300 + done * 700 / steps);
    }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint8_t> m_phase{0};
    std::atomic<std::uint32_t> m_read_permille{0};
    std::atomic<std::uint64_t> m_blocks{0};
    layout::PaginationProgress m_pagination;
};

// The open in flight, as the App keeps it.
struct OpeningFile {
    std::uint64_t open = 0;
    std::filesystem::path path;
    std::shared_ptr<OpenProgress> progress;
    // Progress ticks seen so far: the time the open has taken as the window's timers count it.
    std::uint32_t ticks = 0;
    // The editor's change count when the open began: typing that got in afterwards is not
    // thrown away by the document arriving.
    std::uint64_t change_count = 0;
};

// Work shorter than this shows no progress: a notice that flashes up and goes reads as a fault.
inline constexpr ui::Duration open_progress_delay = std::chrono::milliseconds(500);
// How often the window looks at the job's progress; also the longest a cancel waits to show.
inline constexpr ui::Duration open_progress_period = std::chrono::milliseconds(100);

} // namespace darv::app::documents
