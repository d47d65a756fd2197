/*
 * Runs a program's interface without a window, on a clock that moves only when advance() is
 * called. Input is turned into events stamped with that clock and handed to the driver, and
 * results of background jobs are delivered as messages between those steps. Drawing goes to a
 * cairo image surface whose changed boxes are copied into a screenshot kept from frame to frame.
 * Jobs run either on real threads or, without them, on the caller's thread when a run method is
 * called. The driver, the host it calls back into and the rendering state are shared by all of
 * these paths.
 */
#include "darv/ui/harness.h"

#include "cairo_pages.h"
#include "darv/ui/font.h"
#include "darv/ui/renderer.h"
#include "driver.h"
#include "executor.h"
#include "frame_painter.h"
#include "handles.h"

#include <cairo.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace darv::ui {

// Without the build-time define the path is relative, so it is looked up from the directory the
// process runs in.
std::filesystem::path default_fonts_dir() {
#ifdef DARV_FONTS_DIR
    return DARV_FONTS_DIR;
#else
    return "assets/fonts";
#endif
}

// The window's own executor, with a count of the jobs whose message has not come back and a
// signal for a test that waits for them.
struct HarnessCore::JobThreads {
    // Guards wakes, which the executor's callback raises and the waiting thread reads.
    std::mutex mutex;
    std::condition_variable finished;
    // Counts wake signals and is never reset, so a waiter can tell a new signal from one it had
    // already seen.
    std::uint64_t wakes = 0;
    // Main thread only.
    std::size_t running = 0;
    // A running total that only grows; run_queued_jobs() computes the total it waits for from it.
    std::uint64_t delivered = 0;
    // Last, so that its threads stop before the signal they use goes.
    Executor executor{[this] {
        {
            // The lock ends before the notify, so a woken waiter does not run straight into a
            // mutex that is still held.
            std::lock_guard lock(mutex);
            ++wakes;
        }
        finished.notify_all();
    }};

    void start(std::function<std::any()> job, JobKind kind) {
        // Counted on the way in and taken off in take_finished_jobs(), so a job that has finished
        // but whose result is not delivered yet still counts as running.
        ++running;
        executor.spawn(std::move(job), kind);
    }
    // Waits a little for the next result; a job that could not get a thread stores its result
    // without a wake, so the wait is never longer than a moment.
    void wait_a_moment(std::uint64_t seen) {
        std::unique_lock lock(mutex);
        finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return wakes != seen; });
    }
    std::uint64_t wakes_now() {
        std::lock_guard lock(mutex);
        return wakes;
    }
};

// What the driver sees as its surroundings. It holds only a reference to the core that owns it,
// and answers from the core's current fields.
class HarnessCore::HostImpl : public Host {
public:
    explicit HostImpl(HarnessCore& core) : m_core(core) {}
    Clipboard& clipboard() override { return m_core.m_clipboard; }
    // Window actions are recorded in order and not carried out.
    void window_action(const WindowAction& action) override {
        m_core.m_window_actions.push_back(action);
    }
    // Paints a frame at once through the same path as any other render, so it also updates the
    // kept surface and the count of presents.
    std::optional<Screenshot> screenshot() override { return m_core.render(); }
    Appearance appearance() override { return m_core.m_options.appearance; }
    void spawn(std::function<std::any()> job) override { spawn(std::move(job), JobKind::Quick); }
    void spawn(std::function<std::any()> job, JobKind kind) override {
        // Without threads the kind is dropped: the job waits in m_jobs until run_jobs() or
        // run_queued_jobs() calls it.
        if (m_core.m_job_threads)
            m_core.m_job_threads->start(std::move(job), kind);
        else
            m_core.m_jobs.push_back(std::move(job));
    }

private:
    HarnessCore& m_core;
};

struct HarnessCore::Rendering {
    RenderCache cache;
    CairoPageSink pages;
    // The frame surface and its pixels are kept between renders of one size.
    CairoSurfacePtr surface;
    FramePainter painter;
    Screenshot shot;
    std::uint64_t presents = 0;
    explicit Rendering(TextureLimits limits) : pages(limits) {}
};

struct HarnessCore::DriverBox {
    Driver driver;
};


// The clock starts an hour past its epoch, so times up to an hour before the start are still not
// negative. Host, job threads and rendering must all exist before boot(), since a program may
// spawn a job or ask for a screenshot from there.
HarnessCore::HarnessCore(Size size, std::unique_ptr<ErasedProgram> program, HarnessOptions options)
    : m_now(Instant{} + std::chrono::hours(1)), m_size(size), m_options(std::move(options)) {
    std::vector<FontFile> files = m_options.fonts;
    if (files.empty())
        files = bundled_ui_fonts(m_options.fonts_dir.empty() ? default_fonts_dir()
                                                             : m_options.fonts_dir);
    m_fonts = DARV_MUST(FontSystem::create(files));
    m_host = std::make_unique<HostImpl>(*this);
    if (m_options.jobs == JobMode::OnThreads)
        m_job_threads = std::make_unique<JobThreads>();
    m_rendering = std::make_unique<Rendering>(m_options.texture_limits);
    m_driver = std::make_unique<DriverBox>(
        DriverBox{Driver(*m_host, *m_fonts, std::move(program), m_options.default_text_size)});
    m_driver->driver.set_recording(m_options.recording);
    m_driver->driver.boot(size, m_now);
}

// Defined here because the nested types held by unique_ptr are complete only in this file.
HarnessCore::~HarnessCore() = default;

// Moves the clock forward in steps. With deadlines at 20 and 40 ms, advance(50 ms) ticks at 20, 40
// and 50. Each deadline is followed by deliveries and a draw if one is needed; the last tick has
// no draw, so a redraw it asks for is left to the caller.
void HarnessCore::advance(Duration by) {
    Instant end = m_now + by;
    // Step through every deadline on the way so timers tick at their own instants.
    while (true) {
        std::optional<Instant> next = m_driver->driver.next_wakeup();
        if (!next || *next > end)
            break;
        // A deadline already past must not turn the clock back.
        m_now = std::max(m_now, *next);
        m_driver->driver.tick(m_now);
        take_finished_jobs();
        draw_if_needed();
        // A deadline that stays the same after its tick would keep the loop here forever.
        if (m_driver->driver.next_wakeup() == next)
            break; // nothing moved it on
    }
    m_now = end;
    m_driver->driver.tick(m_now);
    take_finished_jobs();
}

Status HarnessCore::event(const Event& e) {
    // Remembered before handling, because key() compares against it and type() sends its
    // characters with it.
    if (auto* m = std::get_if<ModifiersChanged>(&e))
        m_modifiers = m->modifiers;
    const Status status = m_driver->driver.handle_event(e, m_now);
    take_finished_jobs();
    return status;
}

Status HarnessCore::move_cursor(Point p) {
    return event(CursorMoved{p});
}
Status HarnessCore::press(MouseButton b) {
    return event(ButtonPressed{b, m_now});
}
Status HarnessCore::release(MouseButton b) {
    return event(ButtonReleased{b, m_now});
}

// The move comes first because the press and release carry no position of their own.
void HarnessCore::click(Point p, MouseButton b) {
    move_cursor(p);
    press(b);
    release(b);
}

Status HarnessCore::scroll(ScrollDelta delta) {
    return event(WheelScrolled{delta});
}

// Sends a modifier change only when the set differs, then a press and a release, and returns the
// status of the press. The modifiers stay in force afterwards, so a later type() uses them too.
Status HarnessCore::key(Key k, Modifiers modifiers, std::optional<std::string> text) {
    if (modifiers != m_modifiers)
        event(ModifiersChanged{modifiers});
    Status s = event(KeyPressed{k, std::move(text), modifiers, std::nullopt, false});
    event(KeyReleased{k, modifiers, std::nullopt});
    return s;
}

// Sends one key per UTF-8 character, taking its length from the lead byte: "é" is C3 A9, and C3 is
// at least C0 but below E0, so two bytes go together. A sequence cut off at the end is sent as the
// bytes that are left. A newline becomes Enter with the text "\r".
void HarnessCore::type(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = 1;
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xf0)
            len = 4;
        else if (c >= 0xe0)
            len = 3;
        else if (c >= 0xc0)
            len = 2;
        std::string ch(text.substr(i, len));
        if (ch == "\n")
            key(Key::named(NamedKey::Enter), m_modifiers, std::string("\r"));
        else if (ch == " ")
            key(Key::named(NamedKey::Space), m_modifiers, ch);
        else
            key(Key::character(ch), m_modifiers, ch);
        i += len;
    }
}

void HarnessCore::resize(Size size) {
    // Stored as well as sent, since render_frame() takes the surface size from it.
    m_size = size;
    event(WindowResized{size});
}

void HarnessCore::deliver(std::any message) {
    m_driver->driver.deliver(std::move(message), m_now);
}

void HarnessCore::take_finished_jobs() {
    if (!m_job_threads)
        return;
    for (std::any& result : m_job_threads->executor.take_results()) {
        // Both counts are brought up to date before the delivery, because handling the message may
        // start another job and change running again.
        --m_job_threads->running;
        ++m_job_threads->delivered;
        m_driver->driver.deliver(std::move(result), m_now);
    }
}

std::size_t HarnessCore::pending_jobs() const {
    return m_job_threads ? m_job_threads->running : m_jobs.size();
}

// Runs until no job is left, including those started by the messages it delivers; it does not
// return while each delivery starts another.
void HarnessCore::run_jobs() {
    if (m_job_threads) {
        while (m_job_threads->running > 0) {
            // Read before the results are taken. A job that finishes between the two steps then
            // makes wakes differ from seen, and the wait returns at once.
            const std::uint64_t seen = m_job_threads->wakes_now();
            take_finished_jobs();
            if (m_job_threads->running > 0)
                m_job_threads->wait_a_moment(seen);
        }
        return;
    }
    while (!m_jobs.empty()) {
        // The list is taken out first because a delivered message may spawn a job, and a push_back
        // into the list being walked would invalidate the loop.
        auto jobs = std::move(m_jobs);
        m_jobs.clear();
        for (auto& job : jobs)
            m_driver->driver.deliver(job(), m_now);
    }
}

// Runs one round: without threads, jobs spawned by the delivered messages stay queued for a later
// call.
void HarnessCore::run_queued_jobs() {
    if (m_job_threads) {
        // With 5 delivered and 3 running, it waits until 8 have been delivered.
        const std::uint64_t wanted = m_job_threads->delivered + m_job_threads->running;
        while (m_job_threads->delivered < wanted) {
            const std::uint64_t seen = m_job_threads->wakes_now();
            take_finished_jobs();
            if (m_job_threads->delivered < wanted)
                m_job_threads->wait_a_moment(seen);
        }
        return;
    }
    auto jobs = std::move(m_jobs);
    m_jobs.clear();
    for (auto& job : jobs)
        m_driver->driver.deliver(job(), m_now);
}

const Screenshot& HarnessCore::render_frame() {
    Driver& driver = m_driver->driver;
    driver.prepare_frame(m_now);
    float scale = m_options.scale;
    // Rounded up so a partly covered pixel is kept: a width of 100.5 at scale 1.5 is 150.75,
    // giving 151 pixels.
    int w = int(std::ceil(m_size.width * scale)), h = int(std::ceil(m_size.height * scale));
    Rendering& r = *m_rendering;
    if (!r.surface || cairo_image_surface_get_width(r.surface.get()) != w ||
        cairo_image_surface_get_height(r.surface.get()) != h) {
        r.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        // What the painter remembers describes the old surface's pixels, so it must go along with
        // them.
        r.painter.forget();
    }
    r.pages.set_scale(scale);
    FramePainter::Target target;
    target.surface = r.surface.get();
    target.scale = scale;
    target.cache = &r.cache;
    target.pages = &r.pages;
    target.pages_in_frame = true;
    const FramePainter::Painted painted =
        r.painter.paint(driver, target, m_options.paint_check == PaintCheck::AgainstWhole);
    r.pages.end_frame();
    r.cache.end_frame();
    if (painted.mismatch) {
        std::fprintf(stderr, "darv-ui harness: %s\n", painted.mismatch->c_str());
        std::abort();
    }
    // Only the painted boxes are copied; the rest of the shot still holds the previous frame. The
    // returned reference is to this kept shot, so the next render overwrites it.
    screenshot_boxes_into(r.surface.get(), r.shot, painted.boxes);
    // A first frame, or one of a new size, is painted whole.
    if (!painted.boxes.empty())
        ++r.presents;
    return r.shot;
}

// True only if something was painted: a redraw that was asked for but changed no box returns
// false.
bool HarnessCore::draw_if_needed() {
    if (!m_driver->driver.needs_redraw())
        return false;
    const std::uint64_t before = presents();
    render_frame();
    return presents() != before;
}

std::uint64_t HarnessCore::presents() const {
    return m_rendering->presents;
}

Screenshot HarnessCore::render() {
    return render_frame();
}

Result<void> HarnessCore::save_png(const std::filesystem::path& path) {
    const Screenshot& shot = render_frame();
    CairoSurfacePtr owned(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(shot.width), int(shot.height)));
    cairo_surface_t* s = owned.get();
    // Cairo requires a flush before its pixels are touched directly, and mark_dirty() afterwards
    // so that it sees the new ones.
    cairo_surface_flush(s);
    std::uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (std::uint32_t y = 0; y < shot.height; ++y)
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
            std::uint32_t a = p[3];
            // Cairo's ARGB32 holds colour multiplied by alpha, while the shot is read as plain
            // RGBA. Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            auto pm = [&](std::uint32_t c) { return (c * a + 127) / 255; };
            // Rows are found by the stride in bytes, which may be wider than four bytes per pixel.
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                a << 24 | pm(p[0]) << 16 | pm(p[1]) << 8 | pm(p[2]);
        }
    cairo_surface_mark_dirty(s);
    cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return darv::unexpected(Error{std::string("cannot write ") + path.string() + ": " +
                                      cairo_status_to_string(status)});
    return {};
}

DumpNode HarnessCore::dump() {
    m_driver->driver.prepare_frame(m_now);
    return m_driver->driver.ui().dump();
}

std::optional<std::string> HarnessCore::text_of(const std::string& id) {
    m_driver->driver.prepare_frame(m_now);
    return m_driver->driver.ui().text_of(id);
}

std::vector<std::any>& HarnessCore::handled() {
    return m_driver->driver.handled();
}
std::vector<Task<std::any>>& HarnessCore::returned() {
    return m_driver->driver.returned();
}
UserInterface& HarnessCore::ui() {
    return m_driver->driver.ui();
}
RenderCache& HarnessCore::render_cache() {
    return m_rendering->cache;
}

bool HarnessCore::needs_redraw() {
    return m_driver->driver.needs_redraw();
}

PagePipeline& HarnessCore::page_pipeline() {
    return m_rendering->pages.pipeline();
}
ErasedProgram& HarnessCore::program() {
    return m_driver->driver.program();
}

void HarnessCore::set_appearance(Appearance a) {
    // Stored first, so a program that asks the host for the appearance while handling the change
    // gets the new one.
    m_options.appearance = a;
    m_driver->driver.appearance_changed(a, m_now);
}

} // namespace darv::ui
