/*
 * Runs child programs from an argument list, either to their end with the output collected or in
 * the background with their streams on /dev/null. run_captured prepares the optional output file
 * and two pipes, spawns the child, drains both pipes under one deadline and then reaps it, killing
 * it first if a limit was passed or the file could not be written. spawn_silent gives the child
 * its own session and leaves the reaping to a thread. A non-zero exit status is a result for the
 * caller, not an error.
 */
#include "darv/platform/captured_run.h"

#include "spawn_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace darv::platform {

using detail::Argv;
using detail::Fd;
using detail::FileActions;
using detail::SpawnAttributes;

namespace {

Error system_error(int code) {
    return Error{std::strerror(code)};
}

// The parent's environment with the given variables set: each inherited entry whose name is
// overridden is left out, then the overrides follow.
class ChildEnvp {
public:
    explicit ChildEnvp(const ChildEnvironment& overrides) {
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string_view text(*entry);
            // The whole name before "=" is compared: overriding LANG drops "LANG=en_US" but keeps
            // "LANGUAGE=en".
            std::string_view name = text.substr(0, text.find('='));
            bool overridden = false;
            for (const auto& [key, value] : overrides)
                overridden = overridden || key == name;
            if (!overridden)
                m_entries.emplace_back(text);
        }
        for (const auto& [key, value] : overrides)
            m_entries.push_back(key + "=" + value);
        // Pointers are taken only once m_entries is complete. Growing the vector moves its
        // strings, and a short string holds its characters inside itself, so a pointer taken
        // earlier would dangle.
        for (auto& entry : m_entries)
            m_pointers.push_back(entry.data());
        m_pointers.push_back(nullptr);
    }
    char** data() { return m_pointers.data(); }

private:
    std::vector<std::string> m_entries;
    std::vector<char*> m_pointers;
};

bool valid_program(const std::vector<std::string>& args) {
    return !args.empty() && !args.front().empty();
}

// Reaps the child and folds its end into one number, as shells do: exit status 3 gives 3, death by
// SIGKILL (9) gives 128 + 9 = 137.
int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// One write may take only part of the data, so the loop goes on from where the last one stopped.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Result<CapturedOutput> run_captured(const CapturedRun& run) {
    if (!valid_program(run.args))
        return unexpected(Error{"no program to start"});
    // O_EXCL makes an existing file an error rather than overwriting it. With no output file the
    // descriptor is -1, which later sends standard output to memory.
    Fd output_file(run.output_file
                       ? ::open(run.output_file->c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                       : -1);
    if (run.output_file && output_file.get() < 0)
        return unexpected(system_error(errno));
    int out_fds[2];
    if (::pipe2(out_fds, O_CLOEXEC) != 0)
        return unexpected(system_error(errno));
    Fd out_read(out_fds[0]);
    Fd out_write(out_fds[1]);
    int err_fds[2];
    if (::pipe2(err_fds, O_CLOEXEC) != 0)
        return unexpected(system_error(errno));
    Fd err_read(err_fds[0]);
    Fd err_write(err_fds[1]);

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pipe ends are close-on-exec but their dup2 copies are not, so the child keeps just its
    // standard streams.
    posix_spawn_file_actions_adddup2(actions.get(), out_write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err_write.get(), STDERR_FILENO);
    Argv argv(run.args);
    ChildEnvp envp(run.environment);
    pid_t pid = 0;
    // posix_spawnp returns its error code, so errno is not consulted here.
    int code = posix_spawnp(&pid, run.args.front().c_str(), actions.get(), nullptr, argv.data(),
                            envp.data());
    if (code != 0)
        return unexpected(system_error(code));
    // The parent must give up its write ends: while it held them, the pipes would never report end
    // of file and the loop below would run until the deadline.
    out_write.reset();
    err_write.reset();

    // Both pipes are drained together: a child that fills one while the parent waits on the
    // other would otherwise block for ever.
    CapturedOutput output;
    // Fixed once, so a child that keeps sending output does not earn more time.
    auto deadline = std::chrono::steady_clock::now() + run.timeout;
    bool out_open = true;
    bool err_open = true;
    bool timed_out = false;
    bool too_long = false;
    std::optional<Error> write_error;
    std::uint64_t output_bytes = 0;
    char buffer[8192];
    while (out_open || err_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than a millisecond left counts as time out. This also
        // keeps a negative value from poll, which would wait without limit.
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        // poll skips an entry whose descriptor is negative, so a finished stream no longer wakes
        // the loop.
        pollfd entries[2] = {{out_open ? out_read.get() : -1, POLLIN, 0},
                             {err_open ? err_read.get() : -1, POLLIN, 0}};
        int ready = ::poll(entries, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0) {
            timed_out = true;
            break;
        }
        struct Stream {
            pollfd& entry;
            bool& open;
            std::string& text;
        };
        for (Stream stream : {Stream{entries[0], out_open, output.standard_output},
                              Stream{entries[1], err_open, output.standard_error}}) {
            // A hang-up also sets revents; the read then returns 0 and closes the stream.
            if (!stream.open || stream.entry.revents == 0)
                continue;
            ssize_t n = ::read(stream.entry.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                stream.open = false;
                continue;
            }
            const auto bytes = static_cast<std::size_t>(n);
            // The stream is told apart by the address of its text. Standard error stays in memory
            // and does not count towards output_limit.
            if (&stream.text != &output.standard_output) {
                stream.text.append(buffer, bytes);
                continue;
            }
            // Counted before storing, so the piece that passes the limit is not kept: with a limit
            // of 10000, pieces of 8192 and 4000 bytes make 12192, and the second is dropped.
            output_bytes += bytes;
            if (run.output_limit && output_bytes > *run.output_limit) {
                too_long = true;
                break;
            }
            if (output_file.get() < 0)
                stream.text.append(buffer, bytes);
            else if (!write_all(output_file.get(), buffer, bytes))
                write_error = system_error(errno);
        }
        // The breaks above leave only the inner loop; this one ends the draining.
        if (too_long || write_error)
            break;
    }
    // The kill must come before wait_for, which has no time limit. The child is not yet reaped, so
    // its pid cannot have passed to another process.
    const bool stopped = timed_out || too_long || write_error;
    if (stopped)
        ::kill(pid, SIGKILL);
    output.exit_code = wait_for(pid);
    if (timed_out)
        return unexpected(Error{run.args.front() + " did not finish in time"});
    if (too_long)
        return unexpected(Error{run.args.front() + " sent more than " +
                                std::to_string(*run.output_limit) + " bytes"});
    if (write_error)
        return unexpected(*write_error);
    return output;
}

Result<void> spawn_silent(const std::vector<std::string>& args,
                          const ChildEnvironment& environment) {
    if (!valid_program(args))
        return unexpected(Error{"no program to start"});
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    SpawnAttributes attributes;
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID);
    Argv argv(args);
    ChildEnvp envp(environment);
    pid_t pid = 0;
    int code = posix_spawnp(&pid, args.front().c_str(), actions.get(), attributes.get(),
                            argv.data(), envp.data());
    if (code != 0)
        return unexpected(system_error(code));
    // The thread holds its own copy of pid and waits for the child, which would otherwise remain a
    // zombie after it ends.
    std::thread([pid] { wait_for(pid); }).detach();
    return {};
}

} // namespace darv::platform
