#include "support/fonts.h"
#include "support/same_layout.h"

#include <darv/layout/shape_cache.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <thread>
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

// A face over the shipped regular face's tables and a COLR table giving glyph 5 two layers
// (glyphs 7 and 8, colours 0 and 1).
hb_face_t* colour_face() {
    auto put16 = [](std::string& out, unsigned value) {
        out += char((value >> 8) & 0xFF);
        out += char(value & 0xFF);
    };
    auto put32 = [&](std::string& out, unsigned value) {
        put16(out, value >> 16);
        put16(out, value & 0xFFFF);
    };
    std::string colr;
    put16(colr, 0);  // version
    put16(colr, 1);  // base glyphs
    put32(colr, 14); // to the base glyphs
    put32(colr, 20); // to the layers
    put16(colr, 2);  // layers
    put16(colr, 5);  // base glyph 5: layers 0 and 1
    put16(colr, 0);
    put16(colr, 2);
    put16(colr, 7);
    put16(colr, 0);
    put16(colr, 8);
    put16(colr, 1);
    std::string cpal;
    put16(cpal, 0);  // version
    put16(cpal, 2);  // entries a palette
    put16(cpal, 1);  // palettes
    put16(cpal, 2);  // colours
    put32(cpal, 14); // to the colours
    put16(cpal, 0);  // the palette's first colour
    cpal += std::string("\x00\x00\xFF\xFF\xFF\x00\x00\xFF", 8);

    hb_blob_t* file = hb_blob_create_from_file(DARV_FONTS_DIR "/CourierPrime-Regular.ttf");
    hb_face_t* shipped = hb_face_create(file, 0);
    hb_blob_destroy(file);
    hb_face_t* face = hb_face_builder_create();
    for (const char* tag : {"maxp", "head", "cmap", "hmtx", "hhea"}) {
        const hb_tag_t t = hb_tag_from_string(tag, 4);
        hb_blob_t* table = hb_face_reference_table(shipped, t);
        hb_face_builder_add_table(face, t, table);
        hb_blob_destroy(table);
    }
    hb_face_destroy(shipped);
    for (const auto& [tag, bytes] : {std::pair{"COLR", &colr}, std::pair{"CPAL", &cpal}}) {
        hb_blob_t* table = hb_blob_create(bytes->data(), unsigned(bytes->size()),
                                          HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(face, hb_tag_from_string(tag, 4), table);
        hb_blob_destroy(table);
    }
    return face;
}

// Pango asks of every glyph it shapes whether it is a colour glyph, and the answers are kept
// for the face last asked about: each face must still get its own, whichever face was asked
// before, on another thread, and after the face asked before is let go of.
TEST(ShapeCache, ColourGlyphQuestionsGetEachFacesOwnAnswers) {
    hb_blob_t* file = hb_blob_create_from_file(DARV_FONTS_DIR "/CourierPrime-Regular.ttf");
    hb_face_t* plain = hb_face_create(file, 0);
    hb_blob_destroy(file);
    ASSERT_GT(hb_face_get_glyph_count(plain), 8u);

    struct Layers {
        unsigned total = 0;
        unsigned count = 0;
        std::vector<std::pair<hb_codepoint_t, unsigned>> layers;
    };
    auto layers_of = [](hb_face_t* face, hb_codepoint_t glyph) {
        hb_ot_color_layer_t got[4] = {};
        Layers out;
        out.count = 4;
        out.total = hb_ot_color_glyph_get_layers(face, glyph, 0, &out.count, got);
        for (unsigned i = 0; i < out.count && i < 4; ++i) {
            out.layers.emplace_back(got[i].glyph, got[i].color_index);
        }
        return out;
    };
    const std::vector<std::pair<hb_codepoint_t, unsigned>> two = {{7, 0}, {8, 1}};
    auto check = [&](hb_face_t* colour) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const Layers from_plain = layers_of(plain, 5);
            EXPECT_EQ(from_plain.total, 0u);
            EXPECT_EQ(from_plain.count, 0u);
            EXPECT_FALSE(hb_ot_color_has_png(plain));
            EXPECT_FALSE(hb_ot_color_has_svg(plain));
            const Layers from_colour = layers_of(colour, 5);
            EXPECT_EQ(from_colour.total, 2u);
            EXPECT_EQ(from_colour.layers, two);
            EXPECT_EQ(layers_of(colour, 6).total, 0u);
            EXPECT_FALSE(hb_ot_color_has_png(colour));
            EXPECT_FALSE(hb_ot_color_has_svg(colour));
            // No room for the layers: only their count.
            EXPECT_EQ(hb_ot_color_glyph_get_layers(colour, 5, 0, nullptr, nullptr), 2u);
        }
    };
    hb_face_t* colour = colour_face();
    ASSERT_TRUE(hb_ot_color_has_layers(colour));
    check(colour);
    std::thread([&] { check(colour); }).join();
    hb_face_destroy(colour);
    // The next face may well be given the address of the one let go of.
    hb_face_t* again = colour_face();
    check(again);
    hb_face_destroy(again);
    EXPECT_EQ(layers_of(plain, 5).total, 0u);
    hb_face_destroy(plain);
}

} // namespace
} // namespace darv::layout
