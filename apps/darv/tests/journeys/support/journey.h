#pragma once

// A journey: the whole program driven as a writer drives it. `Journey` boots the real App the
// way `main` does (boot, update, view, subscription, title and theme) in the offscreen harness,
// with a temporary home, a fake environment and scripted dialogs, and feeds it key presses,
// clicks and the passing of time through the same event, widget and timer paths as the window.
// Background jobs run at the end of every step, so a step sees their results; or, with
// `JobMode::OnThreads`, on the window's executor threads while the steps after go on, their
// messages taken between events as the window takes them, so an autosave overlaps the typing
// that follows it. Such a journey calls `settle()` where the writer waits for a job to be done.
//
// Steps read as the writer's actions: `type("INT. HOUSE - DAY")`, `press("Ctrl+K")`,
// `click("rail.row.3")`, `wait_seconds(3)`. Every step is recorded; a failure inside a step, and
// every expectation in the test after it, names the last step taken ("after step 7:
// press(Ctrl+S)"). Keep SCOPED_TRACE blocks outside a journey's lifetime or inside one step's.

#include "app/message.h"
#include "app/state.h"
#include "app/temp_folder.h"

#include <darv/core/script.h>
#include <darv/platform/dialogs.h>
#include <darv/platform/environment.h>
#include <darv/platform/process.h>
#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::journeys {

struct JourneyOptions {
    ui::Size window{1360, 880};
    // Files named on the command line, after the program's name.
    std::vector<std::string> arguments{};
    // The system's preferred language ("en" or "ur"): the interface starts in it.
    std::string language = "en";
    ui::Appearance appearance = ui::Appearance::Light;
    // Extra variables of the fake environment.
    std::vector<std::pair<std::string, std::string>> environment{};
    // Where background jobs run. On threads, a start still waits for its jobs (the file named
    // on the command line opens) before the first step, as the writer waits for the window.
    ui::JobMode jobs = ui::JobMode::Here;
};

// The same options with background jobs on threads of their own.
JourneyOptions with_jobs_on_threads(JourneyOptions options = {});

class Journey {
public:
    explicit Journey(JourneyOptions options = {});
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // --- Steps ---------------------------------------------------------------------------
    // Types each character as one key press with its text, Shift held for capitals; "\n" is
    // Enter and "\t" is Tab.
    void type(std::string_view text);
    // A chord such as "Ctrl+K", "Ctrl+Shift+S", "Ctrl+Alt+]", "Shift+Tab", "Enter", "Escape",
    // "Ctrl++" or "F2". Names: Ctrl, Shift, Alt, Super; Enter, Tab, Space, Backspace, Delete,
    // Escape, Insert, Home, End, PageUp, PageDown, Up, Down, Left, Right, F1-F12, or one
    // character. Keys held with Ctrl or Super type no text, as on X11.
    void press(std::string_view chord);
    // The text put on the clipboard by another program, then Ctrl+V.
    void paste(std::string_view text);
    // Text committed whole by the system's input method (an Urdu keyboard of the system).
    void commit_text(std::string_view text);
    // A left click at the centre of the widget with this id (the step fails when none shows).
    void click(std::string_view id);
    void double_click(std::string_view id);
    void right_click(std::string_view id);
    // A left click at the centre of the first text on screen that reads exactly this. The spacing
    // a right-to-left text is drawn with (thin spaces, direction marks at its ends) is not part
    // of what it reads, so an Urdu label is clicked by its words alone.
    void click_text(std::string_view text);
    void click_at(ui::Point point);
    // A press on one widget, the pointer moved in small steps onto another, and the release.
    void drag(std::string_view from_id, std::string_view to_id);
    // The pointer comes to rest over the widget with this id (hover actions show).
    void hover(std::string_view id);
    // The pointer comes to rest at a point of the window.
    void point_at(ui::Point point);
    void scroll(std::string_view id, float lines);
    // The clock moves on; timers (autosave, notices, the sprint) fire at their own instants.
    void wait_seconds(double seconds);
    // On threads: the clock moves on a tenth of a second at a time, for at most `within`
    // seconds, until an autosave is writing, and the text is typed while it writes: its result
    // comes back after the first key at the earliest, so one character is typed for certain
    // before the write is done. False, with nothing typed, when no write was seen: the work was
    // written already, or the write ended within its tenth.
    bool type_while_autosave_writes(std::string_view text, double within = 3);
    void resize(ui::Size size);
    // The program dies where it stands (nothing is saved or cleaned up) and starts again in the
    // same home, as after kill -9; the new run has its own process id and a later clock.
    void restart(std::vector<std::string> arguments = {});
    // Runs background jobs until none are left (every step ends with this); on threads, waits
    // until every job has finished and its message has come back.
    void settle();
    // Jobs that take longer than the steps that follow (a long file being read): from here on
    // steps leave background jobs queued. `answer_dialogs` runs only the jobs queued now (the
    // dialogs shown, with their scripted answers), leaving the jobs their answers start queued;
    // `let_jobs_finish` runs what is left and ends the hold. (Only where jobs run here.)
    void hold_long_jobs();
    void answer_dialogs();
    void let_jobs_finish();
    std::size_t jobs_running();

    // --- What the writer sees and has ---------------------------------------------------------
    App& app();
    const core::Script& script();
    // The script's blocks, one a line: "heading: INT. HOUSE - DAY", "character: ANNA", ...
    std::string blocks();
    // The laid-out frame.
    ui::DumpNode frame();
    // Whether a text on screen holds this (a substring of one text widget's text).
    bool shows(std::string_view text);
    // Every text on screen, one a line, for failure messages.
    std::string screen_texts();
    std::optional<ui::Rectangle> bounds_of(std::string_view id);
    std::optional<std::string> text_of(std::string_view id);
    // The notice shown now, if any.
    std::optional<std::string> notice();
    std::string title();
    const ui::Screenshot& pixels();
    // Writes the frame as "<DARV_SHOTS>/journey-<name>.png" when DARV_SHOTS names a folder.
    void snapshot(std::string_view name);

    // --- The world around the program ---------------------------------------------------------
    const std::filesystem::path& home() const { return m_home; }
    // The writer's documents folder inside the home.
    std::filesystem::path documents() const { return m_home / "Documents"; }
    platform::FakeDialogs& dialogs() { return *m_dialogs; }
    platform::FakeProcessRunner& processes() { return *m_processes; }
    platform::FakeEnvironment& environment() { return m_environment; }
    ui::Harness<App, Message>& harness() { return *m_harness; }

    // "after step N: <step>", or "before the first step".
    std::string where() const;
    std::size_t steps_taken() const { return m_steps.size(); }

private:
    void boot(std::vector<std::string> arguments);
    bool on_threads() const;
    void begin_step(std::string description);
    void end_step();
    void key_event(const ui::Key& key, std::optional<std::string> text, ui::Modifiers modifiers,
                   std::optional<char> latin);
    void click_at_with(ui::Point point, ui::MouseButton button);
    std::optional<ui::Point> centre_of_id(std::string_view id);

    JourneyOptions m_options;
    testing::TempFolder m_folder;
    std::filesystem::path m_home;
    platform::FakeEnvironment m_environment;
    std::unique_ptr<platform::FakeDialogs> m_dialogs;
    std::unique_ptr<platform::FakeProcessRunner> m_processes;
    std::unique_ptr<ui::Harness<App, Message>> m_harness;
    std::vector<std::string> m_steps;
    std::optional<::testing::ScopedTrace> m_trace;
    long m_process_id = 5000;
    std::int64_t m_unix_now = 1'800'000'000;
    ui::Screenshot m_pixels;
    bool m_hold_jobs = false;
};

// The frame's pixels over the pages, read at page points as the page view places the pages: the
// frame and its pixels are taken once, when it is made, so many points can be read cheaply.
class PagePixels {
public:
    explicit PagePixels(Journey& j);
    // The colour of the pixel under a point of a page, in points from the page's top left corner;
    // none when that page is not on screen or the point falls outside the frame.
    std::optional<std::array<std::uint8_t, 3>> colour(std::size_t page, float x, float y) const;
    float pixels_per_point() const { return m_scale; }

private:
    ui::DumpNode m_frame;
    ui::Screenshot m_shot;
    float m_scale = 1;
};

// Reads a whole file; empty when it is missing.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);
// Whether a block of the script reads exactly this.
bool has_block(const core::Script& script, std::string_view text);
// A sample script from the repository's corpus.
std::filesystem::path corpus_file(std::string_view name);

} // namespace darv::app::journeys
