#include "darv/platform/process.h"

#include "spawn_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace darv::platform {

using detail::Argv;
using detail::Fd;
using detail::FileActions;
using detail::SpawnAttributes;

namespace {

Error spawn_error(const std::string& program, int code) {
    return Error{"couldn't start " + program + ": " + std::strerror(code)};
}

// Starts a program the caller waits for (a dialog, a query), with standard input empty and
// standard output into `output`. The child is told to end when the thread that started it ends,
// which is this program being killed as much as its quitting: a dialog left on screen by a
// program that is gone answers no one. (posix_spawn has no way to ask for that; fork does, and
// everything the child does before exec is async-signal-safe.) The child's exec error comes back
// through a pipe that exec closes, so a missing program is an error of the call, as before.
Result<pid_t> start_waited_child(const std::vector<std::string>& args, int output) {
    int status_fds[2];
    if (::pipe2(status_fds, O_CLOEXEC) != 0)
        return unexpected(spawn_error(args.front(), errno));
    Fd status_read(status_fds[0]);
    Fd status_write(status_fds[1]);
    Argv argv(args);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return unexpected(spawn_error(args.front(), errno));
    if (pid == 0) {
        // The child starts with the signal mask of the thread that forked it, and a worker
        // thread of this program may block SIGTERM: blocked, the signal below would never
        // arrive. The program being started gets a clean mask and SIGTERM's default action.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &default_action, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have gone before the line above took effect.
        if (::getppid() != parent)
            ::_exit(127);
        const int empty = ::open("/dev/null", O_RDONLY);
        if (empty < 0 || ::dup2(empty, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0) {
            const int code = errno;
            (void)!::write(status_write.get(), &code, sizeof code);
            ::_exit(127);
        }
        ::execvp(argv.data()[0], argv.data());
        const int code = errno;
        (void)!::write(status_write.get(), &code, sizeof code);
        ::_exit(127);
    }
    status_write.reset();
    int code = 0;
    ssize_t n = 0;
    while ((n = ::read(status_read.get(), &code, sizeof code)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof code)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return unexpected(spawn_error(args.front(), code));
    }
    return pid;
}

} // namespace

long current_process_id() {
    return static_cast<long>(::getpid());
}

Result<void> SystemProcessRunner::spawn_detached(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty())
        return unexpected(Error{"no program to start"});
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    SpawnAttributes attributes;
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID);
    Argv argv(args);
    pid_t pid = 0;
    int code = posix_spawnp(&pid, args.front().c_str(), actions.get(), attributes.get(),
                            argv.data(), environ);
    if (code != 0)
        return unexpected(spawn_error(args.front(), code));
    // Reap the child when it ends so that it does not linger as a zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return {};
}

Result<ProcessOutput> SystemProcessRunner::run(const std::vector<std::string>& args,
                                               std::chrono::milliseconds timeout) {
    if (args.empty() || args.front().empty())
        return unexpected(Error{"no program to start"});
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return unexpected(spawn_error(args.front(), errno));
    Fd read_end(pipe_fds[0]);
    Fd write_end(pipe_fds[1]);

    const pid_t pid = DARV_TRY(start_waited_child(args, write_end.get()));
    write_end.reset();

    ProcessOutput output;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timed_out = false;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd entry{read_end.get(), POLLIN, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timed_out = ready == 0;
            break;
        }
        ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.standard_output.append(buffer, static_cast<size_t>(n));
    }
    if (timed_out)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out)
        return unexpected(Error{args.front() + " did not finish in time"});
    if (WIFEXITED(status))
        output.exit_code = WEXITSTATUS(status);
    else
        output.exit_code = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return output;
}

Result<void> FakeProcessRunner::spawn_detached(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty())
        return unexpected(Error{"no program to start"});
    started.push_back(args);
    return {};
}

Result<ProcessOutput> FakeProcessRunner::run(const std::vector<std::string>& args,
                                             std::chrono::milliseconds) {
    if (args.empty() || args.front().empty())
        return unexpected(Error{"no program to start"});
    started.push_back(args);
    return next_output;
}

} // namespace darv::platform
