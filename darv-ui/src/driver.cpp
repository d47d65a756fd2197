#include "driver.h"

#include "darv/ui/font.h"

#include <utility>

namespace darv::ui {

Driver::Driver(Host& host, FontSystem& fonts, std::unique_ptr<ErasedProgram> program,
               float default_text_size)
    : m_host(host), m_fonts(fonts), m_program(std::move(program)), m_ui(fonts, default_text_size) {}

void Driver::boot(Size window, Instant now) {
    m_window = window;
    m_appearance = m_host.appearance();
    Task<std::any> task = m_program->boot();
    if (m_recording == Recording::On)
        m_returned.push_back(task);
    refresh(now);
    run_task(task, now);
    process(now);
}

void Driver::refresh_subscription(Instant now) {
    m_subscription = m_program->subscription();
    std::vector<Duration> periods = m_subscription.timer_periods();
    m_timers.sync(periods, now);
    m_subscription_stale = false;
}

void Driver::refresh(Instant now) {
    m_theme = m_program->theme();
    m_ui.set_theme(m_theme);
    m_host.set_title(m_program->title());
    refresh_subscription(now);
    m_ui.rebuild(m_program->view());
    m_ui.layout(m_window);
    // Operations asked for before the tree existed reach it now.
    std::vector<WidgetOperation> ops = std::move(m_pending_operations);
    m_pending_operations.clear();
    for (const WidgetOperation& op : ops)
        m_ui.apply(op);
    m_dirty = false;
    m_needs_redraw = true;
}

void Driver::resize(Size window) {
    m_window = window;
    m_ui.layout(window);
    m_needs_redraw = true;
}

void Driver::deliver(std::any message, Instant now) {
    m_queue.push_back(std::move(message));
    process(now);
}

void Driver::process(Instant now) {
    if (m_in_process)
        return;
    m_in_process = true;
    while (!m_queue.empty()) {
        std::any message = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_recording == Recording::On)
            m_handled.push_back(message);
        Task<std::any> task = m_program->update(std::move(message));
        if (m_recording == Recording::On)
            m_returned.push_back(task);
        // An update that left the view as it was keeps the tree and the frame; what it listens
        // for may still have changed (a timer's tick can end its own timer).
        if (m_program->view_kept())
            m_subscription_stale = true;
        else
            m_dirty = true;
        // Widget operations address the tree of the new state.
        if (!task.is_none() && m_dirty)
            refresh(now);
        run_task(task, now);
    }
    if (m_dirty)
        refresh(now);
    else if (m_subscription_stale)
        refresh_subscription(now);
    m_in_process = false;
}

void Driver::run_task(const Task<std::any>& task, Instant now) {
    using T = Task<std::any>;
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, T::None>) {
            } else if constexpr (std::is_same_v<A, T::Batch>) {
                for (const T& t : a.tasks)
                    run_task(t, now);
            } else if constexpr (std::is_same_v<A, T::Perform>) {
                m_host.spawn(a.job, a.kind);
            } else if constexpr (std::is_same_v<A, T::Widget>) {
                if (m_dirty)
                    m_pending_operations.push_back(a.operation);
                else
                    m_ui.apply(a.operation);
                m_needs_redraw = true;
            } else if constexpr (std::is_same_v<A, T::Window>) {
                m_host.window_action(a.action);
            } else if constexpr (std::is_same_v<A, T::TakeScreenshot>) {
                if (auto shot = m_host.screenshot())
                    m_queue.push_back(a.to_message(std::move(*shot)));
            } else if constexpr (std::is_same_v<A, T::ReadClipboard>) {
                m_queue.push_back(a.to_message(m_host.clipboard().read()));
            } else if constexpr (std::is_same_v<A, T::WriteClipboard>) {
                m_host.clipboard().write(a.text);
            } else if constexpr (std::is_same_v<A, T::QueryAppearance>) {
                m_queue.push_back(a.to_message(m_host.appearance()));
            } else {
                m_queue.push_back(a.message);
            }
        },
        task.action);
}

void Driver::absorb(Shell& shell) {
    for (std::any& m : shell.messages())
        m_queue.push_back(std::move(m));
    if (auto at = shell.redraw_at())
        if (!m_redraw_at || *at < *m_redraw_at)
            m_redraw_at = *at;
    if (shell.is_layout_invalid())
        m_ui.layout(m_window);
    m_host.set_input_method(shell.input_method());
}

Status Driver::handle_event(const Event& event, Instant now) {
    if (auto* resized = std::get_if<WindowResized>(&event))
        resize(resized->size);
    // A pointer move or a key release draws a frame only when it changed something: a widget's
    // look (widgets ask through the shell), a message, the layout or the pointer's shape. Each
    // key is a press and a release, and the press has already drawn what the key did; drawing
    // again on the release would make two frames of every key.
    bool is_passive =
        std::holds_alternative<CursorMoved>(event) || std::holds_alternative<KeyReleased>(event);
    // Only a passive event needs the pointer's shape from before: any other draws anyway.
    const std::optional<Interaction> interaction_before =
        is_passive ? std::optional(m_ui.mouse_interaction()) : std::nullopt;
    Shell shell(m_host.clipboard(), now);
    Status status = m_ui.dispatch(event, shell);
    bool changed = !is_passive || !shell.messages().empty() || shell.is_layout_invalid() ||
                   (shell.redraw_at() && *shell.redraw_at() <= now) ||
                   m_ui.mouse_interaction() != *interaction_before;
    absorb(shell);
    for (const auto& source : m_subscription.sources) {
        if (auto* listener = std::get_if<Subscription<std::any>::Events>(&source)) {
            if (auto m = listener->to_message(event, status, 0))
                m_queue.push_back(std::move(*m));
        } else if (auto* close = std::get_if<Subscription<std::any>::CloseRequests>(&source)) {
            if (std::holds_alternative<WindowCloseRequested>(event))
                m_queue.push_back(close->to_message(0));
        }
    }
    if (changed)
        m_needs_redraw = true;
    process(now);
    // The wheel moved what lies under a pointer that stayed still: the widgets now under it hear
    // of it as of a move, so a hover follows what is under the pointer, not what was.
    if (std::holds_alternative<WheelScrolled>(event))
        if (const std::optional<Point> at = m_ui.cursor().position())
            handle_event(CursorMoved{*at}, now);
    return status;
}

void Driver::appearance_changed(Appearance appearance, Instant now) {
    if (m_appearance == appearance)
        return;
    m_appearance = appearance;
    for (const auto& source : m_subscription.sources)
        if (auto* a = std::get_if<Subscription<std::any>::AppearanceChanges>(&source))
            m_queue.push_back(a->to_message(appearance));
    process(now);
}

void Driver::tick(Instant now) {
    if (std::exchange(m_frame_drawn, false)) {
        for (const auto& source : m_subscription.sources)
            if (auto* after = std::get_if<Subscription<std::any>::AfterFrames>(&source))
                m_queue.push_back(after->to_message(now));
        process(now);
    }
    std::vector<std::size_t> due = m_timers.take_due(now);
    if (!due.empty()) {
        std::vector<const Subscription<std::any>::Every*> timers;
        for (const auto& source : m_subscription.sources)
            if (auto* e = std::get_if<Subscription<std::any>::Every>(&source))
                timers.push_back(e);
        for (std::size_t i : due)
            if (i < timers.size())
                m_queue.push_back(timers[i]->to_message(now));
        process(now);
    }
    if (m_redraw_at && *m_redraw_at <= now)
        m_needs_redraw = true;
}

void Driver::prepare_frame(Instant now) {
    if (m_dirty)
        refresh(now);
    m_redraw_at.reset();
    Shell shell(m_host.clipboard(), now);
    m_ui.dispatch(RedrawRequested{now}, shell);
    absorb(shell);
    for (const auto& source : m_subscription.sources)
        if (auto* f = std::get_if<Subscription<std::any>::Frames>(&source))
            m_queue.push_back(f->to_message(now));
    process(now);
}

void Driver::draw_calls(Renderer& renderer) {
    m_ui.draw(renderer, m_theme);
}

void Driver::end_frame() {
    m_fonts.trim_cache();
    // A per-frame source keeps frames coming.
    m_needs_redraw = false;
    m_frame_drawn = false;
    for (const auto& source : m_subscription.sources) {
        if (std::holds_alternative<Subscription<std::any>::Frames>(source))
            m_needs_redraw = true;
        else if (std::holds_alternative<Subscription<std::any>::AfterFrames>(source))
            m_frame_drawn = true;
    }
}

std::optional<Instant> Driver::next_wakeup() const {
    // The messages after a drawn frame are due at once.
    if (m_frame_drawn)
        return Instant{};
    std::optional<Instant> next = m_timers.next_deadline();
    if (m_redraw_at && (!next || *m_redraw_at < *next))
        next = m_redraw_at;
    return next;
}

} // namespace darv::ui
