#pragma once

// The SDL2 runtime: one window, its event loop, the executor thread and the frame composer.
// Update, view, layout and drawing run on the calling (main) thread; jobs run on one executor
// thread and each result comes back as one message, waking the loop.

#include "darv/ui/program.h"

#include <darv/core/result.h>

namespace darv::ui {

// Runs the program until its window has closed. Fails when SDL, the window or the renderer
// cannot be created.
Result<void> run_program(Settings settings, WindowSettings window,
                         std::unique_ptr<ErasedProgram> program);

template <typename S, typename M>
Result<void> run(Settings settings, WindowSettings window, Program<S, M> program) {
    return run_program(std::move(settings), std::move(window),
                       std::make_unique<ProgramAdapter<S, M>>(std::move(program)));
}

} // namespace darv::ui
