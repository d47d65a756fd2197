#include "engine.h"

#include "page_font_config.h"
#include "shared_font_data.h"

#include <darv/core/emphasis.h>
#include <darv/core/text.h>
#include <darv/layout/font_map.h>
#include <darv/layout/offset_map.h>
#include <darv/layout/shape_cache.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace darv::layout {

namespace {

float from_units(int units) {
    return static_cast<float>(units) / PANGO_SCALE;
}

int to_units(float points) {
    return static_cast<int>(std::lround(points * PANGO_SCALE));
}

bool has_arabic_script(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        core::DecodedChar c = core::decode_utf8(text, i);
        if (is_arabic_script(c.code_point)) {
            return true;
        }
        i += c.length;
    }
    return false;
}

bool is_letter_or_digit(char32_t c) {
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return core::is_alphabetic(c) || core::is_numeric(c);
}

void insert(PangoAttrList* list, PangoAttribute* attr, std::size_t start, std::size_t end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

// Pango counts an attribute's byte range in characters without checking where it falls: a range
// that starts or ends inside a character takes it past the end of the arrays it keeps per
// character, and it reads and writes the memory after them, so that what it laid out depended on
// what the program had done before. A mark cutting a character (a damaged or foreign file's)
// therefore covers the whole character, as the store reads such marks.
std::vector<core::Mark> marks_over_whole_characters(std::string_view text,
                                                    const std::vector<core::Mark>& marks) {
    std::vector<core::Mark> out = marks;
    for (core::Mark& mark : out) {
        mark.range = {core::floor_char_boundary(text, std::size_t(mark.range.start)),
                      core::ceil_char_boundary(text, std::size_t(mark.range.end))};
    }
    return out;
}

std::string join_families(std::initializer_list<const std::string*> families, const char* generic) {
    std::string out;
    for (const std::string* family : families) {
        if (!out.empty()) {
            out += ',';
        }
        out += *family;
    }
    if (generic != nullptr) {
        out += ',';
        out += generic;
    }
    return out;
}

// Paragraphs longer than this, or with a word longer than `piece_word_bytes`, are laid out
// piece by piece, in pieces of about `piece_bytes`.
constexpr std::size_t piece_paragraph_bytes = 4096;
constexpr std::size_t piece_word_bytes = 256;
constexpr std::size_t piece_bytes = 1024;
// After an edit: how far before the change the first line laid out again starts at least, how
// far past the change the lines must start before the earlier layout's are taken over again,
// and how much text past the change the first piece holds.
constexpr std::size_t restart_margin = 64;
constexpr std::size_t rejoin_margin = 32;
constexpr std::size_t rejoin_bytes = 512;
// The most lines a piece repeats before its first kept line.
constexpr std::size_t max_context = 4;

std::atomic<bool> g_pieces{true};
std::atomic<std::uint64_t> g_bytes_laid_out{0};

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Lines sit at exactly the line-height pitch; each line's ascent and descent share the leading
// equally above and below, as in CSS. Every line is placed here, laid out or moved, so that a
// moved line lands where a fresh layout would put it, to the bit.
void place_line(LayoutLine& l, float top, float pitch) {
    l.top = top;
    l.bottom = top + pitch;
    l.baseline = top + (pitch - (l.ascent + l.descent)) / 2 + l.ascent;
}


bool needs_pieces(std::string_view text) {
    if (text.size() > piece_paragraph_bytes) {
        return true;
    }
    std::size_t word = 0;
    for (char c : text) {
        word = (c == ' ' || c == '\n' || c == '\t') ? 0 : word + 1;
        if (word > piece_word_bytes) {
            return true;
        }
    }
    return false;
}

// Whether the emphasis of `a` at `at` differs from that of `b` at `at - shift`, for run lists
// covering their texts (see `core::merge_marks`).
bool emphasis_differs(const std::vector<core::Run>& a, const std::vector<core::Run>& b,
                      std::uint64_t at, std::int64_t shift) {
    auto flags = [](const std::vector<core::Run>& runs, std::uint64_t offset) {
        auto run = std::upper_bound(
            runs.begin(), runs.end(), offset,
            [](std::uint64_t o, const core::Run& r) { return o < r.range.end; });
        return run == runs.end() ? core::Emphasis{} : run->emphasis;
    };
    const core::Emphasis x = flags(a, at);
    const core::Emphasis y = flags(b, static_cast<std::uint64_t>(static_cast<std::int64_t>(at) - shift));
    return x != y;
}

struct FontInfo {
    FontFacePtr face;
    Synthesis synthesis;
    bool underline_known = false; // see `underline_of`
    float underline_position = 0;
    float underline_thickness = 0;
};

// Moves every text offset a line holds (its own, its runs' and their clusters') by `moved`, as
// a line laid out for one text is taken into another.
template <class Moved>
void move_offsets(LayoutLine& line, Moved moved) {
    line.start = moved(line.start);
    line.end = moved(line.end);
    for (GlyphRun& run : line.runs) {
        run.start = moved(run.start);
        run.end = moved(run.end);
        for (Cluster& c : run.clusters) {
            c.start = moved(c.start);
            c.end = moved(c.end);
        }
    }
}

} // namespace

struct Engine::Impl {
    FontContext fonts;
    FontSettings settings;
    PangoFontMap* font_map = nullptr;
    PangoContext* context = nullptr;
    std::unordered_map<PangoFont*, FontInfo> font_info;

    Impl(FontContext f, FontSettings s, unsigned lane)
        : fonts(std::move(f)), settings(std::move(s)) {
        install_shape_cache();
        install_shared_font_data();
        FcConfig* config = page_font_config(*fonts, lane);
        font_map = make_font_map(config).release();
        FcConfigDestroy(config);
        context = make_text_context(font_map).release();
        pango_context_set_language(context, pango_language_from_string("en"));
    }

    ~Impl() {
        for (auto& [font, info] : font_info) {
            g_object_unref(font);
        }
        g_object_unref(context);
        g_object_unref(font_map);
    }

    FontInfo& info_of(PangoFont* font) {
        auto found = font_info.find(font);
        if (found != font_info.end()) {
            return found->second;
        }
        FontInfo info;
        FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
        FcChar8* file = nullptr;
        int index = 0;
        FcChar8* family = nullptr;
        FcChar8* postscript = nullptr;
        FcBool embolden = FcFalse;
        FcMatrix* matrix = nullptr;
        FcPatternGetString(pattern, FC_FILE, 0, &file);
        FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
        FcPatternGetString(pattern, FC_FAMILY, 0, &family);
        FcPatternGetString(pattern, FC_POSTSCRIPT_NAME, 0, &postscript);
        FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden);
        if (FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
            info.synthesis.skew = static_cast<float>(matrix->xy);
        }
        info.synthesis.embolden = embolden == FcTrue;
        auto text = [](FcChar8* s) { return s ? std::string(reinterpret_cast<char*>(s)) : ""; };
        info.face = fonts->face(text(file), index, text(family), text(postscript));
        g_object_ref(font);
        return font_info.emplace(font, std::move(info)).first->second;
    }

    // The font's underline, asked of Pango the first time a run in it is underlined: Pango's
    // metrics lay out a sample text in a font of their own for each font asked, and most fonts
    // are never underlined.
    void underline_of(PangoFont* font, FontInfo& info) {
        if (info.underline_known) {
            return;
        }
        PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
        info.underline_position = -from_units(pango_font_metrics_get_underline_position(metrics));
        info.underline_thickness = from_units(pango_font_metrics_get_underline_thickness(metrics));
        pango_font_metrics_unref(metrics);
        info.underline_known = true;
    }

    PangoAttrList* attributes(const std::string& layout_text, const std::vector<core::Mark>& marks,
                              float size) {
        PangoAttrList* list = pango_attr_list_new();
        const std::size_t all = layout_text.size();
        const std::string families = join_families(
            {&settings.family, &settings.urdu_display_family, &settings.urdu_text_family},
            "monospace");
        insert(list, pango_attr_family_new(families.c_str()), 0, all);
        insert(list, pango_attr_size_new_absolute(to_units(size)), 0, all);
        insert(list, pango_attr_insert_hyphens_new(FALSE), 0, all);

        // Arabic-script stretches are shaped as Urdu (the fonts' Urdu forms of digits and
        // letters), and the spaces between Urdu words get the Urdu faces and word spacing.
        const std::string urdu_families = join_families(
            {&settings.urdu_display_family, &settings.urdu_text_family, &settings.family}, nullptr);
        const int word_spacing = to_units(0.18f * size);
        bool last_arabic = false;
        std::vector<std::pair<std::size_t, std::size_t>> held;
        std::size_t arabic_start = std::string::npos;
        for (std::size_t i = direction_mark_len; i < all;) {
            core::DecodedChar c = core::decode_utf8(layout_text, i);
            const bool arabic = is_arabic_script(c.code_point);
            if (arabic && arabic_start == std::string::npos) {
                arabic_start = i;
            } else if (!arabic && arabic_start != std::string::npos) {
                insert(list, pango_attr_language_new(pango_language_from_string("ur")),
                       arabic_start, i);
                arabic_start = std::string::npos;
            }
            if (c.code_point == U' ' || c.code_point == U'\u00A0') {
                if (last_arabic) {
                    held.emplace_back(i, i + c.length);
                }
            } else if (is_letter_or_digit(c.code_point)) {
                if (arabic && last_arabic) {
                    for (auto [s, e] : held) {
                        insert(list, pango_attr_family_new(urdu_families.c_str()), s, e);
                        insert(list, pango_attr_letter_spacing_new(word_spacing), s, e);
                    }
                }
                held.clear();
                last_arabic = arabic;
            }
            i += c.length;
        }
        if (arabic_start != std::string::npos) {
            insert(list, pango_attr_language_new(pango_language_from_string("ur")), arabic_start,
                   all);
        }

        const std::uint64_t text_len = all - direction_mark_len;
        const std::string_view text = std::string_view(layout_text).substr(direction_mark_len);
        for (const core::Mark& run :
             core::merge_marks(text_len, marks_over_whole_characters(text, marks))) {
            const std::size_t s = run.range.start + direction_mark_len;
            const std::size_t e = run.range.end + direction_mark_len;
            if (run.emphasis.bold) {
                insert(list, pango_attr_weight_new(PANGO_WEIGHT_BOLD), s, e);
            }
            if (run.emphasis.italic) {
                insert(list, pango_attr_style_new(PANGO_STYLE_ITALIC), s, e);
            }
            if (run.emphasis.underline) {
                insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
            }
        }
        return list;
    }

    static bool has_underline(const PangoItem* item) {
        for (GSList* l = item->analysis.extra_attrs; l != nullptr; l = l->next) {
            auto* attr = static_cast<PangoAttribute*>(l->data);
            if (attr->klass->type == PANGO_ATTR_UNDERLINE &&
                reinterpret_cast<PangoAttrInt*>(attr)->value != PANGO_UNDERLINE_NONE) {
                return true;
            }
        }
        return false;
    }

    GlyphRun convert_run(PangoLayoutRun* run, const char* text, float run_x, float size,
                         Rgba brush) {
        PangoItem* item = run->item;
        PangoGlyphString* glyphs = run->glyphs;
        FontInfo& info = info_of(item->analysis.font);
        GlyphRun out;
        out.font = info.face;
        out.size = size;
        out.colour = brush;
        out.synthesis = info.synthesis;
        out.underline = has_underline(item);
        if (out.underline) {
            underline_of(item->analysis.font, info);
            out.underline_position = info.underline_position;
            out.underline_thickness = info.underline_thickness;
        }
        out.bidi_level = item->analysis.level;
        out.start = static_cast<std::uint32_t>(item->offset);
        out.end = static_cast<std::uint32_t>(item->offset + item->length);
        out.x = run_x;
        out.glyphs.reserve(static_cast<std::size_t>(glyphs->num_glyphs));
        float pen = run_x;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& g = glyphs->glyphs[i];
            Glyph glyph{g.glyph, pen, from_units(g.geometry.width), from_units(g.geometry.x_offset),
                        from_units(g.geometry.y_offset)};
            out.glyphs.push_back(glyph);
            pen += glyph.advance;
        }
        out.width = pen - run_x;

        out.clusters.reserve(static_cast<std::size_t>(std::max(item->num_chars, 0)));
        PangoGlyphItemIter it;
        for (gboolean ok = pango_glyph_item_iter_init_start(&it, run, text); ok;
             ok = pango_glyph_item_iter_next_cluster(&it)) {
            Cluster cluster;
            cluster.start = static_cast<std::uint32_t>(it.start_index);
            cluster.end = static_cast<std::uint32_t>(it.end_index);
            int first = it.start_glyph;
            int last = it.end_glyph; // exclusive in the iteration direction
            if (first > last) {
                std::swap(first, last);
                ++first;
                ++last;
            }
            cluster.first_glyph = static_cast<std::uint32_t>(first);
            cluster.glyph_count = static_cast<std::uint32_t>(last - first);
            if (first < glyphs->num_glyphs) {
                cluster.x = out.glyphs[static_cast<std::size_t>(first)].x;
            } else {
                cluster.x = pen;
            }
            for (int g = first; g < last; ++g) {
                cluster.width += out.glyphs[static_cast<std::size_t>(g)].advance;
            }
            out.clusters.push_back(cluster);
        }
        const auto by_glyph = [](const Cluster& a, const Cluster& b) {
            return a.first_glyph < b.first_glyph;
        };
        if (!std::is_sorted(out.clusters.begin(), out.clusters.end(), by_glyph)) {
            std::sort(out.clusters.begin(), out.clusters.end(), by_glyph);
        }
        return out;
    }

    // Lays out `out.text` (a direction mark and a text) as one piece: lines (tops from 0),
    // glyph runs and the caret and word boundaries, all in offsets of `out.text`.
    void lay_out(TextLayout& out, const std::vector<core::Mark>& marks, float width,
                 TextAlign align, float size, Rgba brush, float pitch, float first_top = 0) {
        const bool rtl = out.rtl;
        pango_context_set_base_dir(context, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_auto_dir(layout, FALSE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (std::isfinite(width)) {
            pango_layout_set_width(layout, std::max(to_units(width), 0));
        } else {
            pango_layout_set_width(layout, -1);
        }
        PangoAlignment alignment = PANGO_ALIGN_CENTER;
        if (align == TextAlign::Start) {
            alignment = rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
        } else if (align == TextAlign::End) {
            alignment = rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT;
        }
        pango_layout_set_alignment(layout, alignment);
        // Pango ends a text at a NUL; a NUL is handed over as another invisible control
        // character of the same length, so everything after it is still laid out.
        std::string sanitised;
        std::string_view given = out.text;
        if (given.find('\0') != std::string_view::npos) {
            sanitised = given;
            std::replace(sanitised.begin(), sanitised.end(), '\0', '\x01');
            given = sanitised;
        }
        pango_layout_set_text(layout, given.data(), static_cast<int>(given.size()));
        g_bytes_laid_out.fetch_add(given.size(), std::memory_order_relaxed);
        PangoAttrList* attrs = attributes(out.text, marks, size);
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);

        const char* layout_text = pango_layout_get_text(layout);
        float top = first_top;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        PangoLayoutLine* current = nullptr;
        // Where the next run of the line starts, in Pango units: a line's runs follow each
        // other from the line's own start, each as wide as its glyphs' advances, as Pango's
        // iterator places them (asking it for each run's extents measured every glyph again).
        int run_x = 0;
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            if (line != current) {
                current = line;
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                run_x = logical.x;
                const int baseline = pango_layout_iter_get_baseline(iter);
                LayoutLine l;
                l.ascent = from_units(baseline - logical.y);
                l.descent = from_units(logical.y + logical.height - baseline);
                // Pango can report a last line reaching past the text (an italic run that
                // ends the text, for one); lines never do here.
                const auto text_size = static_cast<std::uint32_t>(out.text.size());
                l.start = std::min(static_cast<std::uint32_t>(line->start_index), text_size);
                l.end = std::min(static_cast<std::uint32_t>(line->start_index + line->length),
                                 text_size);
                l.hard_break = l.end < out.text.size() && out.text[l.end] == '\n';
                place_line(l, top, pitch);
                l.x = from_units(logical.x);
                l.width = from_units(logical.width);
                top = l.bottom;
                out.lines.push_back(std::move(l));
            }
            PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
            if (run != nullptr) {
                out.lines.back().runs.push_back(
                    convert_run(run, layout_text, from_units(run_x), size, brush));
                run_x += pango_glyph_string_get_width(run->glyphs);
            }
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);

        int count = 0;
        const PangoLogAttr* log = pango_layout_get_log_attrs_readonly(layout, &count);
        std::uint32_t offset = 0;
        for (int i = 0; i < count; ++i) {
            if (log[i].is_cursor_position) {
                out.cursor_stops.push_back(offset);
            }
            if (log[i].is_word_start) {
                out.word_starts.push_back(offset);
            }
            if (log[i].is_word_end) {
                out.word_ends.push_back(offset);
            }
            if (offset < out.text.size()) {
                offset += static_cast<std::uint32_t>(core::decode_utf8(out.text, offset).length);
            }
        }
        g_object_unref(layout);
    }

    TextLayoutPtr build(std::string_view text, const std::vector<core::Mark>& marks, bool rtl,
                        float width, TextAlign align, float size, Rgba brush,
                        const PriorLayout* prior) {
        auto layout_record = std::make_shared<TextLayout>();
        TextLayout& out = *layout_record;
        out.id = next_text_layout_id();
        out.text = rtl ? "\u200F" : "\u200E";
        out.text.append(text);
        out.rtl = rtl;
        out.max_width = width;
        const float factor =
            has_arabic_script(text) ? settings.urdu_line_height : settings.line_height;
        const float pitch = factor * size;

        if (std::isfinite(width) && g_pieces.load(std::memory_order_relaxed) &&
            needs_pieces(text)) {
            const std::optional<Edit> edit =
                prior != nullptr ? edit_from(*prior, text, marks, rtl, width, size, brush, pitch)
                                 : std::nullopt;
            if (!edit ||
                !lay_out_in_pieces(out, text, marks, width, align, size, brush, pitch, &*edit)) {
                // What the earlier layout cannot give is laid out from the start.
                out.lines.clear();
                out.cursor_stops.clear();
                out.word_starts.clear();
                out.word_ends.clear();
                lay_out_in_pieces(out, text, marks, width, align, size, brush, pitch, nullptr);
            }
        } else {
            lay_out(out, marks, width, align, size, brush, pitch);
            if (std::isfinite(width)) {
                mend_space_run_wraps(out, marks, width, align, size, brush, pitch);
            }
        }

        for (const LayoutLine& l : out.lines) {
            out.width = std::max(out.width, l.width);
        }
        out.height = out.lines.empty() ? 0 : out.lines.back().bottom;
        if (out.cursor_stops.empty() || out.cursor_stops.back() != out.text.size()) {
            out.cursor_stops.push_back(static_cast<std::uint32_t>(out.text.size()));
        }
        return layout_record;
    }

    // Pango's cost grows with the square of a word's length (it shapes the rest of a word again
    // for every line the word is broken over), and its coordinates overflow on a paragraph of a
    // few hundred thousand characters. Long paragraphs, and paragraphs with long words, are
    // therefore laid out piece by piece (see `lay_out_in_pieces`).
    // The lines of `out.text` from offset `from` (a line start) on, laid out alone and moved to
    // their place: offsets of `out.text`, tops continuing from `top`. The piece's own direction
    // mark (a zero-width glyph) is left out.
    std::vector<LayoutLine> lines_from(const TextLayout& out, std::size_t from,
                                       const std::vector<core::Mark>& marks, float width,
                                       TextAlign align, float size, Rgba brush, float pitch,
                                       float top) {
        const std::uint32_t mark = static_cast<std::uint32_t>(direction_mark_len);
        // From the start of the text, the piece's mark is the text's own and stays.
        const bool own_mark = from < mark;
        from = std::max<std::size_t>(from, mark);
        TextLayout piece;
        piece.rtl = out.rtl;
        piece.text = out.text.substr(0, mark);
        piece.text.append(out.text.substr(from));
        const std::uint64_t start = from - mark;
        std::vector<core::Mark> piece_marks;
        for (const core::Mark& m : marks) {
            if (m.range.end > start) {
                core::Mark shifted = m;
                shifted.range = {std::max(m.range.start, start) - start, m.range.end - start};
                piece_marks.push_back(shifted);
            }
        }
        lay_out(piece, piece_marks, width, align, size, brush, pitch, top);
        const std::uint32_t shift = static_cast<std::uint32_t>(start);
        for (LayoutLine& line : piece.lines) {
            if (own_mark) {
                continue; // the piece is the text itself
            }
            line.start = line.start < mark ? static_cast<std::uint32_t>(from) : line.start + shift;
            line.end += shift;
            std::erase_if(line.runs, [&](const GlyphRun& r) { return r.end <= mark; });
            for (GlyphRun& run : line.runs) {
                auto at = std::find_if(run.clusters.begin(), run.clusters.end(),
                                       [&](const Cluster& c) { return c.end <= mark; });
                if (at != run.clusters.end()) {
                    const std::uint32_t first = at->first_glyph;
                    const std::uint32_t count = at->glyph_count;
                    run.glyphs.erase(run.glyphs.begin() + first,
                                     run.glyphs.begin() + first + count);
                    run.clusters.erase(at);
                    for (Cluster& c : run.clusters) {
                        if (c.first_glyph > first) {
                            c.first_glyph -= count;
                        }
                    }
                }
                run.start = std::max(run.start, mark) + shift;
                run.end += shift;
                for (Cluster& c : run.clusters) {
                    c.start += shift;
                    c.end += shift;
                }
            }
        }
        return std::move(piece.lines);
    }

    // Pango leaves only one trailing space of a wrapped line out of its width: a line that
    // fits, followed by two spaces (after a sentence), is wrapped a word early. Such a line is
    // laid out again at a width that makes room for the extra spaces, kept when what it then
    // holds before its spaces fits the real width, and the rest of the text follows it.
    void mend_space_run_wraps(TextLayout& out, const std::vector<core::Mark>& marks, float width,
                              TextAlign align, float size, Rgba brush, float pitch) {
        const std::string& t = out.text;
        for (std::size_t i = 0; i + 1 < out.lines.size(); ++i) {
            const LayoutLine& line = out.lines[i];
            const LayoutLine& next = out.lines[i + 1];
            if (line.hard_break) {
                continue;
            }
            // The next line's first word and the spaces after it.
            std::size_t p = next.start;
            while (p < next.end && t[p] != ' ') {
                ++p;
            }
            std::size_t q = p;
            while (q < t.size() && t[q] == ' ') {
                ++q;
            }
            if (q - p < 2 || p == next.start) {
                continue;
            }
            // The word's width, and one space's, from the next line's clusters.
            float word = 0;
            float space = 0;
            for (const GlyphRun& run : next.runs) {
                for (const Cluster& c : run.clusters) {
                    if (c.start >= next.start && c.end <= p) {
                        word += c.width;
                    } else if (c.start == p) {
                        space = c.width;
                    }
                }
            }
            // The line's text before its trailing spaces, then the spaces it already has.
            float content = 0;
            std::size_t e = line.end;
            while (e > line.start && t[e - 1] == ' ') {
                --e;
            }
            for (const GlyphRun& run : line.runs) {
                for (const Cluster& c : run.clusters) {
                    if (c.end <= e) {
                        content += c.width;
                    }
                }
            }
            const float spaces_before = space * float(line.end - e);
            if (space <= 0 || content + spaces_before + word > width + 1e-3f) {
                continue;
            }
            const float extra = space * float(q - p);
            std::vector<LayoutLine> wider = lines_from(out, line.start, marks, width + extra, align,
                                                       size, brush, pitch, line.top);
            if (wider.empty() || wider[0].end != q) {
                continue;
            }
            // Aligned within the wider width: moved to where its alignment puts it in the real
            // one, as a line of its width.
            LayoutLine mended = std::move(wider[0]);
            mended.width = content + spaces_before + word;
            float place = 0;
            if (align == TextAlign::Centre) {
                place = (width - mended.width) / 2;
            } else if ((align == TextAlign::Start) == out.rtl) {
                place = width - mended.width;
            }
            const float shift = place - mended.x;
            mended.x = place;
            for (GlyphRun& run : mended.runs) {
                run.x += shift;
                for (Glyph& g : run.glyphs) {
                    g.x += shift;
                }
                for (Cluster& c : run.clusters) {
                    c.x += shift;
                }
            }
            std::vector<LayoutLine> rest =
                q < t.size()
                    ? lines_from(out, q, marks, width, align, size, brush, pitch, mended.bottom)
                    : std::vector<LayoutLine>{};
            out.lines.resize(i);
            out.lines.push_back(std::move(mended));
            for (LayoutLine& l : rest) {
                out.lines.push_back(std::move(l));
            }
        }
        for (LayoutLine& l : out.lines) {
            l.hard_break = l.end < out.text.size() && out.text[l.end] == '\n';
        }
    }

    // What an edit left of a paragraph's earlier layout: the lines before `restart` stand, and
    // from `tail` on (an offset of the new layout text) the new text is the earlier one moved by
    // `delta` bytes.
    struct Edit {
        const TextLayout* prior = nullptr;
        const TextLayout* ending = nullptr; // the layout whose lines follow the change
        std::size_t restart = 0;
        std::size_t tail = 0;
        std::int64_t delta = 0;
    };

    // The edit that turned the prior's text into `text`, when the prior was laid out in pieces
    // as the text will be, with everything else the same.
    // Whether a prior was laid out as the text will be: in pieces, at the same width, direction,
    // line height, size and colour.
    static bool fits(const PriorLayout& prior, bool rtl, float width, float size, Rgba brush,
                     float pitch) {
        const TextLayout* old = prior.layout;
        if (old == nullptr || old->rtl != rtl || old->lines.empty() ||
            std::bit_cast<std::uint32_t>(old->max_width) != std::bit_cast<std::uint32_t>(width) ||
            old->text.size() != prior.text.size() + direction_mark_len ||
            old->lines.front().top != 0 || old->lines.front().bottom != pitch ||
            !needs_pieces(prior.text)) {
            return false;
        }
        for (const LayoutLine& line : old->lines) {
            if (!line.runs.empty()) {
                return line.runs.front().size == size && line.runs.front().colour == brush;
            }
        }
        return true;
    }

    // The edit that turned the prior's text into `text` (or, with `prior.ending`, joined the
    // start of the prior's text to the end of the ending's), when the priors were laid out as
    // the text will be.
    std::optional<Edit> edit_from(const PriorLayout& prior, std::string_view text,
                                  const std::vector<core::Mark>& marks, bool rtl, float width,
                                  float size, Rgba brush, float pitch) const {
        static const std::vector<core::Mark> no_marks;
        const PriorLayout& ending = prior.ending != nullptr ? *prior.ending : prior;
        if (!fits(prior, rtl, width, size, brush, pitch) ||
            !fits(ending, rtl, width, size, brush, pitch)) {
            return std::nullopt;
        }
        const std::vector<core::Mark>& old_marks = prior.marks != nullptr ? *prior.marks : no_marks;
        const std::vector<core::Mark>& end_marks =
            ending.marks != nullptr ? *ending.marks : no_marks;
        std::size_t head = shared_ends(text, prior.text).first;
        std::size_t tail = std::min(shared_ends(text, ending.text).second, text.size() - head);
        std::size_t end = text.size() - tail; // the changed bytes are [head, end) of the text
        const auto delta = static_cast<std::int64_t>(text.size()) -
                           static_cast<std::int64_t>(ending.text.size());
        // Whole characters only.
        while (head > 0 && ((head < text.size() && is_continuation(text[head])) ||
                            (head < prior.text.size() && is_continuation(prior.text[head])))) {
            --head;
        }
        while (end < text.size() && is_continuation(text[end])) {
            ++end;
        }
        // A space between two Urdu words takes their faces and spacing: how a space is laid out
        // depends on the letters either side of it, so the change reaches to the nearest letter
        // or digit on each side.
        while (head > 0) {
            const core::DecodedChar c = core::decode_utf8_before(text, head);
            head -= c.length;
            if (is_letter_or_digit(c.code_point)) {
                break;
            }
        }
        while (end < text.size()) {
            const core::DecodedChar c = core::decode_utf8(text, end);
            end += c.length;
            if (is_letter_or_digit(c.code_point)) {
                break;
            }
        }
        // Emphasis changed outside the text's own change widens it.
        if (!marks.empty() || !old_marks.empty()) {
            const std::vector<core::Run> now = core::merge_marks(text.size(), marks);
            const std::vector<core::Run> before = core::merge_marks(prior.text.size(), old_marks);
            const std::vector<core::Run> after = core::merge_marks(ending.text.size(), end_marks);
            std::vector<std::uint64_t> points{0};
            for (const core::Run& r : now) {
                points.push_back(r.range.start);
            }
            for (const core::Run& r : before) {
                points.push_back(r.range.start);
            }
            for (const core::Run& r : after) {
                points.push_back(static_cast<std::uint64_t>(
                    std::max<std::int64_t>(0, static_cast<std::int64_t>(r.range.start) + delta)));
            }
            std::sort(points.begin(), points.end());
            for (std::uint64_t at : points) {
                if (at >= head) {
                    break;
                }
                if (emphasis_differs(now, before, at, 0)) {
                    head = at;
                    break;
                }
            }
            if (prior.ending == nullptr && text == prior.text) {
                end = head; // only the emphasis changed: from its first change to its last
            }
            // Runs are constant between the points: the last point from which the two differ
            // ends the change at the next point.
            for (std::size_t k = points.size(); k-- > 0;) {
                if (points[k] < end || points[k] >= text.size()) {
                    continue;
                }
                if (emphasis_differs(now, after, points[k], delta)) {
                    auto next = std::upper_bound(points.begin(), points.end(), points[k]);
                    end = std::max<std::size_t>(end, next == points.end() ? text.size() : *next);
                    break;
                }
            }
            end = std::min(end, text.size());
        }
        const TextLayout* old = prior.layout;
        Edit edit;
        edit.prior = old;
        edit.ending = ending.layout;
        edit.tail = end + direction_mark_len;
        edit.delta = delta;
        // The line holding the change may now take a word from the line before it, or give one:
        // that line is laid out again too, as is any line starting too close to the change for
        // its shaping and word boundaries to stand.
        const std::size_t changed = head + direction_mark_len;
        auto holding = std::upper_bound(
            old->lines.begin(), old->lines.end(), changed,
            [](std::size_t o, const LayoutLine& l) { return o < l.start; });
        std::size_t r = static_cast<std::size_t>(holding - old->lines.begin());
        r = r >= 2 ? r - 2 : 0;
        while (r > 0 && changed - old->lines[r].start < restart_margin) {
            --r;
        }
        edit.restart = r;
        return edit;
    }

    // Lines are broken greedily: a line depends only on the text from its start to a little
    // past its end. So the text is laid out in pieces of about `piece_bytes`, each starting at
    // the start of the previous piece's last kept line. A piece's first line repeats that line
    // (giving the kept lines the text before them: shaping context, word boundaries) and its
    // last line may be cut short by the piece's end; both are dropped, and the lines between
    // are the whole paragraph's lines there. Each piece is bounded, so the paragraph costs time
    // linear in its length.
    //
    // After an edit (`edit` not null) the prior's lines before the edit's restart line are
    // taken as they are, pieces are laid out from there, and once two lines in a row past the
    // change start where two of the prior's lines started (moved by the edit), the prior's lines
    // from there on are taken too, moved to the new offsets and tops: the same text from the
    // same line start breaks into the same lines. False when a piece does not start a line
    // where the prior's line started; the caller then lays the whole text out afresh.
    bool lay_out_in_pieces(TextLayout& out, std::string_view text,
                           const std::vector<core::Mark>& marks, float width, TextAlign align,
                           float size, Rgba brush, float pitch, const Edit* edit) {
        const std::uint32_t mark = static_cast<std::uint32_t>(direction_mark_len);
        std::size_t start = 0; // text offset of the piece
        std::size_t keep = 0;  // text offset of the first line to keep
        bool first = true;
        std::size_t bytes = piece_bytes;
        // How many kept lines the piece repeats.
        std::size_t context = 1;
        if (edit != nullptr) {
            // A piece reaching a little past the change is usually enough to meet the prior's
            // lines again: the second half of a paragraph split in two meets them a line or two
            // after the split, and a whole piece there would lay out many lines the prior has.
            const std::size_t piece_start =
                edit->restart > 0 ? edit->prior->lines[edit->restart - 1].start : 0;
            bytes = std::clamp<std::size_t>(edit->tail - piece_start + rejoin_bytes,
                                            rejoin_bytes, piece_bytes);
        }
        if (edit != nullptr && edit->restart > 0) {
            const TextLayout& prior = *edit->prior;
            const std::uint32_t cut = prior.lines[edit->restart].start;
            out.lines.assign(prior.lines.begin(),
                             prior.lines.begin() + static_cast<std::ptrdiff_t>(edit->restart));
            auto before_cut = [&](const std::vector<std::uint32_t>& from,
                                  std::vector<std::uint32_t>& into) {
                into.assign(from.begin(), std::lower_bound(from.begin(), from.end(), cut));
            };
            before_cut(prior.cursor_stops, out.cursor_stops);
            before_cut(prior.word_starts, out.word_starts);
            before_cut(prior.word_ends, out.word_ends);
            keep = cut - mark;
            first = false;
        }
        while (true) {
            if (!first) {
                start = std::max(out.lines[out.lines.size() - context].start, mark) - mark;
            }
            std::size_t end = std::min(text.size(), start + bytes);
            while (end < text.size() && is_continuation(text[end])) {
                ++end;
            }
            const bool last = end == text.size();
            TextLayout piece;
            piece.rtl = out.rtl;
            piece.text = out.text.substr(0, mark);
            piece.text.append(text.substr(start, end - start));
            std::vector<core::Mark> piece_marks;
            for (const core::Mark& m : marks) {
                const std::uint64_t s = std::max<std::uint64_t>(m.range.start, start);
                const std::uint64_t e = std::min<std::uint64_t>(m.range.end, end);
                if (s < e) {
                    core::Mark shifted = m;
                    shifted.range = {s - start, e - start};
                    piece_marks.push_back(shifted);
                }
            }
            // The repeated line starts where the same line of the previous piece did, and the
            // tops of the lines after it add up exactly as in one whole layout.
            lay_out(piece, piece_marks, width, align, size, brush, pitch,
                    first ? 0.0f : out.lines[out.lines.size() - context].top);
            // A line followed by a run of spaces is mended as in a whole layout; the piece's
            // last line is dropped, and so is the one before it when the spaces and word that
            // line's mending reads run past the piece's end.
            mend_space_run_wraps(piece, piece_marks, width, align, size, brush, pitch);

            // Lines [from, to) of the piece are kept. (A piece's first line holds its direction
            // mark: it starts where the piece does.)
            const auto at = [&](std::size_t line) {
                return start + std::max(piece.lines[line].start, mark) - mark;
            };
            std::size_t from = 0;
            if (!first) {
                while (from < piece.lines.size() && at(from) < keep) {
                    ++from;
                }
            }
            std::size_t to = last ? piece.lines.size() : piece.lines.size() - 1;
            if (!last && !piece.lines.empty() && to > 0 && !piece.lines[to].hard_break &&
                !piece.lines[to - 1].hard_break) {
                // The next line's first word and the spaces after it, in the whole text.
                std::size_t q = at(to);
                while (q < text.size() && text[q] != ' ') {
                    ++q;
                }
                while (q < text.size() && text[q] == ' ') {
                    ++q;
                }
                if (q >= end) {
                    --to;
                }
            }
            if (!last && (to <= from || piece.lines.empty())) {
                bytes *= 2; // not one whole line in the piece: take a longer one
                continue;
            }
            if (!first && (from >= piece.lines.size() || at(from) != keep)) {
                // The repeated line broke elsewhere than where the kept lines have it: Pango
                // lays the first line after a hard break out differently as a text's first
                // line. The piece starts a line further back, with more of the text before.
                if (context < max_context && context < out.lines.size()) {
                    ++context;
                    continue;
                }
                if (edit != nullptr) {
                    return false;
                }
            }
            const std::size_t kept_end = last ? text.size() : at(to);
            const std::uint32_t shift = static_cast<std::uint32_t>(start);
            auto moved = [&](std::uint32_t offset) { return offset + shift; };
            const std::size_t pushed = out.lines.size();
            for (std::size_t l = from; l < to; ++l) {
                LayoutLine line = std::move(piece.lines[l]);
                move_offsets(line, moved);
                out.lines.push_back(std::move(line));
            }
            // Boundaries from the first kept line's start (the start of the text, in the first
            // piece) up to the kept end, the text's end included in the last piece.
            const std::size_t low = first ? 0 : keep + mark;
            const std::size_t high = kept_end + mark;
            auto take = [&](const std::vector<std::uint32_t>& from_piece,
                            std::vector<std::uint32_t>& into) {
                for (std::uint32_t o : from_piece) {
                    const std::size_t full = o < mark ? o : o + start;
                    if (o < mark && !first) {
                        continue;
                    }
                    if (full >= low && (full < high || (last && full == high))) {
                        into.push_back(static_cast<std::uint32_t>(full));
                    }
                }
            };
            take(piece.cursor_stops, out.cursor_stops);
            take(piece.word_starts, out.word_starts);
            take(piece.word_ends, out.word_ends);
            if (edit != nullptr && rejoin(out, *edit, pushed, pitch)) {
                break;
            }
            if (last) {
                break;
            }
            // The next piece starts one line back, at the last kept line.
            keep = kept_end;
            first = false;
            // Near the change the lines usually meet the prior's soon: short pieces there lay
            // out little past the meeting, longer ones further on repeat fewer lines.
            bytes = edit != nullptr && kept_end + mark < edit->tail + piece_bytes ? rejoin_bytes
                                                                                 : piece_bytes;
            context = 1;
        }
        for (LayoutLine& l : out.lines) {
            l.hard_break = l.end < out.text.size() && out.text[l.end] == '\n';
        }
        return true;
    }

    // Takes the prior's lines over from the first of the lines laid out since `pushed` at which
    // the new lines meet the prior's again (see `lay_out_in_pieces`); false when none does.
    static bool rejoin(TextLayout& out, const Edit& edit, std::size_t pushed, float pitch) {
        const TextLayout& prior = *edit.ending;
        const auto old_offset = [&](std::uint32_t offset) {
            return static_cast<std::int64_t>(offset) - edit.delta;
        };
        const auto prior_line = [&](std::int64_t offset) -> std::size_t {
            auto found = std::lower_bound(
                prior.lines.begin(), prior.lines.end(), offset,
                [](const LayoutLine& l, std::int64_t o) { return std::int64_t(l.start) < o; });
            if (found == prior.lines.end() || std::int64_t(found->start) != offset) {
                return SIZE_MAX;
            }
            return static_cast<std::size_t>(found - prior.lines.begin());
        };
        for (std::size_t m = std::max<std::size_t>(pushed, 1); m < out.lines.size(); ++m) {
            const LayoutLine& before = out.lines[m - 1];
            if (before.start < edit.tail + rejoin_margin) {
                continue;
            }
            const std::size_t j = prior_line(old_offset(out.lines[m].start));
            if (j == SIZE_MAX || j == 0 || prior.lines[j - 1].start != old_offset(before.start)) {
                continue;
            }
            const std::uint32_t new_at = out.lines[m].start;
            const std::uint32_t old_at = prior.lines[j].start;
            out.lines.resize(m);
            const auto moved = [&](std::uint32_t offset) {
                return static_cast<std::uint32_t>(static_cast<std::int64_t>(offset) + edit.delta);
            };
            auto take = [&](const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& into) {
                into.erase(std::lower_bound(into.begin(), into.end(), new_at), into.end());
                for (auto o = std::lower_bound(from.begin(), from.end(), old_at); o != from.end();
                     ++o) {
                    into.push_back(moved(*o));
                }
            };
            take(prior.cursor_stops, out.cursor_stops);
            take(prior.word_starts, out.word_starts);
            take(prior.word_ends, out.word_ends);
            out.lines.reserve(m + prior.lines.size() - j);
            for (std::size_t k = j; k < prior.lines.size(); ++k) {
                LayoutLine line = prior.lines[k];
                move_offsets(line, moved);
                place_line(line, out.lines.back().bottom, pitch);
                out.lines.push_back(std::move(line));
            }
            return true;
        }
        return false;
    }
};

void set_layout_in_pieces(bool enabled) {
    g_pieces.store(enabled);
}

Engine::Engine(FontContext fonts, FontSettings settings, unsigned lane)
    : m_impl(std::make_unique<Impl>(std::move(fonts), std::move(settings), lane)) {}

Engine::~Engine() = default;

TextLayoutPtr Engine::build(std::string_view text, const std::vector<core::Mark>& marks, bool rtl,
                            float width, TextAlign align, float size, Rgba brush,
                            const PriorLayout* prior) {
    return m_impl->build(text, marks, rtl, width, align, size, brush, prior);
}

std::uint64_t bytes_laid_out() {
    return g_bytes_laid_out.load();
}

bool lays_out_in_pieces(std::string_view text) {
    return g_pieces.load(std::memory_order_relaxed) && needs_pieces(text);
}

std::pair<std::size_t, std::size_t> shared_ends(std::string_view a, std::string_view b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t head = 0;
    while (head < shorter && a[head] == b[head]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    return {head, tail};
}

} // namespace darv::layout
