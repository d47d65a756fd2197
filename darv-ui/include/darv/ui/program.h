#pragma once

// The application a runtime drives: boot, update, view, subscription, title and theme over a
// state type and a message type; and the settings of the application and its window.

#include "darv/ui/font.h"
#include "darv/ui/style.h"
#include "darv/ui/subscription.h"
#include "darv/ui/task.h"
#include "darv/ui/widget.h"

#include <spdlog/spdlog.h>

#include <any>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace darv::ui {

template <typename S, typename M>
struct Program {
    std::function<std::pair<S, Task<M>>()> boot;
    std::function<Task<M>(S&, M)> update;
    std::function<Element(const S&)> view;
    std::function<Subscription<M>(const S&)> subscription = [](const S&) {
        return Subscription<M>::none();
    };
    std::function<std::string(const S&)> title = [](const S&) { return std::string("Darv"); };
    std::function<Theme(const S&)> theme = [](const S&) { return Theme::light(); };
    // Whether the update just made left everything the view reads as it was, so the tree built
    // before it still shows the state: a timer's tick that changed nothing on screen then costs
    // no view, layout or frame. Unset: every update may change the view.
    std::function<bool(const S&)> view_kept;
};

// A window icon: RGBA rows, straight alpha.
struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    // None when the bytes do not hold width × height pixels.
    static std::optional<Icon> from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                         std::uint32_t height) {
        if (width == 0 || height == 0 || rgba.size() != std::size_t(width) * height * 4)
            return std::nullopt;
        return Icon{width, height, std::move(rgba)};
    }
};

struct Settings {
    std::vector<FontFile> fonts; // in order; the first face of each file is registered
    // When set, gives the fonts in place of `fonts`. A runtime reads them on a thread of its own
    // while it makes the window: reading and registering them is a good part of a start.
    std::function<std::vector<FontFile>()> load_fonts;
    std::string default_family = "Inter";
    float default_text_size = 16;
    bool antialiasing = true;
    // The system's light or dark appearance, asked at start and by appearance tasks.
    std::function<Appearance()> system_appearance = [] { return Appearance::Light; };
};

struct WindowSettings {
    Size size{1360, 880};
    std::optional<Size> min_size = Size{880, 560};
    std::optional<Icon> icon;
    // When set, draws the icon in place of `icon`, on a thread once the first frame is shown.
    std::function<std::optional<Icon>()> make_icon;
    bool exit_on_close_request = false;
    bool resizable = true;
    bool decorations = true;
    bool visible = true;
};

// The size the window first opens at: `settings.size`, made smaller where the screen's usable
// area (what its panels leave, less the title bar a decorated window adds) is smaller, but never
// below `settings.min_size`. Without a known usable area, the size asked for.
Size first_window_size(const WindowSettings& settings, std::optional<Size> usable);

// The program with its types erased, as runtimes and harnesses drive it.
class ErasedProgram {
public:
    virtual ~ErasedProgram() = default;
    // Begins the program's boot on a thread of its own, for a runtime that has other start-up
    // work (the window, its renderer) to do meanwhile; boot() then waits for it. A program that
    // is never asked boots in boot() itself.
    virtual void start_boot() {}
    virtual Task<std::any> boot() = 0;
    virtual Task<std::any> update(std::any message) = 0;
    // Whether the last update left the view as it was (see `Program::view_kept`).
    virtual bool view_kept() { return false; }
    virtual Element view() = 0;
    virtual Subscription<std::any> subscription() = 0;
    virtual std::string title() = 0;
    virtual Theme theme() = 0;
};

template <typename S, typename M>
class ProgramAdapter : public ErasedProgram {
public:
    explicit ProgramAdapter(Program<S, M> program) : m_program(std::move(program)) {}
    // Defined below the class, so that an application can instantiate the adapter of its own
    // program once (an explicit instantiation) instead of in every file that makes a harness.
    ~ProgramAdapter() override;

    void start_boot() override {
        m_booting = std::async(std::launch::async, [this] { return m_program.boot(); });
    }
    Task<std::any> boot() override {
        auto [state, task] = m_booting.valid() ? m_booting.get() : m_program.boot();
        m_state.emplace(std::move(state));
        return erase(task);
    }
    Task<std::any> update(std::any message) override {
        M* m = std::any_cast<M>(&message);
        if (!m) {
            spdlog::error("a widget published a message of type {}, not the program's",
                          message.type().name());
            return Task<std::any>::none();
        }
        return erase(m_program.update(*m_state, std::move(*m)));
    }
    bool view_kept() override { return m_program.view_kept && m_program.view_kept(*m_state); }
    Element view() override { return m_program.view(*m_state); }
    Subscription<std::any> subscription() override {
        return m_program.subscription(*m_state).template map<std::any>(
            [](M m) { return std::any(std::move(m)); });
    }
    std::string title() override { return m_program.title(*m_state); }
    Theme theme() override { return m_program.theme(*m_state); }

    S& state() { return *m_state; }

private:
    static Task<std::any> erase(const Task<M>& task) {
        return task.template map<std::any>([](M m) { return std::any(std::move(m)); });
    }
    Program<S, M> m_program;
    std::optional<S> m_state;
    std::future<std::pair<S, Task<M>>> m_booting;
};

template <typename S, typename M>
ProgramAdapter<S, M>::~ProgramAdapter() = default;

} // namespace darv::ui
