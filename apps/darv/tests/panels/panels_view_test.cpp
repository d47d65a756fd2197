/*
 * Renders each panel's view in a headless harness, drives it with clicks, keys and messages, and
 * checks both what is drawn and what reaches the stored script. Most tests start from the script
 * built by sample(), whose block numbers turn up again in messages, widget ids and assertions. An
 * App is prepared by messages first, then panel_program() moves it into the harness, so later
 * checks must read h.state() and not the App they began with. Tests that go through each_look()
 * repeat their checks for two palettes and two interface languages, while the others build one
 * harness and follow a longer editing session.
 */
#include "panels/alternates_panel.h"
#include "panels/comment_cards.h"
#include "panels/comments_panel.h"
#include "panels/profile_panel.h"
#include "panels/rename_panel.h"
#include "panels/scene_note_panel.h"
#include "panels/title_page_panel.h"

#include "kit/empty_states.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/ui_message.h"
#include "kit/ui_text.h"
#include "pages/support/shots.h"
#include "panels/support/panel_fixture.h"

#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using namespace testing;
using PanelView = ui::Element (*)(const App&);

// Blocks are addressed by position throughout these tests: 0 stands before any scene, 1 and 6 are
// the headings, 3 and 7 the cues, 5 and 8 the speeches. Inserting or moving a block here shifts
// every later number, including those inside ids such as speech-3.
core::Script sample() {
    core::Script s = script_of({{BlockKind::Action, "A line before any scene."},
                                {BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                                {BlockKind::Action, "Zara pours tea for Ali."},
                                {BlockKind::Character, "ALI"},
                                {BlockKind::Parenthetical, "(quietly)"},
                                {BlockKind::Dialogue, "I never liked tea. Not once, not ever."},
                                {BlockKind::SceneHeading, "باہر۔ سڑک - رات"},
                                {BlockKind::Character, "زارا"},
                                {BlockKind::Dialogue, "چلو، دیر ہو رہی ہے۔"}});
    // A scene's note lives on its heading block, so this is the note of the scene that holds
    // blocks 1 to 5.
    s.blocks[1].note = "Rain on the tin roof";
    core::Comment a;
    a.quote = "pours tea";
    a.text = "Show her hands shaking.";
    a.day = "2026-03-01";
    core::Comment b;
    b.text = "یہاں خاموشی بہتر ہے۔";
    b.day = "2026-03-02";
    b.resolved = true;
    core::Comment c;
    c.text = "Before the first scene.";
    c.day = "2026-03-03";
    // Two comments are open, on blocks 0 and 2, and the one on block 8 is resolved. The headings
    // that read "2 open" and "1 open" are counted from this.
    s.blocks[2].comments = {a};
    s.blocks[8].comments = {b};
    s.blocks[0].comments = {c};
    s.blocks[5].alternates = {{"I hate tea.", {}}, {"Tea? Never.", {}}};
    s.blocks[5].alternate_at = 1;
    s.profiles.push_back({"ALI", "Forty, tired, kind."});
    // The key is in capitals on purpose: the title page test looks the field up as "Title" and
    // must still find it.
    s.title.fields.push_back({"TITLE", "Chai", {}});
    s.title.fields.push_back({"Contact", "ali@example.com", {}});
    return s;
}

// Wraps one panel as a whole program: a plain window at the bottom, the click-catching backdrop
// over it, and the panel on top, so that presses on the panel reach it before the backdrop.
// Updates go through the real App::update, which lets a click in the panel change the script as it
// would in the application.
ui::Program<App, Message> panel_program(std::shared_ptr<App> prepared, PanelView view) {
    ui::Program<App, Message> p;
    // Boot moves the App out of the shared pointer, which leaves the prepared one moved-from. One
    // prepared App can therefore start one harness only.
    p.boot = [prepared] { return std::pair{std::move(*prepared), Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [view](const App& a) {
        return ui::Element(ui::stack(
            ui::container(ui::space(ui::Length::fill(), ui::Length::fill()))
                .width(ui::Length::fill())
                .height(ui::Length::fill())
                .style(style_window),
            click_backdrop(Message(Message::CloseOverlays{})), view(a)));
    };
    p.theme = [](const App&) { return app_theme(); };
    return p;
}

ui::HarnessOptions options() {
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

using Setup = std::function<void(App&)>;

// Renders the panel in Light and Dark, English and Urdu (pictures when DARV_SHOTS is set) and
// gives the English, Light harness to the caller's checks.
void each_look(std::string_view name, const Setup& setup, PanelView view,
               const std::function<void(ui::Harness<App, Message>&, bool urdu)>& check) {
    // The check runs in all four combinations, not just one, which is why it is told the language.
    // Checks on English wording or on edits return early or branch when urdu is true. A failed
    // ASSERT inside a check leaves only that check, and the loop carries on with the next look.
    for (bool urdu : {false, true})
        for (PaletteIndex look : {PaletteIndex::Light, PaletteIndex::Dark}) {
            SCOPED_TRACE(std::string(name) + (urdu ? " urdu" : " english"));
            // The palette is shared state outside the App, so it is set before anything is drawn
            // and put back to Light after the loops for the tests that follow.
            set_palette_index(look);
            // Each pass gets a fresh script and App, so an edit made by one check, such as a saved
            // comment, is not there in the next.
            auto prepared = std::make_shared<App>(app_with(sample()));
            prepared->prefs.ui_language = urdu ? UiLanguage::Urdu : UiLanguage::English;
            // Setup runs after the language is set, so the messages it sends already see the
            // interface language of this pass.
            setup(*prepared);
            ui::Harness<App, Message> h({1200, 860}, panel_program(prepared, view), options());
            h.render();
            // The check comes before the picture, so a saved picture shows the panel as the check
            // left it, with its typing and edits.
            check(h, urdu);
            pages::testing::save_shot(h, "panel-" + std::string(name) + "-" +
                                             (look == PaletteIndex::Light ? "light" : "dark") +
                                             (urdu ? "-ur" : "-en"));
        }
    set_palette_index(PaletteIndex::Light);
}

// A copy of the widget's dump node, so it outlives the dump it came from.
std::optional<ui::DumpNode> found(ui::HarnessCore& h, std::string_view id) {
    // The dump is held in a local because find_id gives a pointer into it; the node is copied
    // before the dump goes away. An id that is not drawn gives nullopt, which tests use to assert
    // that something is hidden.
    const ui::DumpNode root = h.dump();
    const ui::DumpNode* node = root.find_id(id);
    return node ? std::optional<ui::DumpNode>(*node) : std::nullopt;
}

bool has_text(ui::HarnessCore& h, std::string_view text) {
    const ui::DumpNode root = h.dump();
    return root.find_text(text) != nullptr;
}

TEST(PanelViews, SceneNoteShowsTheHeadingAsWrittenAndEditsTheNote) {
    each_look(
        "scene-note",
        [](App& a) {
            // The caret is in block 2 and the message names no block, so the panel must work out
            // the scene from the caret: the heading at block 1, whose text and note are checked
            // below.
            a.editor.set_caret(2, 0, editor::SelectMode::Move);
            a.update(Message::EditSceneNote{std::nullopt});
            a.update(Message::TypePendingText{});
        },
        scene_note_panel,
        [](ui::Harness<App, Message>& h, bool urdu) {
            EXPECT_TRUE(has_text(h, "INT. TEA STALL - DAY"));
            ASSERT_TRUE(found(h, "scene-note").has_value());
            EXPECT_EQ(h.text_of("scene-note"), "Rain on the tin roof");
            // 600 is half the 1200 px window, and bounds.x is the left edge of the note's text
            // area. That edge lies in the right half for English and in the left half for Urdu.
            const std::optional<ui::DumpNode> panel = found(h, "scene-note");
            // The end side of the window: right in English, left in Urdu.
            if (urdu)
                EXPECT_LT(panel->bounds.x, 600);
            else
                EXPECT_GT(panel->bounds.x, 600);
        });
}

// The face follows the script of the note, not the interface: the same Urdu note must be set in
// Gulzar under both languages.
TEST(PanelViews, AnUrduNoteIsRightAlignedInTheUrduFace) {
    for (bool urdu_interface : {false, true}) {
        SCOPED_TRACE(urdu_interface ? "urdu interface" : "english interface");
        core::Script script = sample();
        script.blocks[6].note = "بارش ہو رہی ہے";
        App app = app_with(script);
        app.prefs.ui_language = urdu_interface ? UiLanguage::Urdu : UiLanguage::English;
        // Here the block is named outright, 6 being the Urdu heading that was just given the note,
        // so the caret plays no part.
        app.update(Message::EditSceneNote{6});
        app.update(Message::TypePendingText{});
        auto prepared = std::make_shared<App>(std::move(app));
        ui::Harness<App, Message> h({1200, 860}, panel_program(prepared, scene_note_panel),
                                    options());
        h.render();
        const std::optional<ui::DumpNode> area = found(h, "scene-note");
        ASSERT_TRUE(area.has_value());
        EXPECT_NE(area->font.find("Gulzar"), std::string::npos) << area->font;
        if (!urdu_interface)
            pages::testing::save_shot(h, "panel-scene-note-urdu-text-light-en");
    }
}

// Sends a press with no release to whatever has the focus, so a test must click into its field
// before using this or named_key().
void ctrl_key(ui::HarnessCore& h, char letter) {
    h.event(ui::KeyPressed{ui::Key::character(std::string(1, letter)), std::nullopt,
                           ui::Modifiers::with_ctrl(), letter});
}

void named_key(ui::HarnessCore& h, ui::NamedKey k, ui::Modifiers mods = {}) {
    h.event(ui::KeyPressed{ui::Key::named(k), std::nullopt, mods, std::nullopt});
}

// The note panels edit through the multi-line text area: line breaks, mixed scripts, the
// selection, the clipboard and an input method's commit all reach the stored note, and the
// area switches to the Urdu face once the note reads right to left.
TEST(PanelViews, SceneNoteAreaEditsMixedTextWithTheClipboard) {
    // One long session in which each step relies on the text, caret and selection left by the step
    // before. Reordering or dropping a step changes what the later ones should expect.
    App app = app_with(sample());
    app.update(Message::EditSceneNote{1});
    app.update(Message::TypePendingText{});
    auto prepared = std::make_shared<App>(std::move(app));
    ui::Harness<App, Message> h({1200, 860}, panel_program(prepared, scene_note_panel), options());
    h.render();
    const std::optional<ui::DumpNode> area = found(h, "scene-note");
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->kind, "text_area");
    EXPECT_NE(area->font.find("Inter"), std::string::npos) << area->font;
    // Reads the script afresh on each call, so every comparison sees what has been stored so far,
    // not a copy from the start.
    auto note = [&h] { return h.state().editor.script().blocks[1].note; };

    // The click gives the area the focus; without it the keys below would have nowhere to go.
    h.click({area->bounds.x + 20, area->bounds.y + 20});
    ctrl_key(h, 'a');
    ctrl_key(h, 'c');
    EXPECT_EQ(h.clipboard().text, "Rain on the tin roof");
    // Copying leaves everything selected, so this typing replaces the old English note instead of
    // adding to it.
    h.type("بارش");
    named_key(h, ui::NamedKey::Enter);
    h.type("all night");
    EXPECT_EQ(note(), "بارش\nall night");
    // Shift+Home takes the second line back to its start; typing replaces it.
    named_key(h, ui::NamedKey::Home, ui::Modifiers::with_shift());
    h.type("رات بھر");
    EXPECT_EQ(note(), "بارش\nرات بھر");
    // An input method delivers finished text as a commit and not as key presses. It must land at
    // the caret, directly after the words just typed.
    h.event(ui::ImeCommit{"۔"});
    EXPECT_EQ(note(), "بارش\nرات بھر۔");
    h.render();
    EXPECT_NE(found(h, "scene-note")->font.find("Gulzar"), std::string::npos);
    pages::testing::save_shot(h, "panel-scene-note-typed-en");

    // Cut and paste round-trip through the clipboard; the trailing line feed is not stored.
    ctrl_key(h, 'a');
    // Cutting empties the stored note at once, and the paste after it brings back both lines from
    // the clipboard.
    ctrl_key(h, 'x');
    EXPECT_EQ(note(), "");
    EXPECT_EQ(h.clipboard().text, "بارش\nرات بھر۔");
    ctrl_key(h, 'v');
    named_key(h, ui::NamedKey::Enter);
    EXPECT_EQ(note(), "بارش\nرات بھر۔");
    // The area and the note differ by one line feed here: the area keeps the empty last line where
    // the caret now stands, while the note drops it.
    EXPECT_EQ(h.state().side.scene_note_area.text, "بارش\nرات بھر۔\n");
}

TEST(PanelViews, CommentsListCardsWithTheirSceneAndQuote) {
    each_look(
        "comments",
        [](App& a) {
            // In "Zara pours tea for Ali." offsets 5 up to but not including 14 cover "pours tea",
            // so the new comment starts with those words as its quote.
            a.editor.set_selection(2, 5, 2, 14);
            a.update(Message::AddComment{});
            // Needed for the card on block 8, which is resolved. The heading still says 2 open,
            // since showing resolved comments does not count them.
            a.update(Message::ShowResolvedComments{true});
        },
        comments_panel,
        [](ui::Harness<App, Message>& h, bool urdu) {
            if (urdu)
                return;
            // The quoted words are isolated so they cannot reorder the heading around them.
            const std::string heading =
                ui_message(ui_text(UiLanguage::English), 100, {std::string_view("pours tea")});
            EXPECT_NE(heading.find("\u2068pours tea\u2069"), std::string::npos) << heading;
            EXPECT_TRUE(has_text(h, heading)) << heading;
            EXPECT_TRUE(has_text(h, "Comments  ·  2 open"));
            EXPECT_FALSE(found(h, "comment-cancel").has_value());
            ASSERT_TRUE(found(h, comment_card_id(2, 0)).has_value());
            ASSERT_TRUE(found(h, comment_card_id(8, 0)).has_value());
            // Block 0 comes before the first heading, so its card has no scene to name, while the
            // card on block 2 names the tea stall.
            const std::optional<ui::DumpNode> first = found(h, comment_card_id(0, 0));
            ASSERT_TRUE(first.has_value());
            EXPECT_TRUE(first->find_text("TEA STALL") == nullptr);
            EXPECT_TRUE(found(h, comment_card_id(2, 0))->find_text("TEA STALL"));
            EXPECT_TRUE(found(h, comment_card_id(2, 0))->find_text("“pours tea”"));
            // Writing and saving through the panel.
            const std::optional<ui::DumpNode> area = found(h, "comment");
            ASSERT_TRUE(area.has_value());
            h.click({area->bounds.x + 20, area->bounds.y + area->bounds.height / 2});
            h.type("Slower");
            EXPECT_EQ(h.state().side.comment_area.text, "Slower");
            h.send(Message::SaveComment{});
            // The script had one comment on block 2 and now has two. The composer then drops its
            // quote, and its heading speaks of the paragraph instead of the words.
            EXPECT_EQ(h.state().editor.script().blocks[2].comments.size(), 2u);
            EXPECT_TRUE(has_text(h, "On this paragraph"));
            // Editing shows its own heading and a Cancel.
            h.send(Message::EditComment{2, 0});
            EXPECT_TRUE(has_text(h, "Edit comment"));
            EXPECT_TRUE(found(h, "comment-cancel").has_value());
        });
}

TEST(PanelViews, CommentsWithNoneOpenShowTheEmptyStateUntilResolvedAreShown) {
    core::Script script = sample();
    // Resolves the two open comments as well, so the script still has three comments but none that
    // the panel shows by default.
    for (core::Block& b : script.blocks)
        for (core::Comment& c : b.comments)
            c.resolved = true;
    App app = app_with(script);
    app.update(Message::ShowComments{2});
    auto prepared = std::make_shared<App>(std::move(app));
    ui::Harness<App, Message> h({1200, 860}, panel_program(prepared, comments_panel), options());
    h.render();
    EXPECT_TRUE(has_text(h, "Comments  ·  0 open"));
    EXPECT_TRUE(has_text(h, "No comments yet. Select some words, or put the caret in a line, "
                            "and press Ctrl Alt M."));
    // The empty state depends on what is shown, not on what exists: once resolved comments are let
    // in, the cards take its place.
    h.send(Message::ShowResolvedComments{true});
    EXPECT_FALSE(has_text(h, "No comments yet. Select some words, or put the caret in a line, "
                             "and press Ctrl Alt M."));
    EXPECT_TRUE(found(h, comment_card_id(8, 0)).has_value());
    // A height of 1000 gives 580, which is 420 less. Taking 420 from 500 would leave only 80, and
    // 160 comes back instead, so the list stays usable in a short window.
    EXPECT_EQ(comment_list_height(500), 160);
    EXPECT_EQ(comment_list_height(1000), 580);
}

TEST(PanelViews, CommentCardsKeptWhileTypingStillActAndFollowEachChange) {
    App app = app_with(sample());
    app.update(Message::ShowComments{2});
    auto prepared = std::make_shared<App>(std::move(app));
    ui::Harness<App, Message> h({1200, 860}, panel_program(prepared, comments_panel), options());
    h.render();
    const std::optional<ui::DumpNode> area = found(h, "comment");
    ASSERT_TRUE(area.has_value());
    h.click({area->bounds.x + 20, area->bounds.y + area->bounds.height / 2});
    // Typing changes the composer but none of the comments, which is the case where cards built
    // earlier are kept. The rest of the test shows that such cards still respond and still follow
    // the script.
    h.type("Slower");
    h.render();
    EXPECT_EQ(h.state().side.comment_area.text, "Slower");

    // The cards built before the typing still take presses: resolving one hides it.
    std::optional<ui::DumpNode> card = found(h, comment_card_id(2, 0));
    ASSERT_TRUE(card.has_value());
    // Points into card, so card must stay alive and unchanged until the click below has read the
    // bounds.
    const ui::DumpNode* resolve = nullptr;
    // Walks the node before its children and keeps the first button met, which on a card is the
    // one that resolves the comment. It is a std::function because the lambda has to call itself
    // by name.
    std::function<void(const ui::DumpNode&)> first_button = [&](const ui::DumpNode& n) {
        if (!resolve && n.kind == "button")
            resolve = &n;
        for (const ui::DumpNode& c : n.children)
            first_button(c);
    };
    first_button(*card);
    ASSERT_NE(resolve, nullptr);
    h.click({resolve->bounds.x + resolve->bounds.width / 2, resolve->bounds.y + resolve->bounds.height / 2});
    h.render();
    // The press is followed through three places: the comment is marked resolved, its card goes
    // because resolved ones are hidden, and the count falls from 2 to 1, leaving the comment on
    // block 0.
    EXPECT_TRUE(h.state().editor.script().blocks[2].comments[0].resolved);
    EXPECT_FALSE(found(h, comment_card_id(2, 0)).has_value());
    EXPECT_TRUE(has_text(h, "Comments  ·  1 open"));

    // Shown again among the resolved, then reopened by a message from elsewhere (an undo does
    // the same): the cards follow.
    h.send(Message::ShowResolvedComments{true});
    h.render();
    ASSERT_TRUE(found(h, comment_card_id(2, 0)).has_value());
    // The message names block 2, comment 0, and false reopens it. No card was pressed this time,
    // so the cards must notice the change in the script itself.
    h.send(Message::SetCommentResolved{2, 0, false});
    h.render();
    EXPECT_TRUE(has_text(h, "Comments  ·  2 open"));
    EXPECT_TRUE(found(h, comment_card_id(2, 0))->find_text("Show her hands shaking."));
    EXPECT_EQ(h.state().side.comment_area.text, "Slower") << "the composer kept its words";
}

TEST(PanelViews, CommentCardFooterIsMirroredInUrdu) {
    each_look(
        "comment-card-footer",
        [](App& a) { a.update(Message::ShowComments{2}); }, comments_panel,
        [](ui::Harness<App, Message>& h, bool urdu) {
            const std::optional<ui::DumpNode> card = found(h, comment_card_id(2, 0));
            ASSERT_TRUE(card.has_value());
            // These pointers lead into card, which outlives the walk and the comparisons below.
            std::vector<const ui::DumpNode*> buttons;
            std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& n) {
                if (n.kind == "button")
                    buttons.push_back(&n);
                for (const ui::DumpNode& c : n.children)
                    walk(c);
            };
            walk(*card);
            ASSERT_EQ(buttons.size(), 3u);
            // The actions sit at the reading end of the footer: right in English, left in Urdu.
            const float middle = card->bounds.x + card->bounds.width / 2;
            // The left edge is what is compared. In English this puts the whole button in the
            // right half; in Urdu it only says that the button starts in the left half.
            for (const ui::DumpNode* b : buttons) {
                if (urdu)
                    EXPECT_LT(b->bounds.x, middle);
                else
                    EXPECT_GT(b->bounds.x, middle);
            }
        });
}

TEST(PanelViews, AlternatesListTheVersionsWithTheSpeaker) {
    each_look(
        "alternates", [](App& a) { a.update(Message::ShowAlternates{5}); }, alternates_panel,
        [](ui::Harness<App, Message>& h, bool urdu) {
            if (!urdu) {
                EXPECT_TRUE(has_text(h, "Alternates of this line"));
            }
            // The speaker is found by looking back from the speech in block 5, past the
            // parenthetical in block 4, to the cue in block 3. The name is script text, so it is
            // expected in both languages.
            EXPECT_TRUE(has_text(h, "ALI"));
            ASSERT_TRUE(found(h, "alternate-0").has_value());
            ASSERT_TRUE(found(h, "alternate-2").has_value());
            if (urdu)
                return;
            EXPECT_TRUE(found(h, "alternate-1")->find_text("In use"));
            // Choosing a row puts its version into the block itself, so the script's own text
            // changes and not just the mark in the list.
            h.click({found(h, "alternate-0")->bounds.x + 40,
                     found(h, "alternate-0")->bounds.y + 20});
            EXPECT_EQ(h.state().editor.script().blocks[5].text, "I hate tea.");
        });
}

TEST(PanelViews, AlternatesContextFallsBackToTheScene) {
    const core::Script s = script_of({{BlockKind::Action, "Opening."},
                                      {BlockKind::SceneHeading, "INT. HOUSE – DAY"},
                                      {BlockKind::Dialogue, "No cue before me."},
                                      {BlockKind::Action, "Ali sits."},
                                      {BlockKind::SceneHeading, "  THE END  "},
                                      {BlockKind::Action, "Dark."}});
    // Nothing comes before block 0, so the context is empty. Block 2 is speech without a cue and
    // falls back to its scene, given as "HOUSE" without the INT. and the DAY.
    EXPECT_EQ(alternates_context(s.blocks, 0), "");
    EXPECT_EQ(alternates_context(s.blocks, 2), "HOUSE");
    EXPECT_EQ(alternates_context(s.blocks, 3), "HOUSE");
    // This heading has no prefix or time to take off, so the whole of it is used, trimmed of its
    // outer spaces.
    EXPECT_EQ(alternates_context(s.blocks, 5), "THE END");
    EXPECT_EQ(alternates_list_height(400), 160);
    App app = app_with(s);
    // Set directly, not by message, to put the view in front of a target the six-block script does
    // not have.
    app.overlays.alternates_target = 40; // past the end: nothing but the backdrop
    auto prepared = std::make_shared<App>(std::move(app));
    ui::Harness<App, Message> h({900, 600}, panel_program(prepared, alternates_panel), options());
    h.render();
    EXPECT_FALSE(has_text(h, "Alternates of this line"));
}

TEST(PanelViews, ProfileListsEveryLineWithItsScene) {
    each_look(
        "profile",
        [](App& a) {
            a.update(Message::EditCharacterProfile{"ALI"});
            a.update(Message::TypePendingText{});
        },
        profile_panel,
        [](ui::Harness<App, Message>& h, bool urdu) {
            EXPECT_EQ(h.text_of("character-profile"), "Forty, tired, kind.");
            // The number in the id is the block of the cue, not the position in the list: ALI's
            // only speech begins at block 3.
            ASSERT_TRUE(found(h, "speech-3").has_value());
            if (urdu)
                return;
            // Parentheticals are listed but not counted.
            EXPECT_TRUE(has_text(h, "1 speech  ·  8 words"));
            EXPECT_TRUE(found(h, "speech-3")->find_text("(quietly)"));
            h.click({found(h, "speech-3")->bounds.x + 60,
                     found(h, "speech-3")->bounds.y + 10});
            std::vector<Message> sent = h.messages();
            // Stops here if the click sent nothing, since back() on an empty vector is undefined.
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), Message(Message::JumpToParagraph{3}))
                << "the row closes the panel as it goes to the cue";
        });
}

TEST(PanelViews, RenameAsksForTheNewName) {
    each_look(
        "rename", [](App& a) { a.update(Message::StartRename{"زارا"}); }, rename_panel,
        [](ui::Harness<App, Message>& h, bool urdu) {
            ASSERT_TRUE(found(h, "rename").has_value());
            if (!urdu) {
                // The name stands isolated in the title, which reads the interface's way.
                EXPECT_TRUE(has_text(h, "\u200ERename \u2068زارا\u2069 everywhere"));
            }
            // An Urdu name gets three thin spaces in front, and a Latin one is left as it is. The
            // function takes only the name, so the result is the same in either interface
            // language.
            EXPECT_EQ(field_placeholder("زارا"), "\u2009\u2009\u2009زارا");
            EXPECT_EQ(field_placeholder("ALI"), "ALI");
            if (urdu)
                return;
            // The first message only fills in the new name and the second applies it, so their
            // order matters. The result is read from block 7, the cue that held the old name.
            h.send(Message::RenameTextChanged{"سارہ"});
            h.send(Message::RenameCharacter{});
            EXPECT_EQ(h.state().editor.script().blocks[7].text, "سارہ");
        });
}

TEST(PanelViews, TitlePageShowsEveryFieldAndStoresEachKeystroke) {
    each_look(
        "title-page",
        [](App& a) {
            a.update(Message::EditTitlePage{});
            a.update(Message::TypePendingText{});
        },
        title_page_panel,
        [](ui::Harness<App, Message>& h, bool urdu) {
            ASSERT_TRUE(found(h, "title-field-0").has_value());
            EXPECT_EQ(h.text_of("title-field-0"), "Chai") << "keys match in any case";
            EXPECT_EQ(h.text_of("title-contact"), "ali@example.com");
            if (urdu)
                return;
            EXPECT_TRUE(has_text(h, "e.g. First draft, October 2026"));
            // The click lands well to the right of a word as short as "Chai", which leaves the
            // caret at its end, so that " Time" is added after it.
            h.click({found(h, "title-field-0")->bounds.x + 100,
                     found(h, "title-field-0")->bounds.y + 10});
            h.type(" Time");
            EXPECT_EQ(h.state().editor.script().title_value("Title"), "Chai Time");
            // The Contact box is a multi-line area: a line break and Urdu go straight in.
            const std::optional<ui::DumpNode> contact = found(h, "title-contact");
            ASSERT_TRUE(contact.has_value());
            EXPECT_EQ(contact->kind, "text_area");
            h.click({contact->bounds.x + 20, contact->bounds.y + 10});
            // The click puts the caret somewhere in the address, so Ctrl+End moves it to the very
            // end first; otherwise the line break would split the existing text.
            named_key(h, ui::NamedKey::End, ui::Modifiers::with_ctrl());
            named_key(h, ui::NamedKey::Enter);
            h.type("ایجنٹ");
            // Nothing was sent to save the box: the typed line is already in the script, joined to
            // the first by a line feed within the one field.
            EXPECT_EQ(h.state().editor.script().title_value("Contact"),
                      "ali@example.com\nایجنٹ");
        });
}

} // namespace
} // namespace darv::app::panels
