#pragma once

// Interface fonts: the toolkit's own fontconfig configuration and Pango font map, separate
// from the page fonts, registered from font files in the order given. Text falls back by
// character through the registered families in that order.

#include "darv/ui/color.h"
#include "darv/ui/geometry.h"
#include "darv/ui/length.h"

#include <darv/core/result.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoAttrList PangoAttrList;

namespace darv::ui {

enum class Weight : std::uint16_t {
    Thin = 100,
    ExtraLight = 200,
    Light = 300,
    Normal = 400,
    Medium = 500,
    Semibold = 600,
    Bold = 700,
    ExtraBold = 800,
    Black = 900
};
enum class FontStyle : std::uint8_t { Normal, Italic };

// A face request. An empty family means the toolkit's default family.
struct Font {
    std::string family;
    Weight weight = Weight::Normal;
    FontStyle style = FontStyle::Normal;

    bool operator==(const Font&) const = default;
    static Font with_family(std::string family) { return Font{std::move(family)}; }
};

enum class Wrapping : std::uint8_t { None, Word };

// Line height relative to the text size (1.3 means 1.3 × size) or absolute in pixels.
struct LineHeight {
    enum class Kind : std::uint8_t { Relative, Absolute };
    Kind kind = Kind::Relative;
    float value = 1.3f;

    bool operator==(const LineHeight&) const = default;
    static LineHeight relative(float factor) { return {Kind::Relative, factor}; }
    static LineHeight absolute(float pixels) { return {Kind::Absolute, pixels}; }
    float to_absolute(float size) const { return kind == Kind::Relative ? value * size : value; }
};

// A font file to register: its bytes, or a path when `bytes` is empty. With both, the bytes (a
// patched copy of the file, say) are registered, and the file at `path` stands in for them where
// they cannot be: fontconfig reads only files, and the copy of the bytes it needs can be refused
// (a file-size limit below the face's size), while the shipped file is read where it is.
struct FontFile {
    std::string name; // for messages
    std::vector<std::uint8_t> bytes;
    std::filesystem::path path;
};

// What a plain paragraph is made from; equal specs give equal layouts, which is what the
// paragraph cache keys on.
struct TextSpec {
    std::string text;
    Font font;
    float size = 16;
    LineHeight line_height;
    Wrapping wrapping = Wrapping::Word;
    float max_width = std::numeric_limits<float>::infinity();
    Alignment align_x = Alignment::Start;

    bool operator==(const TextSpec&) const = default;
};

// The look of one byte range of a paragraph; what a run leaves unset comes from the
// paragraph's `TextSpec`. A family names one face family; the registered families still back it
// up character by character.
struct StyledRun {
    std::size_t start = 0; // byte range [start, end) of the paragraph's text
    std::size_t end = 0;
    std::optional<std::string> family;
    std::optional<Weight> weight;
    std::optional<FontStyle> style;
    std::optional<float> size;
    std::optional<Color> color;
    std::optional<Color> background; // drawn behind the run's glyphs, alpha included
    bool underline = false;
    bool strikethrough = false;

    bool operator==(const StyledRun&) const = default;
};

// One glyph cluster of a visual line: the smallest piece the text engine draws for a byte
// range (a letter, a letter with its marks, a ligature of several letters).
struct GlyphCluster {
    std::size_t start = 0; // byte range [start, end) of the paragraph's text
    std::size_t end = 0;
    float x = 0; // left edge, from the paragraph's corner
    float advance = 0;
    std::uint8_t level = 0; // bidirectional embedding level: odd reads right to left

    bool operator==(const GlyphCluster&) const = default;
    bool is_rtl() const { return level % 2 == 1; }
};

// One line as drawn. Source lines are the text's lines split at line breaks; a wrapped source
// line gives several visual lines.
struct VisualLine {
    std::size_t start = 0; // byte range of the text on this line, breaks excluded
    std::size_t end = 0;
    std::size_t source_line = 0;  // index of the source line it belongs to
    std::size_t source_start = 0; // byte where that source line begins
    float top = 0;                // from the paragraph's corner
    float height = 0;
    float baseline = 0;
    float x = 0; // logical extent of the line
    float width = 0;
    bool is_rtl = false; // the line's resolved base direction
    // In visual order, left to right.
    std::vector<GlyphCluster> clusters;
};

class FontSystem;

// A laid-out Pango paragraph in logical pixels. Byte offsets are into the paragraph's text.
class Paragraph {
public:
    Paragraph(PangoLayout* layout, std::string text, float line_height);
    ~Paragraph();
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    const std::string& text() const { return m_text; }
    // The logical extent (width excludes nothing but the trailing space of wrapped lines).
    Size size() const { return m_size; }
    // Where the logical extent starts inside the Pango layout (right-aligned lines start
    // past 0); drawing and hit tests subtract it so the extent starts at the paragraph corner.
    float origin_x() const { return m_origin_x; }
    float line_height() const { return m_line_height; }
    int line_count() const;
    // The byte offset under a point relative to the paragraph's corner, clamped to the text.
    std::size_t hit_test(Point point) const;
    // The caret rectangle (zero width) before byte `index`.
    Rectangle caret_rect(std::size_t index) const;
    // The "family style size" of the face used for the first run, for tree dumps.
    std::string first_face() const;
    // How many glyphs no registered face has, drawn as boxes: a text should never show one.
    std::size_t missing_glyphs() const;
    // Every visual line with its glyph clusters, for carets, selections and hit tests that
    // follow the drawn order of mixed-direction text.
    std::vector<VisualLine> visual_lines() const;
    // The extent of the drawn ink from the paragraph's corner. Nastaliq letters reach above
    // and below the line box, so clips and backgrounds of text widgets take this, not `size`.
    Rectangle ink_bounds() const;
    // How far the ink reaches outside the logical box on each side (never negative).
    Padding ink_overflow() const;
    PangoLayout* layout() const { return m_layout.get(); }
    // A number no other paragraph of this process has had. A paragraph never changes once laid
    // out, so frames that draw the same serial at the same place draw the same pixels.
    std::uint64_t serial() const { return m_serial; }

private:
    struct LayoutUnref {
        void operator()(PangoLayout* layout) const;
    };
    std::unique_ptr<PangoLayout, LayoutUnref> m_layout;
    std::string m_text;
    float m_line_height = 0;
    float m_origin_x = 0;
    Size m_size;
    std::uint64_t m_serial = 0;
};

class FontSystem {
public:
    // Registers the files in order; files that cannot be read are skipped and logged, and faces
    // given as bytes that cannot be copied whole fall back to their path.
    // `default_family` names the family used when a request leaves it empty.
    static Result<std::unique_ptr<FontSystem>> create(const std::vector<FontFile>& files,
                                                      std::string default_family = "Inter");
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    // A cached paragraph for the given paragraph description; cache entries not used during two
    // trims are dropped.
    std::shared_ptr<const Paragraph> paragraph(const TextSpec& spec);
    // A fresh paragraph with no caching, for widgets that edit its attributes.
    // `decorate` may add per-range attributes (byte ranges of the text) before layout.
    std::unique_ptr<Paragraph>
    make_paragraph(const TextSpec& spec, const std::function<void(PangoAttrList*)>& decorate = {});
    // A paragraph whose byte ranges have their own looks, cached like plain paragraphs.
    // Runs may overlap (later ones win for what they set) and are clamped to the text.
    std::shared_ptr<const Paragraph> paragraph(const TextSpec& spec,
                                               const std::vector<StyledRun>& runs);
    std::unique_ptr<Paragraph> make_paragraph(const TextSpec& spec,
                                              const std::vector<StyledRun>& runs);
    // The comma-separated family list Pango is given for a font: the request, then every
    // registered family in order.
    std::string family_list(const Font& font) const;
    const std::vector<std::string>& families() const { return m_families; }
    PangoContext* context() const { return m_context.get(); }
    // Ends a frame of the paragraph cache.
    void trim_cache();
    std::size_t cache_size() const;

private:
    FontSystem() = default;
    struct Cache;
    struct ObjectUnref {
        void operator()(void* object) const;
    };
    std::unique_ptr<PangoFontMap, ObjectUnref> m_font_map;
    std::unique_ptr<PangoContext, ObjectUnref> m_context;
    std::vector<std::string> m_families;
    std::string m_default_family;
    // The file fontconfig reads a face given as bytes from, holding every byte; none when no
    // whole copy can be made.
    std::optional<std::filesystem::path> font_copy(const FontFile& file, int index);
    std::vector<int> m_font_fds;
    std::filesystem::path m_private_dir;
    std::unique_ptr<Cache> m_cache;
};

// The face files the tests and tools use from a fonts folder: Inter faces then Gulzar.
std::vector<FontFile> bundled_ui_fonts(const std::filesystem::path& fonts_dir);

} // namespace darv::ui
