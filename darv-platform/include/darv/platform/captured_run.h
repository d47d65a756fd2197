#pragma once

// Running a helper program with both of its output streams captured and nothing on its standard
// input, and starting a program silently without waiting for it. Both take an argument list (no
// shell) and may set environment variables for the child alone, so that the calling process never
// changes its own environment while other threads read it.

#include "darv/core/result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace darv::platform {

// Variables set in the child, replacing any inherited value of the same name.
using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

struct CapturedOutput {
    int exit_code = 0;
    std::string standard_output;
    std::string standard_error;
    bool operator==(const CapturedOutput&) const = default;
};

struct CapturedRun {
    // args[0] is the program, looked up on PATH unless it holds a "/".
    std::vector<std::string> args;
    ChildEnvironment environment;
    // A program still running at the end of this is killed and reported as an error; callers
    // whose program keeps its own limit pass a little more than that limit.
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    // The most standard output the caller takes: a program that sends more is killed at once
    // and the run is an error, so that no answer can fill the memory or the disk.
    std::optional<std::uint64_t> output_limit{};
    // Standard output goes into this file instead of `standard_output`: a new file, made for
    // the run (an existing file or link there is an error), readable by this user alone. What
    // was written stays when the run fails; the caller removes it.
    std::optional<std::filesystem::path> output_file{};
};

// Runs the program with standard input at end of file and waits for it. A program that cannot be
// started gives the system's own error text ("No such file or directory"). A program killed by a
// signal reports 128 plus the signal number as its exit code.
Result<CapturedOutput> run_captured(const CapturedRun& run);

// Starts the program with standard input, output and error all empty (/dev/null), in a session
// of its own, and does not wait for it; the child is reaped in the background when it ends.
Result<void> spawn_silent(const std::vector<std::string>& args,
                          const ChildEnvironment& environment = {});

} // namespace darv::platform
