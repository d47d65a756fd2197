/*
 * Drives the title page through the messages its fields send and reads the result from the App.
 * Each update changes the script's title fields and returns a task, whose widget operations show
 * whether the pages were asked to scroll. Field edits work with the page closed, but the contact
 * area takes edits only once EditTitlePage has opened it.
 */
#include "panels/title_page.h"

#include "panels/support/panel_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using namespace testing;

App blank_app() {
    return app_with(script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                               {BlockKind::Action, "Ali waits."}}));
}

// Returns nothing when the field is absent. Letter case in the key does not matter: a field stored
// as "contact" is found as "Contact".
std::optional<std::string> field(const App& app, std::string_view key) {
    return app.editor.script().title_value(key);
}

// Looks for a scroll of the pages to offset 0; other operations in the task, such as those on the
// title fields, do not count.
bool scrolls_to_top(const Task& task) {
    for (const auto& op : task.widget_operations())
        if (op.id == "pages" && op.kind == ui::WidgetOperation::Kind::ScrollTo &&
            op.absolute.y == 0)
            return true;
    return false;
}

TEST(TitlePage, TheFirstAuthorFillsTheCreditInItsOwnLanguage) {
    struct Case {
        std::string_view name, author;
        std::optional<std::string> credit;
    } cases[] = {
        {"a Latin name", "Sara Khan", "Written by"},
        {"an Urdu name, whatever the interface", "سارہ خان", "تحریر"},
        {"a name of spaces only", "   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = blank_app();
        app.update(Message::EditTitlePage{});
        app.update(Message::TitlePageFieldEdited{2, std::string(c.author)});
        EXPECT_EQ(field(app, "Credit"), c.credit);
    }
}

TEST(TitlePage, ALaterAuthorEditLeavesTheCreditAlone) {
    App app = blank_app();
    app.update(Message::TitlePageFieldEdited{2, "S"});
    // The first letter of the author has already filled the credit. Replacing it by hand here
    // shows that the next author edit does not fill it again.
    app.update(Message::TitlePageFieldEdited{1, "Story by"});
    app.update(Message::TitlePageFieldEdited{2, "Sara"});
    EXPECT_EQ(field(app, "Credit"), "Story by");
    EXPECT_EQ(field(app, "author"), "Sara");
    const std::uint64_t revision = app.editor.revision();
    // Index 6 belongs to no field, so the edit is dropped and the revision stays where it was.
    app.update(Message::TitlePageFieldEdited{6, "ignored"});
    EXPECT_EQ(app.editor.revision(), revision);
}

TEST(TitlePage, FieldsAreNoUndoStepsAndTheTitlePageComingOrGoingScrollsToTheTop) {
    App app = blank_app();
    const std::size_t depth = app.editor.history().undo.size();
    // Starting away from the top makes the return to 0 visible.
    app.pages.scroll_y = 40;
    Task first = app.update(Message::TitlePageFieldEdited{0, "Chai"});
    EXPECT_TRUE(scrolls_to_top(first));
    EXPECT_EQ(app.pages.scroll_y, 0);
    EXPECT_EQ(app.pages.paginated.pages.size(), 2u) << "the title page is laid out";
    // The title page is already there, so a further edit must not move the view.
    Task second = app.update(Message::TitlePageFieldEdited{0, "Chai Time"});
    EXPECT_FALSE(scrolls_to_top(second));
    EXPECT_EQ(app.editor.history().undo.size(), depth);
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    // Clearing the only field removes it altogether, and the title page goes with it.
    Task cleared = app.update(Message::TitlePageFieldEdited{0, ""});
    EXPECT_TRUE(scrolls_to_top(cleared));
    EXPECT_TRUE(app.editor.script().title.fields.empty());
    EXPECT_EQ(app.pages.paginated.pages.size(), 1u);
}

TEST(TitlePage, TheContactAreaIsStoredWithoutTrailingLineFeedsOnlyWhileOpen) {
    core::Script script = blank_app().editor.script();
    script.title.fields.push_back({"contact", "sara@example.com", {}});
    App app = app_with(script);
    app.update(Message::TitleContactEdited{insert("x")});
    EXPECT_EQ(field(app, "Contact"), "sara@example.com") << "dropped while closed";

    Task t = app.update(Message::EditTitlePage{});
    EXPECT_EQ(operation_ids(t).back(), "title-field-0");
    type_pending(app);
    ASSERT_EQ(app.side.contact_area.text, "sara@example.com");
    app.update(Message::TitleContactEdited{move(AreaMotion::DocumentEnd)});
    // The line feed before "Agent" is kept because text follows it; the two at the end are left
    // out of the stored field.
    type_into<Message::TitleContactEdited>(app, "\nAgent: Ali\n\n");
    EXPECT_EQ(field(app, "Contact"), "sara@example.com\nAgent: Ali");
}

TEST(TitlePage, OpeningScrollsBackOnlyWhenTheFirstPageIsOutOfView) {
    App app = blank_app();
    // At 200 part of the first page still shows, so the view stays; at 5000 it is out of sight.
    app.pages.scroll_y = 200;
    EXPECT_FALSE(scrolls_to_top(app.update(Message::EditTitlePage{})));
    EXPECT_EQ(app.pages.scroll_y, 200);
    app.pages.scroll_y = 5000;
    EXPECT_TRUE(scrolls_to_top(app.update(Message::EditTitlePage{})));
    EXPECT_EQ(app.pages.scroll_y, 0);
    EXPECT_TRUE(app.overlays.title_page_open);
}

} // namespace
} // namespace darv::app::panels
