#include "engine.h"

#include <darv/core/emphasis.h>
#include <darv/core/text.h>
#include <darv/layout/font_map.h>
#include <darv/layout/offset_map.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace darv::layout {

namespace {

// A bare fontconfig configuration has no generic aliases and no synthetic styles. Generic
// families resolve to our own faces, and a family without a bold or italic face (Gulzar) gets
// emboldened or slanted outlines, as the system's 90-synthetic.conf would do.
constexpr const char* private_rules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>monospace</family><prefer><family>Courier Prime</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>Inter</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Courier Prime</family></prefer></alias>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>
      </times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
</fontconfig>
)";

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

struct FontInfo {
    FontFacePtr face;
    Synthesis synthesis;
    float underline_position = 0;
    float underline_thickness = 0;
};

} // namespace

struct Engine::Impl {
    FontContext fonts;
    FontSettings settings;
    PangoFontMap* font_map = nullptr;
    PangoContext* context = nullptr;
    std::unordered_map<PangoFont*, FontInfo> font_info;

    Impl(FontContext f, FontSettings s) : fonts(std::move(f)), settings(std::move(s)) {
        FcConfig* config =
            fonts->uses_system_fonts() ? FcInitLoadConfigAndFonts() : FcConfigCreate();
        for (const auto& file : fonts->files()) {
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
        }
        if (!fonts->uses_system_fonts()) {
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(private_rules),
                                           FcTrue);
        }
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

    const FontInfo& info_of(PangoFont* font) {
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
        PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
        info.underline_position = -from_units(pango_font_metrics_get_underline_position(metrics));
        info.underline_thickness = from_units(pango_font_metrics_get_underline_thickness(metrics));
        pango_font_metrics_unref(metrics);
        g_object_ref(font);
        return font_info.emplace(font, std::move(info)).first->second;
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
        for (const core::Mark& run : core::merge_marks(text_len, marks)) {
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
        const FontInfo& info = info_of(item->analysis.font);
        GlyphRun out;
        out.font = info.face;
        out.size = size;
        out.colour = brush;
        out.synthesis = info.synthesis;
        out.underline = has_underline(item);
        out.underline_position = info.underline_position;
        out.underline_thickness = info.underline_thickness;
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
        std::sort(out.clusters.begin(), out.clusters.end(),
                  [](const Cluster& a, const Cluster& b) { return a.first_glyph < b.first_glyph; });
        return out;
    }

    TextLayoutPtr build(std::string_view text, const std::vector<core::Mark>& marks, bool rtl,
                        float width, TextAlign align, float size, Rgba brush) {
        auto layout_record = std::make_shared<TextLayout>();
        TextLayout& out = *layout_record;
        out.id = next_text_layout_id();
        out.text = rtl ? "\u200F" : "\u200E";
        out.text.append(text);
        out.rtl = rtl;
        out.max_width = width;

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
        pango_layout_set_text(layout, out.text.data(), static_cast<int>(out.text.size()));
        PangoAttrList* attrs = attributes(out.text, marks, size);
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);

        const char* layout_text = pango_layout_get_text(layout);
        // Lines sit at exactly the line-height pitch; each line's ascent and descent share the
        // leading equally above and below, as in CSS.
        const float factor =
            has_arabic_script(text) ? settings.urdu_line_height : settings.line_height;
        const float pitch = factor * size;
        float top = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        PangoLayoutLine* current = nullptr;
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            if (line != current) {
                current = line;
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                const int baseline = pango_layout_iter_get_baseline(iter);
                const float ascent = from_units(baseline - logical.y);
                const float descent = from_units(logical.y + logical.height - baseline);
                LayoutLine l;
                l.start = static_cast<std::uint32_t>(line->start_index);
                l.end = static_cast<std::uint32_t>(line->start_index + line->length);
                l.hard_break = l.end < out.text.size() && out.text[l.end] == '\n';
                l.top = top;
                l.bottom = top + pitch;
                l.baseline = top + (pitch - (ascent + descent)) / 2 + ascent;
                l.x = from_units(logical.x);
                l.width = from_units(logical.width);
                top = l.bottom;
                out.lines.push_back(std::move(l));
            }
            PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
            if (run != nullptr) {
                PangoRectangle logical;
                pango_layout_iter_get_run_extents(iter, nullptr, &logical);
                out.lines.back().runs.push_back(
                    convert_run(run, layout_text, from_units(logical.x), size, brush));
            }
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);

        for (const LayoutLine& l : out.lines) {
            out.width = std::max(out.width, l.width);
        }
        out.height = out.lines.empty() ? 0 : out.lines.back().bottom;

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
        if (out.cursor_stops.empty() || out.cursor_stops.back() != out.text.size()) {
            out.cursor_stops.push_back(static_cast<std::uint32_t>(out.text.size()));
        }
        g_object_unref(layout);
        return layout_record;
    }
};

Engine::Engine(FontContext fonts, FontSettings settings)
    : m_impl(std::make_unique<Impl>(std::move(fonts), std::move(settings))) {}

Engine::~Engine() = default;

TextLayoutPtr Engine::build(std::string_view text, const std::vector<core::Mark>& marks, bool rtl,
                            float width, TextAlign align, float size, Rgba brush) {
    return m_impl->build(text, marks, rtl, width, align, size, brush);
}

} // namespace darv::layout
