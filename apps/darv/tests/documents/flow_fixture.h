#pragma once

// A booted App with scripted dialogs, and a way to run a task's jobs in place of the executor:
// each job's message is handed back, so a test walks a flow one answer at a time.

#include "../app/app_fixture.h"
#include "app/message.h"
#include "app/state.h"
#include "documents/dialog_tasks.h"

#include <darv/platform/dialogs.h>

#include <vector>

namespace darv::app::testing {

// The messages of a task's jobs and immediate messages, in order; widget and window actions are
// left out.
inline std::vector<Message> run_jobs(const Task& task) {
    std::vector<Message> out;
    for (const auto* leaf : task.leaves()) {
        if (const auto* perform = std::get_if<Task::Perform>(leaf))
            out.push_back(perform->job());
        else if (const auto* done = std::get_if<Task::Done>(leaf))
            out.push_back(done->message);
    }
    return out;
}

inline bool closes_window(const Task& task) {
    for (const auto* leaf : task.leaves())
        if (const auto* w = std::get_if<Task::Window>(leaf))
            if (w->action.kind == ui::WindowAction::Kind::Close)
                return true;
    return false;
}

struct DocumentFlow : ::testing::Test {
    BootSetup setup;
    App app = setup.boot().first;
    TempFolder files;
    platform::FakeDialogs dialogs;

    DocumentFlow() { documents::set_dialogs(&dialogs); }
    ~DocumentFlow() override { documents::set_dialogs(nullptr); }

    // Handles the message and then every message its jobs answer with, to the end of the chain.
    Task drive(Message message) {
        Task last = app.update(std::move(message));
        for (int guard = 0; guard < 8; ++guard) {
            auto next = run_jobs(last);
            if (next.empty())
                break;
            Task follow;
            for (auto& m : next)
                follow = app.update(std::move(m));
            last = std::move(follow);
        }
        return last;
    }

    void answer_path(std::filesystem::path path) {
        dialogs.path_answers.emplace_back(std::optional<std::filesystem::path>(std::move(path)));
    }
    void cancel_path() {
        dialogs.path_answers.emplace_back(std::optional<std::filesystem::path>());
    }
    void answer_button(std::size_t index) { dialogs.button_answers.emplace_back(std::size_t{index}); }

    void type(std::string_view text) { app.editor.type_text(text); }
    std::filesystem::path file(std::string_view name) const { return files.path() / name; }
};

} // namespace darv::app::testing
