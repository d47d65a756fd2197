/*
 * Routes each message of the writing panels to the function that carries it out and passes back
 * the resulting task. handle visits the variant, and overload resolution picks the `on` for the
 * message's type. A message added to the variant without an overload here does not compile.
 */
#include "panels/messages.h"

#include "app/state.h"
#include "panels/alternates.h"
#include "panels/comments.h"
#include "panels/notes.h"
#include "panels/report_handlers.h"
#include "panels/title_page.h"

#include <variant>

namespace darv::app::panels {

namespace {

// The report's messages belong to the report.
Task on(App& app, const ShowReport& m) { return on_show_report(app, m); }
Task on(App& app, const CloseReport& m) { return on_close_report(app, m); }
Task on(App& app, const ReportSceneChosen& m) { return on_report_scene_chosen(app, m); }
Task on(App& app, const ReportCharacterChosen& m) { return on_report_character_chosen(app, m); }
Task on(App& app, const OpenSceneNoteFromReport& m) { return on_open_scene_note_from_report(app, m); }
Task on(App& app, const ExportBreakdownCsv& m) { return on_export_breakdown_csv(app, m); }
Task on(App& app, const BreakdownCsvPathChosen& m) { return on_breakdown_csv_path_chosen(app, m); }

Task on(App& app, const EditTitlePage&) { return open_title_page_editor(app); }
Task on(App& app, const TitlePageFieldEdited& m) { return set_title_field(app, m.field, m.text); }
Task on(App& app, const TitleContactEdited& m) { return set_title_contact(app, m.action); }

// Without a block, the scene around the caret is used; if there is none, as in an empty script or
// before the first heading, nothing opens. A given block is passed on unchecked, since
// open_scene_note itself tests that it is a scene heading.
Task on(App& app, const EditSceneNote& m) {
    std::optional<std::uint64_t> block = scene_index_or_current(app, m.block);
    return block ? open_scene_note(app, *block) : Task::none();
}
Task on(App& app, const SceneNoteEdited& m) { return scene_note_action(app, m.action); }
Task on(App& app, const EditCharacterProfile& m) { return open_character_profile(app, m.name); }
Task on(App& app, const CharacterProfileEdited& m) { return profile_note_action(app, m.action); }

Task on(App& app, const AddComment&) { return comment_on_selection(app); }
// The block may be empty here too, but show_comments falls back to the caret's block by itself.
Task on(App& app, const ShowComments& m) { return show_comments(app, m.block); }
Task on(App& app, const CommentEdited& m) { return comment_input_action(app, m.action); }
Task on(App& app, const SaveComment&) { return save_comment(app); }
Task on(App& app, const EditComment& m) { return edit_comment(app, m.block, m.ordinal); }
// The returned flag is dropped: false means the comment is missing or already in that state, and
// neither calls for further work.
Task on(App& app, const SetCommentResolved& m) {
    comment_set_resolved(app.editor, m.block, m.ordinal, m.resolved);
    return Task::none();
}
Task on(App& app, const DeleteComment& m) { return delete_comment(app, m.block, m.ordinal); }
Task on(App& app, const GoToComment& m) { return go_to_comment(app, m.block); }
// The function returns nothing, so an empty task stands in for its result.
Task on(App& app, const ShowResolvedComments& m) {
    show_resolved_comments(app, m.show);
    return Task::none();
}

Task on(App& app, const KeepAlternate&) { return keep_alternate(app); }
Task on(App& app, const CycleAlternates& m) { return cycle_alternates(app, m.direction); }
Task on(App& app, const ShowAlternates& m) { return show_alternates(app, m.block); }
Task on(App& app, const UseAlternate& m) { return use_alternate(app, m.block, m.alternate); }
Task on(App& app, const DeleteAlternate& m) { return delete_alternate(app, m.block, m.alternate); }

} // namespace

// The handlers get references into `message`, which ends with this call; a task that runs later
// must hold copies of the fields it needs.
Task handle(App& app, PanelsMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::panels
