#include "engine.h"
#include "heap_room.h"

#include <darv/layout/typesetter.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <unordered_map>

namespace darv::layout {

bool is_arabic_script(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

bool LayoutKey::operator==(const LayoutKey& other) const {
    return rtl == other.rtl && align == other.align &&
           std::bit_cast<std::uint32_t>(width) == std::bit_cast<std::uint32_t>(other.width) &&
           text == other.text && marks == other.marks;
}

namespace {

std::size_t mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::size_t hash_key(std::string_view text, const std::vector<core::Mark>& marks, bool rtl,
                     float width, TextAlign align) {
    std::size_t h = std::hash<std::string_view>{}(text);
    h = mix(h, std::bit_cast<std::uint32_t>(width));
    h = mix(h, (rtl ? 1u : 0u) | (static_cast<unsigned>(align) << 1));
    for (const core::Mark& mark : marks) {
        h = mix(h, mark.range.start);
        h = mix(h, mark.range.end);
        h = mix(h, (mark.emphasis.bold ? 1u : 0u) | (mark.emphasis.italic ? 2u : 0u) |
                       (mark.emphasis.underline ? 4u : 0u));
    }
    return h;
}

constexpr Rgba black{0, 0, 0, 255};

// Misses below this count are shaped on the calling thread: starting workers costs more.
constexpr std::size_t parallel_threshold = 24;
// The most threads shaping uses unless told otherwise.
constexpr unsigned max_default_threads = 8;
// About what the layouts of a text hold, and what Pango takes while making them, per byte of
// text: room made for a batch of misses (see heap_room.h).
constexpr std::size_t heap_bytes_per_text_byte = 96;

} // namespace

std::size_t LayoutKeyHash::operator()(const LayoutKey& key) const {
    return hash_key(key.text, key.marks, key.rtl, key.width, key.align);
}

std::size_t LayoutKeyHash::operator()(const LayoutKeyView& key) const {
    static const std::vector<core::Mark> none;
    return hash_key(key.text, key.marks ? *key.marks : none, key.rtl, key.width, key.align);
}

bool LayoutKeyEqual::operator()(const LayoutKeyView& a, const LayoutKey& b) const {
    static const std::vector<core::Mark> none;
    return a.rtl == b.rtl && a.align == b.align &&
           std::bit_cast<std::uint32_t>(a.width) == std::bit_cast<std::uint32_t>(b.width) &&
           a.text == b.text && (a.marks ? *a.marks : none) == b.marks;
}

namespace {

// What a display text was made from.
struct DisplayKey {
    std::string text;
    std::vector<core::Mark> marks;
    bool upper = false;
    std::optional<std::string> suffix;
};

struct DisplayKeyView {
    std::string_view text;
    const std::vector<core::Mark>* marks = nullptr;
    bool upper = false;
    std::optional<std::string_view> suffix;
};

std::size_t hash_display(std::string_view text, const std::vector<core::Mark>& marks, bool upper,
                         std::optional<std::string_view> suffix) {
    std::size_t h = hash_key(text, marks, upper, 0, TextAlign::Start);
    return mix(h, suffix ? std::hash<std::string_view>{}(*suffix) + 1 : 0);
}

struct DisplayHash {
    using is_transparent = void;
    std::size_t operator()(const DisplayKey& k) const {
        return hash_display(k.text, k.marks, k.upper,
                            k.suffix ? std::optional<std::string_view>(*k.suffix) : std::nullopt);
    }
    std::size_t operator()(const DisplayKeyView& k) const {
        return hash_display(k.text, *k.marks, k.upper, k.suffix);
    }
};

struct DisplayEqual {
    using is_transparent = void;
    bool operator()(const DisplayKey& a, const DisplayKey& b) const {
        return a.upper == b.upper && a.text == b.text && a.marks == b.marks && a.suffix == b.suffix;
    }
    bool operator()(const DisplayKeyView& a, const DisplayKey& b) const {
        const bool same_suffix =
            a.suffix.has_value() == b.suffix.has_value() && (!a.suffix || *a.suffix == *b.suffix);
        return a.upper == b.upper && a.text == b.text && *a.marks == b.marks && same_suffix;
    }
    bool operator()(const DisplayKey& a, const DisplayKeyView& b) const { return (*this)(b, a); }
};

} // namespace

struct Typesetter::Impl {
    struct Entry {
        TextLayoutPtr layout;
        std::uint64_t generation = 0;
        const LayoutKey* key = nullptr; // its own key in the map, for erasing it by its entry
    };

    FontContext fonts;
    FontSettings settings;
    Engine engine;
    std::vector<std::unique_ptr<Engine>> worker_engines;
    struct DisplayEntry {
        DisplayText display;
        std::uint64_t generation = 0;
        const DisplayKey* key = nullptr;
    };

    std::unordered_map<LayoutKey, Entry, LayoutKeyHash, LayoutKeyEqual> cache;
    std::unordered_map<DisplayKey, DisplayEntry, DisplayHash, DisplayEqual> displays;

    // A block memo with the cache entries its results came from, so that recalling it keeps
    // them from eviction as a lookup would. A slot is valid only while its generation is one no
    // eviction has passed over: `evict_stale_layouts` drops the entries of older generations,
    // and the slots with them.
    struct Slot {
        BlockMemo memo;
        Entry* entry = nullptr;
        DisplayEntry* display = nullptr;
        std::uint64_t generation = 0;
        bool valid = false;
        bool pieces = false; // the layout was made piece by piece (see `lays_out_in_pieces`)
    };
    // This pagination's slots by block position, and the previous one's still unmatched.
    std::vector<Slot> slots;
    std::vector<Slot> previous;
    // Where the last match was found relative to its block: blocks inserted or removed before
    // a position move every later block by the same amount.
    std::ptrdiff_t shift = 0;
    // The positions of the slots, and of the previous slots, whose layouts were made piece by
    // piece: a long paragraph that no longer matches its memo was usually edited, and is laid
    // out again from its previous layout (see `priors_for`).
    std::vector<std::size_t> pieced;
    std::vector<std::size_t> previous_pieced;
    // Between begin_block_memos and end_block_memos, and the generation the recall began in.
    bool memos_open = false;
    std::uint64_t memos_generation = 0;
    // Whether every valid slot carries the current generation and every candidate is invalid,
    // as a whole recall within one generation leaves them; eviction need not visit them then.
    bool slots_current = true;
    std::uint64_t generation = 0;
    // How many entries of each cache carry the current generation: when all do, eviction has
    // nothing to drop and need not visit them.
    std::size_t current_layouts = 0;
    std::size_t current_displays = 0;
    // The entries of the blocks that no longer match their memos: after a keystroke these are
    // usually all that has gone stale, and eviction then drops them without visiting the rest.
    std::vector<Entry*> unmatched_layouts;
    // Every cached layout's entry, so that a pagination taking layouts over from the previous one
    // can keep them as used without building their keys again.
    std::unordered_map<const TextLayout*, Entry*> by_layout;
    std::vector<DisplayEntry*> unmatched_displays;
    std::atomic<std::uint64_t> built{0};
    unsigned threads = 0;
    std::uint64_t serial = next_serial();

    static std::uint64_t next_serial() {
        static std::atomic<std::uint64_t> serials{0};
        return ++serials;
    }

    Impl(FontContext f, FontSettings s)
        : fonts(std::move(f)), settings(std::move(s)), engine(fonts, settings) {
        threads = allowed_threads(Typesetter::threads_as_load_allows);
    }

    // The threads to shape with now.
    unsigned threads_now() const {
        if (threads != Typesetter::threads_as_load_allows) {
            return threads;
        }
        const unsigned hw = std::thread::hardware_concurrency();
        const unsigned processors = hw == 0 ? 1 : std::min(hw, max_default_threads);
        double load = 0;
        if (getloadavg(&load, 1) != 1 || !(load >= 0)) {
            return processors;
        }
        // The processors the one-minute load average leaves free, rounded, and at least one.
        const double idle = std::floor(double(hw == 0 ? 1 : hw) - load + 0.5);
        return idle < 1 ? 1u : std::min(processors, unsigned(idle));
    }

    // Workers are safe over our own font files only: those reach cairo as faces of our own
    // (see freetype_faces.h), while the system's fonts are opened and closed by cairo itself,
    // which is not safe on several threads at once once more than ten files are in use.
    unsigned allowed_threads(unsigned wanted) const {
        return fonts->uses_system_fonts() ? 1u : std::max(wanted, 1u);
    }

    void touch(Entry& entry) {
        if (entry.generation != generation) {
            entry.generation = generation;
            ++current_layouts;
        }
    }
    void touch(DisplayEntry& entry) {
        if (entry.generation != generation) {
            entry.generation = generation;
            ++current_displays;
        }
    }

    TextLayoutPtr build(Engine& e, std::string_view text, const std::vector<core::Mark>& marks,
                        bool rtl, float width, TextAlign align, float size, Rgba brush,
                        const PriorLayout* prior = nullptr) {
        built.fetch_add(1, std::memory_order_relaxed);
        return e.build(text, marks, rtl, width, align, size, brush, prior);
    }

    // The previous layouts a request for a long text is most likely an edit of: of the previous
    // pagination's long paragraphs that no block matched (an edit leaves its block unmatched;
    // Enter leaves one block for two, and joining two leaves two for one), at the same width,
    // direction and alignment, the one sharing the most text with it, or the one sharing the
    // longest start followed by the one sharing the longest end, when together they share more.
    // Nothing when they share less than half the text.
    struct Priors {
        PriorLayout start;
        PriorLayout end;
        bool joined = false;
    };
    std::optional<Priors> priors_for(const LayoutRequest& r) const {
        if (!std::isfinite(r.width) || previous_pieced.empty() || !lays_out_in_pieces(r.text)) {
            return std::nullopt;
        }
        struct Best {
            std::size_t shared = 0;
            const Slot* slot = nullptr;
        };
        Best whole;
        Best start;
        Best end;
        for (std::size_t position : previous_pieced) {
            const Slot& slot = previous[position];
            if (!slot.valid || slot.entry == nullptr || !slot.memo.layout) {
                continue;
            }
            const LayoutKey& key = *slot.entry->key;
            if (key.rtl != r.rtl || key.align != r.align ||
                std::bit_cast<std::uint32_t>(key.width) != std::bit_cast<std::uint32_t>(r.width)) {
                continue;
            }
            const auto [head, tail] = shared_ends(key.text, r.text);
            for (auto [best, shared] :
                 {std::pair{&whole, head + tail}, std::pair{&start, head}, std::pair{&end, tail}}) {
                if (best->slot == nullptr || shared > best->shared) {
                    *best = {shared, &slot};
                }
            }
        }
        auto prior_of = [](const Slot* slot) {
            const LayoutKey& key = *slot->entry->key;
            return PriorLayout{slot->memo.layout.get(), key.text, &key.marks};
        };
        const std::size_t enough = r.text.size() / 2;
        if (start.slot != nullptr && end.slot != nullptr && start.slot != end.slot &&
            start.shared + end.shared > whole.shared &&
            std::min(start.shared + end.shared, r.text.size()) >= enough) {
            return Priors{prior_of(start.slot), prior_of(end.slot), true};
        }
        if (whole.slot != nullptr && whole.shared >= enough) {
            return Priors{prior_of(whole.slot), {}, false};
        }
        return std::nullopt;
    }
};

Typesetter::Typesetter(FontContext fonts, FontSettings settings)
    : m_impl(std::make_unique<Impl>(std::move(fonts), std::move(settings))) {}
Typesetter::~Typesetter() = default;
Typesetter::Typesetter(Typesetter&&) noexcept = default;
Typesetter& Typesetter::operator=(Typesetter&&) noexcept = default;

const FontSettings& Typesetter::settings() const {
    return m_impl->settings;
}
const FontContext& Typesetter::fonts() const {
    return m_impl->fonts;
}
std::uint64_t Typesetter::serial() const {
    return m_impl->serial;
}

TextLayoutPtr Typesetter::layout_block_text(std::string_view text,
                                            const std::vector<core::Mark>& marks, bool rtl,
                                            float width, TextAlign align) {
    auto found = m_impl->cache.find(LayoutKeyView{text, &marks, rtl, width, align});
    if (found != m_impl->cache.end()) {
        m_impl->touch(found->second);
        return found->second.layout;
    }
    TextLayoutPtr layout =
        m_impl->build(m_impl->engine, text, marks, rtl, width, align, m_impl->settings.size, black);
    auto [at, inserted] =
        m_impl->cache.emplace(LayoutKey{std::string(text), marks, rtl, width, align},
                              Impl::Entry{layout, m_impl->generation});
    if (inserted) {
        at->second.key = &at->first;
        ++m_impl->current_layouts;
        m_impl->by_layout.emplace(layout.get(), &at->second);
    }
    return layout;
}

std::vector<TextLayoutPtr>
Typesetter::layout_block_texts(const std::vector<LayoutRequest>& requests) {
    static const std::vector<core::Mark> no_marks;
    auto marks_of = [](const LayoutRequest& r) -> const std::vector<core::Mark>& {
        return r.marks != nullptr ? *r.marks : no_marks;
    };
    std::vector<TextLayoutPtr> out(requests.size());
    // Pass 1: hits (looked up without copying their texts), and the first request of every
    // distinct missing key.
    std::unordered_map<LayoutKey, std::size_t, LayoutKeyHash, LayoutKeyEqual> pending;
    std::vector<std::size_t> misses;
    std::vector<std::size_t> duplicate_of;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const LayoutRequest& r = requests[i];
        auto found =
            m_impl->cache.find(LayoutKeyView{r.text, &marks_of(r), r.rtl, r.width, r.align});
        if (found != m_impl->cache.end()) {
            m_impl->touch(found->second);
            out[i] = found->second.layout;
            continue;
        }
        if (duplicate_of.empty()) {
            duplicate_of.assign(requests.size(), SIZE_MAX);
        }
        LayoutKey key{std::string(r.text), marks_of(r), r.rtl, r.width, r.align};
        auto [at, inserted] = pending.emplace(std::move(key), i);
        if (inserted) {
            misses.push_back(i);
        } else {
            duplicate_of[i] = at->second;
        }
    }

    // Pass 2: shape the misses, on workers when there are enough of them.
    const float size = m_impl->settings.size;
    const unsigned threads = misses.size() >= parallel_threshold ? m_impl->threads_now() : 1;
    std::vector<std::optional<Impl::Priors>> priors(misses.size());
    for (std::size_t m = 0; m < misses.size(); ++m) {
        priors[m] = m_impl->priors_for(requests[misses[m]]);
        if (priors[m] && priors[m]->joined) {
            priors[m]->start.ending = &priors[m]->end;
        }
    }
    std::size_t miss_bytes = 0;
    for (std::size_t miss : misses) {
        miss_bytes += requests[miss].text.size();
    }
    // Each thread's share, made room for in its own heap before it starts.
    const std::size_t heap_share = miss_bytes * heap_bytes_per_text_byte / threads;
    auto shape = [&](Engine& engine, std::size_t miss) {
        const LayoutRequest& r = requests[misses[miss]];
        out[misses[miss]] =
            m_impl->build(engine, r.text, marks_of(r), r.rtl, r.width, r.align, size, black,
                          priors[miss] ? &priors[miss]->start : nullptr);
    };
    if (threads <= 1) {
        make_heap_room(heap_share);
        for (std::size_t m = 0; m < misses.size(); ++m) {
            shape(m_impl->engine, m);
        }
    } else {
        if (m_impl->worker_engines.size() + 1 < threads) {
            m_impl->worker_engines.resize(threads - 1);
        }
        std::atomic<std::size_t> next{0};
        auto work = [&](Engine& engine) {
            for (std::size_t m = next.fetch_add(1); m < misses.size(); m = next.fetch_add(1)) {
                shape(engine, m);
            }
        };
        // Each worker makes its own engine the first time: made one after another here, engines
        // held up the first pagination of a run by as much as the shaping itself.
        // Worker t measures with FreeType faces of its own (lane t + 1; the calling thread's
        // engine has lane 0), so that the workers do not take turns on the faces' locks.
        auto start_work = [&](std::unique_ptr<Engine>& engine, unsigned lane) {
            make_heap_room(heap_share);
            if (!engine) {
                engine = std::make_unique<Engine>(m_impl->fonts, m_impl->settings, lane);
            }
            work(*engine);
        };
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t + 1 < threads; ++t) {
            workers.emplace_back(start_work, std::ref(m_impl->worker_engines[t]), t + 1);
        }
        make_heap_room(heap_share);
        work(m_impl->engine);
    }

    // Pass 3: cache the new layouts and share them with duplicate requests.
    for (auto& [key, index] : pending) {
        auto [at, inserted] =
            m_impl->cache.emplace(key, Impl::Entry{out[index], m_impl->generation});
        if (inserted) {
            at->second.key = &at->first;
            ++m_impl->current_layouts;
            m_impl->by_layout.emplace(out[index].get(), &at->second);
        }
    }
    for (std::size_t i = 0; i < duplicate_of.size(); ++i) {
        if (duplicate_of[i] != SIZE_MAX) {
            out[i] = out[duplicate_of[i]];
        }
    }
    return out;
}

TextLayoutPtr Typesetter::layout_styled_text(std::string_view text,
                                             const std::vector<core::Mark>& marks, bool rtl,
                                             float width, TextAlign align, float size, Rgba brush) {
    return m_impl->build(m_impl->engine, text, marks, rtl, width, align, size, brush);
}

const DisplayText& Typesetter::block_display(std::string_view text,
                                             const std::vector<core::Mark>& marks, bool upper,
                                             std::optional<std::string_view> suffix) {
    auto found = m_impl->displays.find(DisplayKeyView{text, &marks, upper, suffix});
    if (found != m_impl->displays.end()) {
        m_impl->touch(found->second);
        return found->second.display;
    }
    DisplayKey key{std::string(text), marks, upper,
                   suffix ? std::optional<std::string>(std::string(*suffix)) : std::nullopt};
    ++m_impl->current_displays;
    auto at = m_impl->displays
                  .emplace(std::move(key),
                           Impl::DisplayEntry{block_display_text(text, marks, upper, suffix),
                                              m_impl->generation})
                  .first;
    at->second.key = &at->first;
    return at->second.display;
}

void Typesetter::begin_block_memos(std::size_t count) {
    Impl& impl = *m_impl;
    if (impl.memos_open) {
        // The last recall was never ended: its candidates may still be valid.
        for (std::vector<Impl::Slot>* slots : {&impl.slots, &impl.previous}) {
            for (Impl::Slot& slot : *slots) {
                slot.valid = false;
                slot.memo.layout.reset();
            }
        }
    }
    // These slots were the candidates of the last recall, which its end left invalid and
    // without layouts (moved out or reset): only their buffers are worth keeping. Not visiting
    // them saves a pass over every block of a long script on each keystroke.
    std::swap(impl.slots, impl.previous);
    impl.slots.resize(count);
    std::swap(impl.pieced, impl.previous_pieced);
    impl.pieced.clear();
    impl.shift = 0;
    impl.memos_open = true;
    impl.memos_generation = impl.generation;
    impl.slots_current = false;
}

const Typesetter::BlockMemo* Typesetter::recall_block(std::size_t position, std::uint32_t context,
                                                      const core::Block& block) {
    Impl& impl = *m_impl;
    if (!impl.memos_open) {
        impl.slots_current = false;
    }
    const auto n = static_cast<std::ptrdiff_t>(impl.previous.size());
    const auto at = static_cast<std::ptrdiff_t>(position);
    const std::ptrdiff_t candidates[] = {at + impl.shift, at, at - 1, at + 1};
    // The memo texts are read in block order (see block_layouts): one a few blocks ahead is
    // asked for now.
    if (const std::ptrdiff_t ahead = at + impl.shift + 6; ahead >= 0 && ahead < n) {
        __builtin_prefetch(impl.previous[static_cast<std::size_t>(ahead)].memo.text.data());
    }
    for (std::size_t c = 0; c < std::size(candidates); ++c) {
        const std::ptrdiff_t j = candidates[c];
        if (j < 0 || j >= n || (c > 0 && j == candidates[0])) {
            continue;
        }
        Impl::Slot& slot = impl.previous[static_cast<std::size_t>(j)];
        if (!slot.valid || slot.memo.context != context || slot.memo.text != block.text ||
            slot.memo.marks != block.marks) {
            continue;
        }
        if (position >= impl.slots.size()) {
            impl.slots.resize(position + 1);
        }
        Impl::Slot& kept = impl.slots[position];
        kept = std::move(slot);
        slot.valid = false;
        impl.shift = j - at;
        kept.generation = impl.generation;
        if (kept.pieces) {
            impl.pieced.push_back(position);
        }
        impl.touch(*kept.entry);
        if (kept.display != nullptr) {
            impl.touch(*kept.display);
        }
        return &kept.memo;
    }
    return nullptr;
}

void Typesetter::remember_block(std::size_t position, std::uint32_t context,
                                const core::Block& block, const LayoutRequest& request,
                                std::optional<DisplayArgs> display, const OffsetMap& map,
                                TextLayoutPtr layout) {
    static const std::vector<core::Mark> no_marks;
    Impl& impl = *m_impl;
    if (!impl.memos_open) {
        impl.slots_current = false;
    }
    if (position >= impl.slots.size()) {
        impl.slots.resize(position + 1);
    }
    Impl::Slot& slot = impl.slots[position];
    slot.valid = false;
    auto entry = impl.cache.find(LayoutKeyView{request.text,
                                               request.marks != nullptr ? request.marks : &no_marks,
                                               request.rtl, request.width, request.align});
    if (entry == impl.cache.end() || entry->second.layout != layout) {
        return;
    }
    slot.entry = &entry->second;
    slot.display = nullptr;
    if (display) {
        auto found = impl.displays.find(
            DisplayKeyView{block.text, &block.marks, display->upper, display->suffix});
        if (found == impl.displays.end()) {
            return;
        }
        slot.display = &found->second;
    }
    slot.memo.context = context;
    slot.memo.text.assign(block.text);
    slot.memo.marks.assign(block.marks.begin(), block.marks.end());
    slot.memo.rtl = request.rtl;
    slot.memo.map = map;
    slot.memo.layout = std::move(layout);
    slot.generation = impl.generation;
    slot.valid = true;
    slot.pieces = std::isfinite(request.width) && lays_out_in_pieces(request.text);
    if (slot.pieces) {
        impl.pieced.push_back(position);
    }
}

void Typesetter::end_block_memos() {
    // Their texts' buffers are kept for the next pagination; their layouts may go.
    for (Impl::Slot& slot : m_impl->previous) {
        if (slot.valid) {
            m_impl->unmatched_layouts.push_back(slot.entry);
            if (slot.display != nullptr) {
                m_impl->unmatched_displays.push_back(slot.display);
            }
        }
        slot.valid = false;
        slot.memo.layout.reset();
    }
    Impl& impl = *m_impl;
    impl.slots_current = impl.memos_open && impl.memos_generation == impl.generation;
    impl.memos_open = false;
}

void Typesetter::begin_generation() {
    m_impl->slots_current = false;
    ++m_impl->generation;
    m_impl->current_layouts = 0;
    m_impl->current_displays = 0;
}
std::uint64_t Typesetter::generation() const {
    return m_impl->generation;
}

void Typesetter::keep_layout(const TextLayout* layout) {
    auto found = m_impl->by_layout.find(layout);
    if (found != m_impl->by_layout.end()) {
        m_impl->touch(*found->second);
    }
}

namespace {

// Drops the entries of `map` not stamped with `generation`. When every stale entry is among
// `candidates` (there are as many stale candidates as stale entries), only they are visited.
template <class Map, class Entry, class Erased>
void evict_from(Map& map, std::size_t& current, std::vector<Entry*>& candidates,
                std::uint64_t generation, Erased erased) {
    if (current != map.size()) {
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        std::erase_if(candidates,
                      [&](const Entry* entry) { return entry->generation == generation; });
        if (candidates.size() == map.size() - current) {
            for (Entry* entry : candidates) {
                erased(*entry);
                const auto key = *entry->key; // erasing the entry destroys its own key
                map.erase(key);
            }
        } else {
            for (auto at = map.begin(); at != map.end();) {
                if (at->second.generation != generation) {
                    erased(at->second);
                    at = map.erase(at);
                } else {
                    ++at;
                }
            }
        }
        current = map.size();
    }
    candidates.clear();
}

} // namespace

void Typesetter::evict_stale_layouts() {
    evict_from(m_impl->cache, m_impl->current_layouts, m_impl->unmatched_layouts,
               m_impl->generation,
               [&](const Impl::Entry& entry) { m_impl->by_layout.erase(entry.layout.get()); });
    evict_from(m_impl->displays, m_impl->current_displays, m_impl->unmatched_displays,
               m_impl->generation, [](const Impl::DisplayEntry&) {});
    if (m_impl->slots_current) {
        return; // every valid slot was made or recalled in this generation
    }
    for (std::vector<Impl::Slot>* slots : {&m_impl->slots, &m_impl->previous}) {
        for (Impl::Slot& slot : *slots) {
            if (slot.generation != m_impl->generation) {
                slot.valid = false;
                slot.memo.layout.reset();
            }
        }
    }
}

std::size_t Typesetter::cache_size() const {
    return m_impl->cache.size();
}
std::uint64_t Typesetter::layouts_built() const {
    return m_impl->built.load();
}

void Typesetter::set_worker_threads(unsigned threads) {
    m_impl->threads = m_impl->allowed_threads(threads);
}
unsigned Typesetter::worker_threads() const {
    return m_impl->threads;
}

TextLayoutPtr layout_block_text(Typesetter& typesetter, std::string_view text,
                                const std::vector<core::Mark>& marks, bool rtl, float width,
                                TextAlign align) {
    return typesetter.layout_block_text(text, marks, rtl, width, align);
}

TextLayoutPtr layout_styled_text(Typesetter& typesetter, std::string_view text,
                                 const std::vector<core::Mark>& marks, bool rtl, float width,
                                 TextAlign align, float size, Rgba brush) {
    return typesetter.layout_styled_text(text, marks, rtl, width, align, size, brush);
}

void evict_stale_layouts(Typesetter& typesetter) {
    typesetter.evict_stale_layouts();
}

} // namespace darv::layout
