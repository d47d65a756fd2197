// The comments panel's list over a long script: only the cards near its view are built, yet the
// wheel reaches every card where a whole list has it, opening the panel on a paragraph shows that
// paragraph's card in the first frame, and the cards act, in English and in Urdu.

#include "panels/comment_cards.h"
#include "panels/comments_panel.h"

#include "kit/empty_states.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "pages/support/shots.h"
#include "panels/support/panel_fixture.h"

#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using namespace testing;

constexpr std::size_t comment_count = 120;

// Scenes of a heading and three commented paragraphs. The comments differ in length (a third
// wrap over three lines), every seventh is in Urdu and every fifth is resolved, so no two runs
// of cards have the same height.
core::Script commented_script() {
    core::Script script;
    std::size_t made = 0;
    for (std::size_t scene = 0; made < comment_count; ++scene) {
        core::Block heading;
        heading.kind = BlockKind::SceneHeading;
        heading.text = "INT. TEA STALL " + std::to_string(scene + 1) + " - DAY";
        script.blocks.push_back(heading);
        for (int k = 0; k < 3 && made < comment_count; ++k, ++made) {
            core::Block action;
            action.kind = BlockKind::Action;
            action.text = "Zara counts the cups she has left for the morning rush.";
            core::Comment c;
            c.quote = made % 2 == 0 ? "counts the cups" : "";
            c.text = "Comment " + std::to_string(made + 1) + ": show this, don't say it.";
            if (made % 3 == 1)
                c.text += " The cups could be chipped, the tea stall older than her, and the "
                          "morning rush a crowd of regulars who all know her name.";
            if (made % 7 == 3)
                c.text = "یہاں خاموشی بہتر ہے۔ " + std::to_string(made + 1);
            c.day = "2026-03-01";
            c.resolved = made % 5 == 4;
            action.comments.push_back(std::move(c));
            script.blocks.push_back(std::move(action));
        }
    }
    return script;
}

struct Listed {
    std::uint64_t block = 0;
    std::string id;
};

// The listed (unresolved) comments in order.
std::vector<Listed> listed(const core::Script& script) {
    std::vector<Listed> out;
    for (const ListedComment& l : listed_comments(script.blocks, false))
        out.push_back({l.block, comment_card_id(l.block, l.ordinal)});
    return out;
}

using H = ui::Harness<App, Message>;

ui::Program<App, Message> panel_program(std::shared_ptr<App> prepared) {
    ui::Program<App, Message> p;
    p.boot = [prepared] { return std::pair{std::move(*prepared), Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [](const App& a) {
        return ui::Element(ui::stack(
            ui::container(ui::space(ui::Length::fill(), ui::Length::fill()))
                .width(ui::Length::fill())
                .height(ui::Length::fill())
                .style(style_window),
            click_backdrop(Message(Message::CloseOverlays{})), comments_panel(a)));
    };
    p.theme = [](const App&) { return app_theme(); };
    return p;
}

// A harness on the panel, not yet opened.
std::unique_ptr<H> panel(bool urdu) {
    auto app = std::make_shared<App>(app_with(commented_script()));
    app->prefs.ui_language = urdu ? UiLanguage::Urdu : UiLanguage::English;
    app->pages.viewport_height = 860;
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    return std::make_unique<H>(ui::Size{1200, 860}, panel_program(app), o);
}

// Dumps give the places of a scrollable's content in the content itself, unscrolled.
std::optional<ui::Rectangle> bounds_of(H& h, std::string_view id) {
    const ui::DumpNode root = h.dump();
    const ui::DumpNode* node = root.find_id(id);
    return node ? std::optional(node->bounds) : std::nullopt;
}

float offset_of(H& h) {
    const ui::DumpNode root = h.dump();
    const std::string& text = root.find_id(comment_list_id)->text; // "offset x,y"
    return std::stof(text.substr(text.find(',') + 1));
}

// Where a card is in the window, to the pixel (the list tells its offset in whole pixels).
std::optional<ui::Rectangle> on_screen(H& h, std::string_view id) {
    std::optional<ui::Rectangle> b = bounds_of(h, id);
    if (b)
        b->y -= offset_of(h);
    return b;
}

// Where each card stands in the list's content when every card is built: the same cards in one
// column, laid out at the list's width.
std::vector<float> whole_list_tops(const core::Script& script, bool urdu, float width) {
    struct Whole {
        core::Script script;
        bool urdu = false;
        float width = 0;
    };
    ui::Program<Whole, Message> p;
    p.boot = [script, urdu, width] { return std::pair{Whole{script, urdu, width}, Task::none()}; };
    p.update = [](Whole&, Message) { return Task::none(); };
    p.view = [](const Whole& w) {
        std::vector<ui::Element> cards;
        for (const ListedComment& l : listed_comments(w.script.blocks, false))
            view_icon_rows(cards, *l.comment, l.block, l.ordinal, w.urdu, w.script.blocks);
        return ui::Element(ui::scrollable(ui::container(ui::column(std::move(cards))
                                                            .spacing(8)
                                                            .width(ui::Length::fill()))
                                              .width(w.width))
                               .id("whole"));
    };
    p.theme = [](const Whole&) { return app_theme(); };
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    ui::Harness<Whole, Message> h({1200, 860}, std::move(p), o);
    const ui::DumpNode root = h.dump();
    std::vector<float> tops;
    for (const Listed& l : listed(script))
        tops.push_back(root.find_id(l.id)->bounds.y);
    return tops;
}

// A card's first action (resolve or reopen): the footer's buttons run in reading order, so it is
// the leftmost in English and the rightmost in Urdu.
std::optional<ui::Point> first_action(H& h, std::string_view card, bool urdu) {
    const ui::DumpNode root = h.dump();
    const ui::DumpNode* node = root.find_id(card);
    if (!node)
        return std::nullopt;
    std::vector<ui::Rectangle> buttons;
    std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& n) {
        if (n.kind == "button")
            buttons.push_back(n.bounds);
        for (const ui::DumpNode& c : n.children)
            walk(c);
    };
    walk(*node);
    if (buttons.size() != 3)
        return std::nullopt;
    const ui::Rectangle b = urdu ? buttons.back() : buttons.front();
    return ui::Point{b.x + b.width / 2, b.y - offset_of(h) + b.height / 2};
}

} // namespace

TEST(CommentList, BuildsTheCardsNearItsViewAndScrollsToEachWhereAWholeListHasIt) {
    set_palette_index(PaletteIndex::Light);
    const core::Script script = commented_script();
    const std::vector<Listed> cards = listed(script);
    for (bool urdu : {false, true}) {
        SCOPED_TRACE(urdu ? "urdu" : "english");
        auto h = panel(urdu);
        h->send(Message::ShowComments{0});
        h->render();
        const std::optional<ui::Rectangle> list = bounds_of(*h, comment_list_id);
        ASSERT_TRUE(list);
        ASSERT_TRUE(bounds_of(*h, cards.front().id));
        EXPECT_FALSE(bounds_of(*h, cards.back().id)) << "a far card is not built at the top";

        const std::vector<float> whole = whole_list_tops(script, urdu, list->width);
        const float origin = bounds_of(*h, cards.front().id)->y - list->y;
        // Down by the wheel to the end: at every step the cards in view stand where the whole
        // list has them.
        h->move_cursor({list->x + list->width / 2, list->y + list->height / 2});
        float last = -1;
        for (int step = 0; step < 200 && offset_of(*h) != last; ++step) {
            last = offset_of(*h);
            h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, -3});
            const float offset = offset_of(*h);
            const ui::DumpNode root = h->dump();
            std::optional<std::size_t> first;
            float first_y = 0;
            for (std::size_t i = 0; i < cards.size(); ++i) {
                const ui::DumpNode* found = root.find_id(cards[i].id);
                const std::optional<ui::Rectangle> b =
                    found ? std::optional(found->bounds) : std::nullopt;
                if (!b || b->bottom() - offset <= list->y || b->y - offset >= list->bottom())
                    continue;
                if (!first) {
                    first = i;
                    first_y = b->y;
                    ASSERT_NEAR(b->y - list->y, whole[i] - whole[0] + origin, 0.01f)
                        << cards[i].id << " at step " << step;
                }
                ASSERT_NEAR(b->y - first_y, whole[i] - whole[*first], 0.01f)
                    << cards[i].id << " at step " << step;
            }
            ASSERT_TRUE(first) << "a card in view at step " << step;
        }
        const std::optional<ui::Rectangle> end = bounds_of(*h, cards.back().id);
        ASSERT_TRUE(end) << "the wheel reaches the last card";
        EXPECT_NEAR(end->bottom() - offset_of(*h), list->bottom(), 1.0f);
        h->render();
    }
}

TEST(CommentList, OpenedOnAParagraphItsCardIsInViewInTheFirstFrameAndActs) {
    const core::Script script = commented_script();
    const std::vector<Listed> cards = listed(script);
    struct Case {
        std::string_view name;
        std::size_t card;
    };
    const Case cases[] = {{"the last card, at the list's end", cards.size() - 1},
                          {"a card in the middle, at the list's top", cards.size() / 2}};
    for (bool urdu : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (urdu ? " urdu" : " english"));
            auto h = panel(urdu);
            h->render();
            h->send(Message::ShowComments{cards[c.card].block});
            h->render();
            const std::optional<ui::Rectangle> list = bounds_of(*h, comment_list_id);
            const std::optional<ui::Rectangle> card = on_screen(*h, cards[c.card].id);
            ASSERT_TRUE(list && card);
            if (c.card + 1 == cards.size())
                EXPECT_NEAR(card->bottom(), list->bottom(), 1.0f);
            else
                EXPECT_NEAR(card->y, list->y, 1.0f);

            // Its buttons and the card itself act: resolve (the card leaves the list, the next
            // one takes its place in view), go to the paragraph.
            const std::uint64_t block = cards[c.card].block;
            h->click({card->x + card->width / 2, card->y + 12});
            EXPECT_EQ(h->state().editor.selection().caret.block, block);
            const std::optional<ui::Point> resolve = first_action(*h, cards[c.card].id, urdu);
            ASSERT_TRUE(resolve);
            h->click(*resolve);
            EXPECT_TRUE(h->state().editor.script().blocks[block].comments[0].resolved);
            EXPECT_FALSE(bounds_of(*h, cards[c.card].id));
            const std::size_t next = c.card + 1 == cards.size() ? c.card - 1 : c.card + 1;
            const std::optional<ui::Rectangle> shown = on_screen(*h, cards[next].id);
            ASSERT_TRUE(shown) << "the card beside it is in view";
            EXPECT_LT(shown->y, list->bottom());
            EXPECT_GT(shown->bottom(), list->y);

            // Among the resolved again, it reopens.
            h->send(Message::ShowResolvedComments{true});
            h->send(Message::ShowComments{block});
            h->render();
            const std::optional<ui::Point> reopen = first_action(*h, cards[c.card].id, urdu);
            ASSERT_TRUE(reopen) << "the resolved card is listed and built where it was asked for";
            h->click(*reopen);
            EXPECT_FALSE(h->state().editor.script().blocks[block].comments[0].resolved);
        }
}

TEST(CommentList, LongListPictures) {
    const core::Script script = commented_script();
    const std::vector<Listed> cards = listed(script);
    for (bool urdu : {false, true})
        for (PaletteIndex look : {PaletteIndex::Light, PaletteIndex::Dark}) {
            SCOPED_TRACE(urdu ? "urdu" : "english");
            set_palette_index(look);
            auto h = panel(urdu);
            h->send(Message::ShowComments{cards[cards.size() - 3].block});
            h->render();
            ASSERT_TRUE(bounds_of(*h, cards[cards.size() - 3].id));
            pages::testing::save_shot(*h, std::string("panel-comments-long-") +
                                              (look == PaletteIndex::Light ? "light" : "dark") +
                                              (urdu ? "-ur" : "-en"));
        }
    set_palette_index(PaletteIndex::Light);
}

} // namespace darv::app::panels
