#pragma once

// The typesetter turns a text with emphasis into a shared `TextLayout` at a width, direction and
// alignment, and caches every layout it made so that a pagination after a keystroke re-shapes
// only the changed blocks. It owns the layout engine's objects and is used on one thread; the
// layouts it hands out are immutable and may go anywhere.

#include <darv/core/script.h>
#include <darv/layout/fonts.h>
#include <darv/layout/offset_map.h>
#include <darv/layout/text_layout.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::layout {

enum class TextAlign : std::uint8_t { Start = 0, End = 1, Centre = 2 };

// What a cached layout was built from. Width compares bit for bit.
struct LayoutKey {
    std::string text;
    std::vector<core::Mark> marks;
    bool rtl = false;
    float width = 0;
    TextAlign align = TextAlign::Start;

    bool operator==(const LayoutKey& other) const;
};

// A key's parts without copies of the text and marks, for looking a layout up.
struct LayoutKeyView {
    std::string_view text;
    const std::vector<core::Mark>* marks = nullptr;
    bool rtl = false;
    float width = 0;
    TextAlign align = TextAlign::Start;
};

struct LayoutKeyHash {
    using is_transparent = void;
    std::size_t operator()(const LayoutKey& key) const;
    std::size_t operator()(const LayoutKeyView& key) const;
};

struct LayoutKeyEqual {
    using is_transparent = void;
    bool operator()(const LayoutKey& a, const LayoutKey& b) const { return a == b; }
    bool operator()(const LayoutKeyView& a, const LayoutKey& b) const;
    bool operator()(const LayoutKey& a, const LayoutKeyView& b) const { return (*this)(b, a); }
};

// One layout wanted from the cache, for building many at once.
struct LayoutRequest {
    std::string_view text;
    const std::vector<core::Mark>* marks = nullptr;
    bool rtl = false;
    float width = 0;
    TextAlign align = TextAlign::Start;
};

class Typesetter {
public:
    Typesetter(FontContext fonts, FontSettings settings);
    ~Typesetter();
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;
    Typesetter(Typesetter&&) noexcept;
    Typesetter& operator=(Typesetter&&) noexcept;

    const FontSettings& settings() const;
    const FontContext& fonts() const;
    // Never the same for two typesetters; kept when a typesetter is moved.
    std::uint64_t serial() const;

    // The cached layout of the text (see `layout_block_text`).
    TextLayoutPtr layout_block_text(std::string_view text, const std::vector<core::Mark>& marks,
                                    bool rtl, float width, TextAlign align);
    // Looks up or builds all requested layouts, building misses on up to `threads` workers
    // (each with a font map of its own). Same results as calling layout_block_text in order.
    std::vector<TextLayoutPtr> layout_block_texts(const std::vector<LayoutRequest>& requests);
    // Builds a layout without the cache.
    TextLayoutPtr layout_styled_text(std::string_view text, const std::vector<core::Mark>& marks,
                                     bool rtl, float width, TextAlign align, float size,
                                     Rgba brush);

    // The display text of a block (see `block_display_text`), kept from one pagination to the
    // next like the layouts, so that an unchanged block is not upper-cased again. The reference
    // stays valid until the next `evict_stale_layouts`.
    const DisplayText& block_display(std::string_view text, const std::vector<core::Mark>& marks,
                                     bool upper, std::optional<std::string_view> suffix);

    // What the last pagination derived from the block at one position. Typing changes one block
    // of thousands; comparing a block's text and marks with these copies is far cheaper than
    // hashing them, scanning their direction and upper-casing them again.
    struct BlockMemo {
        std::uint32_t context = 0; // everything but text and marks the results depend on
        std::string text;
        std::vector<core::Mark> marks;
        bool rtl = false;
        OffsetMap map;
        TextLayoutPtr layout;
    };
    // Starts recalling the blocks of a script of `count` blocks: the memos of the previous
    // pagination become candidates, matched by position allowing for blocks inserted or removed.
    void begin_block_memos(std::size_t count);
    // The memo of the block now at `position` when one of the candidates was made from the same
    // context, text and marks; its layout counts as used in this generation.
    const BlockMemo* recall_block(std::size_t position, std::uint32_t context,
                                  const core::Block& block);
    // Keeps what a block's layout was made from and the results, after `layout_block_texts`
    // built or found `request`. `display` gives the display text's upper-casing and suffix when
    // the request's text is the block's display text rather than its own.
    struct DisplayArgs {
        bool upper = false;
        std::optional<std::string_view> suffix;
    };
    void remember_block(std::size_t position, std::uint32_t context, const core::Block& block,
                        const LayoutRequest& request, std::optional<DisplayArgs> display,
                        const OffsetMap& map, TextLayoutPtr layout);
    // Lets go of the layouts of the candidates no block matched.
    void end_block_memos();

    // Starts a pagination: later cache hits are stamped with the new generation.
    void begin_generation();
    std::uint64_t generation() const;
    // Counts a layout handed out earlier as used in this generation, as a lookup of its key
    // would; nothing when the cache no longer holds it.
    void keep_layout(const TextLayout* layout);
    // Drops every cached layout not used since the last begin_generation.
    void evict_stale_layouts();

    std::size_t cache_size() const;
    // How many layouts this typesetter has shaped so far, cache misses and uncached alike.
    std::uint64_t layouts_built() const;
    // Worker threads used for cache misses; 0 or 1 builds everything on the calling thread.
    // By default (`threads_as_load_allows`) one for each processor the machine's load leaves
    // free when the misses are shaped, up to 8: on a busy machine more threads only take turns,
    // and every worker costs processor time of its own (its faces, its memory). Fonts that
    // consult the system's installed fonts are always shaped on the calling thread (cairo opens
    // those files itself, which is not safe on several threads at once).
    static constexpr unsigned threads_as_load_allows = ~0u;
    void set_worker_threads(unsigned threads);
    unsigned worker_threads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Free-function forms of the typesetter's operations.
TextLayoutPtr layout_block_text(Typesetter& typesetter, std::string_view text,
                                const std::vector<core::Mark>& marks, bool rtl, float width,
                                TextAlign align);
TextLayoutPtr layout_styled_text(Typesetter& typesetter, std::string_view text,
                                 const std::vector<core::Mark>& marks, bool rtl, float width,
                                 TextAlign align, float size, Rgba brush);
void evict_stale_layouts(Typesetter& typesetter);

// True when a character lies in one of the Arabic-script blocks.
bool is_arabic_script(char32_t c);

} // namespace darv::layout
