#pragma once

// Starting other programs, always from an argument list and never through a shell, so that no
// argument can change what runs.

#include "darv/core/result.h"

#include <chrono>
#include <string>
#include <vector>

namespace darv::platform {

struct ProcessOutput {
    int exit_code = 0;
    std::string standard_output;
    bool operator==(const ProcessOutput&) const = default;
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts the program args[0] (looked up on PATH) with the remaining arguments and does not wait
    // for it. Fails when args is empty or the program cannot be started.
    virtual Result<void> spawn_detached(const std::vector<std::string>& args) = 0;

    // Runs the program, collects its standard output and waits for it to end. A program still
    // running after the timeout is killed and reported as an error. The program ends with the
    // caller: killed or crashed, this process takes its dialogs and queries with it.
    virtual Result<ProcessOutput> run(const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout) = 0;
};

// This process's id (recovery file names carry it).
long current_process_id();

class SystemProcessRunner final : public ProcessRunner {
public:
    Result<void> spawn_detached(const std::vector<std::string>& args) override;
    Result<ProcessOutput> run(const std::vector<std::string>& args,
                              std::chrono::milliseconds timeout) override;
};

// Records what would have been started, for tests; answers run() with a fixed output.
class FakeProcessRunner final : public ProcessRunner {
public:
    Result<void> spawn_detached(const std::vector<std::string>& args) override;
    Result<ProcessOutput> run(const std::vector<std::string>& args,
                              std::chrono::milliseconds timeout) override;

    std::vector<std::vector<std::string>> started;
    Result<ProcessOutput> next_output = ProcessOutput{};
};

} // namespace darv::platform
