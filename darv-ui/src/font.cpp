#include "darv/ui/font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace darv::ui {

namespace {

PangoWeight pango_weight(Weight w) {
    return static_cast<PangoWeight>(static_cast<int>(w));
}

std::string cache_key(const TextSpec& s) {
    std::ostringstream k;
    k << s.font.family << '\x1f' << int(s.font.weight) << '\x1f' << int(s.font.style) << '\x1f'
      << s.size << '\x1f' << int(s.line_height.kind) << s.line_height.value << '\x1f'
      << int(s.wrapping) << '\x1f' << (s.wrapping == Wrapping::None ? -1.0f : s.max_width) << '\x1f'
      << int(s.align_x) << '\x1f' << s.text;
    return k.str();
}

std::string family_name_of(FcConfig* config, const std::string& file) {
    FcFontSet* set = FcFontSetCreate();
    std::string family;
    if (FcFileScan(set, nullptr, nullptr, nullptr, reinterpret_cast<const FcChar8*>(file.c_str()),
                   FcTrue) &&
        set->nfont > 0) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch)
            family = reinterpret_cast<const char*>(name);
    }
    FcFontSetDestroy(set);
    (void)config;
    return family;
}

} // namespace

struct FontSystem::Cache {
    struct Entry {
        std::shared_ptr<const Paragraph> paragraph;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::string, Entry> entries;
    std::uint64_t generation = 1;
};

Paragraph::Paragraph(PangoLayout* layout, std::string text, float line_height)
    : m_layout(layout), m_text(std::move(text)), m_line_height(line_height) {
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    m_size = {float(logical.width) / PANGO_SCALE, float(logical.height) / PANGO_SCALE};
    m_origin_x = float(logical.x) / PANGO_SCALE;
}

Paragraph::~Paragraph() {
    g_object_unref(m_layout);
}

int Paragraph::line_count() const {
    return pango_layout_get_line_count(m_layout);
}

std::size_t Paragraph::hit_test(Point point) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(m_layout, int((point.x + m_origin_x) * PANGO_SCALE),
                             int(point.y * PANGO_SCALE), &index, &trailing);
    std::size_t at = std::size_t(std::max(index, 0));
    // Step over the trailing graphemes Pango reports as a count of characters.
    const char* text = pango_layout_get_text(m_layout);
    const char* p = text + std::min(at, m_text.size());
    for (int i = 0; i < trailing && *p; ++i)
        p = g_utf8_next_char(p);
    return std::min<std::size_t>(p - text, m_text.size());
}

Rectangle Paragraph::caret_rect(std::size_t index) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(m_layout, int(std::min(index, m_text.size())), &strong, nullptr);
    return {float(strong.x) / PANGO_SCALE - m_origin_x, float(strong.y) / PANGO_SCALE, 0,
            float(strong.height) / PANGO_SCALE};
}

std::string Paragraph::first_face() const {
    PangoLayoutIter* it = pango_layout_get_iter(m_layout);
    std::string face;
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (run && run->item->analysis.font) {
            PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
            char* s = pango_font_description_to_string(d);
            face = s;
            g_free(s);
            pango_font_description_free(d);
            break;
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return face;
}

Result<std::unique_ptr<FontSystem>> FontSystem::create(const std::vector<FontFile>& files,
                                                       std::string default_family) {
    std::unique_ptr<FontSystem> fonts(new FontSystem());
    fonts->m_cache = std::make_unique<Cache>();
    fonts->m_default_family = std::move(default_family);
    FcConfig* config = FcConfigCreate();
    int index = 0;
    for (const FontFile& file : files) {
        std::filesystem::path path = file.path;
        if (!file.bytes.empty()) {
            // Fontconfig registers fonts only from files: write the bytes to a private file.
            if (fonts->m_private_dir.empty()) {
                std::string tmpl = (std::filesystem::temp_directory_path() / "darv-ui-XXXXXX");
                if (!mkdtemp(tmpl.data())) {
                    FcConfigDestroy(config);
                    return darv::unexpected(Error{"cannot create a folder for interface fonts"});
                }
                fonts->m_private_dir = tmpl;
            }
            path = fonts->m_private_dir / ("font-" + std::to_string(index++) + ".ttf");
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.bytes.data()),
                      std::streamsize(file.bytes.size()));
            if (!out) {
                spdlog::warn("{}: cannot write the interface font copy", file.name);
                continue;
            }
        }
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
            spdlog::warn("{}: not a readable font file",
                         file.name.empty() ? path.string() : file.name);
            continue;
        }
        std::string family = family_name_of(config, path.string());
        if (!family.empty() && std::find(fonts->m_families.begin(), fonts->m_families.end(),
                                         family) == fonts->m_families.end())
            fonts->m_families.push_back(family);
    }
    std::string aliases = "<?xml version=\"1.0\"?><fontconfig>";
    for (const char* generic : {"sans-serif", "sans", "system-ui", "serif", "monospace"})
        aliases += std::string("<alias binding=\"same\"><family>") + generic +
                   "</family><prefer><family>" + fonts->m_default_family +
                   "</family></prefer></alias>";
    aliases += "</fontconfig>";
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(aliases.c_str()),
                                   FcFalse);
    fonts->m_font_map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts->m_font_map), config);
    FcConfigDestroy(config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fonts->m_font_map), 72.0);
    fonts->m_context = pango_font_map_create_context(fonts->m_font_map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(fonts->m_context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(fonts->m_context, FALSE);
    return fonts;
}

FontSystem::~FontSystem() {
    m_cache.reset();
    if (m_context)
        g_object_unref(m_context);
    if (m_font_map)
        g_object_unref(m_font_map);
    if (!m_private_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_private_dir, ec);
    }
}

std::string FontSystem::family_list(const Font& font) const {
    const std::string& first = font.family.empty() ? m_default_family : font.family;
    std::string list = first;
    for (const std::string& f : m_families)
        if (f != first)
            list += "," + f;
    return list;
}

std::unique_ptr<Paragraph>
FontSystem::make_paragraph(const TextSpec& spec,
                           const std::function<void(PangoAttrList*)>& decorate) {
    PangoLayout* layout = pango_layout_new(m_context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family_list(spec.font).c_str());
    pango_font_description_set_weight(desc, pango_weight(spec.font.weight));
    pango_font_description_set_style(
        desc, spec.font.style == FontStyle::Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    float size = spec.size > 0 && std::isfinite(spec.size) ? spec.size : 1;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    float line_height = spec.line_height.to_absolute(size);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs,
                           pango_attr_line_height_new_absolute(int(line_height * PANGO_SCALE)));
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    if (decorate)
        decorate(attrs);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    if (spec.wrapping == Wrapping::Word && std::isfinite(spec.max_width) && spec.max_width >= 0) {
        pango_layout_set_width(layout, int(spec.max_width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, spec.align_x == Alignment::Center ? PANGO_ALIGN_CENTER
                                           : spec.align_x == Alignment::End  ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
    }
    pango_layout_set_text(layout, spec.text.data(), int(spec.text.size()));
    return std::make_unique<Paragraph>(layout, spec.text, line_height);
}

std::shared_ptr<const Paragraph> FontSystem::paragraph(const TextSpec& spec) {
    std::string key = cache_key(spec);
    auto found = m_cache->entries.find(key);
    if (found != m_cache->entries.end()) {
        found->second.used = m_cache->generation;
        return found->second.paragraph;
    }
    std::shared_ptr<const Paragraph> p = make_paragraph(spec);
    m_cache->entries.emplace(std::move(key), Cache::Entry{p, m_cache->generation});
    return p;
}

void FontSystem::trim_cache() {
    std::uint64_t keep_from = m_cache->generation > 1 ? m_cache->generation - 1 : 0;
    std::erase_if(m_cache->entries, [&](const auto& e) { return e.second.used < keep_from; });
    ++m_cache->generation;
}

std::size_t FontSystem::cache_size() const {
    return m_cache->entries.size();
}

std::vector<FontFile> bundled_ui_fonts(const std::filesystem::path& fonts_dir) {
    std::vector<FontFile> files;
    for (const char* face : {"Regular", "Medium", "SemiBold", "Bold", "MediumItalic"}) {
        std::filesystem::path p = fonts_dir / "ui" / (std::string("Inter-") + face + ".ttf");
        if (std::filesystem::exists(p))
            files.push_back(FontFile{p.filename().string(), {}, p});
    }
    std::filesystem::path urdu = fonts_dir / "Gulzar-Regular.ttf";
    if (std::filesystem::exists(urdu))
        files.push_back(FontFile{urdu.filename().string(), {}, urdu});
    return files;
}

} // namespace darv::ui
