/*
 * Runs the application inside a test harness and drives it as a writer would, with keys, pointer
 * and waiting. An action opens a named step, sends its events and closes the step, which by
 * default runs background jobs until none is left, so the test then sees a settled state. The
 * journey owns what the application sees of the world: a home folder, environment, clock, process
 * number and fake dialogs and processes, which outlive a restart while the harness is replaced.
 * Queries read either the application's state or the tree of what is on screen; some draw a new
 * frame first and others do not.
 */
#include "journeys/support/journey.h"

#include "program/boot.h"
#include "program/startup.h"
#include "program/subscription.h"
#include "program/title.h"
#include "program/update.h"
#include "program/view.h"
#include "documents/dialog_tasks.h"
#include "documents/exporting.h"
#include "pages/geometry.h"

#include <darv/core/text.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace darv::app::journeys {

namespace {

// Jobs a step may start that start further jobs (an autosave that finishes and starts a
// version, a dialog whose answer opens a file): more than this many rounds means a loop.
constexpr int max_job_rounds = 64;

// After a click the pointer rests for longer than the double-click window, so two clicks in a
// row are two single clicks, as a writer's are.
constexpr auto rest_after_click = std::chrono::milliseconds(350);

// Changes single bytes through the C library; the cast is needed because tolower is undefined for
// negative values.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Ignores case and accepts two spellings for some keys, such as "esc" and "escape". None tells
// press() to try the name as a character instead.
std::optional<ui::NamedKey> named_key(std::string_view name) {
    using ui::NamedKey;
    static const std::vector<std::pair<std::string_view, NamedKey>> names{
        {"enter", NamedKey::Enter},         {"return", NamedKey::Enter},
        {"tab", NamedKey::Tab},             {"space", NamedKey::Space},
        {"up", NamedKey::ArrowUp},          {"down", NamedKey::ArrowDown},
        {"left", NamedKey::ArrowLeft},      {"right", NamedKey::ArrowRight},
        {"arrowup", NamedKey::ArrowUp},     {"arrowdown", NamedKey::ArrowDown},
        {"arrowleft", NamedKey::ArrowLeft}, {"arrowright", NamedKey::ArrowRight},
        {"home", NamedKey::Home},           {"end", NamedKey::End},
        {"pageup", NamedKey::PageUp},       {"pagedown", NamedKey::PageDown},
        {"backspace", NamedKey::Backspace}, {"delete", NamedKey::Delete},
        {"escape", NamedKey::Escape},       {"esc", NamedKey::Escape},
        {"insert", NamedKey::Insert},       {"f1", NamedKey::F1},
        {"f2", NamedKey::F2},               {"f3", NamedKey::F3},
        {"f4", NamedKey::F4},               {"f5", NamedKey::F5},
        {"f6", NamedKey::F6},               {"f7", NamedKey::F7},
        {"f8", NamedKey::F8},               {"f9", NamedKey::F9},
        {"f10", NamedKey::F10},             {"f11", NamedKey::F11},
        {"f12", NamedKey::F12}};
    const std::string wanted = lower(name);
    for (const auto& [n, key] : names)
        if (n == wanted)
            return key;
    return std::nullopt;
}

// The physical Latin letter or digit of a character typed on a US layout, as the window reports
// it beside the key so that shortcuts work under other layouts.
std::optional<char> latin_of(std::string_view ch) {
    // A character of several UTF-8 bytes, such as "é", has no Latin key here. Shifted signs such
    // as "!" give none either, though "A" gives 'a'.
    if (ch.size() != 1)
        return std::nullopt;
    const char c = ch[0];
    if (c >= 'a' && c <= 'z')
        return c;
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    if (c >= '0' && c <= '9')
        return c;
    return std::nullopt;
}

// Characters typed with Shift held on a US layout.
bool needs_shift(std::string_view ch) {
    if (ch.size() != 1)
        return false;
    const char c = ch[0];
    return (c >= 'A' && c <= 'Z') || std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(c) !=
                                          std::string_view::npos;
}

// Expects a single bit. Whatever is not Shift, Control or Alt comes out as Super, which is how
// logo_bit is handled.
ui::Key modifier_key(std::uint32_t bit) {
    if (bit == ui::Modifiers::shift_bit)
        return ui::Key::named(ui::NamedKey::Shift);
    if (bit == ui::Modifiers::ctrl_bit)
        return ui::Key::named(ui::NamedKey::Control);
    if (bit == ui::Modifiers::alt_bit)
        return ui::Key::named(ui::NamedKey::Alt);
    return ui::Key::named(ui::NamedKey::Super);
}

// Lists a node before its children, so a search through the result finds the outermost match
// first. The pointers lead into the tree, which must outlive them.
void collect_texts(const ui::DumpNode& node, std::vector<const ui::DumpNode*>& out) {
    if (!node.text.empty())
        out.push_back(&node);
    for (const ui::DumpNode& child : node.children)
        collect_texts(child, out);
}

// A text as the writer reads it: without the thin spaces and direction marks that open and
// close a right-to-left label so that Nastaliq's first and last letters are not cut off.
std::string_view as_read(std::string_view text) {
    static constexpr std::string_view padding[] = {"\u2009", "\u200E", "\u200F"};
    // Repeats until a pass removes nothing, since the marks may be nested in either order. With
    // U+200F before U+2009 at the front, the first pass takes the mark, the second the space, and
    // the third ends the loop.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view pad : padding) {
            if (text.starts_with(pad)) {
                text.remove_prefix(pad.size());
                trimmed = true;
            }
            if (text.ends_with(pad)) {
                text.remove_suffix(pad.size());
                trimmed = true;
            }
        }
    }
    return text;
}

ui::Point centre(const ui::Rectangle& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The boot function keeps its own copy of the context, but the environment inside is a pointer, so
// the journey's environment must live as long as the program. The other functions hold no state
// and work on the App they are given.
ui::Program<App, Message> program_of(BootContext context) {
    ui::Program<App, Message> program;
    program.boot = [context] { return boot_app(context); };
    program.update = [](App& state, Message message) {
        return program_update(state, std::move(message));
    };
    program.view = [](const App& state) { return app_view(state); };
    program.subscription = [](const App& state) { return app_subscription(state); };
    program.title = [](const App& state) { return window_title(state); };
    program.theme = [](const App& state) { return app_theme(state); };
    program.view_kept = [](const App& state) { return state.view_kept; };
    return program;
}

} // namespace

// Takes the tree and the pixels with no event between them, so that the bounds found in one fit
// the other. A later change on screen needs a new PagePixels.
PagePixels::PagePixels(Journey& j)
    : m_frame(j.frame()), m_shot(j.pixels()),
      m_scale(pages::page_geometry(j.app().pages).pixels_per_point) {}

// Takes x and y in points from the page's top left corner. With the page at 100 and a scale of
// 1.5, x = 72 lands on pixel column 208. None when the page is not in the tree or the pixel lies
// outside the picture.
std::optional<std::array<std::uint8_t, 3>> PagePixels::colour(std::size_t page, float x,
                                                              float y) const {
    const ui::DumpNode* shown = m_frame.find_text("page " + std::to_string(page));
    if (!shown)
        return std::nullopt;
    const float px = shown->bounds.x + x * m_scale;
    const float py = shown->bounds.y + y * m_scale;
    // Must come before the conversion below: turning a negative float into an unsigned number is
    // undefined.
    if (px < 0 || py < 0 || px >= float(m_shot.width) || py >= float(m_shot.height))
        return std::nullopt;
    // Four bytes a pixel, row after row. In a picture 800 wide, (10.7, 2.2) is cut to column 10 of
    // row 2 and starts at byte (2 * 800 + 10) * 4 = 6440. The fourth byte, alpha, is left out of
    // the result.
    const std::size_t at = (std::size_t(py) * m_shot.width + std::size_t(px)) * 4;
    return std::array<std::uint8_t, 3>{m_shot.rgba[at], m_shot.rgba[at + 1], m_shot.rgba[at + 2]};
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// that must tell them apart have to check for the file themselves.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file can be read back
    // as soon as the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool has_block(const core::Script& script, std::string_view text) {
    return std::any_of(script.blocks.begin(), script.blocks.end(),
                       [&](const core::Block& b) { return b.text == text; });
}

std::filesystem::path corpus_file(std::string_view name) {
    return std::filesystem::path(DARV_CORPUS_DIR) / std::string(name);
}

JourneyOptions with_jobs_on_threads(JourneyOptions options) {
    options.jobs = ui::JobMode::OnThreads;
    return options;
}

// The order matters: folders, environment and fakes must be in place before boot() at the end,
// which starts the application and runs its first jobs.
Journey::Journey(JourneyOptions options) : m_options(std::move(options)), m_home(m_folder.path()) {
    std::filesystem::create_directories(documents());
    m_environment.set("HOME", m_home.string());
    m_environment.set("XDG_CONFIG_HOME", (m_home / "config").string());
    m_environment.set("XDG_DATA_HOME", (m_home / "data").string());
    m_environment.set("XDG_DOCUMENTS_DIR", documents().string());
    m_environment.set("LANGUAGE", m_options.language);
    m_environment.set("LANG", m_options.language == "ur" ? "ur_PK.UTF-8" : "en_GB.UTF-8");
    // Comes after the defaults above, so that a test's own variables are applied last.
    for (const auto& [name, value] : m_options.environment)
        m_environment.set(name, value);
    m_dialogs = std::make_unique<platform::FakeDialogs>();
    m_processes = std::make_unique<platform::FakeProcessRunner>();
    // The fakes are installed through free functions and not handed to the harness. The journey
    // keeps ownership, so the destructor has to withdraw these pointers before the objects go.
    documents::set_dialogs(m_dialogs.get());
    documents::set_process_runner(m_processes.get());
    boot(m_options.arguments);
}

bool Journey::on_threads() const {
    return m_options.jobs == ui::JobMode::OnThreads;
}

Journey::~Journey() {
    m_trace.reset();
    // The application goes first, while the fakes are still installed, so nothing it does on
    // closing can reach for dialogs or processes already withdrawn.
    m_harness.reset();
    documents::set_dialogs(nullptr);
    documents::set_process_runner(nullptr);
}

// Serves both the constructor and restart(). All it needs apart from the arguments comes from
// members, so a second start finds the same home folder and environment, with the clock and
// process number as they then stand.
void Journey::boot(std::vector<std::string> arguments) {
    BootContext context;
    context.environment = &m_environment;
    context.arguments = {"darv"};
    for (std::string& a : arguments)
        context.arguments.push_back(std::move(a));
    // The same two folders as XDG_CONFIG_HOME and XDG_DATA_HOME in the constructor; change them
    // together, or code using the variables and code using this context would look in different
    // places.
    context.folders = platform::UserFolders{m_home / "config", m_home / "data"};
    context.fonts_folder = fonts_dir(std::nullopt);
    context.unix_now = m_unix_now;
    context.process_id = m_process_id;
    context.available_parallelism = 1;

    ui::HarnessOptions options;
    options.fonts = application_settings(context.fonts_folder).fonts;
    options.fonts_dir = context.fonts_folder;
    options.appearance = m_options.appearance;
    options.jobs = m_options.jobs;
    m_harness = std::make_unique<ui::Harness<App, Message>>(m_options.window, program_of(context),
                                                            std::move(options));
    // Both modes wait for the start-up's jobs here.
    settle();
    // Draws once, so the first step starts from a screen that has already been shown.
    m_harness->render();
}

// The description is stored before where() is called, because where() quotes the last step.
void Journey::begin_step(std::string description) {
    m_steps.push_back(std::move(description));
    m_trace.reset();
    // Held in a member and not a local, so the trace outlasts this call: an assertion that fails
    // in the test's own code before the next step still names this one.
    m_trace.emplace(__FILE__, __LINE__, where());
}

void Journey::end_step() {
    // On threads the jobs go on past the step; the step has taken what finished during it.
    if (!on_threads())
        settle();
}

// Gives text such as "after step 3: click(save)". Steps are counted over the whole journey,
// restarts included.
std::string Journey::where() const {
    if (m_steps.empty())
        return "before the first step";
    return "after step " + std::to_string(m_steps.size()) + ": " + m_steps.back();
}

void Journey::hold_long_jobs() {
    if (on_threads())
        ADD_FAILURE() << where() << ": jobs on threads are never held";
    // From here settle() returns at once, so jobs stay pending across steps, and across a restart,
    // until let_jobs_finish().
    m_hold_jobs = true;
}

void Journey::answer_dialogs() {
    begin_step("answer_dialogs()");
    // Goes straight to the harness, past settle(), so queued jobs run even while jobs are held. If
    // they are held, end_step() then leaves whatever these started pending.
    m_harness->run_queued_jobs();
    end_step();
}

void Journey::let_jobs_finish() {
    begin_step("let_jobs_finish()");
    // Cleared before end_step(), whose settle() would otherwise still do nothing.
    m_hold_jobs = false;
    end_step();
}

std::size_t Journey::jobs_running() {
    return m_harness->pending_jobs();
}

void Journey::settle() {
    if (m_hold_jobs)
        return;
    if (on_threads()) {
        m_harness->run_jobs();
        return;
    }
    // A finished job may queue others, so one run is not enough. Rounds 0 to 63 run jobs; if some
    // are still pending at round 64, the test fails instead of hanging.
    for (int round = 0; m_harness->pending_jobs() > 0; ++round) {
        if (round == max_job_rounds) {
            ADD_FAILURE() << where() << ": background jobs keep starting new ones";
            return;
        }
        m_harness->run_jobs();
    }
}

void Journey::key_event(const ui::Key& key, std::optional<std::string> text,
                        ui::Modifiers modifiers, std::optional<char> latin) {
    // The modifiers go down one at a time before the key and come up after it, each reported
    // as the window reports them.
    const std::uint32_t order[] = {ui::Modifiers::ctrl_bit, ui::Modifiers::alt_bit,
                                   ui::Modifiers::logo_bit, ui::Modifiers::shift_bit};
    ui::Modifiers held;
    for (std::uint32_t bit : order)
        if (modifiers.bits & bit) {
            // The bit is added before the events, so a modifier's own press already reports it as
            // held. For Ctrl+Shift+S the Shift press carries both bits.
            held.bits |= bit;
            m_harness->event(ui::ModifiersChanged{held});
            m_harness->event(ui::KeyPressed{modifier_key(bit), std::nullopt, held, std::nullopt,
                                            false});
        }
    m_harness->event(ui::KeyPressed{key, std::move(text), modifiers, latin, false});
    m_harness->event(ui::KeyReleased{key, modifiers, latin});
    // Released in the opposite order, each key going up while its bit is still set and the change
    // reported after. Ctrl+Shift+S lets go of Shift first, then Ctrl, and ends with no modifiers.
    for (auto it = std::rbegin(order); it != std::rend(order); ++it)
        if (modifiers.bits & *it) {
            m_harness->event(ui::KeyReleased{modifier_key(*it), held, std::nullopt});
            held.bits &= ~*it;
            m_harness->event(ui::ModifiersChanged{held});
        }
}

// Sends one key press and release for each character, so shortcuts and editing rules see the text
// as typing. commit_text() and paste() deliver theirs whole.
void Journey::type(std::string_view text) {
    begin_step("type(\"" + std::string(text) + "\")");
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = core::decode_utf8(text, i).length;
        // A decoded length of 0 is taken as one byte, so the loop moves on whatever the text
        // holds.
        const std::string ch(text.substr(i, len == 0 ? 1 : len));
        i += len == 0 ? 1 : len;
        // Enter and Tab are sent as named keys without text, leaving their meaning to the
        // application; Space is a named key that also carries its character.
        if (ch == "\n") {
            key_event(ui::Key::named(ui::NamedKey::Enter), std::nullopt, {}, std::nullopt);
        } else if (ch == "\t") {
            key_event(ui::Key::named(ui::NamedKey::Tab), std::nullopt, {}, std::nullopt);
        } else if (ch == " ") {
            key_event(ui::Key::named(ui::NamedKey::Space), ch, {}, std::nullopt);
        } else {
            // "A" is sent with Shift held, the text "A" and the Latin key 'a'. A letter outside
            // ASCII goes without Shift or a Latin key.
            const ui::Modifiers modifiers =
                needs_shift(ch) ? ui::Modifiers::with_shift() : ui::Modifiers{};
            key_event(ui::Key::character(ch), ch, modifiers, latin_of(ch));
        }
    }
    end_step();
}

void Journey::press(std::string_view chord) {
    begin_step("press(" + std::string(chord) + ")");
    // "Ctrl++" ends in the key "+": split on the pluses before the last character.
    std::vector<std::string> parts;
    std::string_view rest = chord;
    while (!rest.empty()) {
        // Searching from 1 lets a leading plus be the key: "Ctrl++" splits into "Ctrl" and the
        // rest "+", in which no further plus is found.
        const auto plus = rest.find('+', 1);
        if (plus == std::string_view::npos) {
            parts.emplace_back(rest);
            break;
        }
        parts.emplace_back(rest.substr(0, plus));
        rest = rest.substr(plus + 1);
    }
    if (parts.empty()) {
        ADD_FAILURE() << where() << ": empty chord";
        return;
    }
    ui::Modifiers modifiers;
    // Everything but the last part must be a modifier, in any case. An unknown one fails the test,
    // but the chord is still sent with the others.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string m = lower(parts[i]);
        if (m == "ctrl" || m == "control")
            modifiers.bits |= ui::Modifiers::ctrl_bit;
        else if (m == "shift")
            modifiers.bits |= ui::Modifiers::shift_bit;
        else if (m == "alt")
            modifiers.bits |= ui::Modifiers::alt_bit;
        else if (m == "super" || m == "logo")
            modifiers.bits |= ui::Modifiers::logo_bit;
        else
            ADD_FAILURE() << where() << ": no modifier is called " << parts[i];
    }
    const std::string& last = parts.back();
    // With Ctrl or the logo key held a key is a command and brings no text; Alt alone does not
    // prevent it.
    const bool types_text = !modifiers.control() && !modifiers.logo();
    // Names are tried first, so "F1" or "Up" never reaches the branch for single characters.
    if (auto named = named_key(last); named && last.size() > 1) {
        std::optional<std::string> text;
        if (*named == ui::NamedKey::Space && types_text)
            text = " ";
        key_event(ui::Key::named(*named), std::move(text), modifiers, std::nullopt);
    } else if (core::decode_utf8(last, 0).length == last.size()) {
        // The window reports the unshifted key unless text came with it.
        std::string ch = last;
        if (modifiers.shift() && types_text && ch.size() == 1 && ch[0] >= 'a' && ch[0] <= 'z')
            ch[0] = char(ch[0] - 'a' + 'A');
        std::string key = ch;
        // "Shift+a" sends key "A" with the text "A", while "Ctrl+S" sends key "s" without text.
        // Both carry the lower-case Latin key.
        if (!types_text && key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
            key[0] = char(key[0] - 'A' + 'a');
        key_event(ui::Key::character(key),
                  types_text ? std::optional<std::string>(ch) : std::nullopt, modifiers,
                  latin_of(last));
    } else {
        ADD_FAILURE() << where() << ": no key is called " << last;
    }
    end_step();
}

// The clipboard is filled before the chord, which reads it. The step in failure messages is the
// one press() opens.
void Journey::paste(std::string_view text) {
    m_harness->clipboard().text = std::string(text);
    press("Ctrl+V");
}

// Delivers the whole text in one input-method event, with no key pressed or released.
void Journey::commit_text(std::string_view text) {
    begin_step("commit_text(\"" + std::string(text) + "\")");
    m_harness->event(ui::ImeCommit{std::string(text)});
    end_step();
}

// Looks the widget up anew on each call, as an earlier step may have moved it. The point is
// returned by value because the tree ends with this function.
std::optional<ui::Point> Journey::centre_of_id(std::string_view id) {
    const ui::DumpNode tree = m_harness->dump();
    if (const ui::DumpNode* node = tree.find_id(id))
        return centre(node->bounds);
    return std::nullopt;
}

// Opens no step and settles no jobs; the calling action does both around it.
void Journey::click_at_with(ui::Point point, ui::MouseButton button) {
    m_harness->move_cursor(point);
    m_harness->press(button);
    m_harness->advance(std::chrono::milliseconds(60));
    m_harness->release(button);
    m_harness->advance(rest_after_click);
}

// An unknown id is recorded as a failure without stopping the test, and the step is still closed,
// so later steps run as usual.
void Journey::click(std::string_view id) {
    begin_step("click(" + std::string(id) + ")");
    if (auto point = centre_of_id(id))
        click_at_with(*point, ui::MouseButton::Left);
    else
        ADD_FAILURE() << where() << ": nothing on screen has the id " << id;
    end_step();
}

void Journey::double_click(std::string_view id) {
    begin_step("double_click(" + std::string(id) + ")");
    if (auto point = centre_of_id(id)) {
        m_harness->move_cursor(*point);
        // The two presses come 100 ms apart (40 held, 60 released), against the 350 ms rest that
        // separates single clicks. The position is found once, so both land on the same spot even
        // if the first changes the layout.
        for (int i = 0; i < 2; ++i) {
            m_harness->press();
            m_harness->advance(std::chrono::milliseconds(40));
            m_harness->release();
            m_harness->advance(std::chrono::milliseconds(60));
        }
        m_harness->advance(rest_after_click);
    } else {
        ADD_FAILURE() << where() << ": nothing on screen has the id " << id;
    }
    end_step();
}

void Journey::right_click(std::string_view id) {
    begin_step("right_click(" + std::string(id) + ")");
    if (auto point = centre_of_id(id))
        click_at_with(*point, ui::MouseButton::Right);
    else
        ADD_FAILURE() << where() << ": nothing on screen has the id " << id;
    end_step();
}

void Journey::click_text(std::string_view text) {
    begin_step("click_text(\"" + std::string(text) + "\")");
    const ui::DumpNode tree = m_harness->dump();
    std::vector<const ui::DumpNode*> texts;
    collect_texts(tree, texts);
    // Compares whole texts, with the padding taken off both sides, and takes the first match in
    // tree order. shows() is looser and accepts a part of a text.
    const auto node = std::find_if(texts.begin(), texts.end(), [&](const ui::DumpNode* n) {
        return as_read(n->text) == as_read(text);
    });
    if (node != texts.end())
        click_at_with(centre((*node)->bounds), ui::MouseButton::Left);
    else
        ADD_FAILURE() << where() << ": no text on screen reads \"" << text << "\"; the screen has:\n"
                      << screen_texts();
    end_step();
}

void Journey::click_at(ui::Point point) {
    begin_step("click_at(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
    click_at_with(point, ui::MouseButton::Left);
    end_step();
}

void Journey::drag(std::string_view from_id, std::string_view to_id) {
    begin_step("drag(" + std::string(from_id) + " -> " + std::string(to_id) + ")");
    // Both ends are measured before the button goes down, since the layout may shift while
    // something is being dragged.
    const auto from = centre_of_id(from_id);
    const auto to = centre_of_id(to_id);
    if (!from || !to) {
        ADD_FAILURE() << where() << ": nothing on screen has the id " << (from ? to_id : from_id);
        end_step();
        return;
    }
    m_harness->move_cursor(*from);
    m_harness->press();
    constexpr int moves = 12;
    // Moves in twelve steps of 16 ms, so the application sees the pointer pass over what lies
    // between. From x = 100 to 340 the first stop is 120, and the last, with f = 1, is the
    // target's centre.
    for (int i = 1; i <= moves; ++i) {
        const float f = float(i) / moves;
        m_harness->move_cursor({from->x + (to->x - from->x) * f, from->y + (to->y - from->y) * f});
        m_harness->advance(std::chrono::milliseconds(16));
    }
    m_harness->release();
    m_harness->advance(rest_after_click);
    end_step();
}

void Journey::hover(std::string_view id) {
    begin_step("hover(" + std::string(id) + ")");
    if (auto point = centre_of_id(id)) {
        m_harness->move_cursor(*point);
        m_harness->advance(std::chrono::milliseconds(100));
    } else {
        ADD_FAILURE() << where() << ": nothing on screen has the id " << id;
    }
    end_step();
}

void Journey::point_at(ui::Point point) {
    begin_step("point_at(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
    m_harness->move_cursor(point);
    m_harness->advance(std::chrono::milliseconds(100));
    end_step();
}

void Journey::scroll(std::string_view id, float lines) {
    begin_step("scroll(" + std::string(id) + ", " + std::to_string(lines) + ")");
    if (auto point = centre_of_id(id)) {
        // The wheel event names no position, so the pointer has to be over the widget first.
        m_harness->move_cursor(*point);
        m_harness->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, lines});
    } else {
        ADD_FAILURE() << where() << ": nothing on screen has the id " << id;
    }
    end_step();
}

void Journey::wait_seconds(double seconds) {
    std::ostringstream description;
    description << "wait_seconds(" << seconds << ")";
    begin_step(description.str());
    // In steps of a tenth of a second, so that a job a timer starts finishes before the next
    // tick, as it does in the window.
    auto left = std::chrono::duration_cast<ui::Duration>(std::chrono::duration<double>(seconds));
    const auto slice = std::chrono::duration_cast<ui::Duration>(std::chrono::milliseconds(100));
    while (left > ui::Duration::zero()) {
        // A wait of 0.25 seconds becomes 100, 100 and 50 ms.
        const auto by = std::min(left, slice);
        m_harness->advance(by);
        if (!on_threads())
            settle();
        left -= by;
    }
    // Counts whole seconds: 2.5 adds 2 and 0.1 adds nothing. boot() hands this clock to the next
    // start.
    m_unix_now += static_cast<std::int64_t>(seconds);
    end_step();
}

// Waits a tenth of a second at a time and types as soon as the application reports an autosave
// running. False means none was seen within the given seconds and nothing was typed. It needs
// threads, because otherwise each wait settles the jobs before the state can be looked at.
bool Journey::type_while_autosave_writes(std::string_view text, double within) {
    if (!on_threads()) {
        ADD_FAILURE() << where() << ": jobs run here never overlap the typing";
        return false;
    }
    for (double waited = 0; waited < within; waited += 0.1) {
        wait_seconds(0.1);
        if (app().document.autosave_running) {
            type(text);
            return true;
        }
    }
    return false;
}

void Journey::resize(ui::Size size) {
    begin_step("resize(" + std::to_string(int(size.width)) + "x" +
               std::to_string(int(size.height)) + ")");
    // Remembered so that a restart opens the window at this size.
    m_options.window = size;
    m_harness->resize(size);
    end_step();
}

void Journey::restart(std::vector<std::string> arguments) {
    begin_step("restart()");
    // The old application is gone before the new one starts, so they never share the home folder.
    // References taken from app() or script() before this are no longer valid.
    m_harness.reset();
    // The next start looks like another process a minute later, while files, environment and fakes
    // carry over.
    ++m_process_id;
    m_unix_now += 60;
    boot(std::move(arguments));
    end_step();
}

App& Journey::app() {
    return m_harness->state();
}

const core::Script& Journey::script() {
    return app().editor.script();
}

std::string Journey::blocks() {
    std::string out;
    for (const core::Block& block : script().blocks) {
        out += core::block_kind_name(block.kind);
        out += ": ";
        out += block.text;
        out += '\n';
    }
    return out;
}

// Draws before reading the tree, and keeps the picture, so m_pixels and the returned tree show the
// same state.
ui::DumpNode Journey::frame() {
    m_pixels = m_harness->render();
    return m_harness->dump();
}

// The text must lie within one node; words split over several nodes are not found. Unlike
// bounds_of() and screen_texts(), it draws a frame first.
bool Journey::shows(std::string_view text) {
    const ui::DumpNode tree = frame();
    std::vector<const ui::DumpNode*> texts;
    collect_texts(tree, texts);
    for (const ui::DumpNode* node : texts)
        if (node->text.find(text) != std::string::npos)
            return true;
    return false;
}

// Writes one line a text, as "  [id] text", or without the brackets where a node has no id.
// click_text() adds this list to its failure.
std::string Journey::screen_texts() {
    const ui::DumpNode tree = m_harness->dump();
    std::vector<const ui::DumpNode*> texts;
    collect_texts(tree, texts);
    std::string out;
    for (const ui::DumpNode* node : texts) {
        out += "  ";
        if (!node->id.empty())
            out += "[" + node->id + "] ";
        out += node->text;
        out += '\n';
    }
    return out;
}

std::optional<ui::Rectangle> Journey::bounds_of(std::string_view id) {
    const ui::DumpNode tree = m_harness->dump();
    if (const ui::DumpNode* node = tree.find_id(id))
        return node->bounds;
    return std::nullopt;
}

std::optional<std::string> Journey::text_of(std::string_view id) {
    return m_harness->text_of(std::string(id));
}

std::optional<std::string> Journey::notice() {
    if (!app().notice)
        return std::nullopt;
    return app().notice->text;
}

std::string Journey::title() {
    return window_title(app());
}

// The reference is to a member that the next call of this, frame() or shows() overwrites; copy the
// picture to compare two moments.
const ui::Screenshot& Journey::pixels() {
    m_pixels = m_harness->render();
    return m_pixels;
}

// Does nothing unless DARV_SHOTS names a folder, so ordinary runs write no pictures. The name
// "title" gives "journey-title.png".
void Journey::snapshot(std::string_view name) {
    const char* folder = std::getenv("DARV_SHOTS");
    if (!folder || !*folder)
        return;
    std::error_code ec;
    // The error code keeps this from throwing; a folder that could not be made shows up as the
    // failed save below.
    std::filesystem::create_directories(folder, ec);
    const auto path = std::filesystem::path(folder) / ("journey-" + std::string(name) + ".png");
    if (!m_harness->save_png(path))
        ADD_FAILURE() << where() << ": could not write " << path;
}

} // namespace darv::app::journeys
