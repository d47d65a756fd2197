#pragma once

// One instance of the text layout engine (Pango over a private fontconfig configuration) and the
// conversion of its layouts into `TextLayout` records. An engine is used by one thread at a time;
// every thread that lays out builds its own, because Pango font maps are not thread-safe.

#include <darv/core/script.h>
#include <darv/layout/fonts.h>
#include <darv/layout/text_layout.h>
#include <darv/layout/typesetter.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace darv::layout {

// The layout of a paragraph before an edit, with the text and marks it was made from, at the
// width, direction, alignment, size and colour of the layout wanted now. Long paragraphs take
// the lines the edit did not reach from it rather than laying them out again.
struct PriorLayout {
    const TextLayout* layout = nullptr;
    std::string_view text;
    const std::vector<core::Mark>* marks = nullptr;
    // Another earlier layout, when the text ends as that one's does rather than as this one's:
    // a paragraph joined from two takes its lines before the join from this prior and those
    // after it from the ending.
    const PriorLayout* ending = nullptr;
};

class Engine {
public:
    // `lane` chooses the FreeType faces the engine's fonts measure with (see freetype_faces.h):
    // engines laying out at once on different lanes never wait on one another's face locks.
    Engine(FontContext fonts, FontSettings settings, unsigned lane = 0);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Shapes and breaks the text (without its direction mark, which is added here). With a
    // prior, the result is the same, laid out only where the text differs from the prior's.
    TextLayoutPtr build(std::string_view text, const std::vector<core::Mark>& marks, bool rtl,
                        float width, TextAlign align, float size, Rgba brush,
                        const PriorLayout* prior = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Long paragraphs and long words are laid out piece by piece (on by default); turned off, every
// text is handed to Pango whole (for comparing the two).
void set_layout_in_pieces(bool enabled);

// How many bytes of text this process has handed to the layout engine so far, for telling how
// much of a paragraph was laid out again.
std::uint64_t bytes_laid_out();

// Whether a text with a line width is laid out piece by piece, and so can be laid out after an
// edit from its prior layout.
bool lays_out_in_pieces(std::string_view text);

// The bytes two texts share at their start, and at their end (not overlapping the start): how
// much of a paragraph an edit left as it was.
std::pair<std::size_t, std::size_t> shared_ends(std::string_view a, std::string_view b);

} // namespace darv::layout
