// A long paragraph laid out again after an edit, from its layout before the edit, must be the
// layout a fresh start gives, line for line and glyph for glyph, while only the stretch around
// the edit is laid out again.

#include "engine.h"
#include "support/fonts.h"
#include "support/same_layout.h"
#include "support/scripts.h"

#include <darv/core/emphasis.h>
#include <darv/core/script.h>
#include <darv/core/text.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace darv::layout {
namespace {

using testing::expect_same_layout;
using testing::make_typesetter;
using testing::shipped_fonts;

// A speech of `words` words drawn from `vocabulary` in a fixed, uneven order, a sentence end
// every few words, so that lines break at many different places.
std::string speech(const std::vector<std::string>& vocabulary, std::size_t words,
                   const std::string& stop) {
    std::string out;
    std::uint32_t state = 12345;
    for (std::size_t w = 0; w < words; ++w) {
        state = state * 1103515245u + 12345u;
        if (w > 0) {
            out += ' ';
        }
        out += vocabulary[(state >> 16) % vocabulary.size()];
        if ((state >> 8) % 9 == 0) {
            out += stop;
        }
    }
    return out + stop;
}

const std::vector<std::string> english_words = {
    "the",  "rain", "against", "window", "Nasreen", "waits", "for", "a",     "letter",
    "that", "never", "comes",  "and",    "I",       "know", "it",  "mother", "said",
    "so",   "we",   "kept",    "walking", "towards", "the", "old", "bridge", "unbelievable"};
const std::vector<std::string> urdu_words = {
    "بارش", "کی",  "آواز", "ایک",  "پرانا", "پنکھا", "آہستہ", "گھوم", "رہا",   "ہے",
    "میں", "نے",  "کہا",  "تم",   "کہاں",  "تھے",   "امی",   "دروازہ", "کھولو", "بجلی",
    "چلی", "گئی", "سڑک",  "پر",   "خاموشی", "تھی",  "شہر",   "روشنیاں"};
// Urdu with English names and numbers in it, and English with Urdu phrases.
const std::vector<std::string> urdu_mixed_words = {
    "بارش", "کی",   "آواز", "Karachi", "میں", "2024", "ایک", "پرانا", "TV", "پنکھا",
    "آہستہ", "(OK)", "گھوم", "رہا",    "ہے",   "۱۲۳", "امی",  "دروازہ"};
const std::vector<std::string> english_mixed_words = {
    "the", "rain", "کی آواز", "against", "window", "12:30", "Nasreen", "بجلی", "waits",
    "for", "a",    "letter",  "(اچھا)",  "and",    "so",    "we"};

struct Paragraph {
    std::string text;
    std::vector<core::Mark> marks;
    bool rtl = false;
};

bool rtl_of(const std::string& text, bool urdu) {
    core::Block b;
    b.text = text;
    return b.is_rtl(urdu);
}

// Offset of the first space at or after `at`: edits land between words, as typing does.
std::size_t space_after(const std::string& text, std::size_t at) {
    while (at < text.size() && text[at] != ' ') {
        ++at;
    }
    return at;
}

core::Mark bold_mark(std::uint64_t start, std::uint64_t end) {
    core::Mark m;
    m.range = {start, end};
    m.emphasis.bold = true;
    return m;
}

TEST(EditedParagraph, LaysOutAsAFreshLayoutWould) {
    struct Base {
        const char* name;
        std::string text;
        bool urdu;
        float width;
        TextAlign align;
    };
    const Base bases[] = {
        {"English speech", speech(english_words, 3000, "."), false, 252, TextAlign::Start},
        {"Urdu speech", speech(urdu_words, 3000, "۔"), true, 252, TextAlign::Start},
        {"Urdu with English and digits", speech(urdu_mixed_words, 1500, "۔"), true, 252,
         TextAlign::Start},
        {"English with Urdu", speech(english_mixed_words, 1500, "."), false, 432,
         TextAlign::Start},
        {"centred English", speech(english_words, 1200, "."), false, 432, TextAlign::Centre},
    };
    struct Edit {
        const char* name;
        std::function<void(Paragraph&)> apply;
        bool typing = true; // a keystroke's edit, laid out again near the edit only
    };
    // Edits as the editor makes them: marks move with the text.
    auto insert = [](Paragraph& p, std::size_t at, const std::string& what) {
        p.marks = core::marks_after_insert(p.marks, at, what.size());
        p.text.insert(at, what);
    };
    auto erase = [](Paragraph& p, std::size_t at, std::size_t length) {
        p.marks = core::marks_after_delete(p.marks, at, at + length);
        p.text.erase(at, length);
    };
    auto insert_at = [&](std::function<std::size_t(const std::string&)> where, std::string what) {
        return [=](Paragraph& p) { insert(p, where(p.text), what); };
    };
    const auto middle = [](const std::string& t) { return space_after(t, t.size() / 2); };
    const auto start = [](const std::string&) { return std::size_t{0}; };
    const auto end = [](const std::string& t) { return t.size(); };
    const Edit edits[] = {
        {"a letter at the start", insert_at(start, "x")},
        {"an Urdu letter at the start", insert_at(start, "ب")},
        {"a letter in the middle", insert_at(middle, "x")},
        {"an Urdu letter in the middle", insert_at(middle, "ا")},
        {"a letter at the end", insert_at(end, "x")},
        {"an Urdu letter at the end", insert_at(end, "ی")},
        {"the first letter deleted",
         [&](Paragraph& p) { erase(p, 0, core::utf8_sequence_length(p.text, 0)); }},
        {"a word deleted in the middle",
         [&](Paragraph& p) {
             const std::size_t at = middle(p.text);
             erase(p, at, space_after(p.text, at + 1) - at);
         }},
        {"a long word in the middle moves the breaks after it",
         insert_at(middle, " extraordinarily-long-hyphenated-word-to-rebreak"), false},
        {"a space after a sentence", insert_at(middle, "  "), false},
        {"a line break in the middle", insert_at(middle, "\n"), false},
        {"three hundred bytes pasted in the middle",
         [&](Paragraph& p) {
             const std::size_t from = space_after(p.text, 100);
             insert(p, middle(p.text), p.text.substr(from, space_after(p.text, from + 300) - from));
         }, false},
        {"a word made bold in the middle",
         [&](Paragraph& p) {
             const std::size_t at = middle(p.text) + 1;
             p.marks.push_back(bold_mark(at, space_after(p.text, at)));
         }},
        {"a letter typed at the end of an emphasised word",
         [&](Paragraph& p) { insert(p, p.marks.front().range.end, "q"); }},
        {"a word that turns the paragraph's direction",
         [&](Paragraph& p) { insert(p, 0, p.rtl ? "OK " : "ٹھیک "); }},
    };
    const auto has_arabic = [](const std::string& t) {
        return t.find("\xD8") != std::string::npos || t.find("\xD9") != std::string::npos ||
               t.find("\xDA") != std::string::npos || t.find("\xDB") != std::string::npos;
    };

    Engine engine(shipped_fonts(), default_font_settings());
    const float size = default_font_settings().size;
    for (const Base& base : bases) {
        SCOPED_TRACE(base.name);
        Paragraph before{base.text, {}, rtl_of(base.text, base.urdu)};
        // An emphasised word a third of the way in: bold in English, underlined in Urdu.
        const std::size_t mark_at = space_after(before.text, before.text.size() / 3 - 40) + 1;
        core::Mark emphasis = bold_mark(mark_at, space_after(before.text, before.text.size() / 3));
        if (has_arabic(before.text)) {
            emphasis.emphasis = {false, false, true};
        }
        before.marks.push_back(emphasis);
        ASSERT_TRUE(lays_out_in_pieces(before.text));
        const TextLayoutPtr prior = engine.build(before.text, before.marks, before.rtl, base.width,
                                                 base.align, size, {});
        ASSERT_GT(prior->lines.size(), 40u);
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            Paragraph after = before;
            edit.apply(after);
            after.rtl = rtl_of(after.text, base.urdu);
            const PriorLayout from{prior.get(), before.text, &before.marks};
            const std::uint64_t bytes = bytes_laid_out();
            const TextLayoutPtr edited = engine.build(after.text, after.marks, after.rtl,
                                                      base.width, base.align, size, {}, &from);
            const std::uint64_t laid_again = bytes_laid_out() - bytes;
            const TextLayoutPtr fresh = engine.build(after.text, after.marks, after.rtl,
                                                     base.width, base.align, size, {});
            expect_same_layout(*fresh, *edited);
            // Laid out again from the start: a new direction, or a new line height (the first
            // Urdu letter in an English paragraph).
            const bool whole = after.rtl != before.rtl ||
                               has_arabic(after.text) != has_arabic(before.text);
            // Other edits move the line breaks after them until the lines meet the prior's
            // again, however far that is.
            if (whole) {
                EXPECT_GE(laid_again, after.text.size());
            } else {
                EXPECT_LT(laid_again, edit.typing ? after.text.size() / 4 : after.text.size())
                    << "laid out again, of " << after.text.size();
            }
        }
    }
}

// Emphasis does not stop a long paragraph from being laid out in pieces: with bold, italic and
// underlined runs at its start, in its middle and at its end, an edit inside a run, beside one
// or across one lays out only around the edit, and gives the layout Pango gives the whole
// paragraph at once: the same line breaks, glyphs, positions and clusters. The text has two
// spaces after some sentences, which a wrapped line may hold at its end.
TEST(EditedParagraph, EmphasisedParagraphIsLaidOutInPiecesAsAWholeLayoutWould) {
    struct Base {
        const char* name;
        bool urdu;
        core::Emphasis emphasis;
    };
    const Base bases[] = {
        {"English, bold", false, {true, false, false}},
        {"English, italic and underlined", false, {false, true, true}},
        {"Urdu, bold", true, {true, false, false}},
        {"Urdu, italic", true, {false, true, false}},
        {"Urdu, bold italic underlined", true, {true, true, true}},
    };
    struct Edit {
        const char* name;
        // The position of the edit, given the text and the middle run's [start, end).
        std::size_t (*at)(const std::string&, std::size_t, std::size_t);
        bool erase_across = false; // takes out the bytes from there to past the run's start
    };
    const Edit edits[] = {
        {"inside the middle run", [](const std::string&, std::size_t a, std::size_t b) { return (a + b) / 2; }},
        {"at the middle run's start", [](const std::string&, std::size_t a, std::size_t) { return a; }},
        {"at the middle run's end", [](const std::string&, std::size_t, std::size_t b) { return b; }},
        {"inside the first run", [](const std::string&, std::size_t, std::size_t) { return std::size_t{12}; }},
        {"beside the last run", [](const std::string& t, std::size_t, std::size_t) { return t.size() - 220; }},
        {"across the middle run's start",
         [](const std::string&, std::size_t a, std::size_t) { return a - 6; }, true},
    };
    Engine engine(shipped_fonts(), default_font_settings());
    const float size = default_font_settings().size;
    const float width = 252;
    for (const Base& base : bases) {
        SCOPED_TRACE(base.name);
        std::string text = base.urdu ? speech(urdu_words, 2000, "۔") : speech(english_words, 2000, ".");
        // Two spaces after every fifth sentence end.
        const std::string stop = base.urdu ? "۔ " : ". ";
        std::size_t count = 0;
        for (std::size_t at = text.find(stop); at != std::string::npos;
             at = text.find(stop, at + stop.size() + 1)) {
            if (++count % 5 == 0) {
                text.insert(at + stop.size(), " ");
            }
        }
        auto char_at = [&](std::size_t at) {
            while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
                --at;
            }
            return at;
        };
        auto run = [&](std::size_t a, std::size_t b) {
            core::Mark m;
            m.range = {char_at(a), char_at(b)};
            m.emphasis = base.emphasis;
            return m;
        };
        const std::size_t mid = space_after(text, text.size() / 2) + 1;
        const std::vector<core::Mark> marks = {run(0, 90), run(mid, space_after(text, mid + 150)),
                                               run(text.size() - 120, text.size())};
        const bool rtl = rtl_of(text, base.urdu);
        ASSERT_TRUE(lays_out_in_pieces(text));
        const TextLayoutPtr prior = engine.build(text, marks, rtl, width, TextAlign::Start, size, {});
        set_layout_in_pieces(false);
        const TextLayoutPtr whole_before =
            engine.build(text, marks, rtl, width, TextAlign::Start, size, {});
        set_layout_in_pieces(true);
        expect_same_layout(*whole_before, *prior);
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            const std::size_t at = char_at(edit.at(text, marks[1].range.start, marks[1].range.end));
            Paragraph after{text, marks, rtl};
            if (edit.erase_across) {
                const std::size_t end = char_at(marks[1].range.start + 9);
                after.marks = core::marks_after_delete(after.marks, at, end);
                after.text.erase(at, end - at);
            } else {
                const std::string letter = base.urdu ? "ب" : "x";
                after.marks = core::marks_after_insert(after.marks, at, letter.size());
                after.text.insert(at, letter);
            }
            const PriorLayout from{prior.get(), text, &marks};
            const std::uint64_t bytes = bytes_laid_out();
            const TextLayoutPtr edited =
                engine.build(after.text, after.marks, rtl, width, TextAlign::Start, size, {}, &from);
            // Not from the start; a letter, near the edit only (taking bytes out moves the
            // breaks after it until they meet the earlier ones again, however far that is).
            EXPECT_LT(bytes_laid_out() - bytes,
                      edit.erase_across ? after.text.size() : after.text.size() / 4);
            set_layout_in_pieces(false);
            const TextLayoutPtr whole =
                engine.build(after.text, after.marks, rtl, width, TextAlign::Start, size, {});
            set_layout_in_pieces(true);
            expect_same_layout(*whole, *edited);
        }
    }
}

// Piece by piece or whole, after an edit or from nothing, the layout of a long speech is the one
// Pango gives the whole paragraph.
TEST(EditedParagraph, MatchesTheWholeParagraphLaidOutAtOnce) {
    Engine engine(shipped_fonts(), default_font_settings());
    const float size = default_font_settings().size;
    for (bool urdu : {false, true}) {
        SCOPED_TRACE(urdu ? "Urdu" : "English");
        const std::string before = urdu ? speech(urdu_words, 1500, "۔") : speech(english_words, 1500, ".");
        std::string after = before;
        after.insert(space_after(after, after.size() / 2), urdu ? " اور" : " and");
        const TextLayoutPtr prior = engine.build(before, {}, urdu, 252, TextAlign::Start, size, {});
        const PriorLayout from{prior.get(), before, nullptr};
        const TextLayoutPtr edited =
            engine.build(after, {}, urdu, 252, TextAlign::Start, size, {}, &from);
        set_layout_in_pieces(false);
        const TextLayoutPtr whole = engine.build(after, {}, urdu, 252, TextAlign::Start, size, {});
        set_layout_in_pieces(true);
        expect_same_layout(*whole, *edited);
    }
}

// Two paragraphs joined into one take the lines before the join from the first and those after
// it from the second.
TEST(EditedParagraph, TwoParagraphsJoinedLayOutAsOne) {
    Engine engine(shipped_fonts(), default_font_settings());
    const float size = default_font_settings().size;
    for (bool urdu : {false, true}) {
        SCOPED_TRACE(urdu ? "Urdu" : "English");
        const std::string text =
            urdu ? speech(urdu_words, 3000, "۔") : speech(english_words, 3000, ".");
        const std::size_t at = space_after(text, text.size() / 2);
        const std::string first = text.substr(0, at);
        const std::string second = text.substr(at + 1);
        const TextLayoutPtr one = engine.build(first, {}, urdu, 252, TextAlign::Start, size, {});
        const TextLayoutPtr two = engine.build(second, {}, urdu, 252, TextAlign::Start, size, {});
        const PriorLayout ending{two.get(), second, nullptr};
        const PriorLayout from{one.get(), first, nullptr, &ending};
        const std::uint64_t bytes = bytes_laid_out();
        const TextLayoutPtr joined =
            engine.build(text, {}, urdu, 252, TextAlign::Start, size, {}, &from);
        EXPECT_LT(bytes_laid_out() - bytes, text.size() / 4);
        const TextLayoutPtr fresh = engine.build(text, {}, urdu, 252, TextAlign::Start, size, {});
        expect_same_layout(*fresh, *joined);
    }
}

// Enter splits a long speech in two, each half laid out from the speech's layout: the first
// half keeps the lines before the split, and the second half lays out its lines from the split
// only until they meet the speech's lines again, then takes those. Both are what fresh layouts
// of the halves give, wherever the split falls.
TEST(EditedParagraph, EnterSplitsALongSpeechIntoTheLayoutsOfItsHalves) {
    struct Base {
        const char* name;
        std::string text;
        bool urdu;
    };
    const Base bases[] = {
        {"English speech", speech(english_words, 3000, "."), false},
        {"Urdu speech", speech(urdu_words, 3000, "۔"), true},
        {"Urdu with English and digits", speech(urdu_mixed_words, 1500, "۔"), true},
        {"English with Urdu", speech(english_mixed_words, 1500, "."), false},
    };
    struct Split {
        const char* name;
        std::size_t (*at)(const std::string&);
    };
    // At a space, as the caret usually is: the second half starts with it, as the editor has it.
    const Split splits[] = {
        {"near the start", [](const std::string& t) { return space_after(t, 40); }},
        {"in the middle", [](const std::string& t) { return space_after(t, t.size() / 2); }},
        {"near the end", [](const std::string& t) { return space_after(t, t.size() - 80); }},
        {"inside a word", [](const std::string& t) { return space_after(t, t.size() / 3) - 2; }},
    };
    Engine engine(shipped_fonts(), default_font_settings());
    const float size = default_font_settings().size;
    const float width = 252;
    for (const Base& base : bases) {
        SCOPED_TRACE(base.name);
        const std::string& text = base.text;
        const bool rtl = rtl_of(text, base.urdu);
        // An underlined word a third of the way in, which the split may cut.
        core::Mark underline;
        underline.range = {space_after(text, text.size() / 3 - 30) + 1,
                           space_after(text, text.size() / 3 + 10)};
        underline.emphasis.underline = true;
        const std::vector<core::Mark> marks{underline};
        const TextLayoutPtr whole =
            engine.build(text, marks, rtl, width, TextAlign::Start, size, {});
        const PriorLayout from{whole.get(), text, &marks};
        for (const Split& split : splits) {
            SCOPED_TRACE(split.name);
            std::size_t at = split.at(text);
            while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
                --at;
            }
            const auto [first_marks, second_marks] = core::split_marks_at(marks, at);
            const std::string halves[] = {text.substr(0, at), text.substr(at)};
            const std::vector<core::Mark>* half_marks[] = {&first_marks, &second_marks};
            for (std::size_t h = 0; h < 2; ++h) {
                SCOPED_TRACE(h == 0 ? "first half" : "second half");
                const std::string& half = halves[h];
                const bool half_rtl = rtl_of(half, base.urdu);
                const std::uint64_t bytes = bytes_laid_out();
                const TextLayoutPtr edited = engine.build(half, *half_marks[h], half_rtl, width,
                                                          TextAlign::Start, size, {}, &from);
                const std::uint64_t laid_again = bytes_laid_out() - bytes;
                const TextLayoutPtr fresh = engine.build(half, *half_marks[h], half_rtl, width,
                                                         TextAlign::Start, size, {});
                expect_same_layout(*fresh, *edited);
                if (!lays_out_in_pieces(half) || half_rtl != rtl) {
                    continue;
                }
                if (h == 0) {
                    // Only the lines just before the split.
                    EXPECT_LT(laid_again, 1024u) << "of " << half.size();
                    continue;
                }
                // The second half's lines start where the speech's did, moved, from the line at
                // which they meet again; it is laid out up to about there (each piece repeats a
                // line of the one before).
                const std::size_t mark = fresh->text.size() - half.size();
                std::size_t meet = half.size();
                for (std::size_t l = 1; l + 1 < fresh->lines.size(); ++l) {
                    const auto in_whole = [&](std::size_t line) {
                        const std::uint32_t start =
                            static_cast<std::uint32_t>(fresh->lines[line].start + at);
                        return std::any_of(
                            whole->lines.begin(), whole->lines.end(),
                            [&](const LayoutLine& w) { return w.start == start; });
                    };
                    if (in_whole(l) && in_whole(l + 1)) {
                        meet = fresh->lines[l + 1].end - mark;
                        break;
                    }
                }
                // Never much past the meeting; and when the halves meet within a few lines of
                // the split, as they mostly do, not a whole piece of lines the speech has.
                EXPECT_LT(laid_again, meet + meet / 6 + 1100)
                    << "of " << half.size() << ", meeting at " << meet;
                if (meet < 256) {
                    EXPECT_LT(laid_again, 768u) << "meeting at " << meet;
                }
            }
        }
    }
}

// A prior that does not fit what is asked for is not used.
TEST(EditedParagraph, APriorOfAnotherWidthOrSizeIsNotUsed) {
    Engine engine(shipped_fonts(), default_font_settings());
    const float size = default_font_settings().size;
    const std::string text = speech(english_words, 2000, ".");
    std::string after = text;
    after.insert(text.size() / 2, "x");
    struct Case {
        const char* name;
        float width;
        float size;
        Rgba colour;
    };
    const Case cases[] = {
        {"another width", 432, size, {}},
        {"another size", 252, size * 2, {}},
        {"another colour", 252, size, {200, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayoutPtr prior = engine.build(text, {}, false, c.width, TextAlign::Start,
                                                 c.size, c.colour);
        const PriorLayout from{prior.get(), text, nullptr};
        const TextLayoutPtr edited =
            engine.build(after, {}, false, 252, TextAlign::Start, size, {}, &from);
        const TextLayoutPtr fresh = engine.build(after, {}, false, 252, TextAlign::Start, size, {});
        expect_same_layout(*fresh, *edited);
    }
}

// The keystroke path: a pagination after typing in, or pressing Enter in, a 3,000-word speech
// lays out only the stretch around the edit, and gives what a fresh typesetter gives.
TEST(EditedParagraph, PaginationAfterAnEditInALongSpeechLaysOutLittle) {
    for (bool urdu : {false, true}) {
        SCOPED_TRACE(urdu ? "Urdu" : "English");
        const std::string text =
            urdu ? speech(urdu_words, 3000, "۔") : speech(english_words, 3000, ".");
        core::Script script = testing::script_of({
            {core::BlockKind::Character, urdu ? "نسرین" : "NASREEN"},
            {core::BlockKind::Dialogue, text},
            {core::BlockKind::Action, urdu ? "وہ چلی جاتی ہے۔" : "She leaves."},
        });
        if (urdu) {
            script.settings.language = core::Language::Urdu;
        }
        Typesetter ts = make_typesetter();
        paginate(ts, script);
        const std::size_t at = space_after(text, text.size() / 2);
        struct Step {
            const char* name;
            std::function<void(core::Script&)> apply;
        };
        const Step steps[] = {
            {"a letter", [&](core::Script& s) { s.blocks[1].text.insert(at, urdu ? "ا" : "x"); }},
            {"the letter taken out", [&](core::Script& s) { s.blocks[1].text.erase(at, urdu ? 2 : 1); }},
            {"Enter",
             [&](core::Script& s) {
                 core::Block second = s.blocks[1];
                 second.text = s.blocks[1].text.substr(at + 1);
                 s.blocks[1].text.resize(at);
                 s.blocks.insert(s.blocks.begin() + 2, second);
             }},
            {"the two joined again",
             [&](core::Script& s) {
                 s.blocks[1].text += " " + s.blocks[2].text;
                 s.blocks.erase(s.blocks.begin() + 2);
             }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.apply(script);
            const std::uint64_t bytes = bytes_laid_out();
            const PaginatedScript p = paginate(ts, script);
            EXPECT_LT(bytes_laid_out() - bytes, 6000u);
            Typesetter fresh_ts = make_typesetter();
            const PaginatedScript fresh = paginate(fresh_ts, script);
            ASSERT_EQ(p.layouts.size(), fresh.layouts.size());
            for (std::size_t b = 0; b < p.layouts.size(); ++b) {
                SCOPED_TRACE(b);
                expect_same_layout(*fresh.layouts[b], *p.layouts[b]);
            }
            ASSERT_EQ(p.pages.size(), fresh.pages.size());
        }
    }
}


// A piece that starts just after a hard break laid the line after it out otherwise than the
// whole paragraph has it, and a line of text went missing from the layout.
TEST(EditedParagraph, EveryLineAfterAHardBreakInALongUrduSpeechIsKept) {
    Engine engine(shipped_fonts(), default_font_settings());
    const float size = default_font_settings().size;
    std::string text = speech(urdu_words, 3000, "۔");
    text.insert(space_after(text, text.size() / 2), "\n");
    const TextLayoutPtr pieces = engine.build(text, {}, true, 252, TextAlign::Start, size, {});
    set_layout_in_pieces(false);
    const TextLayoutPtr whole = engine.build(text, {}, true, 252, TextAlign::Start, size, {});
    set_layout_in_pieces(true);
    for (std::size_t l = 1; l < pieces->lines.size(); ++l) {
        const LayoutLine& before = pieces->lines[l - 1];
        ASSERT_EQ(pieces->lines[l].start, before.end + (before.hard_break ? 1 : 0)) << "line " << l;
    }
    expect_same_layout(*whole, *pieces);
}

} // namespace
} // namespace darv::layout
