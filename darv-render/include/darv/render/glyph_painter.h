#pragma once

// The one routine that draws the glyph runs of a `TextLayout` through cairo. The page
// rasteriser, the window icon and the PDF writer all draw text with it, so a PDF page is the
// page as shown. On a surface that records text (PDF) every glyph goes out together with the
// text it stands for, so the words can be copied and searched.

#include <darv/layout/text_layout.h>
#include <darv/render/colours.h>

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace darv::render {

enum class Underlines : bool { Skip, Draw };

// What a surface that records text (PDF) records as the text of the glyphs drawn.
enum class GlyphText : bool {
    Letters, // the letters each glyph stands for
    // A space for every cluster, which readers skip, the glyphs going out in the same calls as
    // with their letters: for a document that carries its text apart, in a layer of its own.
    Spaces,
};

// How the runs of a layout are coloured.
struct RunPaintRule {
    // Replaces the red, green and blue of runs whose three channels are all below 64 (dark
    // text on a dark page); the run keeps its alpha.
    std::optional<Rgb> text_override;
    // Replaces every run's colour, opaque (the icon's lettering).
    std::optional<Rgb> fixed;
    Underlines underlines = Underlines::Draw;
    GlyphText glyph_text = GlyphText::Letters;
};

// The colour a run is painted in under the rule.
layout::Rgba run_paint(const layout::Rgba& colour, const RunPaintRule& rule);

// Gives the cairo face to draw a run's font with, or null when the font cannot be used.
using FaceResolver = std::function<cairo_font_face_t*(const layout::FontFace&)>;

// A glyph of a face that draws nothing (its space), with its advance.
struct BlankGlyph {
    unsigned long id = 0;
    double advance = 0;
};

// The blank glyph of each face and size, looked up once: a document draws thousands of
// right-to-left runs in a handful of faces and sizes, and asking cairo for the space each time
// cost as much as drawing the text. Keyed by the face's address, so the faces must outlive the
// cache (the PDF writer's font cache holds both). The advance is in text space, which the
// unhinted metrics keep apart from the surface's transform.
class BlankGlyphCache {
public:
    // The face's space at `size`, or none when it has ink or no advance (it cannot frame
    // anything unseen).
    std::optional<BlankGlyph> blank(cairo_t* cr, cairo_font_face_t* face, float size);

    std::size_t size() const { return m_blanks.size(); }

private:
    std::map<std::pair<cairo_font_face_t*, float>, std::optional<BlankGlyph>> m_blanks;
};

// Draws one glyph run of a line with baseline `baseline` (layout coordinates) through cr's
// current transform, with `face` at the run's size and in `paint`:
// - empty glyphs are left out;
// - synthetic bold strokes the glyph outlines 0.03 × size wide over the filled glyphs;
// - synthetic italic shears the glyphs about the baseline;
// - the underline (when asked for and the run has one) is drawn after the shear is undone,
//   at least 0.5 points thick.
// A run without glyphs draws nothing at all, and one whose glyphs have no ink (spaces) only its
// underline: its glyphs never reach cairo, so this is for surfaces that do not record text.
// cr's transform and path are left as they were.
void paint_glyph_run(cairo_t* cr, const layout::GlyphRun& run, float baseline,
                     cairo_font_face_t* face, const layout::Rgba& paint, Underlines underlines);

// Draws the runs of lines [first_line, end_line) of the layout (stopping at its last line)
// through cr's current transform, which maps layout points to the device. On a surface that
// records text each line goes out in the order of its text rather than run by run (same look),
// every glyph with the text of its cluster, so that a right-to-left line reads first word to
// last; the blank glyphs that frame its letters come from `blanks` (a cache of the call's own
// without one). Returns false, having drawn the lines before it, at the first line holding a
// run for which `resolve_face` gives no face.
bool draw_layout_lines(cairo_t* cr, const layout::TextLayout& layout, std::size_t first_line,
                       std::size_t end_line, const RunPaintRule& rule,
                       const FaceResolver& resolve_face, BlankGlyphCache* blanks = nullptr);

// The page rasteriser's form: draws lines [first_line, end_line) through `transform` (layout
// points to pixels) with each run's own face; afterwards cr's transform is the identity.
void render_glyph_runs(cairo_t* cr, const layout::TextLayout& layout, std::size_t first_line,
                       std::size_t end_line, const cairo_matrix_t& transform,
                       std::optional<Rgb> text_override);

// Unhinted outlines with grey anti-aliasing, as the layouts were measured.
void set_text_font_options(cairo_t* cr);

} // namespace darv::render
