#pragma once

// Tasks: what an update asks the runtime to do next, as data. Tests read a returned task
// without running it; the runtime runs jobs on its executor threads, side by side, and turns
// every result into exactly one message on the main thread.

#include "darv/ui/operation.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace darv::ui {

// A captured frame: RGBA rows top to bottom, straight alpha.
struct Screenshot {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    bool operator==(const Screenshot&) const = default;
};

enum class Appearance : std::uint8_t { Light, Dark };
enum class WindowMode : std::uint8_t { Windowed, Fullscreen };
using WindowId = std::uint64_t;

struct WindowAction {
    enum class Kind : std::uint8_t { Drag, ToggleMaximize, SetMode, Close };
    Kind kind = Kind::Close;
    WindowMode mode = WindowMode::Windowed;

    bool operator==(const WindowAction&) const = default;
};

// Where a job runs: quick jobs share a small pool of threads; a job that blocks for long (a
// native dialog, a download) gets the dedicated thread, so it never holds back the others.
enum class JobKind : std::uint8_t { Quick, Blocking };

template <typename M>
class Task {
public:
    struct None {};
    struct Batch {
        std::vector<Task> tasks;
    };
    // A job for the executor; its result is one message.
    struct Perform {
        std::function<M()> job;
        JobKind kind = JobKind::Quick;
    };
    struct Widget {
        WidgetOperation operation;
    };
    struct Window {
        WindowAction action;
    };
    struct TakeScreenshot {
        std::function<M(Screenshot)> to_message;
    };
    struct ReadClipboard {
        std::function<M(std::optional<std::string>)> to_message;
    };
    struct WriteClipboard {
        std::string text;
    };
    struct QueryAppearance {
        std::function<M(Appearance)> to_message;
    };
    // A message delivered at once, handled after the current one.
    struct Done {
        M message;
    };
    using Action = std::variant<None, Batch, Perform, Widget, Window, TakeScreenshot, ReadClipboard,
                                WriteClipboard, QueryAppearance, Done>;

    Action action = None{};

    // True for the alternatives of `Action`, which a task is built from in place.
    template <typename A>
    static constexpr bool is_action = []<typename... As>(std::variant<As...>*) {
        return (std::is_same_v<A, As> || ...);
    }(static_cast<Action*>(nullptr));

    // The special members are defined below the class and, for the program's own message
    // type, instantiated once (see the explicit instantiations): every update and view copies and
    // destroys tasks, and instantiating the action variant's members in each of them would make
    // every object file carry its own copy.
    Task();
    Task(Action a);
    template <typename A>
        requires is_action<std::remove_cvref_t<A>>
    Task(A&& a) : action(std::in_place_type<std::remove_cvref_t<A>>, std::forward<A>(a)) {}
    Task(const Task&);
    Task(Task&&) noexcept;
    Task& operator=(const Task&);
    Task& operator=(Task&&) noexcept;
    ~Task();

    static Task none() { return Task(); }
    static Task batch(std::vector<Task> tasks) {
        std::erase_if(tasks, [](const Task& t) { return t.is_none(); });
        if (tasks.empty())
            return none();
        if (tasks.size() == 1)
            return std::move(tasks[0]);
        return Task(Batch{std::move(tasks)});
    }
    // `job` runs on the executor and must capture copies only; `to_message` maps its result.
    template <typename F, typename G>
    static Task perform(F job, G to_message) {
        return Task(Perform{[job = std::move(job), to_message = std::move(to_message)]() mutable {
            return M(to_message(job()));
        }});
    }
    // The same for a job that may block for long (a native dialog, a network transfer).
    template <typename F, typename G>
    static Task perform_blocking(F job, G to_message) {
        Task t = perform(std::move(job), std::move(to_message));
        std::get<Perform>(t.action).kind = JobKind::Blocking;
        return t;
    }
    static Task done(M message) { return Task(Done{std::move(message)}); }
    static Task widget(WidgetOperation op) { return Task(Widget{std::move(op)}); }
    static Task focus(std::string id) { return widget(WidgetOperation::focus(std::move(id))); }
    static Task unfocus() { return widget(WidgetOperation::unfocus()); }
    static Task focus_next() { return widget(WidgetOperation::focus_next()); }
    static Task focus_previous() { return widget(WidgetOperation::focus_previous()); }
    static Task select_all(std::string id) {
        return widget(WidgetOperation::select_all(std::move(id)));
    }
    static Task move_cursor_to_end(std::string id) {
        return widget(WidgetOperation::move_cursor_to_end(std::move(id)));
    }
    static Task move_cursor_to_front(std::string id) {
        return widget(WidgetOperation::move_cursor_to_front(std::move(id)));
    }
    static Task select_range(std::string id, std::size_t start, std::size_t end) {
        return widget(WidgetOperation::select_range(std::move(id), start, end));
    }
    static Task move_cursor_to(std::string id, std::size_t position) {
        return widget(WidgetOperation::move_cursor_to(std::move(id), position));
    }
    static Task scroll_to(std::string id, AbsoluteOffset offset) {
        return widget(WidgetOperation::scroll_to(std::move(id), offset));
    }
    static Task scroll_by(std::string id, AbsoluteOffset delta) {
        return widget(WidgetOperation::scroll_by(std::move(id), delta));
    }
    static Task snap_to(std::string id, RelativeOffset offset) {
        return widget(WidgetOperation::snap_to(std::move(id), offset));
    }
    // The row of a scrollable's `VirtualColumn`, laid out and in view in the next frame.
    static Task scroll_to_row(std::string id, std::size_t row) {
        return widget(WidgetOperation::scroll_to_row(std::move(id), row));
    }
    static Task drag_window() { return Task(Window{{WindowAction::Kind::Drag}}); }
    static Task toggle_maximize() { return Task(Window{{WindowAction::Kind::ToggleMaximize}}); }
    static Task set_mode(WindowMode mode) {
        return Task(Window{{WindowAction::Kind::SetMode, mode}});
    }
    static Task close_window() { return Task(Window{{WindowAction::Kind::Close}}); }
    template <typename F>
    static Task screenshot(F to_message) {
        return Task(TakeScreenshot{std::move(to_message)});
    }
    template <typename F>
    static Task read_clipboard(F to_message) {
        return Task(ReadClipboard{std::move(to_message)});
    }
    static Task write_clipboard(std::string text) { return Task(WriteClipboard{std::move(text)}); }
    template <typename F>
    static Task query_appearance(F to_message) {
        return Task(QueryAppearance{std::move(to_message)});
    }

    bool is_none() const { return std::holds_alternative<None>(action); }
    // The leaf actions in the order they run.
    std::vector<const Action*> leaves() const {
        std::vector<const Action*> out;
        collect(out);
        return out;
    }
    // The widget operations among the leaves, for tests.
    std::vector<WidgetOperation> widget_operations() const {
        std::vector<WidgetOperation> ops;
        for (const Action* a : leaves())
            if (auto* w = std::get_if<Widget>(a))
                ops.push_back(w->operation);
        return ops;
    }

    template <typename N, typename F>
    Task<N> map(F f) const {
        using T = Task<N>;
        return std::visit(
            [&](const auto& a) -> T {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, None>) {
                    return T::none();
                } else if constexpr (std::is_same_v<A, Batch>) {
                    typename T::Batch b;
                    for (const Task& t : a.tasks)
                        b.tasks.push_back(t.template map<N>(f));
                    return T(typename T::Action(std::move(b)));
                } else if constexpr (std::is_same_v<A, Perform>) {
                    return T(typename T::Perform{[job = a.job, f]() mutable { return N(f(job())); },
                                                 a.kind});
                } else if constexpr (std::is_same_v<A, Widget>) {
                    return T::widget(a.operation);
                } else if constexpr (std::is_same_v<A, Window>) {
                    return T(typename T::Window{a.action});
                } else if constexpr (std::is_same_v<A, TakeScreenshot>) {
                    return T(typename T::TakeScreenshot{
                        [g = a.to_message, f](Screenshot s) { return N(f(g(std::move(s)))); }});
                } else if constexpr (std::is_same_v<A, ReadClipboard>) {
                    return T(typename T::ReadClipboard{
                        [g = a.to_message, f](std::optional<std::string> s) {
                            return N(f(g(std::move(s))));
                        }});
                } else if constexpr (std::is_same_v<A, WriteClipboard>) {
                    return T::write_clipboard(a.text);
                } else if constexpr (std::is_same_v<A, QueryAppearance>) {
                    return T(typename T::QueryAppearance{
                        [g = a.to_message, f](Appearance x) { return N(f(g(x))); }});
                } else {
                    return T::done(N(f(a.message)));
                }
            },
            action);
    }

private:
    void collect(std::vector<const Action*>& out) const {
        if (auto* b = std::get_if<Batch>(&action)) {
            for (const Task& t : b->tasks)
                t.collect(out);
        } else if (!is_none()) {
            out.push_back(&action);
        }
    }
};

template <typename M>
Task<M>::Task() = default;
template <typename M>
Task<M>::Task(Action a) : action(std::move(a)) {}
template <typename M>
Task<M>::Task(const Task&) = default;
template <typename M>
Task<M>::Task(Task&&) noexcept = default;
template <typename M>
Task<M>& Task<M>::operator=(const Task&) = default;
template <typename M>
Task<M>& Task<M>::operator=(Task&&) noexcept = default;
template <typename M>
Task<M>::~Task() = default;

extern template class Task<std::any>;

} // namespace darv::ui
