#pragma once

// What the real-window tests share: an X display of the test's own under Xvfb, child processes
// started and stopped whatever way a test leaves, and the wait for a child's window.

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace darv::app::testing {

// Starts `args` (looked up on PATH) with this process's environment; -1 when it cannot start.
pid_t spawn(std::vector<std::string> args);

// What a shell command prints on its standard output.
std::string output_of(const std::string& command);

// Stops a child at the end of the scope, however the test leaves it: `signal` first, then
// SIGKILL if it has not ended within five seconds. A test that reaps the child itself sets
// `pid` to -1.
struct ChildGuard {
    pid_t pid = -1;
    int signal = SIGKILL;
    ~ChildGuard();
};

// The exit status of a child once it ends (128 + the signal for one killed), waiting at most
// `limit`; after that the child is killed and -1 given.
int wait_for(pid_t pid, std::chrono::seconds limit);

// An Xvfb server of this test's own. Xvfb picks a free display number itself and tells it
// through a pipe, so tests started side by side never race for one. It runs with -noreset:
// otherwise it resets whenever its last client leaves (each xdotool call, a keyboard layout
// being set), forgets that keyboard layout, and refuses connections while it resets.
class PrivateDisplay {
public:
    PrivateDisplay(int width, int height);
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool is_running() const { return !m_name.empty(); }
    // ":N", or empty when the server did not start.
    const std::string& name() const { return m_name; }

private:
    ChildGuard m_server{-1, SIGTERM};
    std::string m_name;
};

// The id of a visible window of the guarded child on `display` (found by the _NET_WM_PID every
// SDL window carries, so neither its title's encoding nor its class matters), waiting at most
// `limit`. Empty when none came; `why` then says what the display held, or how the child ended
// if it ended first (it is reaped then, and the guard let go).
std::string wait_for_window(const std::string& display, ChildGuard& child,
                            std::chrono::seconds limit, std::string& why);

} // namespace darv::app::testing
