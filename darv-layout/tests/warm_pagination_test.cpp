#include "support/fonts.h"
#include "support/same_layout.h"
#include "support/scripts.h"

#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <functional>

namespace darv::layout {
namespace {

using core::BlockKind;
using testing::expect_same_layout;
using testing::make_typesetter;
using testing::script_of;

// A typesetter that paginated earlier versions of a script keeps what it derived from each
// block; whatever it kept must give the pagination a fresh typesetter gives.
void expect_same_pagination(const PaginatedScript& warm, const PaginatedScript& fresh) {
    ASSERT_EQ(warm.layouts.size(), fresh.layouts.size());
    for (std::size_t i = 0; i < warm.layouts.size(); ++i) {
        ASSERT_TRUE(warm.layouts[i] && fresh.layouts[i]) << "layout " << i;
        SCOPED_TRACE("layout " + std::to_string(i));
        expect_same_layout(*warm.layouts[i], *fresh.layouts[i]);
    }
    EXPECT_EQ(warm.pages, fresh.pages);
    EXPECT_EQ(warm.offset_maps, fresh.offset_maps);
    EXPECT_EQ(warm.first_page, fresh.first_page);
}

core::Script base_script() {
    core::Script script = script_of({{BlockKind::SceneHeading, "int. house - day"},
                                     {BlockKind::Action, "Quiet rooms."},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, "Hello there."},
                                     {BlockKind::Action, "He waits."},
                                     {BlockKind::Character, "Edward"},
                                     {BlockKind::Dialogue, "Still here."},
                                     {BlockKind::Action, "... 123 ..."},
                                     {BlockKind::Character, "Will"},
                                     {BlockKind::Dialogue, "Left, said with a wave at them."},
                                     {BlockKind::Character, "Sandra"},
                                     {BlockKind::Dialogue, "Right, said with a nod to them."},
                                     {BlockKind::Transition, "cut to:"}});
    script.blocks[10].dual = true;
    return script;
}

using Edit = std::function<void(core::Script&)>;

TEST(WarmPagination, EqualsAFreshPaginationAfterEveryEdit) {
    const core::Script other = script_of({{BlockKind::Character, "Quiet rooms."},
                                          {BlockKind::Dialogue, "int. house - day"},
                                          {BlockKind::Action, "Edward"}});
    struct Case {
        const char* name;
        std::vector<Edit> steps; // applied in turn, each followed by a comparison
    };
    const std::vector<Case> cases = {
        {"text edited in place, same length", {[](core::Script& s) { s.blocks[3].text[0] = 'J'; }}},
        {"edit undone",
         {[](core::Script& s) { s.blocks[3].text += " Again."; },
          [](core::Script& s) { s.blocks[3].text = "Hello there."; }}},
        {"kind changed to an upper-cased one",
         {[](core::Script& s) { s.blocks[1].kind = BlockKind::Shot; }}},
        {"kind changed to another alignment",
         {[](core::Script& s) { s.blocks[4].kind = BlockKind::Transition; }}},
        {"block inserted before", {[](core::Script& s) {
             s.blocks.insert(s.blocks.begin() + 1, testing::block(BlockKind::Action, "New."));
         }}},
        {"blocks inserted before", {[](core::Script& s) {
             s.blocks.insert(s.blocks.begin(), 3,
                             testing::block(BlockKind::Action, "Quiet rooms."));
         }}},
        {"block removed before", {[](core::Script& s) { s.blocks.erase(s.blocks.begin() + 1); }}},
        {"block split, then joined again",
         {[](core::Script& s) {
              s.blocks[3].text = "Hello";
              s.blocks.insert(s.blocks.begin() + 4, testing::block(BlockKind::Dialogue, " there."));
          },
          [](core::Script& s) {
              s.blocks[3].text = "Hello there.";
              s.blocks.erase(s.blocks.begin() + 4);
          }}},
        {"language changed: neutral text runs right to left",
         {[](core::Script& s) { s.settings.language = core::Language::Urdu; },
          [](core::Script& s) { s.settings.language = core::Language::English; }}},
        {"dual pair taken apart: the columns' width changes",
         {[](core::Script& s) { s.blocks[10].dual = false; }}},
        {"continued cue no longer continued", {[](core::Script& s) { s.blocks[2].text = "Will"; }}},
        {"marks added, then moved",
         {[](core::Script& s) {
              s.blocks[3].marks = {core::Mark{{0, 5}, {true, false, false}}};
          },
          [](core::Script& s) {
              s.blocks[3].marks = {core::Mark{{6, 11}, {true, false, false}}};
          }}},
        {"another script, then this one again",
         {[&](core::Script& s) { s = other; }, [](core::Script& s) { s = base_script(); }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Typesetter warm = make_typesetter();
        core::Script script = base_script();
        paginate(warm, script);
        paginate(warm, script); // memos made from a warm cache as well as a cold one
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            c.steps[step](script);
            const PaginatedScript p = paginate(warm, script);
            Typesetter fresh = make_typesetter();
            expect_same_pagination(p, paginate(fresh, script));
        }
    }
}

// An unchanged block is not shaped again, even when blocks before it were added or taken out;
// and an eviction between paginations leaves nothing the next one could find stale.
TEST(WarmPagination, UnchangedBlocksAreNotShapedAgain) {
    Typesetter ts = make_typesetter();
    core::Script script = base_script();
    paginate(ts, script);
    std::uint64_t built = ts.layouts_built();

    script.blocks.insert(script.blocks.begin() + 1, testing::block(BlockKind::Action, "New."));
    paginate(ts, script);
    EXPECT_EQ(ts.layouts_built(), built + 1);
    built = ts.layouts_built();

    script.blocks.erase(script.blocks.begin() + 1);
    paginate(ts, script);
    EXPECT_EQ(ts.layouts_built(), built);

    // A generation passes without a pagination: every layout is evicted and must be rebuilt.
    ts.begin_generation();
    ts.evict_stale_layouts();
    EXPECT_EQ(ts.cache_size(), 0u);
    const PaginatedScript p = paginate(ts, script);
    EXPECT_GE(ts.layouts_built(), built + script.blocks.size());
    Typesetter fresh = make_typesetter();
    expect_same_pagination(p, paginate(fresh, script));
}


// Typing letter after letter, each pagination made from the one before, leaves in the cache what
// the last pagination used and nothing else: as much as a fresh typesetter holds after paginating
// the final script once. A recall begun and never ended (as when a pagination is cut short)
// leaves nothing behind either.
TEST(WarmPagination, TheCacheHoldsOnlyWhatTheLastPaginationUsed) {
    for (const bool left_open : {false, true}) {
        SCOPED_TRACE(left_open ? "a recall left open" : "every recall ended");
        Typesetter warm = make_typesetter();
        core::Script script = base_script();
        PaginatedScript p = paginate(warm, script);
        for (int i = 0; i < 30; ++i) {
            script.blocks[3].text += i % 3 == 2 ? " " : "a";
            if (i == 10) {
                script.blocks.insert(script.blocks.begin() + 5,
                                     testing::block(BlockKind::Action, "Then more."));
            }
            if (left_open && i % 7 == 0) {
                warm.begin_block_memos(script.blocks.size());
            }
            p = repaginate(warm, script, p);
        }
        Typesetter fresh = make_typesetter();
        expect_same_pagination(p, paginate(fresh, script));
        EXPECT_EQ(warm.cache_size(), fresh.cache_size());

        // What the warm typesetter kept gives the same pages again without shaping anything.
        const std::uint64_t built = warm.layouts_built();
        expect_same_pagination(paginate(warm, script), p);
        EXPECT_EQ(warm.layouts_built(), built);
    }
}

} // namespace
} // namespace darv::layout
