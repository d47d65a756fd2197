/*
 * Plays a fixed sequence of user actions against the live App, one step per timer tick, and asks
 * for pictures of the window along the way. The tick handler qa_step advances the counter in
 * app.qa, gets the step's messages from qa_step_plan and feeds them to App::update in order. A
 * plan is built before its step runs, so click points come from the pages as earlier steps left
 * them. A due picture waits in pending_shot, and the following tick spends itself on the
 * screenshot instead of a step. Step numbers tie the plan's switch to the qa_pictures table, so
 * the two must be changed together.
 */
#include "tour/qa.h"

#include "app/state.h"
#include "documents/recovery.h"

#include <darv/layout/locate.h>

#include <chrono>
#include <cstdio>
#include <utility>

namespace darv::app {

namespace {

// An autosave still writing when the tour ends would leave the recovery file behind; the end
// waits for it this many ticks at most.
constexpr std::uint64_t qa_autosave_wait_ticks = 45;

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t utf8_length(unsigned char lead) {
    // Tested from the longest form down, because a lead byte of 0xF0 would also pass the two lower
    // tests. The byte 0xD9, for example, fails the first two and gives 2; continuation bytes (0x80
    // to 0xBF) fall through to 1.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The callback receives views into text, so it must copy whatever it keeps longer than the text
// lives.
template <typename F>
void for_each_character(std::string_view text, F each) {
    std::size_t i = 0;
    while (i < text.size()) {
        // A sequence cut short by the end of the text is clamped to the bytes left, so i cannot
        // pass text.size(). n is at least 1, so the loop moves on even over stray bytes.
        std::size_t n = std::min(utf8_length(static_cast<unsigned char>(text[i])), text.size() - i);
        each(text.substr(i, n));
        i += n;
    }
}

// The second field, which key_press_from_char fills with the typed text, stays empty: such a press
// names a key but types nothing by itself.
Message named_key(ui::NamedKey key, ui::Modifiers modifiers = {}) {
    return Message::EditorKey{ui::Key::named(key), std::nullopt, modifiers, false};
}

// Carries the character as the key only, with no typed text, so that Ctrl+Z is a shortcut and not
// a typed "z".
Message ctrl_key(std::string character) {
    return Message::EditorKey{ui::Key::character(std::move(character)), std::nullopt,
                              ui::Modifiers::with_ctrl(), false};
}

// The steps that are pictured, with their pictures' names.
constexpr std::pair<std::uint64_t, std::string_view> qa_pictures[] = {
    {4, "01-start"},
    {6, "02-first-scene"},
    {7, "03-click-in-action"},
    {8, "04-typed-1"},
    {9, "04-typed-2"},
    {10, "04-typed-3"},
    {11, "05-drag-select"},
    {12, "06-shift-down"},
    {13, "07-replace-selection"},
    {14, "08-undo"},
    {17, "09-urdu-typing"},
    {18, "10-urdu-shift-left"},
    {20, "11-bold-word"},
    {21, "12-autocomplete-character"},
    {22, "13-accepted-character"},
    {23, "14-heading-location"},
    {24, "15-heading-time"},
    {25, "16-heading-done"},
    {26, "17-phonetic-urdu"},
    {28, "18-find-replace"},
    {29, "19-find-closed"},
    {30, "20-versions"},
    {31, "21-versions-urdu"},
    {33, "22-title-page"},
    {34, "23-title-page-urdu"},
    {37, "24-scene-moved"},
    {38, "25-scene-move-undone"},
    {39, "26-characters"},
    {40, "27-characters-urdu"},
    {42, "28-light"},
    {43, "29-light-title-page"},
    {44, "30-light-urdu-command-bar"},
    {51, "31-focus-mode"},
    {57, "32-scene-note-urdu"},
    {58, "33-note-marks"},
    {60, "34-note-reopened"},
    {62, "35-export-panel"},
    {63, "36-export-panel-urdu"},
    {65, "37-shortcuts"},
    {66, "38-shortcuts-urdu"},
    {67, "39-places"},
    {68, "40-tags-and-new"},
    {69, "41-rename"},
    {70, "42-places-urdu"},
    {71, "43-tags-and-new-urdu"},
    {72, "44-tags-urdu"},
    {73, "45-tags"},
    {74, "46-board"},
    {75, "47-board-pick"},
    {76, "48-board-open"},
    {77, "49-board-urdu"},
    {78, "50-board-back"},
    {80, "51-report"},
    {81, "52-report-urdu"},
    {83, "53-sepia-preferences"},
    {84, "53-sepia-about"},
    {85, "54-night-page"},
    {87, "55-comment-mark"},
    {88, "56-comments-panel"},
};

// Builds one step's messages against the App as it stands before the step.
class StepBuilder {
public:
    // Only a reference to the App is kept, so a builder must not outlive it; qa_step_plan uses one
    // within a single call.
    explicit StepBuilder(const App& app) : m_app(app) {}

    // Returns the builder so that calls chain; the order of the calls is the order in which
    // qa_step runs the messages.
    StepBuilder& send(Message message) {
        m_plan.messages.push_back(std::move(message));
        return *this;
    }
    StepBuilder& send(std::vector<Message> messages) {
        for (Message& m : messages)
            m_plan.messages.push_back(std::move(m));
        return *this;
    }
    StepBuilder& type(std::string_view text) {
        qa_extend_key_presses(m_plan.messages, text);
        return *this;
    }
    // Adds nothing when the position has no caret rectangle on the pages. A script shorter than
    // the tour expects loses the click, while the step's other messages still go out.
    StepBuilder& click(std::uint64_t block, std::uint64_t offset) {
        if (auto point = qa_click_point(m_app, block, offset))
            send(Message::PageClick{*point});
        return *this;
    }
    // Moves the plan out, so it is called once, after the last message has been added.
    QaStepPlan take() { return std::move(m_plan); }

private:
    const App& m_app;
    QaStepPlan m_plan;
};

Message language(UiLanguage language) {
    return Message::SetUiLanguage{language};
}
Message appearance(Appearance appearance) {
    return Message::SetAppearance{appearance};
}
Message rail_tab(RailTab tab) {
    return Message::SetRailTab{tab};
}

// Gives 0 for a block past the end. Step 21 can therefore ask for the length of h0 + 4 in a short
// script; the click itself is then dropped, because qa_click_point refuses such a block.
std::uint64_t block_length(const App& app, std::uint64_t block) {
    const auto& blocks = app.editor.script().blocks;
    return block < blocks.size() ? blocks[block].text.size() : 0;
}

// The heading blocks of the first five scenes, as many as there are.
std::vector<std::uint64_t> first_headings(const App& app, std::size_t most) {
    // The scan stops once `most` headings are found; a script with fewer gives a shorter list, so
    // callers check its size.
    std::vector<std::uint64_t> headings;
    const auto& blocks = app.editor.script().blocks;
    for (std::size_t i = 0; i < blocks.size() && headings.size() < most; ++i)
        if (blocks[i].kind == core::BlockKind::SceneHeading)
            headings.push_back(i);
    return headings;
}

// Runs on each tick from step 94 on until the tour's state is gone. With a wait of 45 ticks, a
// running autosave holds the end back while taken is 94 to 138; at 139 the tour ends even if the
// autosave is still running.
Task end_of_tour(App& app, std::uint64_t taken) {
    // Autosaves started by the tour's edits write into this run's recovery file.
    if (app.document.autosave_running && taken < qa_step_count + qa_autosave_wait_ticks)
        return Task::none();
    // Refers into app.qa, so everything needed from it has to be read before the reset further
    // down.
    QaState& qa = *app.qa;
    std::printf("QA screenshots in %s\n", qa.folder.string().c_str());
    if (qa.started) {
        using std::chrono::duration;
        // Counted from the first tick of the tour, not from the start of the program.
        const double seconds = duration<double>(ui::Clock::now() - *qa.started).count();
        const double gap_ms = duration<double, std::milli>(qa.longest_gap).count();
        std::fprintf(stderr, "QA tour: %.1f s, longest wait between ticks %.0f ms\n", seconds,
                     gap_ms);
    }
    // stdout is fully buffered when it goes to a pipe or a file, so the folder line is pushed out
    // before the window is asked to close.
    std::fflush(stdout);
    if (app.document.recovery_file) {
        documents::remove_recovery_files(*app.document.recovery_file);
        app.document.recovery_file.reset();
    }
    // Later ticks before the window goes find no tour.
    app.qa.reset();
    return Task::close_window();
}

} // namespace

// The character goes in twice, as the key and as the text it types; the second is what sets it
// apart from ctrl_key's press.
Message key_press_from_char(std::string_view character) {
    std::string text(character);
    return Message::EditorKey{ui::Key::character(text), text, ui::Modifiers{}, false};
}

// Appends and leaves earlier messages in place, which lets StepBuilder::type add typing after a
// click or a named key.
void qa_extend_key_presses(std::vector<Message>& messages, std::string_view text) {
    for_each_character(text, [&](std::string_view c) { messages.push_back(key_press_from_char(c)); });
}

std::vector<Message> qa_collect_key_presses(std::string_view text) {
    std::vector<Message> messages;
    qa_extend_key_presses(messages, text);
    return messages;
}

namespace {

// Copies the character into a string of its own, since the view points into the text being split.
panels::AreaAction insert_action(std::string_view character) {
    return panels::AreaAction{panels::AreaAction::Insert{std::string(character)}, std::nullopt};
}

} // namespace

// One message per character, so each insertion passes through App::update separately, as it would
// with real typing.
std::vector<Message> qa_type_text(std::string_view text) {
    std::vector<Message> messages;
    for_each_character(text, [&](std::string_view c) {
        messages.push_back(Message::SceneNoteEdited{insert_action(c)});
    });
    return messages;
}

// Splits the text as qa_type_text does, but addresses the comment being written instead of the
// scene note.
std::vector<Message> qa_type_text_b(std::string_view text) {
    std::vector<Message> messages;
    for_each_character(text, [&](std::string_view c) {
        messages.push_back(Message::CommentEdited{insert_action(c)});
    });
    return messages;
}

// Asks for which + 1 headings so that the scan ends at the wanted one. The answer 0 can also be a
// real heading in the first block, so it does not tell the caller that the scene is absent.
std::uint64_t qa_scene_heading(const App& app, std::uint64_t which) {
    auto headings = first_headings(app, std::size_t(which) + 1);
    return which < headings.size() ? headings[which] : 0;
}

// Looks the position up in the current pagination, so the point holds only until the pages are
// laid out again.
std::optional<input::PagePoint> qa_click_point(const App& app, std::uint64_t block,
                                               std::uint64_t offset) {
    if (block >= app.editor.script().blocks.size())
        return std::nullopt;
    auto rect = layout::find_caret_rect(app.pages.paginated, block, offset);
    if (!rect || !rect->found)
        return std::nullopt;
    // A caret at x 100 that spans 200 to 212 gives the point (100.5, 206).
    return input::PagePoint{rect->page, rect->x + 0.5f, (rect->top + rect->bottom) / 2};
}

// Only reads the App; nothing is changed until qa_step runs the messages. Points and block indexes
// used in a step therefore describe the script before that step's first message.
QaStepPlan qa_step_plan(const App& app, std::uint64_t step) {
    using K = ui::NamedKey;
    const auto shift = ui::Modifiers::with_shift();
    StepBuilder s(app);
    // Looked up afresh for each step, because the tour itself adds blocks and moves scenes. Most
    // clicks aim at h0 + 1, the block right after the first heading.
    const std::uint64_t h0 = qa_scene_heading(app, 0);
    const std::uint64_t h1 = qa_scene_heading(app, 1);
    switch (step) {
    case 5:
        s.send(Message::GoToScene{0});
        break;
    case 7:
        s.click(h0 + 1, 10);
        break;
    // Steps 8 to 10 type "Test typing " in three parts, so that there is a picture after the first
    // character, after the second and after the rest.
    case 8:
        s.send(key_press_from_char("T"));
        break;
    case 9:
        s.send(key_press_from_char("e"));
        break;
    case 10:
        s.type("st typing ");
        break;
    // Both points are worked out before the click runs, and the drag is sent only together with
    // its click; if either is missing, the step sends nothing.
    case 11: {
        auto from = qa_click_point(app, h0 + 1, 0);
        auto to = qa_click_point(app, h0 + 1, 40);
        if (from && to)
            s.send(Message::PageClick{*from}).send(Message::PageDrag{*to});
        break;
    }
    case 12:
        s.send(named_key(K::ArrowDown, shift))
            .send(named_key(K::ArrowDown, shift));
        break;
    // Types over what steps 11 and 12 selected; step 14 takes the change back with Ctrl+Z.
    case 13:
        s.send(key_press_from_char("X"));
        break;
    case 14:
        s.send(ctrl_key("z"));
        break;
    case 15:
        s.send(Message::GoToScene{1});
        break;
    // Puts the caret at the start of the block after the second heading, where step 17 types and
    // step 18 selects.
    case 16:
        s.click(h1 + 1, 0);
        break;
    case 17:
        // These are already Urdu letters; typing Latin letters through the phonetic layout comes
        // in step 26.
        s.type("نیا جملہ ");
        break;
    case 18:
        for (int i = 0; i < 3; ++i)
            s.send(named_key(K::ArrowLeft, shift));
        break;
    case 19:
        s.send(Message::GoToScene{0});
        break;
    case 20:
        // The click depends on the position being on a page, but Ctrl+B is sent either way.
        if (auto point = qa_click_point(app, h0 + 1, 7))
            s.send(Message::PageDoubleClick{*point});
        s.send(ctrl_key("b"));
        break;
    case 21:
        // The block's length as the offset puts the caret at its end, so Enter and "ah" come after
        // the existing text. Step 22 answers the typed letters with Tab.
        s.click(h0 + 4, block_length(app, h0 + 4))
            .send(named_key(K::Enter))
            .type("ah");
        break;
    case 22:
        s.send(named_key(K::Tab));
        break;
    case 23:
        // Steps 23 to 26 carry on from the caret the step before left behind and place no click of
        // their own, so a message added among them shifts all that follows.
        s.send(named_key(K::Enter))
            .type("Okay.")
            .send(named_key(K::Enter))
            .send(named_key(K::Enter))
            .type("ext. t");
        break;
    case 24:
        s.send(named_key(K::Tab));
        break;
    case 25:
        s.send(named_key(K::Enter));
        break;
    case 26:
        // The toggle has to come before the typing, so that the Latin letters go through the
        // phonetic layout. Step 27 toggles again, so later typing goes in as it is.
        s.send(named_key(K::Enter))
            .send(Message::ToggleUrduKeys{})
            .type("cay ki dkan pr rx oy.");
        break;
    case 27:
        s.send(Message::ToggleUrduKeys{}).send(Message::ShowFind{true});
        break;
    case 28: {
        // Fills in a search for "tea" as a whole word, in headings, in either case, and sends no
        // message that would replace anything.
        editor::FindOptions options;
        options.whole_words = true;
        options.match_case = false;
        options.filter = editor::KindFilter::Headings;
        s.send(Message::FindQueryChanged{"tea"})
            .send(Message::ReplaceTextChanged{"chai"})
            .send(Message::SetFindOptions{options});
        break;
    }
    case 29:
        s.send(Message::CloseFind{});
        break;
    case 30: {
        // The plan can also be asked for an App without a tour; the folder is then empty and the
        // path is the bare file name.
        std::filesystem::path folder = app.qa ? app.qa->folder : std::filesystem::path();
        // The script gets its path before the version is saved, and the list is opened last so
        // that the new version can appear in it.
        s.send(Message::SaveAsPathChosen{folder / "qa-versions.darv", std::nullopt, std::nullopt})
            .send(Message::SaveVersion{})
            .send(Message::ShowVersions{});
        break;
    }
    case 31:
        s.send(language(UiLanguage::Urdu));
        break;
    case 32:
        s.send(language(UiLanguage::English)).send(Message::CloseOverlays{});
        break;
    case 33:
        s.send(Message::EditTitlePage{})
            .send(Message::TitlePageFieldEdited{4, "First draft, October 2026"});
        break;
    case 34:
        s.send(Message::CloseOverlays{})
            .send(language(UiLanguage::Urdu))
            .send(Message::EditTitlePage{});
        break;
    case 35:
        s.send(Message::CloseOverlays{}).send(language(UiLanguage::English));
        break;
    case 36:
        // Step 37 sends nothing and only pictures the moved scene; step 38 then undoes the move,
        // so later steps find the earlier order.
        s.send(Message::MoveSceneAt{1, 0});
        break;
    case 38:
        s.send(Message::Undo{});
        break;
    case 39:
        s.send(rail_tab(RailTab::Characters));
        break;
    case 40:
        s.send(language(UiLanguage::Urdu));
        break;
    case 41:
        s.send(language(UiLanguage::English)).send(rail_tab(RailTab::Scenes));
        break;
    case 42:
        s.send(appearance(Appearance::Light));
        break;
    case 43:
        s.send(Message::EditTitlePage{});
        break;
    case 44:
        s.send(Message::CloseOverlays{})
            .send(language(UiLanguage::Urdu))
            .send(rail_tab(RailTab::Characters))
            .send(Message::ToggleCommandBar{});
        break;
    case 45:
        s.send(Message::CloseOverlays{})
            .send(language(UiLanguage::English))
            .send(rail_tab(RailTab::Scenes))
            .send(appearance(Appearance::System));
        break;
    case 46:
        // A toggle, so it needs its partner in step 52; without it the later pictures would be
        // taken in focus mode.
        s.send(Message::ToggleFocusMode{});
        break;
    case 52:
        s.send(Message::ToggleFocusMode{});
        break;
    case 56:
        s.send(Message::GoToScene{2}).send(Message::EditSceneNote{std::nullopt});
        break;
    case 57:
        s.send(qa_type_text("زارا یہاں پہلی بار مسکراتی ہے"));
        break;
    // Writes a second note, on another scene, and closes it again, so that this step's picture
    // shows the page without the note over it. Step 59 goes back to the scene noted in step 57.
    case 58:
        s.send(Message::CloseOverlays{})
            .send(Message::GoToScene{0})
            .send(Message::EditSceneNote{std::nullopt})
            .send(qa_type_text("Keep the rain loud under the dialogue."))
            .send(Message::CloseOverlays{});
        break;
    case 59:
        s.send(Message::GoToScene{2}).send(Message::EditSceneNote{std::nullopt});
        break;
    case 61:
        s.send(Message::CloseOverlays{});
        break;
    case 62:
        s.send(Message::ShowExport{})
            .send(Message::WatermarkChanged{"FOR REVIEW ONLY"});
        break;
    case 63:
        s.send(Message::CloseOverlays{})
            .send(language(UiLanguage::Urdu))
            .send(Message::ShowExport{});
        break;
    case 64:
        s.send(Message::CloseOverlays{}).send(language(UiLanguage::English));
        break;
    case 65:
        s.send(Message::ShowShortcuts{});
        break;
    case 66:
        s.send(Message::CloseOverlays{})
            .send(language(UiLanguage::Urdu))
            .send(Message::ShowShortcuts{});
        break;
    case 67: {
        s.send(Message::CloseOverlays{})
            .send(language(UiLanguage::English))
            .send(rail_tab(RailTab::Locations));
        // The loop counter serves as the tag: five headings get tags 0 to 4, and a script with two
        // scenes gets just 0 and 1.
        auto headings = first_headings(app, 5);
        for (std::size_t i = 0; i < headings.size(); ++i)
            s.send(Message::SetSceneTag{headings[i], std::uint8_t(i)});
        break;
    }
    case 68:
        s.send(rail_tab(RailTab::Scenes)).send(Message::NewScript{});
        break;
    case 69:
        s.send(Message::CloseOverlays{})
            .send(rail_tab(RailTab::Characters))
            .send(Message::StartRename{"ZARA"});
        break;
    case 70:
        s.send(Message::CloseOverlays{})
            .send(language(UiLanguage::Urdu))
            .send(rail_tab(RailTab::Locations));
        break;
    case 71:
        s.send(rail_tab(RailTab::Scenes))
            .send(Message::NewScript{});
        break;
    case 72:
        s.send(Message::CloseOverlays{});
        break;
    case 73:
        s.send(language(UiLanguage::English));
        break;
    case 74:
        s.send(Message::ShowBoard{});
        break;
    case 75:
        // The board takes the same EditorKey messages as the page: Right here, Enter in step 76
        // and Escape in step 78.
        s.send(named_key(K::ArrowRight));
        break;
    case 76:
        s.send(named_key(K::Enter));
        break;
    case 77:
        s.send(language(UiLanguage::Urdu)).send(Message::ShowBoard{});
        break;
    case 78:
        s.send(named_key(K::Escape));
        break;
    case 79:
        s.send(language(UiLanguage::English));
        break;
    case 80:
        s.send(Message::ShowReport{});
        break;
    case 81:
        s.send(language(UiLanguage::Urdu));
        break;
    case 82:
        s.send(Message::CloseReport{}).send(language(UiLanguage::English));
        break;
    case 83:
        s.send(appearance(Appearance::Sepia))
            .send(Message::ShowPreferences{});
        break;
    case 84:
        s.send(Message::ShowAbout{});
        break;
    case 85:
        // The dark appearance and the night page are both taken back in step 86, before the
        // comment pictures.
        s.send(Message::CloseOverlays{})
            .send(appearance(Appearance::Dark))
            .send(Message::SetNightPage{true})
            .send(Message::GoToScene{0});
        break;
    case 86:
        s.send(Message::SetNightPage{false}).send(appearance(Appearance::System));
        break;
    case 87:
        // Opens the comments for the block after the first heading, types, saves and closes in
        // that order; step 88 then opens them without naming a block.
        s.send(Message::ShowComments{h0 + 1})
            .send(qa_type_text_b("Louder rain here?"))
            .send(Message::SaveComment{})
            .send(Message::CloseOverlays{});
        break;
    case 88:
        s.send(Message::ShowComments{std::nullopt});
        break;
    case 89:
        s.send(Message::CloseOverlays{});
        break;
    default:
        // Steps that only give the window time: 0-3 to appear, 47-50 and 53-55 to go into and
        // out of focus mode, 90-93 to settle; the others are pictures of the step before.
        break;
    }
    // The picture is looked up by number for every step, so a step without a case, such as 37 or
    // 60, can still have one.
    QaStepPlan plan = s.take();
    if (auto name = qa_step_picture(step))
        plan.picture = std::string(*name);
    return plan;
}

// The names are string literals in the table, so the returned view stays valid for the whole run.
std::optional<std::string_view> qa_step_picture(std::uint64_t step) {
    for (const auto& [at, name] : qa_pictures)
        if (at == step)
            return name;
    return std::nullopt;
}

std::vector<std::string> qa_picture_names() {
    std::vector<std::string> names;
    for (const auto& entry : qa_pictures)
        names.emplace_back(entry.second);
    return names;
}

Task qa_step(App& app) {
    if (!app.qa)
        return Task::none();
    QaState& qa = *app.qa;
    const ui::Instant now = ui::Clock::now();
    if (!qa.started)
        qa.started = now;
    // Screenshot ticks count as well; the first tick has no earlier one to measure from.
    if (qa.last_tick)
        qa.longest_gap = std::max(qa.longest_gap, now - *qa.last_tick);
    qa.last_tick = now;

    // The picture of the step before, now that the window has drawn it.
    if (qa.pending_shot) {
        // The name is taken out and the pending picture cleared, so the next tick goes on with the
        // script. The callback owns its copy, since it may run after this function has returned.
        std::string name = std::move(*qa.pending_shot);
        qa.pending_shot.reset();
        return Task::screenshot([name = std::move(name)](ui::Screenshot shot) {
            return Message(Message::QaScreenshot{name, std::move(shot)});
        });
    }

    // The counter keeps growing past the last step, and end_of_tour measures its wait for the
    // autosave by it.
    const std::uint64_t taken = qa.step++;
    if (taken >= qa_step_count)
        return end_of_tour(app, taken);

    QaStepPlan plan = qa_step_plan(app, taken);
    std::vector<Task> tasks;
    // The updates run here and now, one after another; just the tasks they return are left for the
    // batch.
    for (Message& message : plan.messages)
        tasks.push_back(app.update(std::move(message)));
    // A step may have ended the tour's state (it never does today); then no picture is due.
    if (plan.picture && app.qa)
        app.qa->pending_shot = std::move(plan.picture);
    return Task::batch(std::move(tasks));
}

} // namespace darv::app
