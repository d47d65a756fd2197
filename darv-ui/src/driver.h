#pragma once

// The update cycle shared by the SDL runtime and the test harness: it owns the program and
// the widget tree, turns events, ticks and finished jobs into messages, handles them one at a
// time, and runs the tasks they return. Window, clipboard and executor come from the host.

#include "darv/ui/interface.h"
#include "darv/ui/program.h"
#include "darv/ui/recording.h"

#include <deque>

namespace darv::ui {

class Host {
public:
    virtual ~Host() = default;
    virtual Clipboard& clipboard() = 0;
    virtual void window_action(const WindowAction& action) = 0;
    virtual std::optional<Screenshot> screenshot() = 0;
    virtual Appearance appearance() = 0;
    // Runs the job elsewhere; its message comes back through Driver::deliver.
    virtual void spawn(std::function<std::any()> job) = 0;
    virtual void spawn(std::function<std::any()> job, JobKind kind) {
        (void)kind;
        spawn(std::move(job));
    }
    virtual void set_title(const std::string& title) { (void)title; }
    virtual void set_input_method(const std::optional<InputMethodRequest>& request) {
        (void)request;
    }
};

class Driver {
public:
    Driver(Host& host, FontSystem& fonts, std::unique_ptr<ErasedProgram> program,
           float default_text_size);

    void boot(Size window, Instant now);
    void deliver(std::any message, Instant now);
    Status handle_event(const Event& event, Instant now);
    void appearance_changed(Appearance appearance, Instant now);
    void tick(Instant now);
    // Brings the tree up to date and tells it a frame is about to be drawn.
    void prepare_frame(Instant now);
    // A frame in two halves, for frames recorded and then painted: the widgets' calls, then
    // the end of the frame (the paragraph cache's trim), once the calls are painted.
    void draw_calls(Renderer& renderer);
    void end_frame();
    void resize(Size window);

    // The window size the tree is laid out for.
    Size window_size() const { return m_window; }
    bool needs_redraw() const { return m_needs_redraw; }
    // Whether the program listens for light and dark changes of the system.
    bool wants_appearance() const {
        for (const auto& source : m_subscription.sources)
            if (std::holds_alternative<Subscription<std::any>::AppearanceChanges>(source))
                return true;
        return false;
    }
    std::optional<Instant> next_wakeup() const;
    UserInterface& ui() { return m_ui; }
    const Theme& theme() const { return m_theme; }
    ErasedProgram& program() { return *m_program; }
    // Every message handled and every task returned, in order, while recording is on (the
    // harness turns it on before boot); empty otherwise.
    std::vector<std::any>& handled() { return m_handled; }
    std::vector<Task<std::any>>& returned() { return m_returned; }
    void set_recording(Recording recording) { m_recording = recording; }

private:
    void process(Instant now);
    void run_task(const Task<std::any>& task, Instant now);
    void refresh(Instant now);
    void refresh_subscription(Instant now);
    void absorb(Shell& shell);

    Host& m_host;
    FontSystem& m_fonts;
    std::unique_ptr<ErasedProgram> m_program;
    UserInterface m_ui;
    Theme m_theme;
    Subscription<std::any> m_subscription;
    TimerSet m_timers;
    std::deque<std::any> m_queue;
    std::vector<std::any> m_handled;
    std::vector<Task<std::any>> m_returned;
    Recording m_recording = Recording::Off;
    std::vector<WidgetOperation> m_pending_operations;
    Size m_window;
    bool m_dirty = true;
    // An update kept the view but may have changed the subscription.
    bool m_subscription_stale = false;
    bool m_needs_redraw = true;
    bool m_in_process = false;
    // A frame was drawn since the after-frame messages were last sent; they go out at the
    // next tick, once the frame is on screen.
    bool m_frame_drawn = false;
    std::optional<Instant> m_redraw_at;
    std::optional<Appearance> m_appearance;
};

} // namespace darv::ui
