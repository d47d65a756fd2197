#include "support/fonts.h"
#include "support/same_layout.h"

#include <darv/layout/shape_cache.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darv::layout {
namespace {

using testing::expect_same_layout;
using testing::make_typesetter;

// Urdu paragraphs of the length drama serials have, from the sample script's sentences, with
// digits, punctuation, English words and emphasis in places.
std::vector<std::string> urdu_paragraphs() {
    const std::vector<std::string> sentences = {
        "بارش کی آواز۔ ایک پرانا پنکھا آہستہ آہستہ گھوم رہا ہے۔",
        "میز پر چائے کی دو پیالیاں رکھی ہیں۔",
        "اتنی بارش تو پچھلے ۱۲ سال میں نہیں ہوئی۔",
        "بجلی بھی گئی ہوئی ہے۔ موم بتی کہاں رکھی ہے؟",
        "الماری کے دوسرے خانے میں۔ اور سنو، دروازہ بند کر دینا۔",
        "پانی گھٹنوں تک ہے۔ ایک رکشہ پھنسا ہوا ہے۔ ڈرائیور، عمران (۳۵)، چھتری کے بغیر کھڑا ہے۔",
        "کوئی ہے؟ ذرا دھکا لگا دو! Kamran opens the cupboard.",
        "یہ گھر بھی ہماری طرح بوڑھا ہو گیا ہے 2026 میں۔",
    };
    std::vector<std::string> out = sentences;
    for (std::size_t n = 0; n < 12; ++n) {
        std::string p;
        for (std::size_t k = 0; k < 3 + n % 5; ++k) {
            p += sentences[(n * 3 + k) % sentences.size()];
            p += n % 4 == 1 ? "  " : " ";
        }
        out.push_back(p);
    }
    return out;
}

struct Request {
    std::string text;
    std::vector<core::Mark> marks;
    bool rtl;
    float width;
    TextAlign align;
};

std::vector<Request> requests() {
    std::vector<Request> out;
    for (const std::string& p : urdu_paragraphs()) {
        out.push_back({p, {}, true, 432, TextAlign::Start});
        out.push_back({p, {}, true, 252, TextAlign::Start});
        out.push_back({p, {}, false, 252, TextAlign::Centre});
        core::Mark bold;
        bold.range = {3, std::uint64_t(p.size() / 2)};
        bold.emphasis.bold = true;
        core::Mark italic;
        italic.range = {std::uint64_t(p.size() / 3), std::uint64_t(p.size())};
        italic.emphasis.italic = true;
        out.push_back({p, {bold}, true, 252, TextAlign::Start});
        out.push_back({p, {italic}, true, 252, TextAlign::Start});
    }
    out.push_back({"INT. RICKSHAW - CONTINUOUS  Rain hammers the canvas roof. IMRAN wipes the "
                   "mirror with his sleeve.",
                   {},
                   false,
                   432,
                   TextAlign::Start});
    return out;
}

TEST(ShapeCache, LayoutsEqualThoseShapedWithoutIt) {
    const auto all = requests();
    // Each pass lays out with a typesetter of its own, as the program's engines share the one
    // cache: a result must not depend on which engine's fonts shaped it first.
    std::vector<TextLayoutPtr> reference;
    set_shape_cache_enabled(false);
    {
        Typesetter ts = make_typesetter();
        for (const Request& r : all) {
            reference.push_back(
                ts.layout_styled_text(r.text, r.marks, r.rtl, r.width, r.align, 12, {}));
        }
    }
    set_shape_cache_enabled(true);
    clear_shape_cache();
    // Twice: the first round fills the cache (words repeat across paragraphs), the second
    // answers every word from it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Typesetter ts = make_typesetter();
        const ShapeCacheStats before = shape_cache_stats();
        for (std::size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(all[i].text);
            const Request& r = all[i];
            expect_same_layout(*reference[i], *ts.layout_styled_text(r.text, r.marks, r.rtl,
                                                                     r.width, r.align, 12, {}));
        }
        const ShapeCacheStats after = shape_cache_stats();
        EXPECT_GT(after.hits, before.hits);
        if (round == 1) {
            EXPECT_EQ(after.misses, before.misses) << "every word was shaped before";
        }
    }
}

TEST(ShapeCache, EditReshapesOnlyTheChangedWord) {
    const std::string paragraph = urdu_paragraphs().back();
    Typesetter ts = make_typesetter();
    ts.layout_styled_text(paragraph, {}, true, 252, TextAlign::Start, 12, {});
    std::string edited = paragraph;
    // A letter typed at the end of the first word.
    edited.insert(edited.find(' '), "ا");
    const ShapeCacheStats before = shape_cache_stats();
    TextLayoutPtr got = ts.layout_styled_text(edited, {}, true, 252, TextAlign::Start, 12, {});
    const ShapeCacheStats after = shape_cache_stats();
    // The changed word, and the neighbours that see it within their five characters of context
    // (Pango may shape an item twice while breaking lines).
    EXPECT_LE(after.misses - before.misses, 8u);
    EXPECT_GT(after.hits - before.hits, 40u);

    set_shape_cache_enabled(false);
    TextLayoutPtr reference =
        ts.layout_styled_text(edited, {}, true, 252, TextAlign::Start, 12, {});
    set_shape_cache_enabled(true);
    expect_same_layout(*reference, *got);
}

// Left-to-right lines are cut from their run's whole shaping where HarfBuzz says the cut is
// safe, and shaped again where it is not or the run changes font or style: either way the
// layouts are those shaped without the cache, with accents, marks, words broken inside and
// English runs inside an Urdu line.
TEST(ShapeCache, LeftToRightLinesEqualThoseShapedAlone) {
    const std::string action =
        "Rain hammers the canvas roof of the rickshaw. IMRAN (35) wipes the mirror with his "
        "sleeve, looks back at the flooded road and sighs. AVAWAY To. Ty. LT. \"We'll wait,\" "
        "he says - to nobody - and turns the key again.";
    struct Case {
        std::string_view name;
        std::string text;
        std::vector<core::Mark> marks;
        bool rtl;
        float width;
    };
    auto mark = [](std::uint64_t a, std::uint64_t b, bool bold, bool italic, bool underline) {
        core::Mark m;
        m.range = {a, b};
        m.emphasis.bold = bold;
        m.emphasis.italic = italic;
        m.emphasis.underline = underline;
        return m;
    };
    const std::vector<Case> cases = {
        {"action at the page's width", action, {}, false, 432},
        {"dialogue width", action, {}, false, 252},
        {"a few words a line", action, {}, false, 90},
        {"bold and italic words", action, {mark(5, 20, true, false, false),
                                           mark(60, 90, false, true, false),
                                           mark(100, 140, false, false, true)}, false, 252},
        {"combining marks and accents",
         "Cafe\u0301 re\u0301sume\u0301 na\u00efve co\u00f6perate fac\u0327ade "
         "e\u0301le\u0300ve cafe\u0301 re\u0301sume\u0301 na\u00efve fac\u0327ade",
         {}, false, 90},
        {"a word longer than the line", "SUPERCALIFRAGILISTICEXPIALIDOCIOUSLYWONDERFULWORD and "
                                        "more words after it to fill the lines",
         {}, false, 90},
        {"English inside an Urdu line",
         "کوئی ہے؟ Kamran opens the cupboard and looks for the candles in the dark. ذرا دھکا",
         {}, true, 150},
    };
    std::vector<TextLayoutPtr> reference;
    set_shape_cache_enabled(false);
    {
        Typesetter ts = make_typesetter();
        for (const Case& c : cases) {
            reference.push_back(
                ts.layout_styled_text(c.text, c.marks, c.rtl, c.width, TextAlign::Start, 12, {}));
        }
    }
    set_shape_cache_enabled(true);
    clear_shape_cache();
    Typesetter ts = make_typesetter();
    const ShapeCacheStats before = shape_cache_stats();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Case& c = cases[i];
        expect_same_layout(*reference[i], *ts.layout_styled_text(c.text, c.marks, c.rtl, c.width,
                                                                 TextAlign::Start, 12, {}));
    }
    EXPECT_GT(shape_cache_stats().slices - before.slices, 20u) << "lines were shaped again";
}

} // namespace
} // namespace darv::layout
