#include "support/fonts.h"
#include "support/same_layout.h"
#include "support/scripts.h"

#include <darv/layout/band_diff.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string_view>

namespace darv::layout {
namespace {

using core::BlockKind;
using testing::action_lines;
using testing::block;
using testing::dialogue_lines;
using testing::expect_same_layout;
using testing::make_typesetter;

// A pagination after an edit must be the very pagination the whole script gets: the same pages
// item for item (layout indices included), the same layouts behind those indices, the same maps
// and first pages.
void expect_same_pagination(const PaginatedScript& got, const PaginatedScript& whole) {
    EXPECT_EQ(got.page_width, whole.page_width);
    EXPECT_EQ(got.page_height, whole.page_height);
    ASSERT_EQ(got.pages.size(), whole.pages.size());
    for (std::size_t p = 0; p < got.pages.size(); ++p) {
        ASSERT_EQ(got.pages[p], whole.pages[p]) << "page " << p;
    }
    ASSERT_EQ(got.layouts.size(), whole.layouts.size());
    for (std::size_t i = 0; i < got.layouts.size(); ++i) {
        ASSERT_TRUE(got.layouts[i] && whole.layouts[i]) << "layout " << i;
        if (got.layouts[i] != whole.layouts[i]) {
            SCOPED_TRACE("layout " + std::to_string(i));
            expect_same_layout(*got.layouts[i], *whole.layouts[i]);
        }
    }
    EXPECT_EQ(got.offset_maps, whole.offset_maps);
    EXPECT_EQ(got.first_page, whole.first_page);
}

// Scenes of every element kind: short and long action, speeches from one line to twelve (so
// that some break over pages with "(MORE)" and "(CONT'D)"), parentheticals, continued cues,
// transitions, a dual-dialogue pair every fifth scene and an Urdu scene every seventh.
core::Script long_script(int scenes) {
    core::Script s;
    s.title.fields.push_back({"title", "The River", {}});
    s.title.fields.push_back({"author", "Someone", {}});
    s.title.fields.push_back({"draft", "Second draft", {}});
    for (int n = 0; n < scenes; ++n) {
        const bool urdu = n % 7 == 6;
        s.blocks.push_back(block(BlockKind::SceneHeading, urdu ? "اندرونی۔ گھر ۔ رات"
                                                               : "int. house " +
                                                                     std::to_string(n) + " - day"));
        s.blocks.push_back(block(BlockKind::Action, action_lines(1 + (n * 5) % 9)));
        const char* names[] = {"EDWARD", "WILL", "SANDRA"};
        for (int k = 0; k < 3; ++k) {
            s.blocks.push_back(block(BlockKind::Character, urdu ? "ندیم" : names[(n + k) % 3]));
            if (k == 1) {
                s.blocks.push_back(block(BlockKind::Parenthetical, "(quietly)"));
            }
            if (urdu) {
                std::string speech;
                for (int j = 0; j < 2 + (n + k) % 6; ++j) {
                    speech += "بارش کی رات تھی اور گلی میں کوئی نہیں تھا۔ ";
                }
                s.blocks.push_back(block(BlockKind::Dialogue, speech));
            } else {
                s.blocks.push_back(
                    block(BlockKind::Dialogue, dialogue_lines(1 + ((n + 2) * (k + 3)) % 12)));
            }
        }
        if (n % 5 == 4) {
            s.blocks.push_back(block(BlockKind::Character, "WILL"));
            s.blocks.push_back(block(BlockKind::Dialogue, dialogue_lines(2)));
            s.blocks.push_back(block(BlockKind::Character, "SANDRA"));
            s.blocks.back().dual = true;
            s.blocks.push_back(block(BlockKind::Dialogue, dialogue_lines(3)));
        }
        if (n % 3 == 2) {
            s.blocks.push_back(block(BlockKind::Transition, "cut to:"));
        }
    }
    return s;
}

// The same with scene numbers, page locks on some blocks (labels run through the pages), revised
// blocks with their marks and header, and a forced page break.
core::Script furnished_script(int scenes) {
    core::Script s = long_script(scenes);
    s.settings.scene_numbers = true;
    s.settings.revision = 2;
    for (std::size_t i = 0; i < s.blocks.size(); ++i) {
        if (i % 41 == 17) {
            s.blocks[i].revision = 1;
        }
        if (i == 60) {
            s.blocks[i].page_break_before = true;
        }
    }
    s.blocks[30].page_lock = core::PageLock{"7", false};
    s.blocks[95].page_lock = core::PageLock{"12", false};
    s.blocks[s.blocks.size() / 2].scene_number = "40";
    return s;
}

core::Script urdu_script(int scenes) {
    core::Script s = long_script(scenes);
    s.settings.language = core::Language::Urdu;
    s.settings.numerals = core::Numerals::Urdu;
    return s;
}

// The first block of a kind at or after `from`.
std::size_t find_kind(const core::Script& s, BlockKind kind, std::size_t from) {
    for (std::size_t i = from; i < s.blocks.size(); ++i) {
        if (s.blocks[i].kind == kind) {
            return i;
        }
    }
    return from;
}

// A block of the speech that breaks with "(MORE)" near the middle of the script: its cue.
std::size_t broken_cue(const PaginatedScript& p) {
    std::size_t found = 0;
    for (std::size_t page = 0; page < p.pages.size(); ++page) {
        for (const PlacedItem& item : p.pages[page].items) {
            if (item.kind == PlacedItemKind::More) {
                found = item.block;
                if (page >= p.pages.size() / 2) {
                    return found;
                }
            }
        }
    }
    return found;
}

// The block whose lines start page `page`.
std::size_t block_at_top(const PaginatedScript& p, std::size_t page) {
    for (const PlacedItem& item : p.pages[std::min(page, p.pages.size() - 1)].items) {
        if (item.kind == PlacedItemKind::Lines) {
            return item.block;
        }
    }
    return 0;
}

// The offset moved back to the start of its character.
std::size_t boundary(const std::string& text, std::size_t at) {
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

void type_at(core::Block& b, std::size_t at, std::string_view text) {
    b.text.insert(boundary(b.text, at), text);
}

void split(core::Script& s, std::size_t i) {
    core::Block second = s.blocks[i];
    const std::size_t at = boundary(s.blocks[i].text, s.blocks[i].text.size() / 2);
    second.text = s.blocks[i].text.substr(at);
    second.page_lock.reset();
    second.page_break_before = false;
    s.blocks[i].text.resize(at);
    s.blocks.insert(s.blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
}

using Edit = std::function<void(core::Script&, const PaginatedScript&)>;
struct EditCase {
    const char* name;
    Edit edit;
};

const std::vector<EditCase>& edit_cases() {
    static const std::vector<EditCase> cases = {
        {"nothing changed", [](core::Script&, const PaginatedScript&) {}},
        {"a letter in an action block in the middle",
         [](core::Script& s, const PaginatedScript&) {
             core::Block& b = s.blocks[find_kind(s, BlockKind::Action, s.blocks.size() / 2)];
             type_at(b, b.text.size() / 2, "x");
         }},
        {"a space that rewraps a line",
         [](core::Script& s, const PaginatedScript&) {
             core::Block& b = s.blocks[find_kind(s, BlockKind::Action, s.blocks.size() / 3)];
             type_at(b, 3, " ");
         }},
        {"a letter in the first block",
         [](core::Script& s, const PaginatedScript&) { type_at(s.blocks.front(), 0, "x"); }},
        {"a letter in the last block",
         [](core::Script& s, const PaginatedScript&) {
             type_at(s.blocks.back(), s.blocks.back().text.size(), "x");
         }},
        {"Enter splits an action block",
         [](core::Script& s, const PaginatedScript&) {
             split(s, find_kind(s, BlockKind::Action, s.blocks.size() / 2));
         }},
        {"Enter splits a dialogue block at the top of a page",
         [](core::Script& s, const PaginatedScript& p) {
             split(s, find_kind(s, BlockKind::Dialogue, block_at_top(p, p.pages.size() / 2)));
         }},
        {"a block deleted",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks.erase(s.blocks.begin() +
                            static_cast<std::ptrdiff_t>(
                                find_kind(s, BlockKind::Action, s.blocks.size() / 2)));
         }},
        {"the first block deleted",
         [](core::Script& s, const PaginatedScript&) { s.blocks.erase(s.blocks.begin()); }},
        {"the last block deleted",
         [](core::Script& s, const PaginatedScript&) { s.blocks.pop_back(); }},
        {"a long action inserted: pages added",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks.insert(s.blocks.begin() + static_cast<std::ptrdiff_t>(s.blocks.size() / 3),
                             block(BlockKind::Action, action_lines(70)));
         }},
        {"scenes deleted: pages removed",
         [](core::Script& s, const PaginatedScript&) {
             const auto at = static_cast<std::ptrdiff_t>(s.blocks.size() / 3);
             s.blocks.erase(s.blocks.begin() + at, s.blocks.begin() + at + 40);
         }},
        {"one line more at the bottom of a page",
         [](core::Script& s, const PaginatedScript& p) {
             const std::size_t top = block_at_top(p, p.pages.size() / 2);
             std::size_t i = top > 0 ? top - 1 : 0;
             while (i > 0 && s.blocks[i].kind != BlockKind::Action &&
                    s.blocks[i].kind != BlockKind::Dialogue) {
                 --i;
             }
             s.blocks[i].text += " " + std::string(40, 'w');
         }},
        {"a letter in a speech broken by (MORE)",
         [](core::Script& s, const PaginatedScript& p) {
             core::Block& b = s.blocks[broken_cue(p) + 1];
             type_at(b, 0, "x");
         }},
        {"a line taken out of a speech broken by (MORE)",
         [](core::Script& s, const PaginatedScript& p) {
             core::Block& b = s.blocks[broken_cue(p) + 1];
             b.text.resize(boundary(b.text, b.text.size() > 40 ? b.text.size() - 36 : b.text.size()));
         }},
        {"the cue of a broken speech renamed",
         [](core::Script& s, const PaginatedScript& p) {
             s.blocks[broken_cue(p)].text = "MARGARET";
         }},
        {"a cue renamed so the next cue continues",
         [](core::Script& s, const PaginatedScript&) {
             const std::size_t a = find_kind(s, BlockKind::Character, s.blocks.size() / 2);
             const std::size_t b = find_kind(s, BlockKind::Character, a + 1);
             s.blocks[a].text = s.blocks[b].text;
         }},
        {"dual dialogue made and taken apart",
         [](core::Script& s, const PaginatedScript&) {
             const std::size_t a = find_kind(s, BlockKind::Character, s.blocks.size() / 2);
             const std::size_t b = find_kind(s, BlockKind::Character, a + 1);
             s.blocks[b].dual = !s.blocks[b].dual;
             for (std::size_t i = 0; i < s.blocks.size(); ++i) {
                 if (s.blocks[i].dual && i > s.blocks.size() * 2 / 3) {
                     s.blocks[i].dual = false;
                     break;
                 }
             }
         }},
        {"an action turned into a cue",
         [](core::Script& s, const PaginatedScript&) {
             const std::size_t a = find_kind(s, BlockKind::Action, s.blocks.size() / 2);
             s.blocks[a].kind = BlockKind::Character;
             s.blocks[a].text = "WILL";
         }},
        {"a transition after a speech",
         [](core::Script& s, const PaginatedScript& p) {
             const std::size_t cue = broken_cue(p);
             std::size_t e = cue + 1;
             while (e < s.blocks.size() && (s.blocks[e].kind == BlockKind::Dialogue ||
                                            s.blocks[e].kind == BlockKind::Parenthetical)) {
                 ++e;
             }
             s.blocks.insert(s.blocks.begin() + static_cast<std::ptrdiff_t>(e),
                             block(BlockKind::Transition, "dissolve to:"));
         }},
        {"a scene heading inserted",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks.insert(s.blocks.begin() + static_cast<std::ptrdiff_t>(
                                                    find_kind(s, BlockKind::Action, 20)),
                             block(BlockKind::SceneHeading, "ext. road - night"));
         }},
        {"a scene number locked",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks[find_kind(s, BlockKind::SceneHeading, s.blocks.size() / 4)].scene_number =
                 "9";
         }},
        {"a block revised",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks[find_kind(s, BlockKind::Dialogue, s.blocks.size() / 5)].revision = 2;
         }},
        {"every revision taken out",
         [](core::Script& s, const PaginatedScript&) {
             for (core::Block& b : s.blocks) {
                 b.revision.reset();
             }
         }},
        {"a page break forced and another taken out",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks[find_kind(s, BlockKind::Action, s.blocks.size() / 2)].page_break_before =
                 true;
             for (core::Block& b : s.blocks) {
                 if (b.page_break_before && &b != &s.blocks[s.blocks.size() / 2]) {
                     b.page_break_before = false;
                     break;
                 }
             }
         }},
        {"a page locked",
         [](core::Script& s, const PaginatedScript& p) {
             s.blocks[block_at_top(p, p.pages.size() / 2)].page_lock = core::PageLock{"20", false};
         }},
        {"a continued lock",
         [](core::Script& s, const PaginatedScript& p) {
             s.blocks[block_at_top(p, p.pages.size() / 3)].page_lock = core::PageLock{"9A", true};
         }},
        {"a letter on a locked page",
         [](core::Script& s, const PaginatedScript&) {
             for (std::size_t i = 0; i < s.blocks.size(); ++i) {
                 if (s.blocks[i].page_lock) {
                     type_at(s.blocks[i], 0, "x");
                     type_at(s.blocks[i + 1], 0, std::string(50, 'y'));
                     return;
                 }
             }
             type_at(s.blocks[5], 0, "x");
         }},
        {"a page lock taken out",
         [](core::Script& s, const PaginatedScript&) {
             for (core::Block& b : s.blocks) {
                 if (b.page_lock) {
                     b.page_lock.reset();
                     return;
                 }
             }
         }},
        {"an Urdu letter in an Urdu speech",
         [](core::Script& s, const PaginatedScript&) {
             for (std::size_t i = s.blocks.size() / 2; i < s.blocks.size(); ++i) {
                 if (s.blocks[i].kind == BlockKind::Dialogue && s.blocks[i].is_rtl(false)) {
                     type_at(s.blocks[i], 0, "ا");
                     return;
                 }
             }
         }},
        {"an Urdu speech made long",
         [](core::Script& s, const PaginatedScript&) {
             for (std::size_t i = s.blocks.size() / 3; i < s.blocks.size(); ++i) {
                 if (s.blocks[i].kind == BlockKind::Dialogue && s.blocks[i].is_rtl(false)) {
                     for (int k = 0; k < 20; ++k) {
                         s.blocks[i].text += "کہانی کا کوئی انجام نہیں ہوتا۔ ";
                     }
                     return;
                 }
             }
         }},
        {"emphasis added",
         [](core::Script& s, const PaginatedScript&) {
             core::Block& b = s.blocks[find_kind(s, BlockKind::Dialogue, s.blocks.size() / 2)];
             b.marks = {core::Mark{{0, 4}, {true, false, false}}};
         }},
        {"a title field changed",
         [](core::Script& s, const PaginatedScript&) { s.title.fields[0].value = "The Sea"; }},
        {"the title page taken out",
         [](core::Script& s, const PaginatedScript&) { s.title.fields.clear(); }},
        {"the paper changed",
         [](core::Script& s, const PaginatedScript&) { s.settings.paper = core::Paper::A4; }},
        {"scene numbers switched",
         [](core::Script& s, const PaginatedScript&) {
             s.settings.scene_numbers = !s.settings.scene_numbers;
         }},
        {"all but one block deleted",
         [](core::Script& s, const PaginatedScript&) { s.blocks.resize(1); }},
        {"every block deleted",
         [](core::Script& s, const PaginatedScript&) { s.blocks.clear(); }},
    };
    return cases;
}

struct Base {
    const char* name;
    core::Script script;
};

std::vector<Base> bases() {
    return {{"English", long_script(36)},
            {"scene numbers, locks and revisions", furnished_script(36)},
            {"Urdu", urdu_script(30)}};
}

// Every edit of the table, on every base script: the pagination made from the previous one equals
// the whole pagination of the edited script.
TEST(IncrementalPagination, EqualsTheWholePaginationAfterEveryEdit) {
    Typesetter ts = make_typesetter();
    for (const Base& base : bases()) {
        SCOPED_TRACE(base.name);
        const PaginatedScript before = paginate(ts, base.script);
        ASSERT_GT(before.pages.size(), 12u);
        for (const EditCase& c : edit_cases()) {
            SCOPED_TRACE(c.name);
            core::Script script = base.script;
            c.edit(script, before);
            const PaginatedScript got = repaginate(ts, script, before);
            const PaginatedScript whole = paginate(ts, script);
            expect_same_pagination(got, whole);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            // The pages it did not place anew draw exactly what they drew, the same layouts at
            // the same places: the window redraws only the others.
            const RedonePages redone = pages_redone(before, got);
            ASSERT_LE(redone.first, redone.end);
            ASSERT_LE(redone.end, got.pages.size());
            for (std::size_t p = 0; p < got.pages.size(); ++p) {
                if (p < redone.first || p >= redone.end) {
                    EXPECT_EQ(changed_bands(before, p, got, p), 0) << "page " << p;
                }
            }
            // The whole pagination made the typesetter's cache hold exactly its own layouts; the
            // one after the edit must have left everything it uses in the cache as well.
            const std::uint64_t built = ts.layouts_built();
            (void)repaginate(ts, script, got);
            EXPECT_EQ(ts.layouts_built(), built) << "an unchanged script shaped layouts again";
        }
    }
}

// Edits one after another, each pagination made from the one before (never from a whole one):
// what one pagination remembers of its pass must serve the next as well as a whole one's does.
TEST(IncrementalPagination, ChainedEditsStayEqualToWholePaginations) {
    Typesetter ts = make_typesetter();
    Typesetter whole_ts = make_typesetter();
    for (const Base& base : bases()) {
        SCOPED_TRACE(base.name);
        core::Script script = base.script;
        PaginatedScript last = paginate(ts, script);
        std::mt19937 random(7);
        for (int step = 0; step < 60; ++step) {
            const std::size_t n = script.blocks.size();
            const std::size_t at = random() % std::max<std::size_t>(n, 1);
            const auto kinds = static_cast<int>(BlockKind::Lyric) + 1;
            std::string what;
            switch (n == 0 ? 4 : random() % 8) {
            case 0:
            case 1:
                what = "letter";
                type_at(script.blocks[at], random() % (script.blocks[at].text.size() + 1), "m");
                break;
            case 2:
                what = "split";
                split(script, at);
                break;
            case 3:
                what = "delete";
                if (n > 1) {
                    script.blocks.erase(script.blocks.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 4:
                what = "insert";
                script.blocks.insert(
                    script.blocks.begin() + static_cast<std::ptrdiff_t>(n == 0 ? 0 : at),
                    block(static_cast<BlockKind>(random() % kinds), dialogue_lines(random() % 9)));
                break;
            case 5:
                what = "kind";
                script.blocks[at].kind = static_cast<BlockKind>(random() % kinds);
                break;
            case 6:
                what = "dual";
                script.blocks[at].dual = !script.blocks[at].dual;
                break;
            default:
                what = "lines";
                script.blocks[at].text = action_lines(random() % 12);
                break;
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " at " +
                         std::to_string(at));
            PaginatedScript next = repaginate(ts, script, last);
            expect_same_pagination(next, paginate(whole_ts, script));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            const RedonePages redone = pages_redone(last, next);
            for (std::size_t p = 0; p < next.pages.size(); ++p) {
                if (p < redone.first || p >= redone.end) {
                    EXPECT_EQ(changed_bands(last, p, next, p), 0) << "page " << p;
                }
            }
            last = std::move(next);
        }
    }
}

// A letter typed in the middle of a long script places the pages around it anew and leaves the
// rest as they were: the pages it reports as redone are few, and every other page draws what it
// drew (no band of it differs).
TEST(IncrementalPagination, ALetterRedoesOnlyThePagesAroundIt) {
    Typesetter first = make_typesetter();
    core::Script script = long_script(60);
    const PaginatedScript before = paginate(first, script);
    // The application moves its typesetter into place after the first pagination.
    Typesetter ts = std::move(first);
    core::Block& b = script.blocks[find_kind(script, BlockKind::Action, script.blocks.size() / 2)];
    type_at(b, b.text.size() / 2, "x");
    const PaginatedScript after = repaginate(ts, script, before);
    const RedonePages redone = pages_redone(before, after);
    EXPECT_LE(redone.end - redone.first, 3u);
    EXPECT_GT(redone.first, 0u);
    const std::vector<BandMask> changed = changed_bands(before, after);
    for (std::size_t p = 0; p < after.pages.size(); ++p) {
        if (p < redone.first || p >= redone.end) {
            EXPECT_EQ(changed[p], 0) << "page " << p;
            EXPECT_EQ(changed_bands(before, p, after, p), 0) << "page " << p;
        }
    }
    // Taken from a whole pagination, nothing is known to be the same.
    const PaginatedScript whole = paginate(ts, script);
    const RedonePages all = pages_redone(before, whole);
    EXPECT_EQ(all.first, 0u);
    EXPECT_EQ(all.end, whole.pages.size());
}

// A scene heading at the foot of a page stays there only with room for the start of what follows
// it: when an edit makes that start longer, the heading moves, though the edit lies in the next
// unit. Here the block after a speech turns into more of its dialogue, and the speech's first
// lines no longer fit under the heading.
TEST(IncrementalPagination, KeepingWithTheNextReachesBackOverTheEdit) {
    Typesetter ts = make_typesetter();
    core::Script script = testing::script_of({{BlockKind::Action, action_lines(48)},
                                              {BlockKind::SceneHeading, "int. hall - night"},
                                              {BlockKind::Character, "BOB"},
                                              {BlockKind::Dialogue, "Yes."},
                                              {BlockKind::Action, "No."},
                                              {BlockKind::Action, action_lines(30)}});
    const PaginatedScript before = paginate(ts, script);
    ASSERT_EQ(before.first_page[1], 0u);
    script.blocks[4].kind = BlockKind::Dialogue;
    const PaginatedScript whole = paginate(ts, script);
    ASSERT_EQ(whole.first_page[1], 1u) << "the heading should move to the next page";
    expect_same_pagination(repaginate(ts, script, before), whole);
}

// A pagination of another script, or of no script, serves only as a hint.
TEST(IncrementalPagination, AnyPreviousPaginationGivesTheWholeResult) {
    Typesetter ts = make_typesetter();
    const core::Script script = furnished_script(20);
    const PaginatedScript other = paginate(ts, urdu_script(12));
    expect_same_pagination(repaginate(ts, script, other), paginate(ts, script));
    expect_same_pagination(repaginate(ts, script, PaginatedScript{}), paginate(ts, script));
    Typesetter another = make_typesetter();
    const PaginatedScript elsewhere = paginate(another, script);
    expect_same_pagination(repaginate(ts, script, elsewhere), paginate(ts, script));
}

// The blocks an edit replaced, found by comparing the scripts, as an editor would record them.
core::ReplacedBlocks replaced_between(const core::Script& before, const core::Script& after) {
    const std::size_t common = std::min(before.blocks.size(), after.blocks.size());
    std::size_t first = 0;
    while (first < common && before.blocks[first] == after.blocks[first]) {
        ++first;
    }
    std::size_t tail = 0;
    while (tail < common - first && before.blocks[before.blocks.size() - 1 - tail] ==
                                        after.blocks[after.blocks.size() - 1 - tail]) {
        ++tail;
    }
    return {first, before.blocks.size() - first - tail, after.blocks.size() - first - tail};
}

// The same edits as above with the replaced blocks told rather than found: exactly the edited
// ones, or a few more on either side, as merged edits give.
TEST(IncrementalPagination, TheReplacedBlocksGiveTheWholePaginationAfterEveryEdit) {
    Typesetter ts = make_typesetter();
    for (const Base& base : bases()) {
        SCOPED_TRACE(base.name);
        const PaginatedScript before = paginate(ts, base.script);
        for (const EditCase& c : edit_cases()) {
            SCOPED_TRACE(c.name);
            core::Script script = base.script;
            c.edit(script, before);
            const core::ReplacedBlocks tight = replaced_between(base.script, script);
            core::ReplacedBlocks wide = tight;
            const std::size_t more = std::min<std::size_t>(wide.first, 3);
            wide.first -= more;
            wide.removed += more;
            wide.inserted += more;
            const std::size_t after = std::min<std::size_t>(
                {3, base.script.blocks.size() - wide.first - wide.removed,
                 script.blocks.size() - wide.first - wide.inserted});
            wide.removed += after;
            wide.inserted += after;
            const PaginatedScript whole = paginate(ts, script);
            for (const core::ReplacedBlocks& replaced : {tight, wide}) {
                SCOPED_TRACE("blocks " + std::to_string(replaced.first) + " +" +
                             std::to_string(replaced.inserted) + " -" +
                             std::to_string(replaced.removed));
                const PaginatedScript got = repaginate(ts, script, before, replaced);
                expect_same_pagination(got, whole);
                if (::testing::Test::HasFatalFailure()) {
                    return;
                }
                const RedonePages redone = pages_redone(before, got);
                for (std::size_t p = 0; p < got.pages.size(); ++p) {
                    if (p < redone.first || p >= redone.end) {
                        EXPECT_EQ(changed_bands(before, p, got, p), 0) << "page " << p;
                    }
                }
                // Whatever it left in the cache, the next pagination finds all it uses there.
                const std::uint64_t built = ts.layouts_built();
                (void)repaginate(ts, script, got, core::ReplacedBlocks{});
                (void)repaginate(ts, script, got);
                EXPECT_EQ(ts.layouts_built(), built) << "an unchanged script shaped layouts again";
            }
        }
    }
}

// Edits one after another, each pagination made from the one before with the blocks each edit
// replaced: what such a pagination carries over (units, flags, first pages, what it left in
// the cache) must serve the next one for hundreds of keystrokes, including the compared one
// that comes after many.
TEST(IncrementalPagination, ChainedEditsWithTheirReplacedBlocksStayEqualToWholePaginations) {
    Typesetter ts = make_typesetter();
    Typesetter whole_ts = make_typesetter();
    for (const Base& base : bases()) {
        SCOPED_TRACE(base.name);
        core::Script script = base.script;
        PaginatedScript last = paginate(ts, script);
        std::mt19937 random(13);
        const int steps = base.script.settings.scene_numbers ? 20 : 300;
        int compared = 0;
        for (int step = 0; step < steps; ++step) {
            const std::size_t n = script.blocks.size();
            const std::size_t at = random() % std::max<std::size_t>(n, 1);
            const auto kinds = static_cast<int>(BlockKind::Lyric) + 1;
            std::string what;
            core::ReplacedBlocks replaced{at, 1, 1};
            switch (n == 0 ? 4 : random() % 16) {
            case 0:
                what = "split";
                split(script, at);
                replaced.inserted = 2;
                break;
            case 1:
                what = "join";
                if (at + 1 < n) {
                    script.blocks[at].text += script.blocks[at + 1].text;
                    script.blocks.erase(script.blocks.begin() + static_cast<std::ptrdiff_t>(at) +
                                        1);
                    replaced.removed = 2;
                }
                break;
            case 2:
                what = "paste";
                for (int k = 0; k < 3; ++k) {
                    script.blocks.insert(
                        script.blocks.begin() + static_cast<std::ptrdiff_t>(at),
                        block(static_cast<BlockKind>(random() % kinds), dialogue_lines(1 + k)));
                }
                replaced = {at, 0, 3};
                break;
            case 3:
                what = "delete";
                if (n > 1) {
                    script.blocks.erase(script.blocks.begin() + static_cast<std::ptrdiff_t>(at));
                    replaced.inserted = 0;
                }
                break;
            case 4:
                what = "kind";
                script.blocks[at].kind = static_cast<BlockKind>(random() % kinds);
                break;
            case 5:
                what = "dual";
                script.blocks[at].dual = !script.blocks[at].dual;
                break;
            case 6:
                what = "lines";
                script.blocks[at].text = action_lines(random() % 12);
                break;
            default:
                what = "letter";
                type_at(script.blocks[at], random() % (script.blocks[at].text.size() + 1), "m");
                break;
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " at " +
                         std::to_string(at));
            const std::uint64_t generation = ts.generation();
            PaginatedScript next = repaginate(ts, script, last, replaced);
            compared += ts.generation() != generation;
            expect_same_pagination(next, paginate(whole_ts, script));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            const RedonePages redone = pages_redone(last, next);
            for (std::size_t p = 0; p < next.pages.size(); ++p) {
                if (p < redone.first || p >= redone.end) {
                    EXPECT_EQ(changed_bands(last, p, next, p), 0) << "page " << p;
                }
            }
            last = std::move(next);
        }
        // Without scene numbers only the pagination after many keystrokes compares every block.
        if (!base.script.settings.scene_numbers) {
            EXPECT_LE(compared, 2) << "blocks compared though the replaced ones were known";
        }
    }
}

// A range that misses an edited block would give pages that are not the script's; a debug build
// stops there rather than show them.
TEST(IncrementalPaginationDeathTest, AWrongRangeStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Typesetter ts = make_typesetter();
    core::Script script = long_script(8);
    const PaginatedScript before = paginate(ts, script);
    const std::size_t edited = find_kind(script, BlockKind::Action, script.blocks.size() / 2);
    type_at(script.blocks[edited], 0, "x");
    EXPECT_DEBUG_DEATH((void)repaginate(ts, script, before, core::ReplacedBlocks{0, 1, 1}),
                       "do not cover");
}

} // namespace
} // namespace darv::layout

namespace darv::layout {
namespace {

// A script of about 1,000 pages of one-line action blocks, every page holding the same number
// of them: a line added near the start pushes every later page by a line, and the page breaks
// never agree again.
core::Script uniform_script(std::size_t blocks) {
    core::Script s;
    for (std::size_t i = 0; i < blocks; ++i) {
        s.blocks.push_back(block(BlockKind::Action, "She waits by the window " + std::to_string(i)));
    }
    return s;
}

// A long script is paginated after edits near its start, in its middle and at its end, told the
// replaced blocks and not: each result is the whole pagination of the edited script. The pages
// an edit did not reach are the previous pagination's own pages, their items shared, not copied.
TEST(IncrementalPagination, ALongScriptAfterAnEditEqualsItsWholePagination) {
    Typesetter ts = make_typesetter();
    core::Script locked = long_script(1400);
    // Locked pages before and after the edits: an edit before a lock changes the labels of the
    // pages up to it.
    for (std::size_t i : {std::size_t{400}, locked.blocks.size() / 2, locked.blocks.size() - 300}) {
        const std::size_t at = find_kind(locked, BlockKind::SceneHeading, i);
        locked.blocks[at].page_lock = core::PageLock{std::to_string(at / 10), false};
    }
    struct LongBase {
        const char* name;
        core::Script script;
    };
    const LongBase long_bases[] = {
        {"scenes", long_script(1400)},
        {"locked pages", locked},
        {"one-line blocks", uniform_script(27000)},
    };
    struct Case {
        const char* name;
        Edit edit;
        bool shares_after = false; // the pages after the edit's are the previous ones, shared
    };
    auto letter_at = [](double where) {
        return [where](core::Script& s, const PaginatedScript&) {
            const auto from = static_cast<std::size_t>(where * double(s.blocks.size()));
            core::Block& b = s.blocks[find_kind(s, BlockKind::Action, from)];
            type_at(b, b.text.size() / 2, "x");
        };
    };
    const Case cases[] = {
        {"a letter near the start", letter_at(0.01), true},
        {"a letter in the middle", letter_at(0.5), true},
        {"a letter near the end", letter_at(0.99), true},
        {"a line added near the start",
         [](core::Script& s, const PaginatedScript&) {
             core::Block& b = s.blocks[find_kind(s, BlockKind::Action, 40)];
             b.text += " and then she turns to the door and walks out into the rain again";
         }},
        {"a block added in the middle",
         [](core::Script& s, const PaginatedScript&) { split(s, find_kind(s, BlockKind::Action, s.blocks.size() / 2)); }},
        {"a block taken out near the start",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks.erase(s.blocks.begin() + static_cast<std::ptrdiff_t>(find_kind(s, BlockKind::Action, 30)));
         }},
        {"a page lock added near the start",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks[find_kind(s, BlockKind::Action, 200)].page_lock = core::PageLock{"3A", false};
         }},
        {"the first locked page's label changed",
         [](core::Script& s, const PaginatedScript&) {
             for (core::Block& b : s.blocks) {
                 if (b.page_lock) {
                     b.page_lock->label = "99";
                     break;
                 }
             }
         }},
        {"the first page lock taken out",
         [](core::Script& s, const PaginatedScript&) {
             for (core::Block& b : s.blocks) {
                 if (b.page_lock) {
                     b.page_lock.reset();
                     break;
                 }
             }
         }},
        {"a forced page break near the start",
         [](core::Script& s, const PaginatedScript&) {
             s.blocks[find_kind(s, BlockKind::Action, 100)].page_break_before = true;
         }},
    };
    for (const LongBase& base : long_bases) {
        SCOPED_TRACE(base.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Made again for each edit: the edits before left other layouts in the cache.
            const PaginatedScript before = paginate(ts, base.script);
            ASSERT_GT(before.pages.size(), 900u);
            core::Script script = base.script;
            c.edit(script, before);
            const PaginatedScript whole = paginate(ts, script);
            const core::ReplacedBlocks replaced = replaced_between(base.script, script);
            for (bool told : {false, true}) {
                SCOPED_TRACE(told ? "told the replaced blocks" : "compared");
                const PaginatedScript got = told ? repaginate(ts, script, before, replaced)
                                                 : repaginate(ts, script, before);
                expect_same_pagination(got, whole);
                if (::testing::Test::HasFatalFailure()) {
                    return;
                }
                const RedonePages redone = pages_redone(before, got);
                if (c.shares_after) {
                    EXPECT_LT(redone.end - redone.first, 4u);
                    for (std::size_t p = 0; p < got.pages.size(); ++p) {
                        if (p < redone.first || p >= redone.end) {
                            ASSERT_TRUE(got.pages[p].items.shares(before.pages[p].items))
                                << "page " << p << " was copied";
                        }
                    }
                }
            }
        }
    }
}


// An Enter or a Backspace that joins two blocks moves the index of every block after it, and the
// furniture layouts of every page: the pages the pass did not place anew keep the previous
// pagination's lists of items and read them through the moves. Several such keys in a row, each
// pagination made from the one before, must still give the whole pagination, on scripts whose
// pages carry what an index move can break: locked pages with labels such as 12A after the edit,
// revision marks and their header, Urdu pages with Urdu numerals, and a script of one-line blocks
// whose page breaks never agree again after the edit.
TEST(IncrementalPagination, EnterAndBackspaceShareThePagesTheyMove) {
    Typesetter ts = make_typesetter();
    Typesetter whole_ts = make_typesetter();
    core::Script locked = long_script(400);
    for (std::size_t i : {std::size_t{100}, locked.blocks.size() / 2 + 40,
                          locked.blocks.size() - 200}) {
        const std::size_t at = find_kind(locked, BlockKind::SceneHeading, i);
        locked.blocks[at].page_lock = core::PageLock{std::to_string(at / 30) + "A", false};
    }
    core::Script revised = long_script(400);
    revised.settings.revision = 3;
    for (std::size_t i = 0; i < revised.blocks.size(); i += 37) {
        revised.blocks[i].revision = 3;
    }
    const Base long_bases[] = {
        {"English", long_script(400)},
        {"locked pages", locked},
        {"revised", revised},
        {"Urdu", urdu_script(400)},
        {"one-line blocks", uniform_script(9000)},
    };
    // Each step: the block split or joined, as a fraction of the script.
    struct Step {
        double where;
        bool enter;
    };
    const Step steps[] = {{0.5, true},  {0.5, true},  {0.5, false}, {0.1, true},
                          {0.9, false}, {0.5, false}, {0.02, true}};
    for (const Base& base : long_bases) {
        SCOPED_TRACE(base.name);
        core::Script script = base.script;
        PaginatedScript last = paginate(ts, script);
        ASSERT_GT(last.pages.size(), 200u);
        std::size_t shared_before = 0;
        std::size_t shared_after = 0;
        for (std::size_t k = 0; k < std::size(steps); ++k) {
            const Step& step = steps[k];
            SCOPED_TRACE("step " + std::to_string(k));
            const std::size_t at = find_kind(
                script, base.script.blocks[0].kind == BlockKind::Action ? BlockKind::Action
                                                                         : BlockKind::Dialogue,
                static_cast<std::size_t>(step.where * double(script.blocks.size())));
            core::ReplacedBlocks replaced{at, 1, 2};
            if (step.enter) {
                split(script, at);
            } else {
                script.blocks[at].text += " " + script.blocks[at + 1].text;
                script.blocks.erase(script.blocks.begin() + static_cast<std::ptrdiff_t>(at) + 1);
                replaced = {at, 2, 1};
            }
            for (bool told : {true, false}) {
                SCOPED_TRACE(told ? "told the replaced blocks" : "compared");
                PaginatedScript next =
                    told ? repaginate(ts, script, last, replaced) : repaginate(ts, script, last);
                expect_same_pagination(next, paginate(whole_ts, script));
                if (::testing::Test::HasFatalFailure()) {
                    return;
                }
                const RedonePages redone = pages_redone(last, next);
                for (std::size_t p = 0; p < next.pages.size(); ++p) {
                    if (p < redone.first || p >= redone.end) {
                        EXPECT_EQ(changed_bands(last, p, next, p), 0) << "page " << p;
                        if (next.pages[p].items.shares_list(last.pages[p].items)) {
                            ++(p < redone.first ? shared_before : shared_after);
                        } else if (!next.pages[p].items.empty()) {
                            ADD_FAILURE() << "page " << p << " was copied";
                        }
                    }
                }
                if (told) {
                    last = std::move(next);
                }
            }
        }
        // The pages before each edit are kept; those after it as well where the page breaks
        // agree again.
        EXPECT_GT(shared_before, 0u);
        if (std::string_view(base.name) != "one-line blocks") {
            EXPECT_GT(shared_after, 0u);
        }
    }
}

} // namespace
} // namespace darv::layout
