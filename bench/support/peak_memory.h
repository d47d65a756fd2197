#pragma once

// The memory a piece of work takes at its peak, measured in a child process of its own so that
// what one measurement leaves in the allocator never counts against the next.

#include "support/process_status.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <type_traits>

namespace darv::bench {

// Started just before the work: what the allocator holds free goes back to the system (or the
// work would reuse it unseen), and the high-water mark of resident memory is reset to what is
// resident now (writing "5" to /proc/self/clear_refs).
class PeakMemory {
public:
    PeakMemory() {
        malloc_trim(0);
        m_before = status_bytes("VmRSS");
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        m_measured = static_cast<bool>(clear);
    }

    // False where the system does not let the mark be reset: the peak is then the process's.
    bool is_measured() const { return m_measured; }
    // The high-water mark above what was resident at the start.
    std::size_t bytes() const {
        const std::size_t mark = status_bytes("VmHWM");
        return mark > m_before ? mark - m_before : 0;
    }

private:
    std::size_t m_before = 0;
    bool m_measured = false;
};

// Runs `work` in a forked child and gives back the record it returns, or a default one when the
// child could not report.
template <typename Figures, typename Work>
Figures in_child_process(Work&& work) {
    static_assert(std::is_trivially_copyable_v<Figures>, "the figures cross a pipe as bytes");
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        const Figures figures = work();
        const ssize_t written = write(pipe_ends[1], &figures, sizeof figures);
        _exit(written == sizeof figures ? 0 : 1);
    }
    close(pipe_ends[1]);
    Figures figures{};
    const ssize_t got = child > 0 ? read(pipe_ends[0], &figures, sizeof figures) : 0;
    close(pipe_ends[0]);
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return got == sizeof figures ? figures : Figures{};
}

} // namespace darv::bench
