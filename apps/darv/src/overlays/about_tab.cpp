/*
 * Builds the About tab as a column of four blocks: product header, version rows, maker's card and
 * font credit. The version rows are driven by the updater's status, which two switches read
 * separately: `version_row_state` chooses the texts and `version_button_message` chooses what a
 * press sends. The two must stay in step, or a button's label would promise something other than
 * its message does. Nothing is changed here; presses leave as messages.
 */
#include "overlays/about_tab.h"

#include "app/counts.h"
#include "app/message.h"
#include "app/state.h"
#include "kit/buttons.h"
#include "kit/count_labels.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/prefs_rows.h"
#include "kit/setting_switches.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "updates/release_check.h"
#include "updates/update_flow.h"

#include <utility>
#include <vector>

namespace darv::app::overlays {

namespace {

using updates::UpdateStatusKind;

// The message of the version row's button, when it has one.
std::optional<Message> version_button_message(const App& app) {
    // The three states grouped first are those for which `version_row_state` shows the check
    // button.
    const updates::UpdateStatus& status = app.updater.update_status;
    switch (status.kind) {
    case UpdateStatusKind::Idle:
    case UpdateStatusKind::UpToDate:
    case UpdateStatusKind::CheckFailed:
        // A build without a release server skips quiet checks; asked from here, the check runs
        // as one asked for, so the writer hears that it could not be made.
        return Message(Message::CheckForUpdates{app.updater.environment.manifest_url.empty()});
    case UpdateStatusKind::Available:
        // A prepared installer is tested before the offer, in the same order as in
        // `version_row_state`, so that the label and the message belong to the same step.
        if (app.updater.prepared_installer)
            return Message(Message::InstallDownloadedUpdate{});
        if (status.offer)
            return updates::update_action_message(app.prefs.ui_language, *status.offer,
                                                  app.updater.environment)
                .message;
        // Available with neither an installer nor an offer has no message, and the row shows no
        // button then either.
        return std::nullopt;
    // While a check or an installation runs there is nothing to press, which keeps a second one
    // from being started from this row.
    case UpdateStatusKind::Checking:
    case UpdateStatusKind::Installing:
        return std::nullopt;
    }
    return std::nullopt;
}

ui::Element product_header(bool rtl, const UiText& t) {
    const Palette& p = palette();
    ui::Element mark = ui::container(bilingual_text_str("دارف", 22).color(ui::Color{0.949f, 0.663f, 0.0f, 1}))
                           .width(52)
                           .height(52)
                           .align_x(ui::Alignment::Center)
                           .align_y(ui::Alignment::Center)
                           .style(style_app_mark);
    std::vector<ui::Element> name_row;
    name_row.push_back(styled_text(TextStyle::Heading, "Darv", p.text));
    name_row.push_back(tag_pill(t.get(120), true));
    // `reading_row` is given the direction for the name and its pill, but the column needs its own
    // alignment to put both lines on the reading side.
    ui::Element names =
        ui::column(reading_row(rtl, std::move(name_row)).spacing(8).align_y(ui::Alignment::Center),
                   styled_text(TextStyle::Small, t.get(116), p.text_faint))
            .spacing(2)
            .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start);
    std::vector<ui::Element> header;
    header.push_back(std::move(mark));
    header.push_back(std::move(names));
    return reading_row(rtl, std::move(header)).spacing(16).align_y(ui::Alignment::Center);
}

// Lays out the version with its button, the status line below them when there is one, and the
// switch for automatic checks. The texts come from `version_row_state`, so this function decides
// on placing and colour alone.
ui::Element version_rows(const App& app, bool rtl, const UiText& t) {
    const Palette& p = palette();
    const VersionRowState state = version_row_state(app);
    std::vector<ui::Element> parts;
    parts.push_back(bilingual_text_str(updates::CURRENT_VERSION, 13).color(p.text_muted));
    if (state.button) {
        ButtonSpec spec;
        spec.label = *state.button;
        // The press is set only when a message exists; otherwise the button is built with
        // `on_press` left unset.
        if (auto message = version_button_message(app))
            spec.on_press = std::any(std::move(*message));
        spec.rtl = rtl;
        spec.variant = state.primary ? ButtonVariant::Primary : ButtonVariant::Secondary;
        parts.push_back(ui::container(ui_button(std::move(spec))).id(std::string(about_button_id)));
    }
    // The ids on the row, the button and the status give each a fixed name, independent of the
    // language of its text.
    ui::Element control = ui::container(reading_row(rtl, std::move(parts)).spacing(10).align_y(ui::Alignment::Center))
                              .id(std::string(about_version_row_id));
    ui::Column rows;
    rows.spacing(2).width(ui::Length::fill());
    rows.push(prefs_label_row(rtl, t.get(121), std::move(control)));
    // The status has a line of its own under the version and its button, wrapped at words: a
    // long one ("Couldn't check for a new version") beside them pushed the button out of the row.
    if (state.status) {
        const ui::Color colour = state.tone == VersionRowState::Tone::Accent   ? p.accent_text
                                 : state.tone == VersionRowState::Tone::Danger ? p.danger
                                                                               : p.text_faint;
        // Aligned to the opposite side from the tab's other blocks: the end in a left-to-right
        // interface, the start in a right-to-left one. The outer container fills the width so that
        // the alignment has room to act.
        rows.push(ui::container(ui::container(bilingual_wrapped_label(*state.status, 12, colour, 300))
                                    .id(std::string(about_status_id)))
                      .width(ui::Length::fill())
                      .padding(ui::Padding(0, 0, 6, 0))
                      .align_x(rtl ? ui::Alignment::Start : ui::Alignment::End));
    }
    rows.push(prefs_label_row(rtl, t.get(96), toggle_switch_check_updates(app.prefs.check_updates)));
    return rows;
}

// The whole card is one button, so a press anywhere on it sends the link message. Its caption and
// last line sit in full-width containers, which is what lets each of them align to the reading
// side.
ui::Element maker_card(bool rtl, const UiText& t) {
    const Palette& p = palette();
    std::vector<ui::Element> name_row;
    name_row.push_back(bilingual_strong_text_str("Pelvoran", 15, p.accent_text));
    // Takes up the free width, pushing the icon to the far end of the row from the name.
    name_row.push_back(ui::horizontal_space());
    name_row.push_back(ui_icon(icon_external(), 14, p.text_faint));
    const ui::Alignment side = rtl ? ui::Alignment::End : ui::Alignment::Start;
    ui::Element content =
        ui::column(ui::container(styled_text(TextStyle::Caption, t.get(117), p.text_faint))
                       .width(ui::Length::fill())
                       .align_x(side),
                   reading_row(rtl, std::move(name_row)).align_y(ui::Alignment::Center).width(ui::Length::fill()),
                   ui::container(styled_text(TextStyle::Small, t.get(118), p.text_muted))
                       .width(ui::Length::fill())
                       .align_x(side))
            .spacing(4)
            .width(ui::Length::fill());
    return ui::button(std::move(content))
        .id(std::string(about_maker_card_id))
        .width(ui::Length::fill())
        .padding(ui::Padding(12, 16))
        .style(style_button_outline)
        .on_press(Message(Message::OpenLink{std::string(maker_web_page)}));
}

} // namespace

// Maps the updater's status to what the row shows. A field left unset means that part is not
// drawn: Idle has a button and no status, Checking and Installing have a status and no button. The
// tone stays Faint unless a case changes it.
VersionRowState version_row_state(const App& app) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const updates::UpdateStatus& status = app.updater.update_status;
    VersionRowState s;
    switch (status.kind) {
    case UpdateStatusKind::Idle:
        s.button = std::string(t.get(122));
        break;
    case UpdateStatusKind::Checking:
        s.status = std::string(t.get(123));
        break;
    case UpdateStatusKind::UpToDate:
        s.status = std::string(t.get(124));
        s.button = std::string(t.get(122));
        break;
    case UpdateStatusKind::Available:
        // Tone and emphasis are set for Available as a whole. They have no effect if neither
        // branch below fills in a text, since the row then draws neither status nor button.
        s.tone = VersionRowState::Tone::Accent;
        s.primary = true;
        if (app.updater.prepared_installer) {
            s.status = std::string(t.get(129));
            s.button = std::string(t.get(128));
        } else if (status.offer) {
            s.status = version_out_label(urdu, status.offer->version);
            // The label comes from the same call, with the same arguments, as the message in
            // `version_button_message`, so the two describe one action.
            s.button = updates::update_action_message(app.prefs.ui_language, *status.offer,
                                                      app.updater.environment)
                           .label;
        }
        break;
    case UpdateStatusKind::Installing:
        s.status = std::string(t.get(130));
        break;
    case UpdateStatusKind::CheckFailed:
        s.status = std::string(t.get(125));
        s.tone = VersionRowState::Tone::Danger;
        s.button = std::string(t.get(122));
        break;
    }
    return s;
}

// Builds the tab afresh from the app state, with the language deciding both the texts and the side
// they align to.
ui::Element about_tab(const App& app) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const UiText& t = ui_text(app.prefs.ui_language);
    const ui::Alignment side = rtl ? ui::Alignment::End : ui::Alignment::Start;
    // The credit is wrapped at a width of 380, then aligned as a block inside a full-width
    // container.
    ui::Element credit = ui::container(bilingual_wrapped_label(t.get(119), 11, palette().text_faint, 380))
                             .width(ui::Length::fill())
                             .align_x(side);
    return ui::container(ui::column(ui::container(product_header(rtl, t)).width(ui::Length::fill()).align_x(side),
                                    version_rows(app, rtl, t), maker_card(rtl, t), std::move(credit))
                             .spacing(18)
                             .width(ui::Length::fill()))
        .id(std::string(about_tab_id))
        .width(ui::Length::fill());
}

} // namespace darv::app::overlays
