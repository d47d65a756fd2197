#pragma once

// The open in flight, as the App keeps it, and the few atomics its background job shares with
// the window (documents/opening.h).

#include <darv/ui/event.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace darv::app::documents {

enum class OpenPhase : std::uint8_t { Reading = 0, LayingOut = 1 };

// What the job and the window share of one open: the phase the job has reached and whether the
// writer cancelled. Only atomics, so neither side ever waits for the other.
class OpenProgress {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool is_cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void set_phase(OpenPhase phase) {
        m_phase.store(static_cast<std::uint8_t>(phase), std::memory_order_relaxed);
    }
    OpenPhase phase() const { return static_cast<OpenPhase>(m_phase.load(std::memory_order_relaxed)); }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint8_t> m_phase{0};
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
