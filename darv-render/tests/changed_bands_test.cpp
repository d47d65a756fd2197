// The bands a pagination reports changed after an edit are the ones the window draws again; a
// band whose pixels changed and that is not reported keeps showing the page before the edit.
// These tests draw every page before and after Enter (and the Backspace that joins the halves
// again) in long speeches and compare the pixels band by band.

#include "support/fixtures.h"

#include <darv/core/replaced_blocks.h>
#include <darv/layout/band_diff.h>
#include <darv/layout/pagination.h>
#include <darv/render/page_renderer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace darv::render {
namespace {

// Pixels per point of the page view at zoom 1 on a screen of twice the density.
constexpr float view_scale = 8.0f / 3.0f;

// A speech of `words` words from `vocabulary` in an order that does not repeat, so that its
// lines break at many different places.
std::string speech(const std::vector<std::string>& vocabulary, std::size_t words) {
    std::string out;
    std::uint32_t state = 12345;
    for (std::size_t w = 0; w < words; ++w) {
        state = state * 1103515245u + 12345u;
        if (w > 0)
            out += ' ';
        out += vocabulary[(state >> 16) % vocabulary.size()];
    }
    return out;
}

core::Script speech_scene(core::Language language, std::string text) {
    using core::BlockKind;
    const bool urdu = language == core::Language::Urdu;
    core::Script script = testing::script_of({
        testing::block(BlockKind::SceneHeading,
                       urdu ? "اندرونی۔ پرانا گھر ۔ رات" : "INT. OLD HOUSE - NIGHT"),
        testing::block(BlockKind::Action,
                       urdu ? "وہ کھڑکی کے پاس بیٹھی ہے۔" : "She sits by the window."),
        testing::block(BlockKind::Character, urdu ? "زارا" : "SANDRA"),
        testing::block(BlockKind::Dialogue, std::move(text)),
        testing::block(BlockKind::Action, urdu ? "خاموشی۔" : "Silence."),
    });
    script.settings.language = language;
    return script;
}

// Each page of the pagination drawn whole.
std::vector<BandImage> drawn_pages(const layout::PaginatedScript& pages) {
    PageRenderer renderer(0);
    std::vector<BandImage> out;
    for (std::size_t p = 0; p < pages.pages.size(); ++p)
        out.push_back(render_page(renderer, pages, p, view_scale));
    return out;
}

// The bands (eighths of the page) whose pixels differ between the two images.
layout::BandMask differing_bands(const BandImage& a, const BandImage& b) {
    if (a.width != b.width || a.height != b.height)
        return layout::all_bands;
    const std::size_t row = std::size_t(a.width) * 4;
    layout::BandMask mask = 0;
    for (std::uint32_t k = 0; k < layout::page_band_count; ++k) {
        const std::uint32_t top = a.height * k / 8;
        const std::uint32_t bottom = a.height * (k + 1) / 8;
        if (std::memcmp(a.rgba.data() + top * row, b.rgba.data() + top * row,
                        (bottom - top) * row) != 0)
            mask |= layout::BandMask(1u << k);
    }
    return mask;
}

// Every band whose pixels changed from `before` to `after` is among the bands reported.
// `after_pages` gets the pages of `after` as drawn, for a next edit to start from.
void expect_changed_pixels_reported(const layout::PaginatedScript& before,
                                    const std::vector<BandImage>& before_pages,
                                    const layout::PaginatedScript& after,
                                    std::vector<BandImage>& after_pages) {
    const std::vector<layout::BandMask> reported = layout::changed_bands(before, after);
    after_pages = drawn_pages(after);
    ASSERT_EQ(reported.size(), after_pages.size());
    for (std::size_t p = 0; p < after_pages.size(); ++p) {
        if (p >= before_pages.size()) {
            EXPECT_EQ(reported[p], layout::all_bands) << "page " << p;
            continue;
        }
        const layout::BandMask differ = differing_bands(before_pages[p], after_pages[p]);
        EXPECT_EQ(differ & ~reported[p], 0) << "page " << p << ": pixels differ in bands "
                                            << int(differ) << ", reported " << int(reported[p]);
    }
}

TEST(ChangedBands, EveryBandWhosePixelsChangeAfterEnterInALongSpeechIsReported) {
    const std::vector<std::string> english = {
        "the",    "river",  "never", "told", "anyone",   "where", "it",    "was",
        "going,", "Edward", "and",   "I",    "believed", "every", "word.", "Sandra"};
    const std::vector<std::string> urdu = {"بارش",  "کی",   "رات",     "تھی",   "اور", "گلی",
                                           "میں",   "کوئی", "نہیں",    "تھا۔",  "امی", "دروازہ",
                                           "کھولو", "شہر",  "روشنیاں", "خاموشی"};
    const std::vector<std::string> mixed = {"بارش", "کی",    "Karachi", "میں",  "2024", "ایک",
                                            "TV",   "پنکھا", "(OK)",    "گھوم", "۱۲۳",  "ہے۔"};
    struct Speech {
        const char* name;
        core::Language language;
        std::string text;
    };
    const Speech speeches[] = {
        {"English", core::Language::English, speech(english, 1200)},
        {"Urdu", core::Language::Urdu, speech(urdu, 900)},
        {"Urdu with English and digits", core::Language::Urdu, speech(mixed, 900)},
    };
    struct Split {
        const char* name;
        double at; // of the speech's length, moved on to the next space
    };
    const Split splits[] = {
        {"near the start", 0.02}, {"in the middle", 0.5}, {"near the end", 0.97}};
    constexpr std::size_t speech_block = 3;
    for (const Speech& s : speeches) {
        SCOPED_TRACE(s.name);
        const core::Script script = speech_scene(s.language, s.text);
        layout::Typesetter& ts = testing::typesetter();
        const layout::PaginatedScript whole = layout::paginate(ts, script);
        ASSERT_GE(whole.pages.size(), 3u);
        const std::vector<BandImage> whole_pages = drawn_pages(whole);
        for (const Split& split : splits) {
            SCOPED_TRACE(split.name);
            std::size_t at = std::size_t(double(s.text.size()) * split.at);
            while (at < s.text.size() && s.text[at] != ' ')
                ++at;
            // Enter as the editor makes it: the second block starts with the space.
            core::Script entered = script;
            core::Block second = entered.blocks[speech_block];
            second.text = s.text.substr(at);
            entered.blocks[speech_block].text.resize(at);
            entered.blocks.insert(entered.blocks.begin() + speech_block + 1, second);
            const layout::PaginatedScript split_pages =
                layout::repaginate(ts, entered, whole, core::ReplacedBlocks{speech_block, 1, 2});
            std::vector<BandImage> split_drawn;
            {
                SCOPED_TRACE("Enter");
                expect_changed_pixels_reported(whole, whole_pages, split_pages, split_drawn);
            }
            // Backspace at the start of the second block joins them again.
            const layout::PaginatedScript joined = layout::repaginate(
                ts, script, split_pages, core::ReplacedBlocks{speech_block, 2, 1});
            {
                SCOPED_TRACE("the halves joined again");
                std::vector<BandImage> joined_drawn;
                expect_changed_pixels_reported(split_pages, split_drawn, joined, joined_drawn);
            }
        }
    }
}

} // namespace
} // namespace darv::render
