/*
 * Builds the versions card from the current app state without changing any of it; buttons and the
 * rename field only send a Message. versions_panel chooses between two bodies: the explanation
 * with a Save As button when current_darv_path finds nothing, or else the list. For the list it
 * reads the clock and the UTC offset once, walks the versions in stored order, opens a caption
 * whenever the local day changes, and hands each entry to version_row. Both bodies go through
 * placed, which puts the closing backdrop underneath.
 */
#include "versions/versions_panel.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "app/time_labels.h"
#include "field/text_field.h"
#include "kit/buttons.h"
#include "kit/chips.h"
#include "kit/count_labels.h"
#include "kit/empty_states.h"
#include "kit/headers.h"
#include "kit/hover_actions.h"
#include "kit/icons.h"
#include "kit/key_names.h"
#include "kit/palette.h"
#include "kit/settings_section.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "text_input/urdu_typing.h"
#include "versions/version_actions.h"

#include <darv/core/date.h>
#include <darv/core/lang.h>

#include <chrono>

namespace darv::app::versions {

namespace {

// The elements in order; an initializer list would copy them.
template <typename... E>
std::vector<ui::Element> elements(E&&... children) {
    // The comma fold runs strictly left to right, so the children end up in argument order.
    std::vector<ui::Element> out;
    (out.push_back(ui::Element(std::forward<E>(children))), ...);
    return out;
}

constexpr std::string_view versions_thin_spaces = "\u2009\u2009\u2009";

// Whole seconds in UTC, the same unit and zone as SnapshotInfo::created, so the two can be
// compared directly.
std::int64_t versions_unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Rounds down where plain C++ division rounds towards zero: -1 / 86400 is 0, but the remainder is
// non-zero and the signs differ, so the result here is -1. Day numbers before the epoch then stay
// right. b must not be zero.
std::int64_t versions_floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The episode part appears only when the document has neighbours in its serial. The number is the
// count of episodes before it plus one, so two earlier episodes give episode 3.
std::string panel_title(const App& app, const UiText& t) {
    std::string title(t.get(187));
    const auto& serial = app.document.serial;
    if (serial && (!serial->before.empty() || !serial->after.empty()))
        title += std::string(t.get(14)) + episode_label(t.is_urdu(), serial->before.size() + 1);
    return title;
}

// version_row shows named versions as bare bold text without calling this; the default covers
// every other kind that has no case of its own.
const ui::SvgHandle& kind_icon(store::SnapshotKind kind) {
    switch (kind) {
    case store::SnapshotKind::Export:
        return icon_export();
    case store::SnapshotKind::Restore:
        return icon_undo();
    default:
        return icon_history();
    }
}

ui::Element rename_field(const VersionsPanel& panel, const store::SnapshotInfo& row, bool rtl,
                         std::optional<core::UrduLayout> urdu_keys) {
    // The current name stands as the placeholder while the typed text is empty. Its padding
    // follows the direction of the old name, while the alignment below follows the text being
    // typed.
    std::string placeholder = row.label;
    if (core::text_direction(row.label) == core::Direction::Rtl)
        placeholder.insert(0, versions_thin_spaces);
    return text_field(std::move(placeholder), panel.rename_text)
        .id("version-name")
        .size(13)
        .alignment(field_alignment_for(panel.rename_text, rtl))
        .urdu_keys(urdu_keys)
        .style(style_text_input)
        .on_input(
            [](std::string text) { return Message(Message::VersionNameChanged{std::move(text)}); })
        .on_submit(Message(Message::RenameVersion{}));
}

// now is UTC and offset is the seconds to add for local time. The caller passes the same pair to
// every row, so times, ages and day captions agree.
ui::Element version_row(const App& app, const VersionsPanel& panel, const store::SnapshotInfo& row,
                        std::int64_t now, std::int64_t offset) {
    const Palette& p = palette();
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const bool renaming = panel.renaming && *panel.renaming == VersionId(row.id);

    ui::Element label_line = ui::space();
    if (renaming)
        label_line = rename_field(panel, row, rtl, urdu_typing(app.prefs));
    else if (row.kind == store::SnapshotKind::Named)
        label_line = bilingual_label(row.label, 13, p.text, true);
    else
        label_line = reading_row(rtl, elements(ui_icon(kind_icon(row.kind), 13, p.text_faint),
                                               bilingual_label(row.label, 12, p.text_muted, false)))
                         .spacing(6)
                         .align_y(ui::Alignment::Center);

    const std::int64_t local = row.created + offset;
    // Subtracting the rounded-down day leaves 0 to 86399 even for a negative local time, where %
    // could go below zero. With an offset of 18000, created 82800 becomes local 100800, which is
    // 14400 seconds into the day.
    const std::int64_t seconds_into_day = local - versions_floor_div(local, 86400) * 86400;
    // mm_ss_label is given whole minutes since midnight here, not seconds: 14400 / 60 passes 240.
    // The age needs no offset, as both of its times are UTC.
    std::string details = mm_ss_label(rtl, seconds_into_day / 60) + std::string(t.get(14)) +
                          relative_age_label(rtl, row.created, now);
    // Versions without a stored word count omit this part. Both counts are made signed before
    // subtracting, so 900 words now against 1000 then gives -100 and not a huge unsigned number.
    if (row.words)
        details +=
            std::string(t.get(14)) + words_since_label(rtl, std::int64_t(app.editor.word_count()) -
                                                                std::int64_t(*row.words));

    auto text_block =
        ui::column(std::move(label_line),
                   align_start_end(rtl, bilingual_label(details, 11, p.text_faint, false)))
            .spacing(2)
            .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start);
    ui::Element boxed = ui::container(std::move(text_block))
                            .width(ui::Length::fill())
                            .padding(ui::Padding(8, 10))
                            .id("version-" + std::to_string(row.id));
    // The row being renamed gets no buttons, so it cannot be restored or deleted from here while
    // its name is edited.
    if (renaming)
        return boxed;

    // Messages carry the version's id and not its place in the list, so they still name the right
    // version after the list is reloaded. The suffix keeps element ids distinct between rows.
    const auto id = VersionId(row.id);
    const std::string suffix = "-" + std::to_string(row.id);
    std::vector<ui::Element> buttons;
    buttons.push_back(ui::container(icon_button(rtl, icon_cards(), t.get(403), false,
                                                Message(Message::CompareWithVersion{id})))
                          .id("version-compare" + suffix));
    if (!panel.read_only) {
        buttons.push_back(ui::container(icon_button(rtl, icon_undo(), t.get(186), false,
                                                    Message(Message::RestoreVersion{id})))
                              .id("version-restore" + suffix));
        buttons.push_back(ui::container(icon_button(rtl, icon_pencil(), t.get(55), false,
                                                    Message(Message::StartVersionRename{id})))
                              .id("version-rename" + suffix));
        buttons.push_back(ui::container(icon_button(rtl, icon_trash(), t.get(108), true,
                                                    Message(Message::DeleteVersion{id})))
                              .id("version-delete" + suffix));
    }
    return hover_actions(rtl, std::move(boxed), std::move(buttons));
}

// The backdrop comes first in the stack and so lies under the card. This layer's row in the layer
// table asks for no backdrop, so the one here is what closes the panel on an outside click. The
// larger inset applies outside focus mode, when the toolbar is drawn.
ui::Element placed(const App& app, ui::Element card) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    return ui::stack(click_backdrop(Message(Message::CloseOverlays{})),
                     edge_padded(rtl, false, 12, app.main.focus_mode ? 16 : 52, std::move(card)));
}

} // namespace

ui::Element versions_panel(const App& app) {
    const Palette& p = palette();
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    // Stands in when no panel is open, so the code below needs no null checks. It is static
    // because panel keeps a reference to it.
    static const VersionsPanel closed;
    const VersionsPanel& panel =
        app.overlays.versions_panel ? *app.overlays.versions_panel : closed;

    SettingsSection section;
    section.title = panel_title(app, t);
    section.width = 400;
    section.padding = 18;
    section.spacing = 12;
    section.right_to_left = rtl;
    section.fill_height = true;

    // The path is looked up on every build, so the card moves to the list once the document has a
    // file of its own. This branch returns early and never reads panel.
    if (!current_darv_path(app)) {
        section.rows.push_back(empty_state_block(icon_history(), ""));
        section.rows.push_back(
            ui::container(bilingual_wrapped_label(t.get(223), 13, p.text_muted, 360))
                .id("versions-need-darv"));
        ButtonSpec save_as;
        save_as.label = std::string(t.get(224));
        save_as.large = true;
        save_as.rtl = rtl;
        save_as.on_press = Message(Message::DismissNoticeAndSaveAs{});
        section.rows.push_back(ui::container(ui_button(std::move(save_as))).id("versions-save-as"));
        return placed(app, settings_section(std::move(section)));
    }

    if (!panel.read_only) {
        ButtonSpec save;
        save.label = std::string(t.get(220));
        save.hint = key_label("⌘⌥S");
        save.rtl = rtl;
        save.on_press = Message(Message::SaveVersion{});
        section.trailing = ui::container(ui_button(std::move(save))).id("versions-save");
    }

    if (panel.versions.empty()) {
        section.rows.push_back(
            ui::container(empty_state_block(icon_history(), t.get(222))).id("versions-empty"));
    } else {
        const std::int64_t now = versions_unix_now();
        // One offset serves both captions and row times, so a row cannot sit under a day that its
        // own time contradicts.
        const std::int64_t offset = local_utc_offset();
        std::vector<ui::Element> rows;
        std::string last_day;
        // Each day is compared only with the row before, so the grouping relies on the versions
        // being sorted by time; out of order, a day's caption would repeat.
        for (const auto& row : panel.versions) {
            // The offset goes in before the division, so days change at local midnight: created
            // 856800 is day 9 in UTC, but with an offset of 18000 it is 874800, day 10.
            const std::string day = date_label_relative(
                rtl, core::civil_date(versions_floor_div(row.created + offset, 86400)),
                versions_floor_div(now + offset, 86400));
            // The test for an empty list gives the first row a caption whatever its label, since
            // last_day starts out empty.
            if (rows.empty() || day != last_day)
                rows.push_back(caption_text(rtl, day, std::nullopt));
            last_day = day;
            rows.push_back(version_row(app, panel, row, now, offset));
        }
        section.rows.push_back(
            ui::scrollable(ui::container(ui::column_of(std::move(rows)).spacing(2))
                               .padding(ui::Padding(0, 8, 0, 0)))
                .id("versions-list")
                .height(ui::Length::fill()));
    }
    // Added outside the scrolling list, so the note stays in view, and it is shown for an empty
    // list too.
    section.rows.push_back(align_start_end(
        rtl,
        ui::container(bilingual_label(t.get(panel.read_only ? 226 : 225), 11, p.text_faint, false))
            .id("versions-note")));
    return placed(app, settings_section(std::move(section)));
}

} // namespace darv::app::versions
