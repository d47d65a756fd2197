/*
 * Builds the floating notice from the App's current state, with nothing kept between calls.
 * notice_bar collects an icon, the text and up to two buttons in reading order, wraps them in a
 * pill, and then wraps the pill in two filling containers that place it. The icon follows
 * notice_look, while the action button either gets its label and message from the update flow or
 * has its stored action turned into a Message. With no notice the result is a zero-size element,
 * so a caller can place it without checking first.
 */
#include "window/notice_bar.h"

#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "kit/buttons.h"
#include "kit/chips.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_message.h"
#include "kit/word_count.h"
#include "updates/update_flow.h"
#include "window/arrangement.h"

#include <variant>
#include <vector>

namespace darv::app::window {

namespace {

// The message of an action's button.
Message action_message(const NoticeAction& action) {
    // The visitor picks its branch by the exact type of the stored alternative, at compile time.
    // The last else takes whatever the tests above it did not name, so an alternative added to
    // NoticeAction without a branch here still compiles and sends DismissNoticeAndSaveAs.
    return std::visit(
        [](const auto& a) -> Message {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, NoticeAction::RevealFile>)
                return Message::RevealInExplorer{a.path};
            else if constexpr (std::is_same_v<A, NoticeAction::RestoreRecovery>)
                return Message::RestoreRecovery{a.path};
            else if constexpr (std::is_same_v<A, NoticeAction::UpdateOffer>)
                return Message::OpenNoticeLink{a.offer.url};
            else if constexpr (std::is_same_v<A, NoticeAction::RestartToUpdate>)
                return Message::InstallDownloadedUpdate{};
            else if constexpr (std::is_same_v<A, NoticeAction::DownloadPage>)
                return Message::OpenNoticeLink{a.url};
            else if constexpr (std::is_same_v<A, NoticeAction::RestoreCutEpisode>)
                return Message::RestoreCutEpisode{};
            else if constexpr (std::is_same_v<A, NoticeAction::RenameVersion>)
                return Message::StartVersionRename{a.id};
            else if constexpr (std::is_same_v<A, NoticeAction::UndoVersionDelete>)
                return Message::UndoVersionDelete{};
            else if constexpr (std::is_same_v<A, NoticeAction::CancelOpen>)
                return Message::CancelOpen{};
            else if constexpr (std::is_same_v<A, NoticeAction::SaveElsewhere>)
                return Message::SaveAs{};
            else
                return Message::DismissNoticeAndSaveAs{};
        },
        action.value);
}

ui::Element status_icon(const Notice& notice) {
    const Palette& p = palette();
    // There is no default label, so a compiler that checks enum switches can point out a look
    // added later. Warning breaks out to the final return, which also gives the function a value
    // on every path.
    switch (notice_look(notice)) {
    case NoticeLook::Update: return ui_icon(icon_download(), 16, p.accent_text);
    case NoticeLook::Success: return ui_icon(icon_check(), 16, p.success);
    case NoticeLook::Working: return ui_icon(icon_info(), 16, p.text_muted);
    case NoticeLook::Warning: break;
    }
    return ui_icon(icon_alert(), 16, p.danger);
}

std::optional<ui::Element> action_button(const App& app, const Notice& notice, bool rtl) {
    if (!notice.action)
        return std::nullopt;
    // An update offer is handled ahead of the general case because its label and message depend on
    // the updater's environment as well as on the stored action.
    if (const auto* offer = std::get_if<NoticeAction::UpdateOffer>(&notice.action->value)) {
        // While an update is installing the offer gets no button, so the same update can't be
        // started again from the notice.
        if (app.updater.update_status.kind == updates::UpdateStatusKind::Installing)
            return std::nullopt;
        updates::UpdateButton b =
            updates::update_action_message(app.prefs.ui_language, offer->offer, app.updater.environment);
        return link_button(rtl, b.label, std::move(b.message));
    }
    ButtonSpec spec;
    spec.label = std::string(notice_action_label(*notice.action, app.prefs.ui_language));
    spec.on_press = action_message(*notice.action);
    spec.rtl = rtl;
    spec.variant = ButtonVariant::AccentLink;
    return ui_button(std::move(spec));
}

} // namespace

ui::Element notice_bar(const App& app) {
    // The App's notice is optional, and everything below dereferences it.
    if (!app.notice)
        return ui::space(ui::Length::fixed(0), ui::Length::fixed(0));
    const Notice& notice = *app.notice;
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    std::vector<ui::Element> pieces;
    // Pieces are added in reading order: icon, text, action, close. reading_row is given the
    // direction, so the order here stays the same for both languages.
    pieces.push_back(status_icon(notice));
    // The notice reads the interface's way even when it opens with a file name or a number.
    const std::string text =
        in_interface_direction(app.prefs.ui_language, std::string(notice_text(notice, app.prefs.ui_language)));
    pieces.push_back(nudge_element(text, bilingual_label(text, 13, palette().text, false)));
    if (auto button = action_button(app, notice, rtl))
        pieces.push_back(std::move(*button));
    // A notice without an expiry time has no moment at which it leaves by itself, so it gets the
    // close button; a timed one does without.
    if (!notice.expires_at)
        pieces.push_back(icon_only_button(icon_close(), 2, Message(Message::SkipUpdate{})).id("notice-close"));
    ui::Element pill = ui::container(reading_row(rtl, std::move(pieces))
                                         .spacing(10)
                                         .align_y(ui::Alignment::Center))
                           .id("notice")
                           .height(ui::Length::fixed(notice_height))
                           .padding(ui::Padding(0, 16))
                           .align_y(ui::Alignment::Center)
                           .style(style_tooltip);
    // This container fills the area and pushes the pill to the bottom centre. The bottom padding
    // then lifts it by notice_bottom_gap.
    ui::Element placed = ui::container(std::move(pill))
                             .width(ui::Length::fill())
                             .height(ui::Length::fill())
                             .align_x(ui::Alignment::Center)
                             .align_y(ui::Alignment::End)
                             .padding(ui::Padding(0, 0, notice_bottom_gap, 0));
    // With the rail shown, room is reserved on the side where reading starts: right for Urdu, left
    // otherwise. That moves the pill's centre by half of rail_room, so it sits in the middle of
    // what the rail leaves free.
    ui::Padding room;
    if (rail_shown(app))
        (rtl ? room.right : room.left) = rail_room;
    return ui::container(std::move(placed))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(room);
}

} // namespace darv::app::window
