#pragma once

// A headless window for tests: boots a program at a size, lays out its view, feeds synthetic
// events on a fake clock with a fake clipboard, records every message handled and every task
// returned (unless told not to, as a benchmark of the program's own memory is), renders frames
// to RGBA and PNG, and dumps the laid-out tree.

#include "darv/ui/interface.h"
#include "darv/ui/page.h"
#include "darv/ui/program.h"
#include "darv/ui/recording.h"
#include "darv/ui/renderer.h"

#include <filesystem>
#include <memory>

namespace darv::ui {

class FakeClipboard : public Clipboard {
public:
    std::optional<std::string> read() override { return text; }
    void write(std::string t) override { text = std::move(t); }
    std::optional<std::string> text;
};

enum class PaintCheck { Off, AgainstWhole };

// Where background jobs run. Here: they wait until the test runs them on its own thread
// (`run_jobs`), so the test decides when each result comes back. OnThreads: on the window's
// executor threads as soon as they start, their results taken between events, clock moves and
// keys as the window takes them, so a job overlaps whatever the test feeds in meanwhile.
enum class JobMode { Here, OnThreads };

struct HarnessOptions {
    // Interface fonts; empty means the bundled faces of `fonts_dir`.
    std::vector<FontFile> fonts;
    std::filesystem::path fonts_dir;
    float scale = 1;
    float default_text_size = 16;
    TextureLimits texture_limits;
    Appearance appearance = Appearance::Light;
    // The log behind `messages()` and `tasks()`; Off runs the update cycle as the window does.
    Recording recording = Recording::On;
    // Frames are painted where they changed, as the window paints them. Checked, each is also
    // painted whole and the two compared; a difference stops the program with where it lies,
    // so every test that renders proves the painting by parts. Benchmarks turn it off.
    PaintCheck paint_check = PaintCheck::AgainstWhole;
    JobMode jobs = JobMode::Here;
};

class HarnessCore {
public:
    HarnessCore(Size size, std::unique_ptr<ErasedProgram> program, HarnessOptions options);
    ~HarnessCore();
    HarnessCore(const HarnessCore&) = delete;
    HarnessCore& operator=(const HarnessCore&) = delete;

    Instant now() const { return m_now; }
    // Moves the fake clock on, firing timers and due redraws on the way (each drawn as by
    // `draw_if_needed`).
    void advance(Duration by);
    Status event(const Event& event);
    Status move_cursor(Point p);
    Status press(MouseButton button = MouseButton::Left);
    Status release(MouseButton button = MouseButton::Left);
    // Move, press and release.
    void click(Point p, MouseButton button = MouseButton::Left);
    Status scroll(ScrollDelta delta);
    Status key(Key key, Modifiers modifiers = {}, std::optional<std::string> text = std::nullopt);
    // One key press with its text per character, as typing does.
    void type(std::string_view text);
    void resize(Size size);
    // Hands a message to the program as if a widget had published it.
    void deliver(std::any message);
    // Runs the executor's pending jobs here, delivering their messages; on threads, waits for
    // every job to finish, the ones their messages start as well, and delivers the messages.
    void run_jobs();
    // Runs only the jobs queued now; the jobs their messages start stay queued, as a long job
    // stays running in the window. On threads, waits for as many results as jobs run now.
    void run_queued_jobs();
    // Jobs started whose message has not come back yet.
    std::size_t pending_jobs() const;
    // On threads: delivers the messages of the jobs finished by now, as the window does after
    // each batch of events (every event, key and clock move here does it too). Here: nothing.
    void take_finished_jobs();

    // Prepares and draws one frame offscreen.
    Screenshot render();
    // What the window does after each batch of events, jobs and timers: draws a frame when the
    // driver wants one and presents it when its pixels differ from the frame presented last.
    // Answers whether it presented.
    bool draw_if_needed();
    // Frames presented: every frame that painted something anew, as the window presents them.
    std::uint64_t presents() const;
    // The same, into pixels the harness keeps and reuses while the size stays (valid until
    // the next render).
    const Screenshot& render_frame();
    Result<void> save_png(const std::filesystem::path& path);
    DumpNode dump();
    // The text of the text widget with this id, as the tree holds it now.
    std::optional<std::string> text_of(const std::string& id);

    std::vector<std::any>& handled();
    std::vector<Task<std::any>>& returned();
    FakeClipboard& clipboard() { return m_clipboard; }
    const std::vector<WindowAction>& window_actions() const { return m_window_actions; }
    void set_appearance(Appearance a);
    UserInterface& ui();
    FontSystem& fonts() { return *m_fonts; }
    PagePipeline& page_pipeline();
    RenderCache& render_cache();
    // Whether the driver wants a frame drawn (a pointer move that changes no widget's look
    // leaves it false).
    bool needs_redraw();
    ErasedProgram& program();

private:
    class HostImpl;
    friend class HostImpl;
    Instant m_now;
    Size m_size;
    HarnessOptions m_options;
    FakeClipboard m_clipboard;
    std::vector<WindowAction> m_window_actions;
    std::vector<std::function<std::any()>> m_jobs;
    Modifiers m_modifiers;
    std::unique_ptr<FontSystem> m_fonts;
    std::unique_ptr<HostImpl> m_host;
    struct Rendering;
    std::unique_ptr<Rendering> m_rendering;
    struct DriverBox;
    std::unique_ptr<DriverBox> m_driver;
    // Last, so that its threads stop (finishing the jobs they run) before anything else goes.
    struct JobThreads;
    std::unique_ptr<JobThreads> m_job_threads;
};

template <typename S, typename M>
class Harness : public HarnessCore {
public:
    Harness(Size size, Program<S, M> program, HarnessOptions options = {})
        : HarnessCore(size, adapt(std::move(program)), std::move(options)) {}

    S& state() { return static_cast<ProgramAdapter<S, M>&>(program()).state(); }
    // Sends a message straight to update, then rebuilds the view.
    void send(M message) { deliver(std::any(std::move(message))); }
    // Every message the program handled, in order.
    std::vector<M> messages() {
        std::vector<M> out;
        for (const std::any& a : handled())
            if (const M* m = std::any_cast<M>(&a))
                out.push_back(*m);
        return out;
    }
    // Every task boot and update returned, in order.
    std::vector<Task<M>> tasks() {
        std::vector<Task<M>> out;
        for (const Task<std::any>& t : returned())
            out.push_back(t.template map<M>([](std::any a) { return std::any_cast<M>(a); }));
        return out;
    }
    void clear_log() {
        handled().clear();
        returned().clear();
    }

private:
    static std::unique_ptr<ErasedProgram> adapt(Program<S, M> program) {
        return std::make_unique<ProgramAdapter<S, M>>(std::move(program));
    }
};

// The fonts folder the tests and tools use: DARV_FONTS_DIR when built with it.
std::filesystem::path default_fonts_dir();

} // namespace darv::ui
