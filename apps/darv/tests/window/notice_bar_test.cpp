/*
 * Plants a notice in an App's state, draws the whole window offscreen, and checks where the pill
 * sits, which buttons it carries and how its text follows the interface language. Three tests
 * build the notice with `noticed` before the window starts; the other two raise it on a running
 * window, by a message or by a direct call on the state. Positions and texts are read from a dump
 * of the drawn tree, so a test that changes the state renders before it dumps again. Clicks aim at
 * the centre of a dumped node and are judged by the state they leave behind.
 */
#include "window/notice_bar.h"

#include "app/notices.h"
#include "input/support/app_fixture.h"
#include "pages/support/shots.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::centre_of;
using testing::window_harness;

// The node passed in counts too, and the walk goes on below a match, so a button nested in another
// button would count as two.
int count_kind(const ui::DumpNode& node, std::string_view kind) {
    int n = node.kind == kind ? 1 : 0;
    for (const auto& c : node.children) n += count_kind(c, kind);
    return n;
}

// The rail is hidden here, so the pages span the whole window unless a test turns the rail back on
// before building its harness.
App noticed(std::string text, NoticeKind kind, std::optional<NoticeAction> action, bool sticky) {
    App app = app::testing::app_with(app::testing::script_of({{BlockKind::SceneHeading, "INT. ROOF - NIGHT"}}));
    app.prefs.appearance = Appearance::Light;
    app.main.rail_visible = false;
    // An empty expiry is what makes a notice sticky. The other sort expires an hour from now on
    // the real clock, far longer than a test takes, so it cannot lapse before the dump.
    app.notice = Notice{std::move(text), std::move(action),
                        sticky ? std::nullopt : std::optional(ui::Clock::now() + std::chrono::hours(1)), kind};
    return app;
}

TEST(NoticeBar, APillFortyHighEightyFourFromTheBottomCentredOverThePages) {
    for (bool rail : {false, true}) {
        App app = noticed("Saved Chai.darv", NoticeKind::Success, std::nullopt, false);
        app.main.rail_visible = rail;
        auto h = window_harness(std::move(app), {1360, 880});
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* pill = root.find_id("notice");
        ASSERT_TRUE(pill);
        EXPECT_NEAR(pill->bounds.height, 40, 0.5f);
        // The bottom edge belongs at 880 - 84 = 796, which puts the top of a pill 40 high at about
        // 756.
        EXPECT_NEAR(pill->bounds.y + pill->bounds.height, 880 - 84, 0.5f);
        // The pill centres on the pages, not on the window: with the 289 px rail that is 289 +
        // 1071 / 2 = 824.5, without it 1360 / 2 = 680.
        const float pages_centre = rail ? 289 + (1360 - 289) / 2.0f : 680;
        EXPECT_NEAR(centre_of(*pill).x, pages_centre, 1.0f) << "rail " << rail;
        EXPECT_FALSE(root.find_id("notice-close")) << "a notice that expires has no close button";
        if (rail) pages::testing::save_shot(*h, "notice-saved-rail");
    }
}

TEST(NoticeBar, StickyNoticeCloseButtonDismissesAndMirrorsInUrdu) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        App app = noticed("Darv found unsaved changes from your last session.", NoticeKind::Success,
                          NoticeAction{NoticeAction::RestoreRecovery{"/tmp/x.darv"}}, true);
        app.prefs.ui_language = language;
        auto h = window_harness(std::move(app), {1360, 880});
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* close = root.find_id("notice-close");
        const ui::DumpNode* pill = root.find_id("notice");
        ASSERT_TRUE(close && pill);
        // Comparing the two centres gives the side without fixing any pixel position, so the check
        // survives a change of padding or text length.
        const bool close_at_left = centre_of(*close).x < centre_of(*pill).x;
        EXPECT_EQ(close_at_left, language == UiLanguage::Urdu);
        EXPECT_EQ(count_kind(*pill, "button"), 2) << "the action and the close button";
        pages::testing::save_shot(*h, language == UiLanguage::Urdu ? "notice-sticky-urdu" : "notice-sticky");
        h->click(centre_of(*close));
        EXPECT_FALSE(h->state().notice);
    }
}

TEST(NoticeBar, AnUpdateOfferWhileInstallingShowsNoButton) {
    updates::UpdateOffer offer;
    offer.version = "2.0.0";
    offer.url = "https://example.org/darv-2.0.0.exe";
    App app = noticed("Darv 2.0.0 is available.", NoticeKind::Success,
                      NoticeAction{NoticeAction::UpdateOffer{offer}}, true);
    // The notice still carries its offer as an action; the updater's status alone has to keep the
    // action's button away.
    app.updater.update_status.kind = updates::UpdateStatusKind::Installing;
    auto h = window_harness(std::move(app), {1360, 880});
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* pill = root.find_id("notice");
    ASSERT_TRUE(pill);
    EXPECT_EQ(count_kind(*pill, "button"), 1) << "only the close button";
    EXPECT_TRUE(pill->find_id("notice-close"));
}

} // namespace
} // namespace darv::app::window

namespace darv::app::window {
namespace {

// The texts of a dump, in tree order.
std::string texts_under(const ui::DumpNode& n) {
    // Parent before children and with no separator, so a search finds a phrase held by one node,
    // but neighbouring texts run together.
    std::string out = n.text;
    for (const ui::DumpNode& c : n.children)
        out += texts_under(c);
    return out;
}

TEST(NoticeBar, ANoticeOnScreenFollowsASwitchOfTheInterfaceLanguage) {
    App app = app::testing::app_with(app::testing::script_of(
        {{BlockKind::SceneHeading, "INT. ROOF - NIGHT"}, {BlockKind::Action, "Wind."}}));
    app.prefs.appearance = Appearance::Light;
    auto h = window_harness(std::move(app), {1360, 880});
    // The notice comes from the program's own handling of a message, not from `noticed`, since a
    // notice planted as a finished string has no second language to switch to.
    h->send(Message::LockSceneNumbers{true});
    h->render();
    // Both tables are asked for the same entry, so the two strings are one text in two languages
    // and the test does not repeat the wording.
    const std::string english(ui_text(UiLanguage::English).get(448));
    const std::string urdu(ui_text(UiLanguage::Urdu).get(448));
    ASSERT_TRUE(h->state().notice);
    EXPECT_NE(texts_under(*h->dump().find_id("notice")).find(english), std::string::npos);

    h->send(Message::SetUiLanguage{UiLanguage::Urdu});
    h->render();
    // The texts are copied out within this statement, so no pointer into this dump is kept for the
    // checks below.
    const std::string shown = texts_under(*h->dump().find_id("notice"));
    EXPECT_NE(shown.find(urdu), std::string::npos) << shown;
    EXPECT_EQ(shown.find(english), std::string::npos) << "one frame never mixes the two";
    pages::testing::save_shot(*h, "notice-after-language-switch");
}

TEST(NoticeBar, AnUrduNoticeOpeningWithAFileNameReadsRightToLeft) {
    App app = noticed("", NoticeKind::Success, std::nullopt, false);
    app.prefs.ui_language = UiLanguage::Urdu;
    auto h = window_harness(std::move(app), {1360, 880});
    // The text is handed over as a function of the language flag, true for Urdu, so the notice can
    // be worded in either language.
    show_notice(h->state(), [](bool u) { return u ? std::string("qissa.darv محفوظ ہو گیا") : std::string("Saved qissa.darv"); },
                NoticeKind::Success);
    h->render();
    const std::string shown = texts_under(*h->dump().find_id("notice"));
    // The bar's text opens with the right-to-left mark, so the name stands at the right.
    ASSERT_NE(shown.find("\u200F"), std::string::npos) << shown;
    EXPECT_LT(shown.find("\u200F"), shown.find("qissa")) << shown;
}

} // namespace
} // namespace darv::app::window
