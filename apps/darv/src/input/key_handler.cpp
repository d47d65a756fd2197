/*
 * Sends one key press down a chain of steps, each giving either a Task, which ends the chain, or
 * Next, which hands the key on. Steps that edit the script themselves read the editor's change
 * count and selection first and pass both to refresh_after_edit; the others send a Message through
 * the App's update. Several steps claim the same keys, Escape, Enter and the arrows above all, so
 * changing their order changes what those keys do.
 */
#include "input/key_handler.h"

#include "app/message.h"
#include "app/state.h"
#include "editing/refresh.h"
#include "pages/app_pages.h"
#include "panels/board_handlers.h"
#include "text_input/focus.h"
#include "text_input/urdu_typing.h"

#include <darv/core/text.h>
#include <darv/core/urdu_keyboard.h>
#include <darv/editor/motion.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace darv::app::input {

namespace {

using ui::NamedKey;

// Passed on to the next routing step.
struct Next {};
using Step = std::variant<Next, Task>;

// The update runs at once, within the handling of the key, and the Task it returns becomes the
// result of the step.
Task send(App& app, Message message) {
    return app.update(std::move(message));
}

// Compares exactly, so callers pass text that is already lower-cased.
bool is_one_of(std::string_view text, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), text) != set.end();
}

// Shift turns "u" into "U", and lowering makes both match one shortcut. A named key gives an empty
// string.
std::string lowered_text(const ui::Key& key) {
    const std::string* text = key.as_character();
    return text ? core::to_lower(*text) : std::string();
}

// An overlay left out of this list would let its keys through to the views and the script behind
// it. The colour menu and the command bar are absent because on_key_press tests them earlier.
// Whatever text_overlay_open lists must be here too, since that test is reached only from
// overlays_step.
bool overlay_open(const App& app) {
    const Overlays& o = app.overlays;
    return o.preferences_open || o.element_picker_open || o.versions_panel || o.title_page_open ||
           app.side.scene_note_target || app.side.profile_target ||
           app.side.comment_composer.block || o.alternates_target || o.export_panel_open ||
           o.shortcuts_open || o.rename || o.new_script_open || o.new_episode_sheet_open;
}

// Overlays that hold a text of their own, where a Ctrl key reaches the script only for the
// document shortcuts.
bool text_overlay_open(const App& app) {
    const Overlays& o = app.overlays;
    return o.versions_panel || o.title_page_open || app.side.scene_note_target ||
           app.side.profile_target || app.side.comment_composer.block || o.export_panel_open ||
           o.rename;
}

// Without Ctrl no key gets past an open overlay: each path up to the Ctrl part returns a Task,
// often an empty one, so plain typing cannot reach the script behind. With Ctrl, the key may go on
// to the later steps.
Step overlays_step(App& app, const EditorKey& k) {
    const ui::Modifiers m = k.modifiers;
    std::optional<NamedKey> named = k.key.as_named();
    if (named == NamedKey::Escape)
        return send(app, Message::CloseOverlays{});
    // Ctrl+Tab is left out and ends further down without moving the focus.
    if (named == NamedKey::Tab && !m.control())
        return m.shift() ? Task::focus_previous() : Task::focus_next();
    // Has to stand before the plain keys, which are handled only without Ctrl.
    if (named == NamedKey::Enter && m.control() && app.side.comment_composer.block)
        return send(app, Message::SaveComment{});
    if (!m.control()) {
        if (app.overlays.new_script_open) {
            // A reference into the App, so assigning to choice moves the selection on the sheet.
            std::uint64_t& choice = app.overlays.template_selection;
            if (named == NamedKey::Enter)
                return send(app, Message::NewScriptFromTemplate{
                                     documents::ScriptTemplate(std::min<std::uint64_t>(choice, 5))});
            // The six templates are numbered 0 to 5 in rows of three, so up and down step by 3. In
            // the Urdu interface left and right swap, as the row runs the other way.
            bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
            std::int64_t step = 0;
            if (named == NamedKey::ArrowDown)
                step = 3;
            else if (named == NamedKey::ArrowUp)
                step = -3;
            else if (named == NamedKey::ArrowRight)
                step = urdu ? -1 : 1;
            else if (named == NamedKey::ArrowLeft)
                step = urdu ? 1 : -1;
            // Signed, so a step below zero can be seen and refused: Up from 4 lands on 1, while Up
            // from 1 would give -2 and leaves the choice alone. Right from 2 goes on to 3, in the
            // next row.
            std::int64_t moved = std::int64_t(choice) + step;
            if (step != 0 && moved >= 0 && moved <= 5)
                choice = std::uint64_t(moved);
            return Task::none();
        }
        if (app.overlays.export_panel_open) {
            // The five formats wrap round. Up adds 4 instead of taking 1 away, which keeps the
            // number from going below zero: from 0 it gives 4, and Down from 4 gives 5 % 5 = 0.
            auto format = std::uint8_t(app.overlays.export_format);
            if (named == NamedKey::ArrowDown)
                return send(app, Message::SetExportFormat{
                                     documents::ExportFormat((format + 1) % 5)});
            if (named == NamedKey::ArrowUp)
                return send(app, Message::SetExportFormat{
                                     documents::ExportFormat((format + 4) % 5)});
            // Enter on format 0 does nothing; an export starts only from the other four.
            if (named == NamedKey::Enter && format != 0)
                return send(app, Message::RunExport{});
            return Task::none();
        }
        return Task::none();
    }
    // These keys go on over any overlay. Other Ctrl keys, such as Ctrl+Z, stop here when the
    // overlay holds a text, so they do not change the script while the writer is working in a
    // field; over the remaining overlays they pass.
    std::string text = lowered_text(k.key);
    if (k.key.as_character() && is_one_of(text, {"e", "k", "n", "o", "p", "s", ","}))
        return Next{};
    if (text_overlay_open(app))
        return Task::none();
    return Next{};
}

// The comparison comes first when both views are open: it gets the scrolling, and Escape closes it
// before the report.
Step report_step(App& app, const EditorKey& k) {
    bool compare = app.document.compare_view.has_value();
    std::string target = compare ? "compare" : "report";
    std::optional<NamedKey> named = k.key.as_named();
    // A page step is 120 less than the viewport, so some of the old view stays in sight. A
    // viewport of 900 scrolls by 780, and one of 200 by the minimum of 120 instead of 80.
    float page = std::max(app.pages.viewport_height - 120, 120.0f);
    if (named == NamedKey::Space || named == NamedKey::PageDown)
        return Task::scroll_by(target, ui::AbsoluteOffset{0, page});
    if (named == NamedKey::PageUp)
        return Task::scroll_by(target, ui::AbsoluteOffset{0, -page});
    if (named == NamedKey::ArrowDown)
        return Task::scroll_by(target, ui::AbsoluteOffset{0, 60});
    if (named == NamedKey::ArrowUp)
        return Task::scroll_by(target, ui::AbsoluteOffset{0, -60});
    if (named == NamedKey::Escape)
        return compare ? send(app, Message::CloseCompare{}) : send(app, Message::CloseReport{});
    // Only these letters leave the view. Ctrl+Z, Ctrl+V and the like end here, since they would
    // change a script the writer is not looking at.
    if (k.modifiers.control() && k.key.as_character() &&
        is_one_of(lowered_text(k.key), {"e", "k", "n", "o", "r", "s"}))
        return Next{};
    return Task::none();
}

// Ctrl+Alt+Up and Ctrl+Alt+Down move a scene, and so do Alt+Up and Alt+Down: GNOME, Xfce,
// Cinnamon and openbox switch workspaces with Ctrl+Alt and an arrow (and Intel's drivers on
// Windows turn the screen), so the program never sees those keys there, while Alt and an arrow
// alone is left to the programs on every common Linux desktop and on Windows. Alt+Shift and an
// arrow is not offered: openbox sends the window to another workspace with it.
bool moves_scene(ui::Modifiers m) {
    // Shift matters only without Ctrl: Ctrl+Alt+Shift and an arrow still moves the scene.
    return m.alt() && (m.control() || !m.shift());
}

// The same pairs step through a line's alternates with Left and Right.
bool cycles_alternates(ui::Modifiers m) {
    // Unlike moves_scene, Shift rules this out even with Ctrl held.
    return m.alt() && !m.shift();
}

// Next here means that the key acts on the script as it would on the pages. For that reason only
// the scene moves and a fixed set of Ctrl characters get through.
Step board_step(App& app, const EditorKey& k) {
    const ui::Modifiers m = k.modifiers;
    const std::optional<NamedKey> arrow = k.key.as_named();
    // Alt+Up and Alt+Down move the selected card's scene, as on the pages.
    if ((arrow == NamedKey::ArrowUp || arrow == NamedKey::ArrowDown) && moves_scene(m))
        return Next{};
    // Keys without Ctrl belong to the board's own keys (moving between cards, opening one).
    if (!m.control())
        return panels::board_key_action(
            app, panels::board_key_from_event(k.key, m, app.prefs.ui_language == UiLanguage::Urdu));
    std::optional<NamedKey> named = k.key.as_named();
    if ((named == NamedKey::ArrowUp || named == NamedKey::ArrowDown) && m.alt())
        return Next{};
    // Undo and redo pass, so a change made from the board can be taken back there. Ctrl+A, Ctrl+X
    // and Ctrl+V are not in the set and stop here.
    const std::string* raw = k.key.as_character();
    std::string text = lowered_text(k.key);
    if (raw && text.size() == 1 &&
        is_one_of(text, {"/", "\\", "b", "e", "f", "k", "n", "o", "s", "y", "z"})) {
        // Plain Ctrl+B would toggle bold in the script behind the board. With Shift it is the
        // board's own shortcut and goes on.
        if (text == "b" && !m.shift())
            return Task::none();
        return Next{};
    }
    return Task::none();
}

// Keys the list does not use fall through with the list still open, so typing goes on into the
// script. Ctrl keys pass it by altogether.
Step completion_step(App& app, const EditorKey& k) {
    if (!app.completion.completions || k.modifiers.control())
        return Next{};
    std::optional<NamedKey> named = k.key.as_named();
    if (named == NamedKey::Enter || named == NamedKey::Tab)
        return editing::accept_completion(app, app.completion.completion_highlight);
    // Alt with an arrow is left for moving a scene in named_key_step.
    if ((named == NamedKey::ArrowDown || named == NamedKey::ArrowUp) && !k.modifiers.alt()) {
        editing::cycle_completion(app, named == NamedKey::ArrowDown ? 1 : -1);
        return Task::none();
    }
    // Escape ends here, so it closes just the list; it takes another press to drop the selection
    // or leave focus mode.
    if (named == NamedKey::Escape) {
        app.completion.completions.reset();
        return Task::none();
    }
    return Next{};
}

editor::SelectMode mode_of(ui::Modifiers m) {
    return m.shift() ? editor::SelectMode::Extend : editor::SelectMode::Move;
}

// Named keys on the pages; Next for the keys the table does not list.
Step named_key_step(App& app, NamedKey key, ui::Modifiers m) {
    using namespace editor;
    Editor& ed = app.editor;
    const layout::PaginatedScript& pages = app.pages.paginated;
    // Both must be read before the key acts, because refreshed passes them on as the state before
    // the edit.
    std::uint64_t count = ed.change_count();
    Selection before = ed.selection();
    auto refreshed = [&] { return editing::refresh_after_edit(app, count, before); };
    switch (key) {
    case NamedKey::Enter:
        if (m.shift())
            ed.insert_line_break();
        else
            ed.enter();
        return refreshed();
    case NamedKey::Tab:
        ed.tab(m.shift() ? TabDirection::Backward : TabDirection::Forward);
        return refreshed();
    case NamedKey::ArrowUp:
    case NamedKey::ArrowDown: {
        bool down = key == NamedKey::ArrowDown;
        // Tested before Ctrl alone: Ctrl+Alt+Up satisfies both tests and would otherwise jump to
        // the start of the document.
        if (moves_scene(m))
            return send(app, Message::MoveScene{std::uint8_t(down ? 1 : 0)});
        if (m.control())
            move_to_document_edge(ed, down ? Edge::End : Edge::Start, mode_of(m));
        else
            move_vertical(ed, pages, down ? VerticalDirection::Down : VerticalDirection::Up,
                          mode_of(m));
        return refreshed();
    }
    case NamedKey::ArrowLeft:
    case NamedKey::ArrowRight: {
        bool right = key == NamedKey::ArrowRight;
        std::size_t block = ed.caret_block();
        // Refers into the script's own blocks, so it is read only before the message is sent or
        // the caret moves.
        const core::Block& caret_block = ed.script().blocks[block];
        bool urdu = ed.script().settings.language == core::Language::Urdu;
        // On a line without alternates, Alt with an arrow falls through and moves the caret as the
        // arrow alone does.
        if (cycles_alternates(m) && !caret_block.alternates.empty()) {
            // The step follows the reading direction: Right is 1 in a left-to-right block and -1
            // in a right-to-left one.
            std::int64_t step = right ? 1 : -1;
            if (caret_block.is_rtl(urdu))
                step = -step;
            return send(app, Message::CycleAlternate{step});
        }
        move_horizontal(ed, pages, right ? HorizontalDirection::Right : HorizontalDirection::Left,
                        m.control() ? MoveUnit::Word : MoveUnit::Cluster, mode_of(m));
        return refreshed();
    }
    case NamedKey::Home:
    case NamedKey::End: {
        const Edge edge = key == NamedKey::End ? Edge::End : Edge::Start;
        // Ctrl+Home and Ctrl+End reach the script's ends, as in every editor on Linux and
        // Windows and in the program's own text fields.
        if (m.control())
            move_to_document_edge(ed, edge, mode_of(m));
        else
            move_to_line_edge(ed, pages, edge, mode_of(m));
        return refreshed();
    }
    case NamedKey::PageUp:
    case NamedKey::PageDown:
        // page_caret returns the whole Task for the key, so refreshed is not called here.
        return pages::page_caret(app,
                                 key == NamedKey::PageDown ? VerticalDirection::Down
                                                           : VerticalDirection::Up,
                                 mode_of(m));
    case NamedKey::Backspace:
        if (m.control())
            ed.delete_word_backward();
        else
            ed.delete_backward();
        return refreshed();
    case NamedKey::Delete:
        ed.delete_forward();
        return refreshed();
    case NamedKey::Escape:
        // A selection is dropped first: in focus mode one Escape collapses it at the caret and the
        // next leaves the mode.
        if (app.main.focus_mode && ed.selection().is_empty())
            return send(app, Message::ToggleFocusMode{});
        // Setting the caret where it already stands, with Move and not Extend, is what ends the
        // selection.
        ed.set_caret(ed.selection().caret.block, ed.selection().caret.byte, SelectMode::Move);
        return refreshed();
    // Space, for one, has no case here; it goes on to typed_text_step, which types the text the
    // key carries.
    default:
        return Next{};
    }
}

// None when the key has no shortcut.
std::optional<Task> ctrl_character_step(App& app, const std::string& text, ui::Modifiers m) {
    editor::Editor& ed = app.editor;
    std::uint64_t count = ed.change_count();
    editor::Selection before = ed.selection();
    // These four look at neither Shift nor Alt, so Ctrl+Shift+V pastes as well. They stand before
    // ctrl_shortcut, which has no entry for them.
    if (text == "a") {
        ed.select_all();
        return editing::refresh_after_edit(app, count, before);
    }
    // Copying changes neither the script nor the selection, so no refresh is needed.
    if (text == "c")
        return Task::write_clipboard(ed.selected_text());
    if (text == "x") {
        // The text leaves the script here, before the Tasks run. Both Tasks are returned together,
        // one to fill the clipboard and one for the refresh.
        std::string cut = ed.cut_selection();
        Task refresh = editing::refresh_after_edit(app, count, before);
        return Task::batch({Task::write_clipboard(std::move(cut)), std::move(refresh)});
    }
    // Nothing is inserted yet: the clipboard is read by a Task and its text comes back later as a
    // Paste message, empty if there was none.
    if (text == "v")
        return Task::read_clipboard(
            [](std::optional<std::string> t) { return Message(Message::Paste{std::move(t)}); });
    if (std::optional<Message> message = ctrl_shortcut(text, m.shift(), m.alt()))
        return send(app, std::move(*message));
    return std::nullopt;
}

Task typed_text_step(App& app, const EditorKey& k) {
    std::optional<std::string> text = printable_text(k.text);
    // Ctrl with a named key, such as Ctrl+Space, can get this far and is stopped here. Ctrl+Alt is
    // let through because it may be AltGr.
    if (!text || text->empty() || (k.modifiers.control() && !k.modifiers.alt()))
        return Task::none();
    // Swaps the key's text for that of the chosen Urdu layout before it is typed; with no layout
    // active the text stays as it came.
    if (std::optional<core::UrduLayout> layout = urdu_typing(app.prefs))
        text = core::urdu_key_text(*layout, *text);
    std::uint64_t count = app.editor.change_count();
    editor::Selection before = app.editor.selection();
    app.editor.type_text(*text);
    return editing::refresh_after_edit(app, count, before);
}

} // namespace

// One control character rejects the whole text, which is how the "\r" some keys carry is kept out
// of the script. An empty string passes, so the caller tests for that itself.
std::optional<std::string> printable_text(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    for (std::size_t i = 0; i < text->size();) {
        core::DecodedChar c = core::decode_utf8(*text, i);
        if (is_control_character(std::int32_t(c.code_point)))
            return std::nullopt;
        // Moves on by at least one byte, since a decoded length of 0 would keep the loop in place
        // for good.
        i += std::max<std::size_t>(c.length, 1);
    }
    return text;
}

// Modifiers a shortcut does not test are ignored, so Ctrl+Shift+O opens a file just as Ctrl+O
// does. A letter whose modifiers do not fit, such as "r" without Shift, runs down to the number
// test at the end and gives none.
std::optional<Message> ctrl_shortcut(std::string_view t, bool shift, bool alt) {
    if (t == "o")
        return Message::OpenFile{};
    if (t == "n")
        return alt ? Message(Message::EditSceneNote{}) : Message(Message::NewScript{});
    // The pair is tested before each modifier alone; otherwise Ctrl+Shift+Alt+S would save a
    // version and never show the list.
    if (t == "s") {
        if (shift && alt)
            return Message::ShowVersions{};
        if (alt)
            return Message::SaveVersion{};
        if (shift)
            return Message::SaveDocumentAs{};
        return Message::Save{};
    }
    if (t == "e")
        return Message::ShowExport{};
    if (t == "p")
        return Message::Print{};
    if (t == "k")
        return Message::ToggleCommandBar{};
    if (t == "f") {
        if (shift)
            return Message::ToggleFocusMode{};
        // With Alt this is the same message as Ctrl+H sends.
        return Message::ShowFind{alt};
    }
    if (t == "h")
        return Message::ShowFind{true};
    if (t == "g")
        return Message::FindNext{shift ? -1 : 1};
    if (t == "z")
        return shift ? Message(Message::Redo{}) : Message(Message::Undo{});
    if (t == "y")
        return Message::Redo{};
    if (t == "b")
        return shift ? Message(Message::ShowBoard{})
                     : Message(Message::ToggleEmphasis{true, false, false});
    if (t == "i")
        return Message::ToggleEmphasis{false, true, false};
    if (t == "u")
        return shift ? Message(Message::ToggleUrduKeys{})
                     : Message(Message::ToggleEmphasis{false, false, true});
    if (t == "d")
        return Message::ToggleDualDialogue{};
    if (t == "r" && shift)
        return Message::ShowReport{};
    // Ctrl+Alt+L locks the screen on KDE, Xfce, Cinnamon and MATE: Ctrl+Shift+L does it too.
    if (t == "l" && (alt || shift))
        return Message::KeepAlternate{};
    if (t == "m" && alt)
        return Message::AddComment{};
    if (t == "[" && alt)
        return Message::GoToEpisodeOffset{-1};
    if (t == "]" && alt)
        return Message::GoToEpisodeOffset{1};
    if (t == "\\")
        return Message::ToggleRail{};
    if (t == "/")
        return Message::ShowShortcuts{};
    if (t == ",")
        return Message::ShowPreferences{};
    if (t == "0")
        return Message::ZoomReset{};
    // On many keyboards "+" needs Shift and shares its key with "=", so both zoom in.
    if (t == "+" || t == "=")
        return Message::ZoomBy{1.1f};
    // The inverse of the step above, so one zoom in and one out return to the same size, apart
    // from rounding.
    if (t == "-")
        return Message::ZoomBy{1.0f / 1.1f};
    // Anything else may be an element number: 1 scene heading … 9 lyric.
    std::string_view digits = t;
    // from_chars does not accept a leading plus, so one is taken off: "+5" reads as 5.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    unsigned n = 0;
    // Digits must fill the whole text: "3a" stops early and is refused, and so is "12" for its
    // range. "3" gives BlockKind(2), as the kinds count from 0. "0" was already taken by the zoom
    // reset.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
        n >= 1 && n <= 9)
        return Message::SetElement{core::BlockKind(n - 1)};
    return std::nullopt;
}

Task on_key_press(App& app, const EditorKey& k) {
    const ui::Modifiers m = k.modifiers;
    std::optional<NamedKey> named = k.key.as_named();

    // 0. Ctrl+Shift+U turns the Urdu keyboard on and off wherever the writer types: the
    // pages, the command bar, find, and every field and side editor of an overlay.
    if (m.control() && m.shift() && !m.alt() && k.key.as_character() && lowered_text(k.key) == "u")
        return send(app, Message::ToggleUrduKeys{});
    // 1. The scene colour menu.
    if (app.overlays.tag_picker && named == NamedKey::Escape) {
        // The press ends here, so an overlay open behind the menu stays until the next Escape.
        app.overlays.tag_picker.reset();
        app.overlays.hovered_tag_swatch = 6;
        return Task::none();
    }
    // 2. The command bar: only its own keys; the rest belong to its input.
    if (app.overlays.command_query) {
        // Ctrl+K closes the bar as well as opening it. Other shortcuts do nothing while it is
        // open: even Ctrl+S ends at the empty Task below.
        if ((m.control() && k.key.is("k")) || named == NamedKey::Escape)
            return send(app, Message::CloseOverlays{});
        if (named == NamedKey::ArrowDown)
            return send(app, Message::MoveCommandSelection{1});
        if (named == NamedKey::ArrowUp)
            return send(app, Message::MoveCommandSelection{-1});
        return Task::none();
    }
    // 3. The focused find bar, without Ctrl.
    if (app.find.open && app.find.focused && !m.control()) {
        // Keys not named here end with an empty Task, so what is typed into the find field does
        // not also go into the script.
        if (named == NamedKey::Enter)
            return send(app, Message::FindNext{m.shift() ? -1 : 1});
        if (named == NamedKey::Tab)
            return m.shift() ? Task::focus_previous() : Task::focus_next();
        if (named == NamedKey::Escape)
            return send(app, Message::CloseFind{});
        return Task::none();
    }
    // 4. The overlays.
    if (overlay_open(app))
        if (Step s = overlays_step(app, k); std::holds_alternative<Task>(s))
            return std::move(std::get<Task>(s));
    // 5. The report or the comparison view.
    if (app.main.report_open || app.document.compare_view)
        if (Step s = report_step(app, k); std::holds_alternative<Task>(s))
            return std::move(std::get<Task>(s));
    // 6. The board.
    if (app.main.main_mode != BoardMode::Pages)
        if (Step s = board_step(app, k); std::holds_alternative<Task>(s))
            return std::move(std::get<Task>(s));
    // A key a widget took never edits the script.
    if (k.captured)
        return Task::none();
    // 7. The completion list.
    if (Step s = completion_step(app, k); std::holds_alternative<Task>(s))
        return std::move(std::get<Task>(s));
    // 8. The pages.
    if (named) {
        // A named key never tries the Ctrl characters; if this step passes it on, it goes straight
        // to typed text.
        if (Step s = named_key_step(app, *named, m); std::holds_alternative<Task>(s))
            return std::move(std::get<Task>(s));
    } else if (m.control() && k.key.as_character()) {
        // A shortcut is looked up before any typing, so where Ctrl+Alt has one, it takes the key
        // and the AltGr character is not typed.
        if (std::optional<Task> task = ctrl_character_step(app, lowered_text(k.key), m))
            return std::move(*task);
        // Ctrl+Alt is AltGr on many layouts: a key without a shortcut types its text.
        if (!m.alt())
            return Task::none();
    }
    // 9. Typed text.
    return typed_text_step(app, k);
}

} // namespace darv::app::input
