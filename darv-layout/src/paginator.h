#pragma once

// The state of one pagination in progress, shared by the pagination pass and the page furniture
// it places at fixed points of that pass.

#include <darv/core/script.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace darv::layout {

struct BlockBox {
    float x = 0;
    float width = 0;
    TextAlign align = TextAlign::Start;
};

class Paginator {
public:
    Paginator(Typesetter& typesetter, const core::Script& script);

    PaginatedScript run();

private:
    // Layout units.
    enum class UnitKind : std::uint8_t { Single, Speech, DualSpeech };
    struct Unit {
        UnitKind kind = UnitKind::Single;
        std::size_t first = 0;       // the block, or the (left) cue
        std::size_t end = 0;         // end of the (left) speech
        std::size_t right_first = 0; // the right cue of a dual speech
        std::size_t right_end = 0;
    };
    struct SpeechLine {
        std::size_t block = 0;
        std::size_t line = 0;
    };

    // Geometry and measurement.
    bool block_rtl(std::size_t block) const;
    BlockBox box_of(std::size_t block) const;
    float blank(core::BlockKind kind) const;
    bool at_top() const;
    const TextLayout& layout_at(std::size_t index) const { return *m_out.layouts[index]; }
    float lines_height(const TextLayout& layout, std::size_t a, std::size_t end) const;
    float layout_height(const TextLayout& layout) const;
    float block_height(std::size_t block) const;
    float dual_height(const Unit& unit) const;
    void speech_lines(std::size_t first, std::size_t end, std::vector<SpeechLine>& lines) const;
    float speech_lines_height(const std::vector<SpeechLine>& lines, std::size_t a,
                              std::size_t end) const;
    float look_ahead(std::size_t next_unit) const;
    std::size_t append_layout(TextLayoutPtr layout);

    // The pass.
    void build_units();
    void open_page();
    bool page_has_content() const;
    void place_block_lines(std::size_t layout, PlacedItemKind kind, std::size_t block,
                           std::size_t a, std::size_t b, float x, float top);
    // A cue that leaves no room for its speech even on an empty page: broken over pages like
    // any tall block, its speech following line by line.
    void place_tall_cue(std::size_t cue_layout, PlacedItemKind cue_kind, std::size_t block,
                        const std::vector<SpeechLine>& lines);
    void place_speech_lines(const std::vector<SpeechLine>& lines, std::size_t a, std::size_t end);
    void place_single(const Unit& unit, float look, bool next_is_transition);
    void place_speech(const Unit& unit, float look, bool next_is_transition);
    void place_dual(const Unit& unit);

    // Furniture.
    void place_title_page();
    void place_scene_numbers(std::size_t block, float heading_top);
    void place_revision_marks(const PlacedItem& item);
    void label_locked_pages();
    void place_page_numbers();
    void place_revision_header();

    Typesetter& m_typesetter;
    const core::Script& m_script;
    PaginatedScript m_out;
    std::vector<Unit> m_units;
    std::vector<BlockColumn> m_columns;
    std::vector<bool> m_continued;
    // Each block's direction, as its layout was made.
    std::vector<bool> m_rtl;
    // The lines of the speech being placed, kept so that every speech does not allocate its own.
    std::vector<SpeechLine> m_speech_lines;
    std::vector<std::optional<std::string>> m_scene_labels; // per block
    std::optional<std::size_t> m_star_layout;
    float m_line = 12;  // L, the standard line height
    float m_bottom = 0; // B, the usable bottom
    float m_y = 0;
};

} // namespace darv::layout
