/*
 * Starts child processes, reads what they report, and ends them within time limits. PrivateDisplay
 * keeps its Xvfb server in a ChildGuard and takes the display's name from a pipe; wait_for_window
 * then searches that display for a window of another guarded child. A child can be reaped once,
 * and its pid may be reused afterwards, so whoever reaps a guarded child has to set the guard's
 * pid to -1. wait_for_window does this itself, but wait_for gets a bare pid and leaves it to the
 * caller.
 */
#include "private_display.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace darv::app::testing {

namespace {

// The first line a pipe carries, waiting at most `limit` for it; empty when none came.
std::string read_line(int fd, std::chrono::milliseconds limit) {
    std::string line;
    // One deadline covers the whole line, however many bytes it arrives in.
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait without end, so the time left is held at zero or
        // above.
        if (poll(&p, 1, int(std::max<std::int64_t>(left.count(), 0))) <= 0)
            break;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    // A line cut short by the deadline or a closed pipe is dropped: half a display number would
    // name another display.
    return {};
}

std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::string described(int status) {
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

} // namespace

// argv points into the strings of args, which live until the call returns. args must hold at least
// the program's name.
pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

ChildGuard::~ChildGuard() {
    // kill with -1 or 0 would signal a whole set of processes instead of one child.
    if (pid <= 0)
        return;
    kill(pid, signal);
    // 100 tries 50 ms apart make the five seconds.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int wait_for(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // Without WUNTRACED, waitpid reports just ended children, so one that did not exit was
        // killed by a signal: SIGKILL, 9, gives 137.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

PrivateDisplay::PrivateDisplay(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0)
        return;
    // Xvfb inherits the pipe's write end under the same number, since pipe does not mark it
    // close-on-exec.
    m_server.pid = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                          std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                          "tcp", "-noreset"});
    // With this copy closed, a server that dies early ends the pipe, and read_line returns at once
    // instead of after 30 s.
    close(ready[1]);
    // A loaded machine with a sanitizer build beside it can take a while over a server's start.
    const std::string number =
        m_server.pid > 0 ? read_line(ready[0], std::chrono::seconds(30)) : std::string();
    close(ready[0]);
    if (!number.empty())
        m_name = ":" + number;
}

std::string wait_for_window(const std::string& display, ChildGuard& child,
                            std::chrono::seconds limit, std::string& why) {
    // timeout bounds a hung xdotool, though a search begun just before the limit can still run
    // some ten seconds past it.
    const std::string search = "DISPLAY=" + display +
                               " timeout -k 1 10 xdotool search --onlyvisible --pid " +
                               std::to_string(child.pid) + " 2>/dev/null";
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            // Keeps the guard from signalling a pid that may by now belong to another process.
            child.pid = -1;
            why = "the window's process " + described(status) + " before its window was found";
            return {};
        }
        const std::string id = first_line(output_of(search));
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    why = "no visible window of process " + std::to_string(child.pid) + " in " +
          std::to_string(limit.count()) + " s; the display held:\n" +
          output_of("DISPLAY=" + display + " timeout -k 1 10 xwininfo -root -tree 2>&1");
    return {};
}

} // namespace darv::app::testing
