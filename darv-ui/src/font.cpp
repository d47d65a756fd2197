/*
 * Registers font files with a private fontconfig configuration and shapes text with Pango into
 * paragraphs that can be measured, hit-tested and walked line by line. FontSystem::create builds
 * the configuration, then a font map and a text context from it, and each layout is made from that
 * context. paragraph() looks a request up by a key made of its bytes and shapes it on a miss,
 * while trim_cache() moves the generation on and drops entries that have gone unused. A Paragraph
 * reports positions relative to the left edge of its own text, in floats converted from Pango
 * units, and text positions as byte indexes.
 */
#include "darv/ui/font.h"

#include "handles.h"

#include <darv/core/text.h>
#include <darv/layout/font_map.h>
#include <darv/layout/kept_for_process.h>
#include <darv/layout/shape_cache.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <unordered_map>

namespace darv::ui {

namespace {

// The number is passed through unchanged, so the values of Weight have to stay on Pango's scale,
// where 400 is normal and 700 is bold.
PangoWeight pango_weight(Weight w) {
    return static_cast<PangoWeight>(static_cast<int>(w));
}

// Cache keys hold the numbers as their raw bytes: formatting them through a stream took a tenth
// of a frame, and its six significant digits let two nearby wrap widths share one paragraph.
template <typename T>
void put_raw(std::string& key, const T& value) {
    // Copies the object's memory as it is, so T must be a plain number: padding bytes or a pointer
    // inside it would make equal values give different keys.
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The separator ends the family and the number fields have fixed sizes, so the text can go last
// without a length. A field of TextSpec that changes the shaped result must be added here, or two
// different requests would share one paragraph.
std::string cache_key(const TextSpec& s) {
    std::string k;
    k.reserve(s.font.family.size() + s.text.size() + 32);
    k += s.font.family;
    k += '\x1f';
    put_raw(k, int(s.font.weight));
    put_raw(k, std::uint8_t(s.font.style));
    put_raw(k, s.size);
    put_raw(k, std::uint8_t(s.line_height.kind));
    put_raw(k, s.line_height.value);
    put_raw(k, std::uint8_t(s.wrapping));
    // Without wrapping the width has no effect on the layout, so one marker value lets requests
    // that differ only in max_width share an entry.
    put_raw(k, s.wrapping == Wrapping::None ? -1.0f : s.max_width);
    put_raw(k, std::uint8_t(s.align_x));
    k += s.text;
    return k;
}

// The family of the file's first face, read from the file alone (scanning it through
// fontconfig would load the system's whole configuration first).
std::string family_name_of(const std::string& file) {
    // FcFreeTypeQuery gives null for a file it cannot read. The result is then an empty string,
    // which create() leaves out of the family list.
    int faces = 0;
    FcPattern* face =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &faces);
    std::string family;
    if (face != nullptr) {
        FcChar8* name = nullptr;
        // The name belongs to the pattern, so it is copied into the string before the pattern is
        // destroyed.
        if (FcPatternGetString(face, FC_FAMILY, 0, &name) == FcResultMatch)
            family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(face);
    }
    return family;
}

// Maps 0..1 to Pango's 16-bit colour range, clamping first because a value outside it would not
// fit the integer. The fraction is cut off: 0.5 gives 32767.
std::uint16_t channel(float v) {
    return std::uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535);
}

// Pango counts in 1/1024 of a unit, so 1536 becomes 1.5.
float from_pango(int units) {
    return float(units) / PANGO_SCALE;
}

std::string runs_key(const std::vector<StyledRun>& runs) {
    std::string k;
    for (const StyledRun& r : runs) {
        k += '\x1e';
        put_raw(k, r.start);
        put_raw(k, r.end);
        // The length goes before the name to mark where it ends, and 0xffffffff stands for no
        // family, which keeps that apart from an empty name.
        put_raw(k, std::uint32_t(r.family ? r.family->size() : 0xffffffffu));
        if (r.family)
            k += *r.family;
        put_raw(k, r.weight ? int(*r.weight) : -1);
        put_raw(k, r.style ? int(*r.style) : -1);
        put_raw(k, r.size.value_or(-1.0f));
        // The presence byte tells a run without a colour from one whose colour is all zeros, and
        // tells how many bytes follow.
        put_raw(k, std::uint8_t(r.color.has_value()));
        if (r.color) {
            put_raw(k, r.color->r);
            put_raw(k, r.color->g);
            put_raw(k, r.color->b);
            put_raw(k, r.color->a);
        }
        put_raw(k, std::uint8_t(r.background.has_value()));
        if (r.background) {
            put_raw(k, r.background->r);
            put_raw(k, r.background->g);
            put_raw(k, r.background->b);
            put_raw(k, r.background->a);
        }
        put_raw(k, std::uint8_t(r.underline));
        put_raw(k, std::uint8_t(r.strikethrough));
    }
    return k;
}

} // namespace

// Shaped paragraphs by key, for plain and styled text alike. Entries share ownership with the
// callers, so dropping one leaves a paragraph alive for as long as somebody still holds it.
struct FontSystem::Cache {
    struct Entry {
        std::shared_ptr<const Paragraph> paragraph;
        // The generation in which the entry was last asked for; trim_cache() compares it with the
        // current one.
        std::uint64_t used = 0;
    };
    std::unordered_map<std::string, Entry> entries;
    std::uint64_t generation = 1;
};

void Paragraph::LayoutUnref::operator()(PangoLayout* layout) const {
    if (layout)
        g_object_unref(layout);
}

void FontSystem::ObjectUnref::operator()(void* object) const {
    if (object)
        g_object_unref(object);
}

// Takes over the caller's reference to the layout, which must already have its text, attributes
// and width, because the size is measured here once and kept.
Paragraph::Paragraph(PangoLayout* layout, std::string text, float line_height)
    : m_layout(layout), m_text(std::move(text)), m_line_height(line_height) {
    // The serial tells paragraphs apart even when a new one reuses the address of a freed one.
    // Relaxed order is enough, since the numbers need to be distinct and order no other memory.
    static std::atomic<std::uint64_t> next_serial{1};
    m_serial = next_serial.fetch_add(1, std::memory_order_relaxed);
    PangoRectangle logical;
    pango_layout_get_extents(m_layout.get(), nullptr, &logical);
    m_size = {float(logical.width) / PANGO_SCALE, float(logical.height) / PANGO_SCALE};
    // A centred or right-aligned layout starts its text away from zero. With a wrap width of 200
    // and a text 80 wide, centred, this is 60; the other methods subtract it, so that the text
    // starts at 0.
    m_origin_x = float(logical.x) / PANGO_SCALE;
}

Paragraph::~Paragraph() = default;

int Paragraph::line_count() const {
    return pango_layout_get_line_count(m_layout.get());
}

// Turns a point into a byte index between characters. The origin is added back because Pango
// measures from the layout's edge, and a point outside the text gives the nearest position.
std::size_t Paragraph::hit_test(Point point) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(m_layout.get(), int((point.x + m_origin_x) * PANGO_SCALE),
                             int(point.y * PANGO_SCALE), &index, &trailing);
    std::size_t at = std::size_t(std::max(index, 0));
    // Step over the trailing graphemes Pango reports as a count of characters.
    const char* text = pango_layout_get_text(m_layout.get());
    // A hit on the right half of a two-byte character at 0 reports index 0 and trailing 1, and the
    // step below moves to byte 2. Stopping at the terminating zero keeps the walk inside the text.
    const char* p = text + std::min(at, m_text.size());
    for (int i = 0; i < trailing && *p; ++i)
        p = g_utf8_next_char(p);
    return std::min<std::size_t>(p - text, m_text.size());
}

// Returns the strong cursor, the place where text of the layout's base direction would go in. The
// width is zero, so the caller chooses how thick the caret is, and an index past the end is taken
// as the end.
Rectangle Paragraph::caret_rect(std::size_t index) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(m_layout.get(), int(std::min(index, m_text.size())), &strong,
                                nullptr);
    return {float(strong.x) / PANGO_SCALE - m_origin_x, float(strong.y) / PANGO_SCALE, 0,
            float(strong.height) / PANGO_SCALE};
}

// Describes the font Pango really chose for the first run, which may be a fallback and not the
// family asked for. Text without a run gives an empty string.
std::string Paragraph::first_face() const {
    PangoLayoutIterPtr it(pango_layout_get_iter(m_layout.get()));
    std::string face;
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it.get());
        // The iterator also yields a null run at the end of a line, so an empty first line is
        // stepped over here.
        if (run && run->item->analysis.font) {
            PangoFontDescriptionPtr d(pango_font_describe(run->item->analysis.font));
            GCharPtr name(pango_font_description_to_string(d.get()));
            face = name.get();
            break;
        }
    } while (pango_layout_iter_next_run(it.get()));
    return face;
}

std::size_t Paragraph::missing_glyphs() const {
    std::size_t missing = 0;
    PangoLayoutIterPtr it(pango_layout_get_iter(m_layout.get()));
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it.get());
        // In a do-while loop, continue goes on to the condition, so the iterator still advances
        // past the null run that ends a line.
        if (!run)
            continue;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            // Pango marks a character no face covers with the unknown flag; glyph 0 is a face's
            // own "not defined" box.
            PangoGlyph g = run->glyphs->glyphs[i].glyph;
            if ((g & PANGO_GLYPH_UNKNOWN_FLAG) || g == 0)
                ++missing;
        }
    } while (pango_layout_iter_next_run(it.get()));
    return missing;
}

// Walks the wrapped lines from top to bottom and records for each its byte range, its box and its
// clusters from left to right. Empty text still gives one line, because a Pango layout has at
// least one.
std::vector<VisualLine> Paragraph::visual_lines() const {
    std::vector<VisualLine> lines;
    PangoLayoutIterPtr it(pango_layout_get_iter(m_layout.get()));
    std::size_t source_line = 0, source_start = 0;
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it.get());
        VisualLine out;
        // A new source line begins where Pango starts a paragraph, not where it wraps. If "ab
        // cd\nef" wraps after "ab ", the three lines start at 0, 3 and 6, with source_line 0, 0, 1
        // and source_start 0, 0, 6.
        if (line->is_paragraph_start && !lines.empty()) {
            ++source_line;
            source_start = std::size_t(line->start_index);
        }
        out.start = std::size_t(line->start_index);
        out.end = out.start + std::size_t(line->length);
        out.source_line = source_line;
        out.source_start = source_start;
        out.is_rtl = line->resolved_dir == PANGO_DIRECTION_RTL;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it.get(), nullptr, &logical);
        int y0 = 0, y1 = 0;
        // The y range shares the space between lines out among them, so the boxes meet without
        // gaps; the logical extents are used for x and width alone.
        pango_layout_iter_get_line_yrange(it.get(), &y0, &y1);
        out.top = from_pango(y0);
        out.height = from_pango(y1 - y0);
        out.baseline = from_pango(pango_layout_iter_get_baseline(it.get()));
        out.x = from_pango(logical.x) - m_origin_x;
        out.width = from_pango(logical.width);
        float run_x = out.x;
        // Runs come in visual order, left to right, so run_x grows by the full width of each run
        // even where the text itself goes right to left.
        for (GSList* r = line->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            PangoGlyphString* glyphs = run->glyphs;
            // Glyphs are stored left to right; a cluster's left edge is the width of the
            // glyphs before its leftmost glyph.
            std::vector<float> left(std::size_t(glyphs->num_glyphs) + 1, 0);
            // Running sums with one entry more than there are glyphs: widths 5, 7 and 4 give 0, 5,
            // 12, 16, so the span of glyphs lo to hi is left[hi] - left[lo].
            for (int g = 0; g < glyphs->num_glyphs; ++g)
                left[std::size_t(g) + 1] =
                    left[std::size_t(g)] + from_pango(glyphs->glyphs[g].geometry.width);
            std::size_t first = out.clusters.size();
            PangoGlyphItemIter cluster;
            for (gboolean more = pango_glyph_item_iter_init_start(&cluster, run, m_text.c_str());
                 more; more = pango_glyph_item_iter_next_cluster(&cluster)) {
                // Right to left, the cluster's glyphs run from start_glyph down past end_glyph.
                bool backward = cluster.start_glyph > cluster.end_glyph;
                // Gives a half-open range lo..hi in both directions. With the sums 0, 5, 12, 16, a
                // backward cluster from 2 down to end 0 holds glyphs 2 and 1: lo is 1 and hi is 3,
                // so it starts at 5 and is 11 wide.
                int lo = backward ? cluster.end_glyph + 1 : cluster.start_glyph;
                int hi = backward ? cluster.start_glyph + 1 : cluster.end_glyph;
                GlyphCluster c;
                c.start = std::size_t(cluster.start_index);
                c.end = std::size_t(cluster.end_index);
                c.x = run_x + left[std::size_t(lo)];
                c.advance = left[std::size_t(hi)] - left[std::size_t(lo)];
                // The bidirectional embedding level; an odd one means right to left.
                c.level = std::uint8_t(run->item->analysis.level);
                out.clusters.push_back(c);
            }
            // Clusters are visited in text order, which is right to left on screen for a
            // right-to-left run. Sorting from first on leaves the earlier runs as they are.
            std::sort(out.clusters.begin() + std::ptrdiff_t(first), out.clusters.end(),
                      [](const GlyphCluster& a, const GlyphCluster& b) { return a.x < b.x; });
            run_x += left.back();
        }
        lines.push_back(std::move(out));
    } while (pango_layout_iter_next_line(it.get()));
    return lines;
}

// The box of the drawn pixels, in the same coordinates as the other methods. It can start below
// zero or reach past the paragraph's size, as slanted or tall glyphs do.
Rectangle Paragraph::ink_bounds() const {
    PangoRectangle ink;
    pango_layout_get_extents(m_layout.get(), &ink, nullptr);
    return {from_pango(ink.x) - m_origin_x, from_pango(ink.y), from_pango(ink.width),
            from_pango(ink.height)};
}

Padding Paragraph::ink_overflow() const {
    Rectangle ink = ink_bounds();
    // Text without ink, such as spaces, has an empty box whose position says nothing, so it needs
    // no room.
    if (!(ink.width > 0) || !(ink.height > 0))
        return {};
    // The order is top, right, bottom, left. Ink from -2 to 48 over a text 45 wide gives 3 on the
    // right and 2 on the left.
    return {std::max(0.0f, -ink.y), std::max(0.0f, ink.right() - m_size.width),
            std::max(0.0f, ink.bottom() - m_size.height), std::max(0.0f, -ink.x)};
}

Result<std::unique_ptr<FontSystem>> FontSystem::create(const std::vector<FontFile>& files,
                                                       std::string default_family) {
    // Interface text shapes through the same cache as the pages, so a widget laying out a
    // paragraph again after an edit re-shapes only the word that changed.
    layout::install_shape_cache();
    // A font that cannot be used is logged and left out, and creation goes on with the others.
    std::unique_ptr<FontSystem> fonts(new FontSystem());
    fonts->m_cache = std::make_unique<Cache>();
    fonts->m_default_family = std::move(default_family);
    // Pango keeps the configuration a font map is given for the life of the process.
    FcConfigPtr config = [] {
        layout::KeptForProcess kept;
        return FcConfigPtr(FcConfigCreate());
    }();
    int index = 0;
    for (const FontFile& file : files) {
        std::filesystem::path path = file.path;
        // A face given as bytes needs a file to register. If the copy fails, the file's own path
        // is used, and without a path the face is skipped.
        if (!file.bytes.empty()) {
            auto copy = fonts->font_copy(file, index++);
            if (copy) {
                path = *copy;
            } else if (file.path.empty()) {
                continue;
            } else {
                // The shipped file draws every glyph the copy would have; only what was
                // patched into the bytes is lost.
                spdlog::warn("{}: using {} as shipped", file.name, file.path.string());
            }
        }
        if (layout::KeptForProcess kept;
            !FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
            spdlog::warn("{}: not a readable font file",
                         file.name.empty() ? path.string() : file.name);
            continue;
        }
        // The order of the files becomes the fallback order in family_list(), and a family with
        // several faces is listed once.
        std::string family = family_name_of(path.string());
        if (!family.empty() && std::find(fonts->m_families.begin(), fonts->m_families.end(),
                                         family) == fonts->m_families.end())
            fonts->m_families.push_back(family);
    }
    // The configuration holds no system rules, so the generic names are pointed at the default
    // family here. This comes before the font map is made from the configuration.
    std::string aliases = "<?xml version=\"1.0\"?><fontconfig>";
    for (const char* generic : {"sans-serif", "sans", "system-ui", "serif", "monospace"})
        aliases += std::string("<alias binding=\"same\"><family>") + generic +
                   "</family><prefer><family>" + fonts->m_default_family +
                   "</family></prefer></alias>";
    aliases += "</fontconfig>";
    {
        layout::KeptForProcess kept;
        FcConfigParseAndLoadFromMemory(config.get(),
                                       reinterpret_cast<const FcChar8*>(aliases.c_str()), FcFalse);
    }
    fonts->m_font_map.reset(layout::make_font_map(config.get()).release());
    fonts->m_context.reset(layout::make_text_context(fonts->m_font_map.get()).release());
    return fonts;
}

// Fontconfig registers fonts only from files. The copy of a face given as bytes is an anonymous
// in-memory file, reached through this process's descriptor table: it goes with the process
// however the process ends, so a crash leaves no folder of copies behind. Where such files are
// not available, a private folder in the temporary folder holds the copies instead.
//
// Both count against the process's file-size limit. A copy cut at that limit registers as a face
// without glyphs, and every label drawn in it shows boxes; writing past the limit also raises
// SIGXFSZ, which ends a process that does not ignore it. So a copy the limit would cut is never
// started, and one that comes out short for any other reason is not used.
std::optional<std::filesystem::path> FontSystem::font_copy(const FontFile& file, int index) {
    struct rlimit limit {};
    // A limit equal to the face's size is enough, so the copy is refused only when the limit is
    // smaller.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < file.bytes.size()) {
        spdlog::warn("{}: the file-size limit ({} bytes) is below the face's {} bytes",
                     file.name, std::uint64_t(limit.rlim_cur), file.bytes.size());
        return std::nullopt;
    }
    auto write_whole = [&](int fd) {
        const auto* data = reinterpret_cast<const char*>(file.bytes.data());
        std::size_t left = file.bytes.size();
        // write() may take fewer bytes than asked or be interrupted by a signal, so it goes on
        // from where it stopped. The size is then read back from the file to confirm that the
        // whole face arrived.
        while (left > 0) {
            ssize_t n = ::write(fd, data, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            left -= std::size_t(n);
        }
        struct stat written {};
        return ::fstat(fd, &written) == 0 && std::uint64_t(written.st_size) == file.bytes.size();
    };
    int fd = ::memfd_create("darv-ui-font", MFD_CLOEXEC);
    if (fd >= 0) {
        std::filesystem::path path = "/proc/self/fd/" + std::to_string(fd);
        std::error_code ec;
        if (write_whole(fd) && std::filesystem::exists(path, ec)) {
            // The path names the open descriptor, so closing it would make the path useless; it
            // stays open until the destructor.
            m_font_fds.push_back(fd);
            return path;
        }
        ::close(fd);
    }
    // The folder is made once and serves later copies too. mkdtemp writes the final name into the
    // string passed to it.
    if (m_private_dir.empty()) {
        std::error_code ec;
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec)
            temp = "/tmp";
        std::string tmpl = (temp / "darv-ui-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            spdlog::warn("{}: cannot create a folder for interface fonts", file.name);
            return std::nullopt;
        }
        m_private_dir = tmpl;
    }
    auto path = m_private_dir / ("font-" + std::to_string(index) + ".ttf");
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The file is closed even after a failed write, and the result of close() counts because some
    // file systems report a write error only there.
    const bool whole = fd >= 0 && write_whole(fd);
    const bool closed = fd >= 0 && ::close(fd) == 0;
    if (!whole || !closed) {
        spdlog::warn("{}: cannot write the interface font copy", file.name);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    return path;
}

// Takes things down from user to used: paragraphs, the context, the font map, and last the
// descriptors and folder from which the fonts are read.
FontSystem::~FontSystem() {
    m_cache.reset();
    m_context.reset();
    m_font_map.reset();
    for (int fd : m_font_fds)
        ::close(fd);
    if (!m_private_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_private_dir, ec);
    }
}

// Pango tries a comma-separated list in order, so characters the first family lacks fall through
// to the loaded ones. With A, B and C loaded, asking for B gives "B,A,C".
std::string FontSystem::family_list(const Font& font) const {
    const std::string& first = font.family.empty() ? m_default_family : font.family;
    std::string list = first;
    for (const std::string& f : m_families)
        if (f != first)
            list += "," + f;
    return list;
}

// Shapes one paragraph without touching the cache. decorate may add attributes after the basic
// ones are in the list and before the list is given to the layout.
std::unique_ptr<Paragraph>
FontSystem::make_paragraph(const TextSpec& spec,
                           const std::function<void(PangoAttrList*)>& decorate) {
    PangoLayout* layout = pango_layout_new(m_context.get());
    PangoFontDescriptionPtr desc(pango_font_description_new());
    pango_font_description_set_family(desc.get(), family_list(spec.font).c_str());
    pango_font_description_set_weight(desc.get(), pango_weight(spec.font.weight));
    pango_font_description_set_style(
        desc.get(), spec.font.style == FontStyle::Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A size that is zero, negative or not finite becomes 1, so that Pango and the line height get
    // a usable number.
    float size = spec.size > 0 && std::isfinite(spec.size) ? spec.size : 1;
    pango_font_description_set_absolute_size(desc.get(), size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc.get());
    float line_height = spec.line_height.to_absolute(size);
    PangoAttrListPtr attrs(pango_attr_list_new());
    pango_attr_list_insert(attrs.get(),
                           pango_attr_line_height_new_absolute(int(line_height * PANGO_SCALE)));
    pango_attr_list_insert(attrs.get(), pango_attr_insert_hyphens_new(FALSE));
    if (decorate)
        decorate(attrs.get());
    pango_layout_set_attributes(layout, attrs.get());
    // With no usable width the layout keeps Pango's default of no wrapping, and the alignment is
    // not set. PANGO_WRAP_WORD_CHAR breaks inside a word when the word alone is wider than the
    // line.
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

// A hit marks the entry as used in this generation, which keeps it through the next trims; a miss
// shapes the text and stores it.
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

std::unique_ptr<Paragraph> FontSystem::make_paragraph(const TextSpec& spec,
                                                      const std::vector<StyledRun>& runs) {
    return make_paragraph(spec, [&](PangoAttrList* attrs) {
        for (const StyledRun& r : runs) {
            // Limits the range to the text and keeps end from falling before start: on a text of 5
            // bytes, a run of 8 to 3 becomes 5 to 5 and is skipped below.
            std::size_t start = std::min(r.start, spec.text.size());
            std::size_t end = std::min(std::max(r.end, start), spec.text.size());
            // Pango counts a range in characters without checking where it falls: one that
            // starts or ends inside a character runs past the arrays it keeps per character
            // and reads and writes the memory after them. A run cutting a character (an input
            // method's preedit range, say) covers the whole character.
            start = core::floor_char_boundary(spec.text, start);
            end = core::ceil_char_boundary(spec.text, end);
            if (start == end)
                continue;
            auto put = [&](PangoAttribute* a) {
                a->start_index = guint(start);
                a->end_index = guint(end);
                // The list takes ownership of the attribute, and a later run replaces an earlier
                // one of the same type where they overlap. Bold on 0 to 10 and then normal on 4 to
                // 6 leaves bold on 0 to 4 and 6 to 10.
                pango_attr_list_change(attrs, a);
            };
            if (r.family)
                put(pango_attr_family_new(family_list(Font{*r.family}).c_str()));
            if (r.weight)
                put(pango_attr_weight_new(pango_weight(*r.weight)));
            if (r.style)
                put(pango_attr_style_new(*r.style == FontStyle::Italic ? PANGO_STYLE_ITALIC
                                                                       : PANGO_STYLE_NORMAL));
            if (r.size && *r.size > 0 && std::isfinite(*r.size))
                put(pango_attr_size_new_absolute(int(*r.size * PANGO_SCALE)));
            if (r.color) {
                put(pango_attr_foreground_new(channel(r.color->r), channel(r.color->g),
                                              channel(r.color->b)));
                put(pango_attr_foreground_alpha_new(channel(r.color->a)));
            }
            if (r.background) {
                put(pango_attr_background_new(channel(r.background->r), channel(r.background->g),
                                              channel(r.background->b)));
                put(pango_attr_background_alpha_new(channel(r.background->a)));
            }
            if (r.underline)
                put(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (r.strikethrough)
                put(pango_attr_strikethrough_new(TRUE));
        }
    });
}

std::shared_ptr<const Paragraph> FontSystem::paragraph(const TextSpec& spec,
                                                       const std::vector<StyledRun>& runs) {
    if (runs.empty())
        return paragraph(spec);
    // Styled and plain paragraphs live in one map; the bytes of the runs after the plain key tell
    // them apart.
    std::string key = cache_key(spec) + runs_key(runs);
    auto found = m_cache->entries.find(key);
    if (found != m_cache->entries.end()) {
        found->second.used = m_cache->generation;
        return found->second.paragraph;
    }
    std::shared_ptr<const Paragraph> p = make_paragraph(spec, runs);
    m_cache->entries.emplace(std::move(key), Cache::Entry{p, m_cache->generation});
    return p;
}

// Ends a generation and drops entries unused in it and in the one before. An entry last used in
// generation 5 is kept by the trims that end 5 and 6 and dropped by the one that ends 7. In the
// first generation the bound is 0, so nothing goes.
void FontSystem::trim_cache() {
    std::uint64_t keep_from = m_cache->generation > 1 ? m_cache->generation - 1 : 0;
    std::erase_if(m_cache->entries, [&](const auto& e) { return e.second.used < keep_from; });
    ++m_cache->generation;
}

std::size_t FontSystem::cache_size() const {
    return m_cache->entries.size();
}

// Lists the files that exist and silently leaves out the rest. The bytes stay empty, so create()
// registers the files by path without a copy, and the order given here becomes the fallback order.
std::vector<FontFile> bundled_ui_fonts(const std::filesystem::path& fonts_dir) {
    std::vector<FontFile> files;
    for (const char* face : {"Regular", "Medium", "SemiBold", "Bold", "MediumItalic"}) {
        std::filesystem::path p = fonts_dir / "ui" / (std::string("Inter-") + face + ".ttf");
        std::error_code ec;
        if (std::filesystem::exists(p, ec))
            files.push_back(FontFile{p.filename().string(), {}, p});
    }
    // Gulzar, then Noto Nastaliq Urdu for the few Arabic-script signs Gulzar lacks (the Arabic
    // percent sign among them), so no Urdu text shows a box.
    for (const char* name : {"Gulzar-Regular.ttf", "NotoNastaliqUrdu-Regular.ttf"}) {
        std::filesystem::path path = fonts_dir / name;
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            files.push_back(FontFile{name, {}, path});
    }
    return files;
}

} // namespace darv::ui
