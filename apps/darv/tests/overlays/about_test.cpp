/*
 * Puts the About tab into seven updater states and checks its version row twice: as the value
 * version_row_state computes, and as the preferences sheet draws it. A shared table of states
 * feeds about_app, which builds a fresh App with the sheet already open on the tab. The tests hand
 * such an App to a sheet harness, render it, and only then look up nodes or click. Clicks are
 * judged by the messages they send, positions by the bounds of the drawn nodes. Several tests pick
 * a state by its index, so the order of the table matters beyond the first test.
 */
#include "overlays/about_tab.h"

#include "app/counts.h"
#include "input/support/app_fixture.h"
#include "overlays/preferences_sheet.h"
#include "overlays/support/sheet_harness.h"
#include "updates/update_flow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace darv::app::overlays {
namespace {

using testing::has_id;
using testing::node;
using updates::UpdateStatusKind;

// Carries no digest, so the row falls back to a download. The test that needs an installable offer
// fills in sha256 on its App's own copy and leaves this one alone.
const updates::UpdateOffer offer{"0.3.0", "https://example.invalid/darv-0.3.0.exe", std::nullopt};

struct State {
    const char* name;
    UpdateStatusKind kind;
    // Splits two states that share a kind: "available" and "ready" are both Available, and only a
    // prepared installer tells them apart.
    bool installer_waiting;
};

// Keep the order: the first test pairs each entry with its expectation by index, and others take 0
// for idle and 2 for up-to-date.
const std::vector<State> seven_states{
    {"idle", UpdateStatusKind::Idle, false},
    {"checking", UpdateStatusKind::Checking, false},
    {"up-to-date", UpdateStatusKind::UpToDate, false},
    {"available", UpdateStatusKind::Available, false},
    {"ready", UpdateStatusKind::Available, true},
    {"installing", UpdateStatusKind::Installing, false},
    {"failed", UpdateStatusKind::CheckFailed, false},
};

// Returns a new App on each call, so a test may move it into a harness or change its updater
// without touching the next case.
App about_app(UiLanguage language, const State& s) {
    App app = testing::app_with(core::Script{});
    app.prefs.ui_language = language;
    app.overlays.preferences_open = true;
    // Tab 2 is About, the same number the ShowAbout message selects.
    app.overlays.preferences_tab = 2;
    app.updater.environment.manifest_url = "https://example.invalid/downloads/darv/latest.json";
    app.updater.update_status.kind = s.kind;
    // Only Available gets an offer; in the other states the field keeps its default, so a test may
    // dereference it for Available alone.
    if (s.kind == UpdateStatusKind::Available)
        app.updater.update_status.offer = offer;
    if (s.installer_waiting)
        app.updater.prepared_installer = updates::PreparedInstaller{"0.3.0", "/tmp/setup.exe", false, ""};
    return app;
}

TEST(AboutTab, VersionRowFollowsTheSevenStates) {
    using Tone = VersionRowState::Tone;
    // A row without a button has no message either. The message is dereferenced only after button
    // is known to be set, so a new row must fill both or neither.
    struct Want {
        std::optional<std::string> status;
        Tone tone;
        std::optional<std::string> button;
        bool primary;
        std::optional<Message> message;
    };
    const std::string out = version_out_label(false, "0.3.0");
    // U+2066 and U+2069 open and close a left-to-right isolate, which keeps the digits in order
    // when the label stands in right-to-left text.
    EXPECT_EQ(out, "\u20660.3.0\u2069 is out");
    // One row for each entry of seven_states, in the same order: the loop runs to the size of that
    // table and indexes both. Index 4, for instance, is "ready" there and "Update ready" here.
    const std::vector<Want> wants{
        {std::nullopt, Tone::Faint, "Check now", false, Message::CheckForUpdates{false}},
        {"Checking…", Tone::Faint, std::nullopt, false, std::nullopt},
        {"Up to date", Tone::Faint, "Check now", false, Message::CheckForUpdates{false}},
        // Without a digest this copy cannot install it: the button opens the download.
        {out, Tone::Accent, "Download", true, Message::OpenNoticeLink{offer.url}},
        {"Update ready", Tone::Accent, "Restart to update", true, Message::InstallDownloadedUpdate{}},
        {"Downloading…", Tone::Faint, std::nullopt, false, std::nullopt},
        {"Couldn’t check for a new version", Tone::Danger, "Check now", false, Message::CheckForUpdates{false}},
    };
    for (std::size_t i = 0; i < seven_states.size(); ++i) {
        SCOPED_TRACE(seven_states[i].name);
        const App app = about_app(UiLanguage::English, seven_states[i]);
        const VersionRowState s = version_row_state(app);
        EXPECT_EQ(s.status, wants[i].status);
        EXPECT_EQ(s.tone, wants[i].tone);
        EXPECT_EQ(s.button, wants[i].button);
        // With no button, primary says nothing about the row, so it is compared only when there is
        // one.
        if (s.button) {
            EXPECT_EQ(s.primary, wants[i].primary);
        }

        // The same state again, now drawn: the sheet must show exactly the parts that the computed
        // value holds.
        auto h = testing::show_sheet(about_app(UiLanguage::English, seven_states[i]), preferences_sheet);
        h->render();
        EXPECT_EQ(has_id(*h, about_status_id), wants[i].status.has_value());
        EXPECT_EQ(has_id(*h, about_button_id), wants[i].button.has_value());
        // The status stands on a line of its own under the version and the button.
        if (wants[i].status) {
            // Half a pixel is allowed for rounding: with the version row at y 100 and 40 high, the
            // status may start at 139.5 or lower.
            EXPECT_GE(node(*h, about_status_id).bounds.y,
                      node(*h, about_version_row_id).bounds.y +
                          node(*h, about_version_row_id).bounds.height - 0.5f);
        }
        if (wants[i].button) {
            // Comparing the whole list also proves that the click sent nothing besides this
            // message.
            EXPECT_EQ(testing::click_id(*h, about_button_id), std::vector<Message>{*wants[i].message});
        }
    }
}

TEST(AboutTab, CheckNowWithoutAReleaseServerSaysItCouldNotCheck) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Urdu");
        App app = about_app(language, seven_states[0]);
        // Takes away the address that about_app sets, which is what makes this a copy without a
        // release server.
        app.updater.environment.manifest_url.clear();
        auto h = testing::show_sheet(std::move(app), preferences_sheet);
        h->render();
        EXPECT_EQ(testing::click_id(*h, about_button_id),
                  std::vector<Message>{Message::CheckForUpdates{true}});
        // The click started a check; without a server it answers at once that it failed.
        EXPECT_EQ(h->state().updater.update_status.kind, UpdateStatusKind::Checking);
        // The failure is fed in by hand, so the outcome needs no network. It has to come after the
        // check for Checking, because it replaces that state.
        h->send(Message::UpdateChecked{true, updates::CheckFailed{"no release server"}});
        h->render();
        EXPECT_EQ(h->state().updater.update_status.kind, UpdateStatusKind::CheckFailed);
        const std::string said(ui_text(language).get(125));
        const ui::DumpNode status = node(*h, about_status_id);
        // The text may be drawn bare or with a thin space (U+2009) in front, and either form
        // counts.
        EXPECT_TRUE(status.find_text(said) || status.find_text("\u2009" + said));
    }
}

TEST(AboutTab, AnOfferThisCopyCanInstallSaysUpdate) {
    State available{"available", UpdateStatusKind::Available, false};
    App app = about_app(UiLanguage::English, available);
    // 64 characters is the length of a SHA-256 digest in hexadecimal: 32 bytes at two digits each.
    app.updater.update_status.offer->sha256 = std::string(64, 'a');
    // The expected label and message come from the function that decides on update actions, so the
    // tab is held to agree with it rather than with fixed words. This must run before the App is
    // moved into the harness.
    const auto button = updates::update_action_message(UiLanguage::English, *app.updater.update_status.offer,
                                                       app.updater.environment);
    EXPECT_EQ(version_row_state(app).button, button.label);
    auto h = testing::show_sheet(std::move(app), preferences_sheet);
    h->render();
    EXPECT_EQ(testing::click_id(*h, about_button_id), std::vector<Message>{button.message});
}

TEST(AboutTab, SwitchAndMakerCardSendTheirMessages) {
    // Both starting values are tried, as the switch must send the opposite of what it shows: from
    // true it sends SetCheckUpdates{false}.
    for (const bool on : {true, false}) {
        App app = about_app(UiLanguage::English, seven_states[0]);
        app.prefs.check_updates = on;
        auto h = testing::show_sheet(std::move(app), preferences_sheet);
        h->render();
        // The switch is the last widget of the row after the version row.
        const ui::DumpNode tab = node(*h, about_tab_id);
        // Points into the tab dump, which therefore has to stay a named local for as long as the
        // pointer is used.
        const ui::DumpNode* toggler = tab.find_kind("toggler");
        ASSERT_TRUE(toggler);
        h->clear_log();
        h->click(testing::centre_of(toggler->bounds));
        EXPECT_EQ(h->messages(), std::vector<Message>{Message::SetCheckUpdates{!on}});
    }
    auto h = testing::show_sheet(about_app(UiLanguage::English, seven_states[0]), preferences_sheet);
    h->render();
    // Anywhere on the card: its caption, its name or its icon corner.
    const ui::DumpNode card = node(*h, about_maker_card_id);
    // Two opposite corners, 4 pixels in, and the centre. For a card at (20, 300) sized 200 by 60
    // these are (24, 304), (120, 330) and (216, 356).
    for (const ui::Point at : {ui::Point{card.bounds.x + 4, card.bounds.y + 4},
                               testing::centre_of(card.bounds),
                               ui::Point{card.bounds.x + card.bounds.width - 4, card.bounds.y + card.bounds.height - 4}}) {
        h->clear_log();
        h->click(at);
        EXPECT_EQ(h->messages(), std::vector<Message>{Message::OpenLink{std::string(maker_web_page)}});
    }
}

TEST(AboutTab, UrduReadsRightToLeft) {
    // The up-to-date state has both a status and a button, so the row has two ends to compare.
    auto h = testing::show_sheet(about_app(UiLanguage::Urdu, seven_states[2]), preferences_sheet);
    h->render();
    const ui::DumpNode row = node(*h, about_version_row_id);
    // Found by its literal text, so the row must draw exactly this version for the test to go on.
    const ui::DumpNode* version = row.find_text("0.2.1");
    ASSERT_TRUE(version);
    const ui::DumpNode button = node(*h, about_button_id);
    EXPECT_GT(version->bounds.x, button.bounds.x);
    // The mark at the right of the product name.
    const ui::DumpNode tab = node(*h, about_tab_id);
    const ui::DumpNode* name = tab.find_text("Darv");
    ASSERT_TRUE(name);
    const ui::DumpNode* mark = nullptr;
    // A std::function, because the lambda has to call itself for the children. It visits a node
    // before its children and keeps the first match.
    std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& d) {
        if (!mark && d.kind == "text" && d.text.find("دارف") != std::string::npos)
            mark = &d;
        for (const auto& c : d.children)
            walk(c);
    };
    walk(tab);
    ASSERT_TRUE(mark);
    EXPECT_GT(mark->bounds.x, name->bounds.x);
}

// However long the status, the button shows whole inside the tab, in both languages.
TEST(AboutTab, TheButtonIsNeverCut) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu})
        for (const State& s : seven_states) {
            SCOPED_TRACE(std::string(s.name) + (language == UiLanguage::Urdu ? " Urdu" : ""));
            auto h = testing::show_sheet(about_app(language, s), preferences_sheet);
            h->render();
            // Checking and installing have no button, which leaves five states in each language to
            // measure.
            if (!has_id(*h, about_button_id))
                continue;
            const ui::DumpNode tab = node(*h, about_tab_id);
            const ui::DumpNode button = node(*h, about_button_id);
            const std::string label = *version_row_state(h->state()).button;
            const ui::DumpNode* text = button.find_text(label);
            if (!text)
                text = button.find_text("\u2009" + label);
            ASSERT_TRUE(text) << "the label is not drawn whole: " << label;
            for (const ui::Rectangle& b : {button.bounds, text->bounds}) {
                EXPECT_GE(b.x, tab.bounds.x - 0.5f);
                EXPECT_LE(b.x + b.width, tab.bounds.x + tab.bounds.width + 0.5f);
                // A collapsed rectangle would pass both edge checks, so the width is tested as
                // well.
                EXPECT_GT(b.width, 0);
            }
            // Being inside the tab is not enough: the label must also fit within its own button.
            EXPECT_GE(text->bounds.x, button.bounds.x - 0.5f);
            EXPECT_LE(text->bounds.x + text->bounds.width, button.bounds.x + button.bounds.width + 0.5f);
        }
}

TEST(AboutTab, PicturesOfEveryState) {
    // Any value of the variable turns the pictures on, since only its presence is tested.
    if (!std::getenv("DARV_SHOTS"))
        GTEST_SKIP() << "pictures only";
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu})
        for (const State& s : seven_states) {
            auto h = testing::show_sheet(about_app(language, s), preferences_sheet);
            h->render();
            // The names combine state and language, as in "about-ready-ur", so no picture
            // overwrites another.
            testing::save_palette_shots(*h, std::string("about-") + s.name + (language == UiLanguage::Urdu ? "-ur" : "-en"));
        }
}

} // namespace
} // namespace darv::app::overlays
