/*
 * Fills, words, styles and clears the single notice slot in the app's state. The show functions
 * are layered: those that take a text function call the ones that take a string, and these pass
 * the slot and the current time to the ones that build the notice. Showing a notice replaces the
 * one before, as there is no queue. The functions that take the time as an argument do not read
 * the clock.
 */
#include "app/notices.h"

#include "app/state.h"
#include "kit/ui_text.h"

namespace darv::app {

std::string_view notice_action_label(const NoticeAction& action, UiLanguage language,
                                     bool can_install_update) {
    const bool urdu = language == UiLanguage::Urdu;
    // One overload for each kind of action: std::visit does not compile if a kind has none, so a
    // new action cannot go without a label.
    struct Visitor {
        bool urdu;
        bool can_install;
        std::string_view operator()(const NoticeAction::RevealFile&) const {
            return urdu ? "دکھائیں" : "Show";
        }
        std::string_view operator()(const NoticeAction::RestoreRecovery&) const {
            return urdu ? "بحال کریں" : "Restore";
        }
        std::string_view operator()(const NoticeAction::UpdateOffer&) const {
            // The one label that depends on whether the program can install the update; if not, it
            // reads the same as the download page's.
            if (can_install)
                return urdu ? "اپ ڈیٹ کریں" : "Update";
            return urdu ? "ڈاؤن لوڈ" : "Download";
        }
        std::string_view operator()(const NoticeAction::RestartToUpdate&) const {
            return urdu ? "دوبارہ کھولیں" : "Restart to update";
        }
        std::string_view operator()(const NoticeAction::DownloadPage&) const {
            return urdu ? "ڈاؤن لوڈ" : "Download";
        }
        std::string_view operator()(const NoticeAction::RestoreCutEpisode&) const {
            return urdu ? "بحال کریں" : "Restore";
        }
        std::string_view operator()(const NoticeAction::RenameVersion&) const {
            return urdu ? "نام بدلیں" : "Rename";
        }
        std::string_view operator()(const NoticeAction::UndoVersionDelete&) const {
            return urdu ? "واپس کریں" : "Undo";
        }
        std::string_view operator()(const NoticeAction::SaveAsDocument&) const {
            // The extension is held left to right inside the Urdu sentence.
            return urdu ? "\u200E.darv\u200E میں محفوظ کریں…" : "Save as .darv…";
        }
        std::string_view operator()(const NoticeAction::CancelOpen&) const {
            return UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English).get(939);
        }
        std::string_view operator()(const NoticeAction::SaveElsewhere&) const {
            return UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English).get(544);
        }
    };
    return std::visit(Visitor{urdu, can_install_update}, action.value);
}

void show_notice(std::optional<Notice>& notice, std::string text, NoticeKind kind,
                 std::optional<NoticeAction> action, ui::Instant now) {
    notice = Notice{std::move(text), std::move(action), now + notice_lifetime, kind, std::nullopt};
}

void show_notice_with_action(std::optional<Notice>& notice, std::string text, NoticeAction action,
                             bool sticky, ui::Instant now) {
    // An empty expiry marks a sticky notice, which `expire_notice` leaves alone however late it
    // is.
    std::optional<ui::Instant> expiry;
    if (!sticky)
        expiry = now + notice_lifetime;
    notice = Notice{std::move(text), std::move(action), expiry, NoticeKind::Success, std::nullopt};
}

void show_notice(App& app, std::string text, NoticeKind kind, std::optional<NoticeAction> action) {
    show_notice(app.notice, std::move(text), kind, std::move(action), ui::Clock::now());
}

void show_notice_with_action(App& app, std::string text, NoticeAction action, bool sticky) {
    show_notice_with_action(app.notice, std::move(text), std::move(action), sticky,
                            ui::Clock::now());
}

std::string_view notice_text(const Notice& notice, UiLanguage language) {
    // With both wordings stored, a notice already on show follows a change of interface language;
    // otherwise its one text serves for either.
    if (notice.both)
        return language == UiLanguage::Urdu ? notice.both->second : notice.both->first;
    return notice.text;
}

void show_notice(App& app, const NoticeTextFn& text, NoticeKind kind,
                 std::optional<NoticeAction> action) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    show_notice(app, text(urdu), kind, std::move(action));
    // Set after the call because showing replaces the whole notice, and a pair stored earlier
    // would be lost. English comes first and Urdu second, as `notice_text` reads them. The text
    // function runs three times in all, so it must give the same words each time and have no side
    // effects.
    app.notice->both = std::pair{text(false), text(true)};
}

void show_notice_with_action(App& app, const NoticeTextFn& text, NoticeAction action,
                             bool sticky) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    show_notice_with_action(app, text(urdu), std::move(action), sticky);
    app.notice->both = std::pair{text(false), text(true)};
}

bool expire_notice(std::optional<Notice>& notice, ui::Instant now) {
    // The expiry moment itself counts as expired: with an expiry at 10 s, a check at 9.9 s keeps
    // the notice and one at 10 s clears it. True is returned only when a notice was cleared.
    if (!notice || !notice->expires_at || now < *notice->expires_at)
        return false;
    notice.reset();
    return true;
}

NoticeLook notice_look(const Notice& notice) {
    // The action is looked at before the kind, since `show_notice_with_action` marks its notices
    // as Success and an update offer would otherwise look like any other success.
    if (notice.action && (std::holds_alternative<NoticeAction::UpdateOffer>(notice.action->value) ||
                          std::holds_alternative<NoticeAction::RestartToUpdate>(notice.action->value)))
        return NoticeLook::Update;
    if (notice.action && std::holds_alternative<NoticeAction::CancelOpen>(notice.action->value))
        return NoticeLook::Working;
    // Every kind other than Success gets the warning look, including a kind added later.
    return notice.kind == NoticeKind::Success ? NoticeLook::Success : NoticeLook::Warning;
}

} // namespace darv::app
