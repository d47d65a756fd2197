#pragma once

// The shaped, line-broken form of one text, as a plain immutable record. It is built once by the
// typesetter and then shared (`TextLayoutPtr`) between the layout cache, paginations, the page
// rasteriser and the PDF writer, on any thread. Everything those readers need (lines, glyph runs
// in visual order, clusters, cursor stops) is copied out of the layout engine when the record is
// built, so no reader ever touches an engine object.
//
// Coordinates are points in the layout's own space: x grows rightward from the layout's left edge
// (alignment already applied), y grows downward from the top of the first line. Text offsets are
// UTF-8 byte offsets into `TextLayout::text`, which begins with a 3-byte direction mark.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace darv::layout {

// One face of one font file, shared by every layout that uses it. Faces are owned by the font
// collection they were registered in; a layout holds its faces by reference count, so a face
// outlives the collection as long as a layout needs it. The cairo faces are safe to use from any
// thread (cairo locks its FreeType faces internally).
class FontFace {
public:
    FontFace(std::uint64_t id, std::string path, int index, std::string family,
             std::string postscript_name);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Unique for each distinct (file, face index) within the process; never reused.
    std::uint64_t id() const { return m_id; }
    // The font file on disk and the face index inside it (fonts are always registered by path).
    const std::string& path() const { return m_path; }
    int index() const { return m_index; }
    const std::string& family() const { return m_family; }
    const std::string& postscript_name() const { return m_postscript_name; }

    // A cairo FreeType face of the file without synthesis, and one with synthetic bold. Borrowed
    // pointers, valid while this object lives; apply a run's skew through the font matrix.
    cairo_font_face_t* cairo_face() const { return m_cairo_face; }
    cairo_font_face_t* cairo_face_emboldened() const { return m_cairo_face_bold; }
    // A cairo face of the file without synthesis, drawing through FreeType faces of their own,
    // numbered `lane`: threads drawing at once on different lanes never wait on one another's
    // face locks, as they do on `cairo_face`. A new reference, for the caller to destroy; lane 0
    // is `cairo_face` itself.
    cairo_font_face_t* cairo_face_in_lane(unsigned lane) const;

private:
    std::uint64_t m_id = 0;
    std::string m_path;
    int m_index = 0;
    std::string m_family;
    std::string m_postscript_name;
    cairo_font_face_t* m_cairo_face = nullptr;
    cairo_font_face_t* m_cairo_face_bold = nullptr;
};

using FontFacePtr = std::shared_ptr<const FontFace>;

// A straight (not premultiplied) 8-bit colour.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    bool operator==(const Rgba&) const = default;
};

// What the font selection had to fake because the family has no matching face.
struct Synthesis {
    bool embolden = false;
    // Horizontal shear of the glyph outlines for a synthetic italic: x' = x + skew * (-y) in
    // y-down coordinates, i.e. the tops of the glyphs lean right. 0 when none.
    float skew = 0;

    bool operator==(const Synthesis&) const = default;
};

// Glyph ids with these values draw nothing: an empty glyph (a zero-width control such as the
// direction mark), and any id with the unknown flag set (a character no font covers; the low bits
// hold the character).
inline constexpr std::uint32_t glyph_empty = 0x0FFFFFFF;
inline constexpr std::uint32_t glyph_unknown_flag = 0x10000000;

inline bool is_drawable_glyph(std::uint32_t id) {
    return id != glyph_empty && (id & glyph_unknown_flag) == 0;
}

// One glyph, in visual order within its run.
struct Glyph {
    std::uint32_t id = 0; // glyph index in the face
    float x = 0;          // pen position (layout coordinates) before the offset is applied
    float advance = 0;    // pen advance
    float x_offset = 0;   // drawing offset from the pen position
    float y_offset = 0;   // drawing offset from the baseline, y downward

    bool operator==(const Glyph&) const = default;
};

// One shaping cluster: the smallest piece of text that maps to a whole number of glyphs.
struct Cluster {
    std::uint32_t start = 0; // text byte range [start, end)
    std::uint32_t end = 0;
    std::uint32_t first_glyph = 0; // the cluster's glyphs are glyphs[first_glyph, +glyph_count)
    std::uint32_t glyph_count = 0;
    float x = 0;     // left edge, layout coordinates
    float width = 0; // sum of the glyphs' advances

    bool operator==(const Cluster&) const = default;
};

// A maximal piece of a line in one face, size, style and bidi level.
struct GlyphRun {
    FontFacePtr font;
    float size = 0; // em size in points
    Rgba colour;
    Synthesis synthesis;
    bool underline = false;
    // The underline: its top's distance below the baseline, and its thickness (both 0 where the
    // run is not underlined).
    float underline_position = 0;
    float underline_thickness = 0;
    std::uint8_t bidi_level = 0; // odd for right-to-left runs
    std::uint32_t start = 0;     // text byte range [start, end) of the run
    std::uint32_t end = 0;
    float x = 0; // left edge, layout coordinates
    float width = 0;
    std::vector<Glyph> glyphs;     // visual order (reversed text order in right-to-left runs)
    std::vector<Cluster> clusters; // visual order, like the glyphs

    bool is_rtl() const { return (bidi_level & 1) != 0; }
};

// One visual line.
struct LayoutLine {
    std::uint32_t start = 0; // text byte range [start, end); a hard break's "\n" lies at `end`
    std::uint32_t end = 0;
    bool hard_break = false; // the line ends at a "\n" of the text
    float top = 0;
    float bottom = 0;
    float baseline = 0;
    // The line's own ascent and descent, before the leading is shared out: what its baseline
    // is placed from when the line moves to another top (an edit above it added or took lines).
    float ascent = 0;
    float descent = 0;
    float x = 0;                // left edge of the line's logical extent
    float width = 0;            // logical width (a wrapped line's trailing space excluded)
    std::vector<GlyphRun> runs; // visual order, left to right

    float height() const { return bottom - top; }
};

// A complete text layout. Immutable once built.
struct TextLayout {
    std::uint64_t id = 0; // unique for every layout built in the process, never reused
    std::string text;     // the layout text: direction mark followed by the text
    bool rtl = false;     // paragraph direction
    float width = 0;      // widest line's logical width
    float height = 0;     // bottom of the last line (lines start at y = 0)
    float max_width = 0;  // the width lines were broken at; infinity for no breaking
    std::vector<LayoutLine> lines;
    // Text offsets where a caret may stand (grapheme boundaries), ascending, 0 and text size
    // included.
    std::vector<std::uint32_t> cursor_stops;
    // Text offsets at which a word begins, and at which one ends, ascending.
    std::vector<std::uint32_t> word_starts;
    std::vector<std::uint32_t> word_ends;
};

using TextLayoutPtr = std::shared_ptr<const TextLayout>;

// A fresh layout id; ids are never handed out twice within one process.
std::uint64_t next_text_layout_id();

} // namespace darv::layout
