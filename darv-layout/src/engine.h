#pragma once

// One instance of the text layout engine (Pango over a private fontconfig configuration) and the
// conversion of its layouts into `TextLayout` records. An engine is used by one thread at a time;
// every thread that lays out builds its own, because Pango font maps are not thread-safe.

#include <darv/core/script.h>
#include <darv/layout/fonts.h>
#include <darv/layout/text_layout.h>
#include <darv/layout/typesetter.h>

#include <memory>
#include <string_view>
#include <vector>

namespace darv::layout {

class Engine {
public:
    Engine(FontContext fonts, FontSettings settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Shapes and breaks the text (without its direction mark, which is added here).
    TextLayoutPtr build(std::string_view text, const std::vector<core::Mark>& marks, bool rtl,
                        float width, TextAlign align, float size, Rgba brush);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Long paragraphs and long words are laid out piece by piece (on by default); turned off, every
// text is handed to Pango whole (for comparing the two).
void set_layout_in_pieces(bool enabled);

} // namespace darv::layout
