/*
 * Turns input messages into changes of the App's state or into a Task, with handle picking the
 * overload of on that fits the type the variant holds. Key and pointer messages go straight on to
 * on_key_press and on_page_pointer, while timers, window changes and text waiting for a side
 * editor are dealt with here. The blink timer and the focus change share the caret's shown flag
 * and the time of the last activity, so the caret stays steady just after the writer did
 * something.
 */
#include "input/messages.h"

#include "app/message.h"
#include "app/notices.h"
#include "tour/qa.h"
#include "app/state.h"
#include "input/key_handler.h"
#include "input/page_pointer.h"
#include "pages/app_pages.h"

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <variant>

namespace darv::app::input {

namespace {

// A shown caret stays shown until the last activity is at least this old.
constexpr auto caret_blink_phase = std::chrono::nanoseconds(530'000'000);

Task on(App& app, const TypePendingText&) {
    // A moved-from optional still counts as holding a value, so the slot is cleared by hand.
    // Without the reset, a second message would find a text there and type into the area again.
    std::optional<std::string> text = std::move(app.side.pending_text);
    app.side.pending_text.reset();
    if (!text)
        return Task::none();
    AreaContent* area = nullptr;
    switch (app.side.pending_text_area) {
    case PendingArea::SceneNote:
        area = &app.side.scene_note_area;
        break;
    case PendingArea::TitleContact:
        area = &app.side.contact_area;
        break;
    case PendingArea::Profile:
        area = &app.side.profile_area;
        break;
    case PendingArea::Comment:
        area = &app.side.comment_area;
        break;
    }
    type_into_area(*area, *text);
    return Task::none();
}

Task on(App& app, const EditorKey& key) {
    return on_key_press(app, key);
}

Task on(App& app, const ModifiersChanged& m) {
    app.input.modifiers = m.modifiers;
    return Task::none();
}

Task on(App& app, const PageClick& m) {
    return on_page_pointer(app, PagePointer::Click, m.point);
}
Task on(App& app, const PageDrag& m) {
    return on_page_pointer(app, PagePointer::Drag, m.point);
}
Task on(App& app, const PageDoubleClick& m) {
    return on_page_pointer(app, PagePointer::DoubleClick, m.point);
}
Task on(App& app, const PageTripleClick& m) {
    return on_page_pointer(app, PagePointer::TripleClick, m.point);
}

Task on(App& app, const QaStep&) {
    return qa_step(app);
}

Task on(App& app, const QaScreenshot& m) {
    // With no tour in app.qa there is no folder to write to, and the picture is dropped.
    if (app.qa)
        save_qa_screenshot(app.qa->folder, m.name, m.screenshot);
    return Task::none();
}

Task on(App& app, const NoticeTick&) {
    expire_notice(app.notice, ui::Clock::now());
    return Task::none();
}

Task on(App& app, const CaretBlink&) {
    app.input.caret_shown = caret_shown_after_blink(app.input.caret_shown, app.input.last_activity,
                                                    ui::Clock::now());
    return Task::none();
}

Task on(App& app, const WindowFocusChanged& m) {
    app.input.window_focused = m.focused;
    app.input.caret_shown = true;
    // Counts as activity, so the first blink tick after the change does not hide the caret at
    // once.
    app.input.last_activity = ui::Clock::now();
    // A release that happened while another window had the focus is never seen: the press
    // ends here so the pointer's later moves do not go on selecting.
    if (!m.focused)
        app.pages.press.phase = pages::PressPhase::None;
    return Task::none();
}

Task on(App&, const DragWindow&) {
    return Task::drag_window();
}

Task on(App&, const ToggleMaximize&) {
    return Task::toggle_maximize();
}

} // namespace

// A hidden caret returns at the next tick whatever the activity. A shown one hides only after a
// quiet phase: activity 200 ms ago keeps it, 600 ms ago hides it.
bool caret_shown_after_blink(bool shown, ui::Instant last_activity, ui::Instant now) {
    if (!shown)
        return true;
    return now - last_activity < caret_blink_phase;
}

// Anchor and cursor are byte offsets into the text and may stand in either order. With "abcdef",
// anchor 4 and cursor 1, typing "X" erases bytes 1 to 3 and leaves "aXef" with the cursor at 2.
void type_into_area(AreaContent& area, std::string_view text) {
    // Typed over a selection, as a key would.
    if (area.anchor && *area.anchor != area.cursor) {
        std::size_t a = std::min(*area.anchor, area.cursor);
        std::size_t b = std::min(std::max(*area.anchor, area.cursor), area.text.size());
        area.text.erase(a, b - a);
        area.cursor = a;
    }
    // Cleared even when nothing was selected: an anchor left at the old cursor would make the new
    // text a selection once the cursor moves past it.
    area.anchor.reset();
    // string::insert throws for a position past the end, so a cursor beyond the text is pulled
    // back first.
    area.cursor = std::min(area.cursor, area.text.size());
    area.text.insert(area.cursor, text);
    area.cursor += text.size();
}

// Failures are only printed to stderr; the caller gets no result to test.
void save_qa_screenshot(const std::filesystem::path& folder, std::string_view name,
                        const ui::Screenshot& shot) {
    std::filesystem::path path = folder / (std::string(name) + ".png");
    auto fail = [&](std::string_view error) {
        std::fprintf(stderr, "QA: %s: %.*s\n", path.string().c_str(), int(error.size()),
                     error.data());
    };
    // The loop below reads four bytes for each pixel, so a 2 by 2 picture needs at least 16 bytes.
    // A longer buffer is accepted and its tail ignored.
    if (shot.width == 0 || shot.height == 0 ||
        shot.rgba.size() < std::size_t(shot.width) * shot.height * 4)
        return fail("the screenshot holds no picture");
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(shot.width), int(shot.height));
    // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or it
    // may work from stale contents.
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < shot.height; ++y)
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
            std::uint32_t a = p[3];
            // Cairo's ARGB32 holds colours already multiplied by alpha. Adding 127 rounds to the
            // nearest value: 201 at alpha 128 gives 25855 / 255 = 101, where plain division would
            // give 100.
            auto pm = [&](std::uint32_t c) { return (c * a + 127) / 255; };
            // The format is a 32-bit word in the machine's own byte order with alpha on top, so it
            // is built with shifts and not byte by byte.
            reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride)[x] =
                a << 24 | pm(p[0]) << 16 | pm(p[1]) << 8 | pm(p[2]);
        }
    cairo_surface_mark_dirty(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        fail(cairo_status_to_string(status));
}

// There is no generic overload, so a type added to InputMessage does not compile until it has its
// own on.
Task handle(App& app, InputMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::input
