#include <darv/layout/band_diff.h>

#include <algorithm>
#include <bit>

namespace darv::layout {

namespace {

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// What the rasteriser draws of a glyph: its id and where it stands (the advance only moves the
// pen, which the positions already hold).
bool same_glyph(const Glyph& a, const Glyph& b) {
    return a.id == b.id && same_bits(a.x, b.x) && same_bits(a.x_offset, b.x_offset) &&
           same_bits(a.y_offset, b.y_offset);
}

bool same_run_ink(const GlyphRun& a, const GlyphRun& b) {
    // The cheap fields first: most lines that are not the same differ in their glyph count.
    if (a.glyphs.size() != b.glyphs.size() || a.font != b.font || !same_bits(a.size, b.size) ||
        a.colour != b.colour || a.synthesis.embolden != b.synthesis.embolden ||
        !same_bits(a.synthesis.skew, b.synthesis.skew) || a.underline != b.underline)
        return false;
    // An underline spans the run's extent.
    if (a.underline &&
        (!same_bits(a.underline_position, b.underline_position) ||
         !same_bits(a.underline_thickness, b.underline_thickness) || !same_bits(a.x, b.x) ||
         !same_bits(a.width, b.width)))
        return false;
    return std::equal(a.glyphs.begin(), a.glyphs.end(), b.glyphs.begin(), same_glyph);
}

} // namespace

bool same_ink(const LayoutLine& a, const LayoutLine& b) {
    return a.runs.size() == b.runs.size() &&
           std::equal(a.runs.begin(), a.runs.end(), b.runs.begin(), same_run_ink);
}

bool draws_alike(const LayoutLine& a, const LayoutLine& b) {
    return same_bits(a.baseline, b.baseline) && same_ink(a, b);
}

bool BandLine::operator==(const BandLine& other) const {
    if (!same_bits(x, other.x) || !same_bits(y, other.y))
        return false;
    if (layout_id == other.layout_id && line == other.line)
        return true;
    return ink && other.ink && draws_alike(*ink, *other.ink);
}

namespace {

const TextLayout* layout_of(const PaginatedScript& script, const PlacedItem& item) {
    return item.layout < script.layouts.size() ? script.layouts[item.layout].get() : nullptr;
}

// Walks the lines one band of one page draws, in drawing order, without building a list.
class BandLines {
public:
    BandLines(const PaginatedScript& script, const LaidPage& page, std::size_t band)
        : m_script(script), m_page(page) {
        const float b = script.page_height * 0.125f;
        m_low = float(band) * b - band_margin;
        m_high = float(band + 1) * b + band_margin;
        m_line = m_page.items.empty() ? 0 : m_page.items[0].first_line;
    }

    // The next line of the band, or false at the end.
    bool next(BandLine& out) {
        while (m_item < m_page.items.size()) {
            const PlacedItem& item = m_page.items[m_item];
            const TextLayout* layout = layout_of(m_script, item);
            const std::uint64_t end =
                layout ? std::min<std::uint64_t>(item.end_line, layout->lines.size()) : 0;
            if (m_line >= end) {
                ++m_item;
                if (m_item < m_page.items.size()) {
                    m_line = m_page.items[m_item].first_line;
                }
                continue;
            }
            const LayoutLine& line = layout->lines[m_line];
            const std::uint64_t index = m_line++;
            if (m_high >= line.top + item.y && m_low <= line.bottom + item.y) {
                out = BandLine{layout->id, index, item.x, item.y, &line};
                return true;
            }
        }
        return false;
    }

private:
    const PaginatedScript& m_script;
    const LaidPage& m_page;
    float m_low = 0;
    float m_high = 0;
    std::size_t m_item = 0;
    std::uint64_t m_line = 0;
};

// Whether the two pages place the same lines of the same layouts at the same positions, item
// by item; then every band draws the same (the usual case for all pages but the edited one).
bool same_items(const PaginatedScript& before, const LaidPage& a, const PaginatedScript& after,
                const LaidPage& b) {
    if (a.items.size() != b.items.size() || !same_bits(before.page_height, after.page_height)) {
        return false;
    }
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const PlacedItem& x = a.items[i];
        const PlacedItem& y = b.items[i];
        const TextLayout* lx = layout_of(before, x);
        const TextLayout* ly = layout_of(after, y);
        if ((lx ? lx->id : 0) != (ly ? ly->id : 0) || x.first_line != y.first_line ||
            x.end_line != y.end_line || !same_bits(x.x, y.x) || !same_bits(x.y, y.y)) {
            return false;
        }
    }
    return true;
}

} // namespace

PageBandLines page_band_lines(const PaginatedScript& script, std::size_t page) {
    PageBandLines out;
    if (page >= script.pages.size()) {
        return out;
    }
    for (std::size_t band = 0; band < page_band_count; ++band) {
        BandLines lines(script, script.pages[page], band);
        BandLine line;
        while (lines.next(line)) {
            out[band].push_back(line);
        }
    }
    return out;
}

BandMask changed_bands(const PaginatedScript& before, std::size_t before_page,
                       const PaginatedScript& after, std::size_t after_page) {
    if (before_page >= before.pages.size() || after_page >= after.pages.size()) {
        return all_bands;
    }
    const LaidPage& a = before.pages[before_page];
    const LaidPage& b = after.pages[after_page];
    if (same_items(before, a, after, b)) {
        return 0;
    }
    BandMask mask = 0;
    for (std::size_t band = 0; band < page_band_count; ++band) {
        BandLines old_lines(before, a, band);
        BandLines new_lines(after, b, band);
        BandLine x;
        BandLine y;
        for (;;) {
            const bool has_x = old_lines.next(x);
            const bool has_y = new_lines.next(y);
            if (has_x != has_y || (has_x && !(x == y))) {
                mask |= BandMask(1u << band);
                break;
            }
            if (!has_x) {
                break;
            }
        }
    }
    return mask;
}

std::vector<BandMask> changed_bands(const PaginatedScript& before, const PaginatedScript& after) {
    std::vector<BandMask> out(after.pages.size());
    // A pagination made from `before` knows which pages it placed anew; the others draw what
    // they drew.
    const RedonePages redone = pages_redone(before, after);
    for (std::size_t page = redone.first; page < redone.end; ++page) {
        out[page] = changed_bands(before, page, after, page);
    }
    return out;
}

} // namespace darv::layout
