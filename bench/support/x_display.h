#pragma once

// Programs started the way a desktop starts them, each on a private X display of its own, for
// the benchmarks that time the real window.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace darv::bench {

// Starts `argv` with its standard output on `out_fd` (none when negative) and its errors thrown
// away.
inline pid_t spawn(const std::vector<std::string>& argv, int out_fd) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (out_fd >= 0) {
            dup2(out_fd, STDOUT_FILENO);
            close(out_fd);
        }
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

inline void end(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A private display for every run of a benchmark, so nothing else draws on it.
struct Display {
    pid_t server = -1;
    std::string name;
    explicit Display(const std::string& screen = "1600x1000x24") {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        server = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                        "-nolisten", "tcp", "-noreset"},
                       -1);
        close(ready[1]);
        char buffer[16] = {};
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, 20000) > 0 && read(ready[0], buffer, sizeof buffer - 1) > 0)
            name = ":" + std::string(buffer, std::strcspn(buffer, "\n"));
        close(ready[0]);
    }
    ~Display() {
        if (server > 0)
            end(server);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
};

} // namespace darv::bench
